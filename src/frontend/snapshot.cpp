#include "frontend/snapshot.h"

#include <dirent.h>
#include <fcntl.h>
#include <png.h>
#include <sys/stat.h>
#include <unistd.h>
#include <zlib.h>

#include <algorithm>
#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <iterator>
#include <string_view>
#include <utility>

#include "files/files.h"
#include "frontend/picture.h"
#include "frontend/sixel.h"

namespace mivok::frontend {

namespace {

void setError(std::string* error, std::string message) {
    if (error != nullptr) {
        *error = std::move(message);
    }
}

std::string joinPath(const std::string& dir, const std::string& name) {
    if (!dir.empty() && dir.back() == '/') {
        return dir + name;
    }
    return dir + "/" + name;
}

// The room left for snapshot files under limitSnapshotSpace; none set, the disk decides.
std::optional<std::size_t> spaceLeft;

// Takes `length` bytes of the room under limitSnapshotSpace; false with errno ENOSPC when there
// is not as much left.
bool takeSpace(std::size_t length) {
    if (spaceLeft) {
        if (length > *spaceLeft) {
            errno = ENOSPC;
            return false;
        }
        *spaceLeft -= length;
    }
    return true;
}

// fwrite of the whole of `data`, or false with errno set.
bool writeAll(std::FILE* file, const void* data, std::size_t length) {
    return takeSpace(length) && std::fwrite(data, 1, length, file) == length;
}

// What a libpng call reports back through its error and I/O pointers. Plain data only: it
// lives across the setjmp in encodePng.
struct PngSink {
    std::FILE* file;
    int writeErrno;
    char message[160];
};

[[noreturn]] void onPngError(png_structp png, png_const_charp message) {
    auto* sink = static_cast<PngSink*>(png_get_error_ptr(png));
    std::snprintf(sink->message, sizeof sink->message, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

void onPngWrite(png_structp png, png_bytep data, std::size_t length) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (!writeAll(sink->file, data, length)) {
        sink->writeErrno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

void onPngFlush(png_structp png) {
    auto* sink = static_cast<PngSink*>(png_get_io_ptr(png));
    if (std::fflush(sink->file) != 0) {
        sink->writeErrno = errno != 0 ? errno : EIO;
        png_error(png, "write failed");
    }
}

// A libpng error jumps back to the setjmp below, past every frame in between: this function
// holds only trivially destructible locals, and the structures are freed on both ways out. The
// rows are packed four pixels a byte; each row of the screen is built once and written `scale`
// times.
bool encodePng(const video::Screen& screen, int scale, const png_color (&colours)[paletteSize],
               int colourCount, png_bytep scaled, png_bytep row, PngSink* sink) {
    png_structp png =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, sink, onPngError, onPngWarning);
    if (png == nullptr) {
        std::snprintf(sink->message, sizeof sink->message, "out of memory");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(sink->message, sizeof sink->message, "out of memory");
        return false;
    }
    if (setjmp(png_jmpbuf(png)) != 0) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    const int baseWidth = pictureWidth(screen);
    const auto width = static_cast<png_uint_32>(baseWidth * scale);
    const auto height = static_cast<png_uint_32>(video::Screen::height * scale);
    png_set_write_fn(png, sink, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, width, height, 2, PNG_COLOR_TYPE_PALETTE, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_set_PLTE(png, info, colours, colourCount);
    // Rows of a few colours compress best unfiltered, and a picture of long runs needs no more
    // than run-length matches, which cost little to find: a snapshot at scale 4 takes a few
    // milliseconds, not the tens that a search over RGB rows took.
    png_set_filter(png, PNG_FILTER_TYPE_BASE, PNG_FILTER_NONE);
    png_set_compression_level(png, 1);
    png_set_compression_strategy(png, Z_RLE);
    png_set_compression_window_bits(png, 12);
    png_set_compression_mem_level(png, 4);
    png_write_info(png, info);
    png_byte base[2 * video::Screen::width] = {};  // the palette indices of a row at scale 1
    for (int y = 0; y < video::Screen::height; ++y) {
        pictureRow(screen, y, base);
        // Each pixel repeated `scale` times, then packed four to a byte, the first the highest.
        // A scale of four or a multiple of it fills whole bytes with one pixel.
        if (scale % 4 == 0) {
            png_bytep out = row;
            for (int x = 0; x < baseWidth; ++x) {
                const auto packed = static_cast<png_byte>(base[x] * 0x55U);
                for (int k = 0; k < scale / 4; ++k) {
                    *out++ = packed;
                }
            }
            for (int k = 0; k < scale; ++k) {
                png_write_row(png, row);
            }
            continue;
        }
        png_bytep out = scaled;
        for (int x = 0; x < baseWidth; ++x) {
            for (int k = 0; k < scale; ++k) {
                *out++ = base[x];
            }
        }
        for (png_uint_32 i = 0; i < (width + 3) / 4; ++i) {
            const png_byte* p = scaled + 4 * static_cast<std::size_t>(i);
            row[i] = static_cast<png_byte>((p[0] << 6) | (p[1] << 4) | (p[2] << 2) | p[3]);
        }
        for (int k = 0; k < scale; ++k) {
            png_write_row(png, row);
        }
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// The rows of the picture packed four pixels a byte.
std::size_t packedRowBytes(const video::Screen& screen, int scale) {
    return (static_cast<std::size_t>(pictureWidth(screen)) * static_cast<std::size_t>(scale) + 3) /
           4;
}

// The permissions a new file gets from the process's umask (mkstemp makes its files 0600).
mode_t newFileMode() {
    static const mode_t mode = [] {
        const mode_t mask = umask(0);
        umask(mask);
        return static_cast<mode_t>(0666 & ~mask);
    }();
    return mode;
}

// Snapshots and their list are written under a temporary name and renamed over their names; a
// lost one costs nothing that a flush to the disk would save.
constexpr files::WriteOptions snapshotWrites{false, false};

std::string writeLine(const files::FileError& failure) {
    return "cannot write " + failure.path + ": " + failure.reason;
}

bool writePngFile(std::FILE* file, const video::Screen& screen, int scale, std::string* reason) {
    std::vector<png_byte> row(packedRowBytes(screen, scale));
    // One index a pixel, with room for the last byte's unused pixels.
    std::vector<png_byte> scaled(row.size() * 4, 0);
    const std::vector<Rgb> used = picturePalette(screen);
    png_color colours[paletteSize] = {};
    for (std::size_t i = 0; i < used.size() && i < std::size(colours); ++i) {
        colours[i] = {used[i].r, used[i].g, used[i].b};
    }
    PngSink sink{file, 0, {}};
    if (encodePng(screen, scale, colours, static_cast<int>(used.size()), scaled.data(), row.data(),
                  &sink)) {
        return true;
    }
    *reason = sink.writeErrno != 0 ? std::strerror(sink.writeErrno) : sink.message;
    return false;
}

// Stages the picture of `screen` as a PNG file at `path`.
bool stagePng(files::FileSet& set, const std::string& path, const video::Screen& screen, int scale,
              files::FileError& failure) {
    return set.stage(
        path,
        [&](std::FILE* file, std::string& reason) {
            return writePngFile(file, screen, scale, &reason);
        },
        failure);
}

}  // namespace

void limitSnapshotSpace(std::optional<std::size_t> bytes) { spaceLeft = bytes; }

bool writeScreenPng(const std::string& path, const video::Screen& screen, int scale,
                    std::string* error) {
    scale = clampScale(scale);
    // A file of its own first, then renamed over the name: a link planted there is replaced, not
    // followed, and a failed write leaves the name as it was.
    files::FileSet set(snapshotWrites);
    files::FileError failure;
    if (!stagePng(set, path, screen, scale, failure) || !set.commit(failure)) {
        setError(error, writeLine(failure));
        return false;
    }
    return true;
}

bool readPng(const std::string& path, Image* image, std::string* error) {
    png_image png{};
    png.version = PNG_IMAGE_VERSION;
    if (png_image_begin_read_from_file(&png, path.c_str()) == 0) {
        setError(error, "cannot read " + path + ": " + png.message);
        return false;
    }
    // Nothing this program writes is larger; a bigger header is not worth gigabytes of memory.
    if (png.width > 2u * video::Screen::width * maxScale ||
        png.height > 1u * video::Screen::height * maxScale) {
        png_image_free(&png);
        setError(error, "cannot read " + path + ": the image is larger than any screen");
        return false;
    }
    png.format = PNG_FORMAT_RGB;
    std::vector<std::uint8_t> rgb(PNG_IMAGE_SIZE(png));
    if (png_image_finish_read(&png, nullptr, rgb.data(), 0, nullptr) == 0) {
        setError(error, "cannot read " + path + ": " + png.message);
        png_image_free(&png);
        return false;
    }
    image->width = static_cast<int>(png.width);
    image->height = static_cast<int>(png.height);
    image->rgb = std::move(rgb);
    return true;
}

std::string screenText(const video::Screen& screen) {
    std::string text;
    for (int row = 0; row < video::Screen::rows; ++row) {
        std::string line = screen.rowText(row);
        line.erase(line.find_last_not_of(' ') + 1);
        // The picture shows every other code as '?'; the text file says the same and stays text.
        for (char& c : line) {
            c = video::shownChar(c);
        }
        text += line;
        text += '\n';
    }
    return text;
}

bool isSnapshotName(const std::string& name) {
    const auto dot = name.find('.');
    if (dot == std::string::npos || dot < 4) {
        return false;
    }
    for (std::size_t i = 0; i < dot; ++i) {
        if (name[i] < '0' || name[i] > '9') {
            return false;
        }
    }
    const std::string_view suffix = std::string_view(name).substr(dot);
    return suffix == ".png" || suffix == ".txt";
}

namespace {

// The names of the snapshot files in `dir`, sorted; false with `error` set when it cannot be read.
bool snapshotFiles(const std::string& dir, std::vector<std::string>* names, std::string* error) {
    DIR* d = opendir(dir.c_str());
    if (d == nullptr) {
        setError(error, "cannot read the snapshot directory " + dir + ": " + std::strerror(errno));
        return false;
    }
    while (const dirent* entry = readdir(d)) {
        std::string name = entry->d_name;
        if (isSnapshotName(name)) {
            names->push_back(std::move(name));
        }
    }
    closedir(d);
    std::sort(names->begin(), names->end());
    return true;
}

}  // namespace

// ---- The manifest: the files a run wrote in its folder -----------------------------------------
// `.mivok-screens` in the folder lists the snapshot files of the last run there, one name a line
// after a comment line; a name is added before its file is written, so that the list holds every
// file of the run. --screens-overwrite removes what it lists and nothing else.

namespace {

constexpr const char* manifestName = ".mivok-screens";
constexpr const char* manifestHeader = "# mivok --screens: the files the last run wrote here\n";
constexpr std::size_t maxManifestBytes = 1 << 20;  // far more than any run's list
constexpr std::size_t namesShown = 5;              // in a message about found files

// The snapshot names the manifest of `dir` lists; false when there is none (or it is no regular
// file, which this program never makes). Any other line is no name of ours and is passed over.
bool readManifest(const std::string& dir, std::vector<std::string>* names) {
    const int fd = open(joinPath(dir, manifestName).c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
    if (fd < 0) {
        return false;
    }
    struct stat status {};
    if (fstat(fd, &status) != 0 || !S_ISREG(status.st_mode)) {
        close(fd);
        return false;
    }
    std::string text;
    char buffer[4096];
    while (text.size() < maxManifestBytes) {
        const ssize_t n = read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
    }
    close(fd);
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = std::min(text.find('\n', start), text.size());
        std::string name = text.substr(start, end - start);
        if (isSnapshotName(name)) {
            names->push_back(std::move(name));
        }
        start = end + 1;
    }
    return true;
}

// A fresh manifest that lists nothing yet.
bool writeManifest(const std::string& dir, std::string* error) {
    files::FileError failure;
    if (!files::writeFile(joinPath(dir, manifestName), manifestHeader, failure, snapshotWrites)) {
        setError(error, writeLine(failure));
        return false;
    }
    return true;
}

// Adds `names` to the manifest (made afresh if it went away; a link there is not followed).
// False with the reason in `reason`.
bool addToManifest(const std::string& dir, const std::vector<std::string>& names,
                   std::string* reason) {
    const int fd = open(joinPath(dir, manifestName).c_str(),
                        O_WRONLY | O_APPEND | O_CREAT | O_NOFOLLOW | O_CLOEXEC, newFileMode());
    if (fd < 0) {
        *reason = std::strerror(errno);
        return false;
    }
    std::string lines;
    for (const std::string& name : names) {
        lines += name;
        lines += '\n';
    }
    if (!takeSpace(lines.size())) {
        *reason = std::strerror(errno);
        close(fd);
        return false;
    }
    const char* p = lines.data();
    std::size_t left = lines.size();
    while (left > 0) {
        const ssize_t n = write(fd, p, left);
        if (n < 0 && errno == EINTR) {
            continue;
        }
        if (n <= 0) {
            *reason = std::strerror(n < 0 ? errno : ENOSPC);
            close(fd);
            return false;
        }
        p += n;
        left -= static_cast<std::size_t>(n);
    }
    if (close(fd) != 0) {
        *reason = std::strerror(errno);
        return false;
    }
    return true;
}

// "a, b, c", at most namesShown of them, then how many there are in all.
std::string someNames(const std::vector<std::string>& names) {
    std::string out;
    for (std::size_t i = 0; i < names.size() && i < namesShown; ++i) {
        out += (i > 0 ? ", " : "") + names[i];
    }
    if (names.size() > namesShown) {
        out += ", ... (" + std::to_string(names.size()) + " in all)";
    }
    return out;
}

// Removes the files of the earlier run that its manifest lists, and tells in `notice` how many
// snapshot-like files stay because it did not write them. Refused without a manifest: what is
// there was not written by a run of this program, or not by one that said so.
bool removeEarlierRun(const std::string& dir, const std::vector<std::string>& found,
                      std::string* error, std::string* notice) {
    std::vector<std::string> listed;
    if (!readManifest(dir, &listed)) {
        if (found.empty()) {
            return true;
        }
        setError(error, dir + " holds snapshot files without the list of an earlier run (" +
                            someNames(found) +
                            "); --screens-overwrite removes only listed files: move them away, "
                            "or give another directory");
        return false;
    }
    std::sort(listed.begin(), listed.end());
    listed.erase(std::unique(listed.begin(), listed.end()), listed.end());
    for (const std::string& name : listed) {
        const std::string path = joinPath(dir, name);
        if (unlink(path.c_str()) != 0 && errno != ENOENT) {
            setError(error, "cannot remove " + path + ": " + std::strerror(errno));
            return false;
        }
    }
    std::vector<std::string> kept;
    std::set_difference(found.begin(), found.end(), listed.begin(), listed.end(),
                        std::back_inserter(kept));
    if (!kept.empty() && notice != nullptr) {
        *notice = "kept " + std::to_string(kept.size()) + " snapshot-like file" +
                  (kept.size() == 1 ? "" : "s") + " in " + dir +
                  " that the earlier run did not write (" + someNames(kept) + ")";
    }
    return true;
}

}  // namespace

bool prepareSnapshotDir(const std::string& dir, bool overwrite, std::string* error,
                        std::string* notice) {
    if (dir.empty()) {
        setError(error, "no snapshot directory given");
        return false;
    }
    if (mkdir(dir.c_str(), 0777) != 0 && errno != EEXIST) {
        setError(error,
                 "cannot create the snapshot directory " + dir + ": " + std::strerror(errno));
        return false;
    }
    struct stat status {};
    if (stat(dir.c_str(), &status) != 0) {
        setError(error, "cannot use the snapshot directory " + dir + ": " + std::strerror(errno));
        return false;
    }
    if (!S_ISDIR(status.st_mode)) {
        setError(error, "cannot use the snapshot directory " + dir + ": not a directory");
        return false;
    }
    std::vector<std::string> earlier;
    if (!snapshotFiles(dir, &earlier, error)) {
        return false;
    }
    if (!earlier.empty() && !overwrite) {
        setError(error, dir + " holds the snapshots of an earlier run (" + earlier.front() +
                            "); give another directory, or --screens-overwrite to replace them");
        return false;
    }
    if (overwrite && !removeEarlierRun(dir, earlier, error, notice)) {
        return false;
    }
    std::string probe = joinPath(dir, ".mivok-probe-XXXXXX");
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        setError(error,
                 "cannot write in the snapshot directory " + dir + ": " + std::strerror(errno));
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return writeManifest(dir, error);
}

SnapshotSource::SnapshotSource(console::LineSource& inner, std::string dir, int scale)
    : inner_(inner), dir_(std::move(dir)), scale_(clampScale(scale)) {}

namespace {
// Whether anything stands under `path` (a link too): a file of this run is never there before the
// run writes it, so anything found is someone else's and is left alone.
bool taken(const std::string& path) {
    struct stat status {};
    return lstat(path.c_str(), &status) == 0;
}
}  // namespace

bool SnapshotSource::listPair(const std::string& png, const std::string& txt) {
    for (const std::string* path : {&png, &txt}) {
        if (taken(*path)) {
            error_ = "cannot write " + *path + ": a file that this run did not write is there";
            return false;
        }
    }
    std::string reason;
    const auto name = [](const std::string& path) { return path.substr(path.rfind('/') + 1); };
    if (!addToManifest(dir_, {name(txt), name(png)}, &reason)) {
        error_ = "cannot write " + png + ": " + reason;
        return false;
    }
    return true;
}

bool SnapshotSource::save(const video::Screen& screen, const std::string& base) {
    const std::string png = base + ".png";
    const std::string txt = base + ".txt";
    if (!listPair(png, txt)) {
        return false;
    }
    const std::string text = screenText(screen);
    // The text first: a picture is never there without its text.
    files::FileSet set(snapshotWrites);
    files::FileError failure;
    const auto writeText = [&](std::FILE* file, std::string& reason) {
        if (!writeAll(file, text.data(), text.size())) {
            reason = std::strerror(errno);
            return false;
        }
        return true;
    };
    if (!set.stage(txt, writeText, failure) || !stagePng(set, png, screen, scale_, failure) ||
        !set.commit(failure)) {
        error_ = writeLine(failure);
        return false;
    }
    return true;
}

console::TypedLine SnapshotSource::readLine(video::Screen& screen) {
    ++waits_;
    if (lost_ > 0) {
        ++lost_;
    } else {
        char number[16];
        std::snprintf(number, sizeof number, "%04d", waits_);
        if (save(screen, joinPath(dir_, number))) {
            ++saved_;
        } else {
            ++lost_;
        }
    }
    return inner_.readLine(screen);
}

}  // namespace mivok::frontend
