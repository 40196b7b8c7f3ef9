#pragma once
// Screen snapshots: each time the program waits for an answer, the screen as a PNG and as a
// plain-text file of its character grid, numbered in order (0001.png, 0001.txt, ...).

#include <cstdint>
#include <string>
#include <vector>

#include "console/line_source.h"
#include "video/screen.h"

namespace mivok::frontend {

// RGB of the four pixel values of palette 1 on a black background (black for any other value).
struct Rgb {
    std::uint8_t r, g, b;
};
Rgb paletteColour(int value);
// The characters of the text screen are light grey on black, as a colour text screen shows them.
inline constexpr Rgb textScreenColour{0xAA, 0xAA, 0xAA};

// The screen as an RGB image: the text screen rendered with the 8 x 8 character set at
// 640 x 200, the graphics screen at 320 x 200, each pixel repeated `scale` times both ways
// (see clampScale in sixel.h).
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
};
Image renderImage(const video::Screen& screen, int scale);

// Writes the image as PNG; false with `error` set (naming the path and the reason) when the file
// cannot be written. A file left half-written is removed.
bool writePng(const std::string& path, const Image& image, std::string* error);
// Reads a PNG of any colour type, at most the size of a text screen at maxScale, into an RGB
// image; false with `error` set when it cannot. Lets tests and tools look at what was written.
bool readPng(const std::string& path, Image* image, std::string* error);
// The character grid, one line per text row, trailing blanks removed.
std::string screenText(const video::Screen& screen);

// Creates `dir` if needed and checks that it can be written; false with `error` set otherwise.
// Only the directory itself is created, not missing parents: a mistyped path is reported rather
// than turned into a tree of new directories.
bool prepareSnapshotDir(const std::string& dir, std::string* error);

// Wraps a line source: saves a snapshot pair before every wait for a line. The n-th wait writes
// the files numbered n, even if an earlier pair could not be saved.
class SnapshotSource : public console::LineSource {
public:
    SnapshotSource(console::LineSource& inner, std::string dir, int scale);
    console::TypedLine readLine(video::Screen& screen) override;
    bool echoes() const override { return inner_.echoes(); }
    int saved() const { return count_; }  // pairs saved completely
    // The last error while saving (snapshots go on; the run is not stopped by a full disk).
    const std::string& lastError() const { return lastError_; }

private:
    console::LineSource& inner_;
    std::string dir_;
    int scale_;
    int count_ = 0;
    int waits_ = 0;
    std::string lastError_;
};

}  // namespace mivok::frontend
