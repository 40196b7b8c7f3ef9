#pragma once
// Screen snapshots: each time the program waits for an answer, the screen as a PNG and as a
// plain-text file of its character grid, numbered in order (0001.png, 0001.txt, ...).

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "console/line_source.h"
#include "frontend/palette.h"
#include "video/screen.h"

namespace mivok::frontend {

// The screen as an RGB image: the text screen rendered with the 8 x 8 character set at
// 640 x 200, the graphics screen at 320 x 200, each pixel repeated `scale` times both ways
// (see clampScale in sixel.h). What the PNG of the screen shows, as plain pixels.
struct Image {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width * height * 3, rows from the top
};
Image renderImage(const video::Screen& screen, int scale);

// Writes the screen as a palette PNG of two bits a pixel (the four colours of the graphics
// screen, or black and grey for the text screen), the picture of renderImage. False with
// `error` set (naming the path and the reason) when the file cannot be written; a file left
// half-written is removed.
bool writeScreenPng(const std::string& path, const video::Screen& screen, int scale,
                    std::string* error);
// Reads a PNG of any colour type, at most the size of a text screen at maxScale, into an RGB
// image; false with `error` set when it cannot. Lets tests and tools look at what was written.
bool readPng(const std::string& path, Image* image, std::string* error);
// The character grid, one line per text row, trailing blanks removed.
std::string screenText(const video::Screen& screen);

// Creates `dir` if needed, checks that it can be written and starts the run's manifest there
// (`.mivok-screens`, the list of the snapshot files the run writes); false with `error` set
// otherwise. Only the directory itself is created, not missing parents: a mistyped path is
// reported rather than turned into a tree of new directories. A directory that holds numbered
// snapshot files already (of an earlier run) is refused, so that runs do not mix, unless
// `overwrite` is set: then exactly the files the earlier run's manifest lists are removed, and
// no other file in the directory is touched; the snapshot-like files that stay are counted in
// `notice` (left alone when none stays). Without a manifest, such files are refused even then.
bool prepareSnapshotDir(const std::string& dir, bool overwrite, std::string* error,
                        std::string* notice = nullptr);
// True for the names of snapshot files: four or more digits, then ".png" or ".txt".
bool isSnapshotName(const std::string& name);

// A fault seam for tests where no small file system can be mounted: from now on the snapshot
// files may take `bytes` more bytes in all, as if the disk were full after them; a write beyond
// fails with ENOSPC as a full disk's would. Unlimited again with nullopt (as at the start).
void limitSnapshotSpace(std::optional<std::size_t> bytes);

// Wraps a line source: saves a snapshot pair before every wait for a line. The n-th wait writes
// the files numbered n, listed in the manifest before they are written; a file already under
// one of those names is not this run's, and is never replaced. Each pair is written under temporary
// names that no other file has (a symbolic link planted in the directory is never followed) and
// renamed into place, the text first, so that there is never a picture without its text. The first
// pair that cannot be saved (a full disk) ends the snapshots of the run; the run itself goes on.
class SnapshotSource : public console::LineSource {
public:
    SnapshotSource(console::LineSource& inner, std::string dir, int scale);
    console::TypedLine readLine(video::Screen& screen) override;
    bool echoes() const override { return inner_.echoes(); }
    int saved() const { return saved_; }  // pairs saved completely
    int lost() const { return lost_; }    // waits whose pair was not saved
    // Why the first pair that was lost could not be saved; empty while none was.
    const std::string& error() const { return error_; }

private:
    bool save(const video::Screen& screen, const std::string& base);
    bool listPair(const std::string& png, const std::string& txt);

    console::LineSource& inner_;
    std::string dir_;
    int scale_;
    int saved_ = 0;
    int lost_ = 0;
    int waits_ = 0;
    std::string error_;
};

}  // namespace mivok::frontend
