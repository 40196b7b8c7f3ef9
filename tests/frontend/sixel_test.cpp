#include "frontend/sixel.h"

#include <gtest/gtest.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "frontend/line_editor.h"
#include "frontend/renderer.h"
#include "frontend/snapshot.h"
#include "video/screen.h"

namespace mivok::frontend {
namespace {

using video::Screen;

const std::string kHeader = "\x1bP0;1;0q\"1;1;";
const std::string kRegisters = "#0;2;0;0;0#1;2;33;100;100#2;2;100;33;100#3;2;100;100;100";
const std::string kBlack = "#0;2;0;0;0";

// What a sixel image paints, read back by a decoder written only from the format.
struct Decoded {
    int width = 0;
    int height = 0;
    std::map<int, std::array<int, 3>> registers;  // RGB percent
    std::vector<int> colour;                      // register of each pixel, -1 if never painted
    std::vector<int> paints;                      // how often each pixel was painted
    std::string error;                            // empty for a well-formed image
};

Decoded decodeSixel(const std::string& s) {
    Decoded d;
    std::size_t at = 0;
    auto number = [&]() {
        int n = 0;
        bool any = false;
        while (at < s.size() && s[at] >= '0' && s[at] <= '9') {
            n = n * 10 + (s[at++] - '0');
            any = true;
        }
        if (!any) {
            d.error = "number expected at " + std::to_string(at);
        }
        return n;
    };
    auto expect = [&](char c) {
        if (at >= s.size() || s[at] != c) {
            d.error = std::string("'") + c + "' expected at " + std::to_string(at);
            return false;
        }
        ++at;
        return true;
    };
    // Zero bits leave the pixels under them (P2 = 1): what an update relies on.
    if (s.compare(0, 8, "\x1bP0;1;0q") != 0) {
        d.error = "no sixel introducer";
        return d;
    }
    at = 8;
    if (!expect('"')) {
        return d;
    }
    std::array<int, 4> raster{};
    for (int i = 0; i < 4; ++i) {
        if (i > 0 && !expect(';')) {
            return d;
        }
        raster[static_cast<std::size_t>(i)] = number();
    }
    if (raster[0] != 1 || raster[1] != 1) {
        d.error = "pixels are not square";
        return d;
    }
    d.width = raster[2];
    d.height = raster[3];
    d.colour.assign(static_cast<std::size_t>(d.width * d.height), -1);
    d.paints.assign(d.colour.size(), 0);

    int x = 0;
    int top = 0;
    int current = -1;
    auto paint = [&](int bits, int count) {
        if (current < 0) {
            d.error = "sixels before a colour was chosen";
            return;
        }
        for (int i = 0; i < count; ++i, ++x) {
            for (int b = 0; b < 6; ++b) {
                if (((bits >> b) & 1) == 0) {
                    continue;
                }
                if (x >= d.width || top + b >= d.height) {
                    d.error = "painted outside the image";
                    return;
                }
                const auto p = static_cast<std::size_t>((top + b) * d.width + x);
                d.colour[p] = current;
                ++d.paints[p];
            }
        }
    };
    while (d.error.empty()) {
        if (at >= s.size()) {
            d.error = "no string terminator";
            break;
        }
        const char c = s[at];
        if (c == '\x1b') {
            if (at + 2 != s.size() || s[at + 1] != '\\') {
                d.error = "bad end";
            }
            break;
        }
        ++at;
        if (c == '#') {
            const int reg = number();
            if (at < s.size() && s[at] == ';') {
                ++at;
                if (number() != 2) {
                    d.error = "colour not in RGB";
                }
                std::array<int, 3> rgb{};
                for (int& v : rgb) {
                    if (!expect(';')) {
                        break;
                    }
                    v = number();
                }
                d.registers[reg] = rgb;
            } else if (d.registers.count(reg) == 0) {
                d.error = "undefined register selected";
            }
            current = reg;
        } else if (c == '!') {
            const int count = number();
            if (at >= s.size() || s[at] < '?' || s[at] > '~') {
                d.error = "run without a sixel";
                break;
            }
            paint(s[at++] - '?', count);
        } else if (c >= '?' && c <= '~') {
            paint(c - '?', 1);
        } else if (c == '$') {
            x = 0;
        } else if (c == '-') {
            x = 0;
            top += 6;
        } else {
            d.error = std::string("unexpected byte ") + std::to_string(static_cast<int>(c));
        }
    }
    return d;
}

// A graphics screen with every colour, slopes across bands, the last (two-row) band, the right
// edge, text drawn at a pixel position and console text at the cursor.
Screen schematic() {
    Screen screen;
    screen.setVideoMode(4);
    screen.setColours(0, 1);
    screen.drawLine(0, 0, 319, 0, 3);
    screen.drawLine(319, 0, 319, 199, 1);
    screen.drawLine(0, 199, 200, 100, 2);
    screen.drawLine(20, 150, 300, 150, 1);
    screen.drawLine(40, 20, 41, 180, 3);
    screen.drawText(3, "Zo=", 3, 100, 50, 0);
    screen.drawText(5, "Z1-->", 2, 180, 120, 0);
    screen.setCursor(0, 22);
    for (char c : std::string("Cct.# 10")) {
        screen.put(c);
    }
    return screen;
}

void expectSamePixels(const Screen& screen, int scale, const std::vector<int>& colour) {
    int wrong = 0;
    for (int y = 0; y < Screen::height * scale; ++y) {
        for (int x = 0; x < Screen::width * scale; ++x) {
            const int got = colour[static_cast<std::size_t>(y * Screen::width * scale + x)];
            const int want = screen.pixel(x / scale, y / scale);
            if (got != want && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << "): " << got << ", not " << want;
            }
        }
    }
    EXPECT_EQ(wrong, 0);
}

TEST(Sixel, FramesTheImageAndPaintsEveryPixelOnce) {
    const Screen screen = schematic();
    for (int scale : {1, 2, 3}) {
        SCOPED_TRACE(scale);
        const std::string six = encodeSixel(screen, scale);
        const std::string size = std::to_string(320 * scale) + ";" + std::to_string(200 * scale);
        std::string expected(kHeader);
        expected += size;
        expected += kRegisters;
        EXPECT_EQ(six.substr(0, expected.size()), expected);
        ASSERT_GE(six.size(), 3u);
        EXPECT_EQ(six.substr(six.size() - 2), "\x1b\\");
        EXPECT_NE(six[six.size() - 3], '-');

        const Decoded d = decodeSixel(six);
        ASSERT_EQ(d.error, "");
        ASSERT_EQ(d.width, 320 * scale);
        ASSERT_EQ(d.height, 200 * scale);
        const std::map<int, std::array<int, 3>> palette{
            {0, {0, 0, 0}}, {1, {33, 100, 100}}, {2, {100, 33, 100}}, {3, {100, 100, 100}}};
        EXPECT_EQ(d.registers, palette);
        EXPECT_EQ(std::count(d.paints.begin(), d.paints.end(), 1),
                  static_cast<long>(d.paints.size()));
        expectSamePixels(screen, scale, d.colour);
    }
}

TEST(Sixel, BlankScreenIsOneRunPerBand) {
    Screen screen;
    screen.setVideoMode(4);
    std::string bands;
    for (int band = 0; band < 33; ++band) {
        bands += "#0!320~-";
    }
    // 200 rows leave two for the last band: bits 0 and 1.
    EXPECT_EQ(encodeSixel(screen, 1), kHeader + "320;200" + kBlack + bands + "#0!320B\x1b\\");
}

TEST(Sixel, PassesOnlyForColoursInTheBandAndNoBlankTails) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(0, 199, 3, 199, 2);  // row 0, x 0..3: a run of four
    screen.drawLine(5, 199, 5, 199, 3);  // row 0, x 5: one pixel
    const std::string six = encodeSixel(screen, 1);
    // Registers only for the colours used: black, magenta, white.
    const std::string registers = "#0;2;0;0;0#2;2;100;33;100#3;2;100;100;100";
    EXPECT_EQ(six.substr(kHeader.size() + 7, registers.size()), registers);
    const std::size_t start = kHeader.size() + 7 + registers.size();
    // Black sixels lose bit 0 where the picture is lit; the white pass ends at its pixel.
    EXPECT_EQ(six.substr(start, six.find('-') + 1 - start), "#0!4}~}!314~$#2!4@$#3!5?@-");
}

TEST(Sixel, ScaleOutsideTheRangeIsBroughtIntoIt) {
    const Screen screen;
    struct Case {
        int line;
        int scale;
        const char* size;
    };
    const Case cases[] = {
        {__LINE__, 0, "320;200"},
        {__LINE__, -3, "320;200"},
        {__LINE__, maxScale, "5120;3200"},
        {__LINE__, maxScale + 1, "5120;3200"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        const std::string six = encodeSixel(screen, c.scale);
        EXPECT_EQ(six.substr(0, six.find('#')), kHeader + c.size);
    }
}

// The terminal's pixels: a full frame decoded, then each update pasted at the cell its cursor
// address names, its unpainted pixels leaving the ones below.
struct Canvas {
    int width = 0;
    int height = 0;
    std::vector<int> colour;

    // The sixel images of `bytes`, each after its "ESC [ row ; col H".
    void apply(const std::string& bytes, int cellWidth, int cellHeight) {
        std::size_t at = 0;
        while ((at = bytes.find("\x1bP", at)) != std::string::npos) {
            const std::size_t cup = bytes.rfind("\x1b[", at - 1);
            ASSERT_NE(cup, std::string::npos);
            int row = 0;
            int column = 0;
            ASSERT_EQ(std::sscanf(bytes.c_str() + cup, "\x1b[%d;%dH", &row, &column), 2);
            const std::size_t end = bytes.find("\x1b\\", at);
            ASSERT_NE(end, std::string::npos);
            const Decoded d = decodeSixel(bytes.substr(at, end + 2 - at));
            ASSERT_EQ(d.error, "");
            const int x0 = (column - 1) * cellWidth;
            const int y0 = (row - 1) * cellHeight;
            if (colour.empty()) {
                ASSERT_EQ(x0, 0);
                ASSERT_EQ(y0, 0);
                width = d.width;
                height = d.height;
                colour = d.colour;
            } else {
                ASSERT_LE(x0 + d.width, width);
                ASSERT_LE(y0 + d.height, height);
                for (int y = 0; y < d.height; ++y) {
                    for (int x = 0; x < d.width; ++x) {
                        const int c = d.colour[static_cast<std::size_t>(y * d.width + x)];
                        if (c >= 0) {
                            colour[static_cast<std::size_t>((y0 + y) * width + x0 + x)] = c;
                        }
                    }
                }
            }
            at = end;
        }
    }
};

RenderSettings sixelSettings(int cellWidth, int cellHeight, int scale) {
    RenderSettings settings;
    settings.size = {80, 25};
    settings.sixel = true;
    settings.sixelScale = scale;
    settings.cellWidth = cellWidth;
    settings.cellHeight = cellHeight;
    return settings;
}

// After a typed character, an erase and a scrolled line, the terminal's picture (the full frame
// with the updates pasted in) equals a full frame of the new screen, pixel for pixel, while each
// update stays small. Cells of 6 x 13 and 7 x 15 pixels: neither a multiple of the six-row bands
// nor of the scale.
TEST(SixelUpdates, PastedUpdatesEqualAFullFrame) {
    struct Case {
        int line;
        int cellWidth, cellHeight, scale;
    };
    const Case cases[] = {
        {__LINE__, 6, 13, 2},
        {__LINE__, 7, 15, 1},
        {__LINE__, 10, 20, 3},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        Screen screen = schematic();
        screen.setCursor(0, 0);
        for (const char ch : std::string("Circuit # = ")) {
            screen.put(ch);
        }
        const RenderSettings settings = sixelSettings(c.cellWidth, c.cellHeight, c.scale);
        Frame frame;
        Canvas canvas;
        canvas.apply(render(screen, settings, frame), c.cellWidth, c.cellHeight);
        LineEditor editor;
        editor.start();
        for (const char key : std::string("21\1772")) {  // 177: DEL
            editor.feed(static_cast<unsigned char>(key), screen);
            const std::string update = render(screen, settings, frame);
            if (c.scale == 2) {
                EXPECT_LE(update.size(), 400u) << "key " << int(key);
            }
            canvas.apply(update, c.cellWidth, c.cellHeight);
        }
        // The program scrolls the whole picture: a large update, still exact.
        screen.newLine();
        canvas.apply(render(screen, settings, frame), c.cellWidth, c.cellHeight);

        Canvas fresh;
        Frame freshFrame;
        fresh.apply(render(screen, settings, freshFrame), c.cellWidth, c.cellHeight);
        ASSERT_EQ(canvas.colour.size(), fresh.colour.size());
        EXPECT_TRUE(canvas.colour == fresh.colour);
        EXPECT_EQ(std::count(fresh.colour.begin(), fresh.colour.end(), -1), 0);
    }
}

// The cursor of the graphics screen is drawn into the picture, and moving it is an update.
TEST(SixelUpdates, CursorIsInThePicture) {
    Screen screen;
    screen.setVideoMode(4);
    screen.setCursor(39, 0);
    const Pixels picture = sixelPicture(screen);
    for (int row = 190; row < 200; ++row) {
        for (int x = 308; x < 320; ++x) {
            const bool cursor = row >= 198 && x >= 312;
            EXPECT_EQ(picture[static_cast<std::size_t>(row * 320 + x)], cursor ? 3 : 0)
                << x << ", " << row;
        }
    }
    const RenderSettings settings = sixelSettings(6, 13, 2);
    Frame frame;
    render(screen, settings, frame);
    screen.setCursor(0, 0);
    const std::string moved = render(screen, settings, frame);
    EXPECT_NE(moved.find("\x1bP"), std::string::npos);
    EXPECT_EQ(render(screen, settings, frame), "");
}

// Without a cell size from the terminal an update cannot be placed exactly: whole frames.
TEST(SixelUpdates, UnknownCellSizeSendsWholeFrames) {
    Screen screen = schematic();
    Frame frame;
    const RenderSettings settings = sixelSettings(0, 0, 1);
    render(screen, settings, frame);
    screen.put('5');
    const std::string update = render(screen, settings, frame);
    EXPECT_NE(update.find("\x1b[1;1H\x1bP0;1;0q\"1;1;320;200"), std::string::npos);
}

TEST(SixelUpdates, ChangedRegionIsWholeCells) {
    Pixels before{};
    Pixels after{};
    after[static_cast<std::size_t>(100 * 320 + 50)] = 1;  // one pixel: x 50, row 100
    struct Case {
        int line;
        int scale, cellWidth, cellHeight;
        Region region;
    };
    const Case cases[] = {
        {__LINE__, 1, 8, 8, {48, 96, 8, 8}},
        {__LINE__, 2, 6, 13, {96, 195, 6, 13}},  // pixels 100..101, rows 200..201
        {__LINE__, 2, 7, 15, {98, 195, 7, 15}},
        {__LINE__, 16, 9, 17, {792, 1598, 27, 34}},  // 800..815 x 1600..1615: 3 x 2 cells
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(changedRegion(before, after, c.scale, c.cellWidth, c.cellHeight), c.region);
    }
    EXPECT_EQ(changedRegion(before, before, 1, 8, 8), Region{});
    // The last cells are cut at the picture's edge.
    after[static_cast<std::size_t>(199 * 320 + 319)] = 2;
    EXPECT_EQ(changedRegion(before, after, 1, 6, 13), (Region{48, 91, 272, 109}));
}

// Runs a program without a shell and waits for it; its exit status, or -1.
int run(const std::vector<std::string>& args) {
    std::vector<char*> argv;
    argv.reserve(args.size() + 1);
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    pid_t pid = 0;
    if (posix_spawn(&pid, argv[0], nullptr, nullptr, argv.data(), environ) != 0) {
        return -1;
    }
    int status = 0;
    if (waitpid(pid, &status, 0) != pid || !WIFEXITED(status)) {
        return -1;
    }
    return WEXITSTATUS(status);
}

int nearestColour(const std::uint8_t* rgb) {
    int best = 0;
    long bestDistance = -1;
    for (int v = 0; v < 4; ++v) {
        const Rgb p = paletteColour(v);
        const long dr = rgb[0] - p.r, dg = rgb[1] - p.g, db = rgb[2] - p.b;
        const long distance = dr * dr + dg * dg + db * db;
        if (bestDistance < 0 || distance < bestDistance) {
            best = v;
            bestDistance = distance;
        }
    }
    return best;
}

TEST(Sixel, IndependentDecoderSeesTheScreen) {
    const std::string decoder = "/usr/bin/sixel2png";
    if (access(decoder.c_str(), X_OK) != 0) {
        GTEST_SKIP() << "no sixel2png here";
    }
    std::string dirTemplate = ::testing::TempDir() + "sixelXXXXXX";
    ASSERT_NE(mkdtemp(dirTemplate.data()), nullptr);
    const std::filesystem::path dir = dirTemplate;

    const Screen screen = schematic();
    for (int scale : {1, 2}) {
        SCOPED_TRACE(scale);
        const std::string six = (dir / "frame.six").string();
        const std::string png = (dir / "frame.png").string();
        std::ofstream(six, std::ios::binary) << encodeSixel(screen, scale);
        ASSERT_EQ(run({decoder, "-i", six, "-o", png}), 0);
        Image image;
        std::string error;
        ASSERT_TRUE(readPng(png, &image, &error)) << error;
        ASSERT_EQ(image.width, 320 * scale);
        ASSERT_EQ(image.height, 200 * scale);
        std::vector<int> colour;
        for (std::size_t p = 0; p < image.rgb.size(); p += 3) {
            colour.push_back(nearestColour(&image.rgb[p]));
        }
        expectSamePixels(screen, scale, colour);
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
}  // namespace mivok::frontend
