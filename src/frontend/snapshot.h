#pragma once
// Screen snapshots: each time the program waits for an answer, the screen as a PNG and as a
// plain-text file of its character grid, numbered in order (0001.png, 0001.txt, ...).

#include <cstdint>
#include <string>
#include <vector>

#include "console/line_source.h"
#include "video/screen.h"

namespace mivok::frontend {

// RGB of the four pixel values of palette 1 on a black background.
struct Rgb { std::uint8_t r, g, b; };
Rgb paletteColour(int value);

// The screen as an RGB image: the text screen rendered with the 8 x 8 character set at
// 640 x 200, the graphics screen at 320 x 200, each pixel repeated `scale` times both ways.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3
};
Image renderImage(const video::Screen& screen, int scale);

// Writes the image as PNG; false with `error` set when the file cannot be written.
bool writePng(const std::string& path, const Image& image, std::string* error);
// The character grid, one line per text row, trailing blanks removed.
std::string screenText(const video::Screen& screen);

// Creates `dir` if needed and checks that it can be written; false with `error` set otherwise.
bool prepareSnapshotDir(const std::string& dir, std::string* error);

// Wraps a line source: saves a snapshot pair before every wait for a line.
class SnapshotSource : public console::LineSource {
public:
    SnapshotSource(console::LineSource& inner, std::string dir, int scale);
    console::TypedLine readLine(video::Screen& screen) override;
    bool echoes() const override { return inner_.echoes(); }
    int saved() const { return count_; }
    // The last error while saving (snapshots go on; the run is not stopped by a full disk).
    const std::string& lastError() const { return lastError_; }

private:
    console::LineSource& inner_;
    std::string dir_;
    int scale_;
    int count_ = 0;
    std::string lastError_;
};

}  // namespace mivok::frontend
