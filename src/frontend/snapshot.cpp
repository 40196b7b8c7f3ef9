#include "frontend/snapshot.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <utility>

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
    if (std::fwrite(data, 1, length, sink->file) != length) {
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
// holds only trivially destructible locals, and the structures are freed on both ways out.
bool encodePng(const Image& image, PngSink* sink) {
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
    png_set_write_fn(png, sink, onPngWrite, onPngFlush);
    png_set_IHDR(png, info, static_cast<png_uint_32>(image.width),
                 static_cast<png_uint_32>(image.height), 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                 PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    const std::size_t stride = static_cast<std::size_t>(image.width) * 3;
    for (int y = 0; y < image.height; ++y) {
        png_write_row(png, image.rgb.data() + static_cast<std::size_t>(y) * stride);
    }
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Opens `path` for writing, lets `write` fill it and closes it, checking every step. On failure
// a regular file is removed again (a device such as /dev/full is left alone) and `error` names
// the path and the reason.
template <class Write>
bool writeFile(const std::string& path, std::string* error, Write write) {
    std::FILE* file = std::fopen(path.c_str(), "wb");
    if (file == nullptr) {
        setError(error, "cannot write " + path + ": " + std::strerror(errno));
        return false;
    }
    struct stat status {};
    const bool regular = fstat(fileno(file), &status) == 0 && S_ISREG(status.st_mode);
    std::string reason;
    bool ok = write(file, &reason);
    if (ok && std::fflush(file) != 0) {
        ok = false;
        reason = std::strerror(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        reason = std::strerror(errno);
    }
    if (!ok) {
        if (regular) {
            std::remove(path.c_str());
        }
        setError(error, "cannot write " + path + ": " + reason);
    }
    return ok;
}

bool writeTextFile(const std::string& path, const std::string& text, std::string* error) {
    return writeFile(path, error, [&text](std::FILE* file, std::string* reason) {
        if (std::fwrite(text.data(), 1, text.size(), file) != text.size()) {
            *reason = std::strerror(errno);
            return false;
        }
        return true;
    });
}

}  // namespace

Rgb paletteColour(int value) {
    switch (value) {
    case 1: return {0x55, 0xFF, 0xFF};
    case 2: return {0xFF, 0x55, 0xFF};
    case 3: return {0xFF, 0xFF, 0xFF};
    default: return {0x00, 0x00, 0x00};
    }
}

Image renderImage(const video::Screen& screen, int scale) {
    using video::Screen;
    scale = clampScale(scale);
    const bool graphics = screen.graphics();
    const int baseWidth = graphics ? Screen::width : Screen::textColumns * Screen::cell;
    Image image;
    image.width = baseWidth * scale;
    image.height = Screen::height * scale;
    image.rgb.resize(static_cast<std::size_t>(image.width) * image.height * 3);

    const Rgb black = paletteColour(0);
    for (int row = 0; row < Screen::height; ++row) {
        for (int x = 0; x < baseWidth; ++x) {
            Rgb colour = black;
            if (graphics) {
                colour = paletteColour(screen.pixel(x, row));
            } else {
                const auto& bits =
                    video::glyph(screen.charAt(x / Screen::cell, row / Screen::cell));
                if ((bits[static_cast<std::size_t>(row % Screen::cell)] >> (7 - x % Screen::cell)) &
                    1u) {
                    colour = textScreenColour;
                }
            }
            for (int dy = 0; dy < scale; ++dy) {
                std::size_t at = (static_cast<std::size_t>(row * scale + dy) * image.width +
                                  static_cast<std::size_t>(x * scale)) *
                                 3;
                for (int dx = 0; dx < scale; ++dx) {
                    image.rgb[at++] = colour.r;
                    image.rgb[at++] = colour.g;
                    image.rgb[at++] = colour.b;
                }
            }
        }
    }
    return image;
}

bool writePng(const std::string& path, const Image& image, std::string* error) {
    if (image.width <= 0 || image.height <= 0 ||
        image.rgb.size() != static_cast<std::size_t>(image.width) * image.height * 3) {
        setError(error, "cannot write " + path + ": the image has no valid size");
        return false;
    }
    return writeFile(path, error, [&image](std::FILE* file, std::string* reason) {
        PngSink sink{file, 0, {}};
        if (encodePng(image, &sink)) {
            return true;
        }
        *reason = sink.writeErrno != 0 ? std::strerror(sink.writeErrno) : sink.message;
        return false;
    });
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
            if (c < ' ' || c > '~') {
                c = '?';
            }
        }
        text += line;
        text += '\n';
    }
    return text;
}

bool prepareSnapshotDir(const std::string& dir, std::string* error) {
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
    std::string probe = joinPath(dir, ".mivok-probe-XXXXXX");
    const int fd = mkstemp(probe.data());
    if (fd < 0) {
        setError(error,
                 "cannot write in the snapshot directory " + dir + ": " + std::strerror(errno));
        return false;
    }
    close(fd);
    unlink(probe.c_str());
    return true;
}

SnapshotSource::SnapshotSource(console::LineSource& inner, std::string dir, int scale)
    : inner_(inner), dir_(std::move(dir)), scale_(clampScale(scale)) {}

console::TypedLine SnapshotSource::readLine(video::Screen& screen) {
    ++waits_;
    char number[16];
    std::snprintf(number, sizeof number, "%04d", waits_);
    const std::string base = joinPath(dir_, number);
    std::string error;
    if (writePng(base + ".png", renderImage(screen, scale_), &error) &&
        writeTextFile(base + ".txt", screenText(screen), &error)) {
        ++count_;
    } else {
        lastError_ = error;
    }
    return inner_.readLine(screen);
}

}  // namespace mivok::frontend
