#include "frontend/snapshot.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "console/line_source.h"
#include "frontend/sixel.h"
#include "video/screen.h"

namespace mivok::frontend {
namespace {

namespace fs = std::filesystem;
using video::Screen;

class Snapshots : public ::testing::Test {
protected:
    void SetUp() override {
        std::string name = ::testing::TempDir() + "snapXXXXXX";
        ASSERT_NE(mkdtemp(name.data()), nullptr);
        dir_ = name;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }

    fs::path dir_;
};

// The names in a directory, sorted, dot files too.
std::vector<std::string> names(const std::string& dir) {
    std::vector<std::string> all;
    for (const auto& entry : fs::directory_iterator(dir)) {
        all.push_back(entry.path().filename().string());
    }
    std::sort(all.begin(), all.end());
    return all;
}

std::string fileText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    text << in.rdbuf();
    return text.str();
}

bool sameColour(const std::uint8_t* rgb, Rgb c) {
    return rgb[0] == c.r && rgb[1] == c.g && rgb[2] == c.b;
}

// The screen written as PNG and read back.
Image throughPng(const Screen& screen, int scale, const std::string& file) {
    Image image;
    std::string error;
    EXPECT_TRUE(writeScreenPng(file, screen, scale, &error)) << error;
    EXPECT_TRUE(readPng(file, &image, &error)) << error;
    return image;
}

// The pixels of `image` that differ from want(x, y); the first few are named.
template <class Want>
int wrongPixels(const Image& image, Want want) {
    int wrong = 0;
    for (int y = 0; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const auto at = static_cast<std::size_t>(y * image.width + x) * 3;
            if (!sameColour(&image.rgb[at], want(x, y)) && ++wrong <= 5) {
                ADD_FAILURE() << "pixel (" << x << ", " << y << ")";
            }
        }
    }
    return wrong;
}

// One palette, and what the terminal and the sixel images are told of it.
TEST(Palette, FourColoursOfPaletteOneAndTheirNotations) {
    struct Case {
        int line;
        int value;
        Rgb rgb;
        const char* sixel;
        int sgr;
    };
    const Case cases[] = {
        {__LINE__, 0, {0x00, 0x00, 0x00}, "#0;2;0;0;0", 90},
        {__LINE__, 1, {0x55, 0xFF, 0xFF}, "#1;2;33;100;100", 96},
        {__LINE__, 2, {0xFF, 0x55, 0xFF}, "#2;2;100;33;100", 95},
        {__LINE__, 3, {0xFF, 0xFF, 0xFF}, "#3;2;100;100;100", 97},
        {__LINE__, 4, {0x00, 0x00, 0x00}, "#4;2;0;0;0", 90},
        {__LINE__, -1, {0x00, 0x00, 0x00}, "#-1;2;0;0;0", 90},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        EXPECT_EQ(paletteColour(c.value), c.rgb);
        EXPECT_EQ(sixelRegister(c.value, paletteColour(c.value)), c.sixel);
        EXPECT_EQ(sgrForeground(paletteColour(c.value)), c.sgr);
    }
    EXPECT_EQ(sgrBackground(paletteColour(0)), 40);
}

// The graphics screen through PNG and back, pixel by pixel, at scales that pack pixels into
// bytes both ways (4 fills whole bytes).
TEST_F(Snapshots, GraphicsScreenPngShowsEveryPixel) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(0, 0, 319, 199, 1);
    screen.drawLine(0, 199, 319, 0, 2);
    screen.drawLine(0, 100, 319, 100, 3);
    screen.drawText(4, "Zo= ", 3, 8, 8, 0);
    for (int scale : {1, 3, 4}) {
        SCOPED_TRACE(scale);
        const std::string file = path("g" + std::to_string(scale) + ".png");
        const Image image = throughPng(screen, scale, file);
        // A palette image of two bits a pixel: the header's bit depth and colour type.
        const std::string header = fileText(file).substr(0, 26);
        ASSERT_EQ(header.size(), 26u);
        EXPECT_EQ(header[24], 2);
        EXPECT_EQ(header[25], 3);
        ASSERT_EQ(image.width, 320 * scale);
        ASSERT_EQ(image.height, 200 * scale);
        EXPECT_EQ(wrongPixels(image,
                              [&](int x, int y) {
                                  return paletteColour(screen.pixel(x / scale, y / scale));
                              }),
                  0);
    }
}

// The text screen is drawn from the character set: each cell shows the glyph of what was typed
// into it, in light grey, at 640 x 200 times the scale.
TEST_F(Snapshots, TextScreenPngShowsTheGlyphs) {
    Screen screen;
    const std::vector<std::string> lines = {"Zo= 70.7 Ohm", "", " ~{|}@#", std::string(80, 'W')};
    for (const std::string& line : lines) {
        for (char c : line) {
            screen.put(c);
        }
        if (line.size() < 80) {
            screen.newLine();
        }
    }
    auto expected = [&](int column, int row) {
        if (row >= static_cast<int>(lines.size())) {
            return ' ';
        }
        const std::string& line = lines[static_cast<std::size_t>(row)];
        return column < static_cast<int>(line.size()) ? line[static_cast<std::size_t>(column)]
                                                      : ' ';
    };
    for (int scale : {1, 3, 4}) {
        SCOPED_TRACE(scale);
        const Image image = throughPng(screen, scale, path("t" + std::to_string(scale) + ".png"));
        ASSERT_EQ(image.width, 640 * scale);
        ASSERT_EQ(image.height, 200 * scale);
        int lit = 0;
        EXPECT_EQ(wrongPixels(image,
                              [&](int x, int y) {
                                  const int px = x / scale, py = y / scale;
                                  const auto& bits = video::glyph(expected(px / 8, py / 8));
                                  const bool on =
                                      (bits[static_cast<std::size_t>(py % 8)] >> (7 - px % 8)) & 1;
                                  lit += on;
                                  return on ? textScreenColour : paletteColour(0);
                              }),
                  0);
        EXPECT_GT(lit, 0);
    }
}

TEST(ScreenText, OneLinePerRowWithoutTrailingBlanks) {
    Screen text;
    for (char c : std::string("  Format  ")) {
        text.put(c);
    }
    text.newLine();
    text.newLine();
    for (char c : std::string(80, '-')) {
        text.put(c);
    }
    std::string want = "  Format\n\n" + std::string(80, '-') + "\n";
    for (int row = 3; row < 25; ++row) {
        want += "\n";
    }
    EXPECT_EQ(screenText(text), want);

    // On the graphics screen the labels drawn at pixel positions are part of the grid.
    Screen graphics;
    graphics.setVideoMode(4);
    graphics.drawText(3, "Zo=", 3, 16, 199 - 7, 0);  // the top text row, columns 2..4
    graphics.setCursor(39, 1);
    graphics.put('X');  // the last cell of row 23: rows are 40 columns wide
    want = "  Zo=\n";
    for (int row = 1; row < 23; ++row) {
        want += "\n";
    }
    want += std::string(39, ' ') + "X\n\n";
    EXPECT_EQ(screenText(graphics), want);
}

TEST_F(Snapshots, WritePngFailuresNameThePathAndTheReason) {
    const Screen screen;
    std::string error;
    const std::string missing = path("no-such-dir/a.png");
    EXPECT_FALSE(writeScreenPng(missing, screen, 1, &error));
    EXPECT_EQ(error, "cannot write " + missing + ": No such file or directory");

    // A write that fails part way (here: a file size limit, which holds for root too) leaves no
    // broken file behind.
    const std::string big = path("big.png");
    rlimit saved{};
    ASSERT_EQ(getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit small = saved;
    small.rlim_cur = 100;
    auto* previous = signal(SIGXFSZ, SIG_IGN);
    ASSERT_EQ(setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = writeScreenPng(big, screen, 2, &error);
    setrlimit(RLIMIT_FSIZE, &saved);
    signal(SIGXFSZ, previous);
    EXPECT_FALSE(written);
    EXPECT_EQ(error, "cannot write " + big + ": File too large");
    EXPECT_TRUE(fs::is_empty(dir_)) << "a temporary file was left";
}

TEST_F(Snapshots, ReadPngRejectsWhatIsNoPng) {
    std::ofstream(path("bad.png")) << "not a picture";
    Image image;
    std::string error;
    EXPECT_FALSE(readPng(path("bad.png"), &image, &error));
    EXPECT_EQ(error.rfind("cannot read " + path("bad.png") + ": ", 0), 0u) << error;
}

TEST_F(Snapshots, PrepareDirCreatesOrExplains) {
    std::string error;
    const std::string fresh = path("shots");
    EXPECT_TRUE(prepareSnapshotDir(fresh, false, &error)) << error;
    EXPECT_TRUE(fs::is_directory(fresh));
    // Existing, with a trailing slash; the probe is gone afterwards, the run's manifest is there.
    EXPECT_TRUE(prepareSnapshotDir(fresh + "/", false, &error)) << error;
    EXPECT_EQ(names(fresh), (std::vector<std::string>{".mivok-screens"}));

    std::ofstream(path("file")) << "x";
    struct Case {
        int line;
        std::string dir;
        std::string error;
    };
    const Case cases[] = {
        {__LINE__, path("file"),
         "cannot use the snapshot directory " + path("file") + ": not a directory"},
        // Under a regular file nothing can be created, not even by root.
        {__LINE__, path("file/sub"),
         "cannot create the snapshot directory " + path("file/sub") + ": Not a directory"},
        // Missing parents are not made up.
        {__LINE__, path("a/b"),
         "cannot create the snapshot directory " + path("a/b") + ": No such file or directory"},
        {__LINE__, "", "no snapshot directory given"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.line);
        error.clear();
        EXPECT_FALSE(prepareSnapshotDir(c.dir, false, &error));
        EXPECT_EQ(error, c.error);
    }
    EXPECT_FALSE(fs::exists(path("a")));
}

// A directory that exists but takes no files, for root too: /proc.
TEST(PrepareSnapshotDir, DirectoryThatTakesNoFiles) {
    if (!fs::is_directory("/proc/self")) {
        GTEST_SKIP() << "no /proc here";
    }
    std::string error;
    EXPECT_FALSE(prepareSnapshotDir("/proc/self", false, &error));
    EXPECT_EQ(error.rfind("cannot write in the snapshot directory /proc/self: ", 0), 0u) << error;
}

TEST_F(Snapshots, SourceSavesBeforeEveryWaitAndDelegates) {
    const std::string shots = path("shots");
    std::string error;
    ASSERT_TRUE(prepareSnapshotDir(shots, false, &error)) << error;
    console::ScriptedSource script({"1", "2"});
    SnapshotSource source(script, shots, 1);
    Screen screen;

    for (char c : std::string("First")) {
        screen.put(c);
    }
    const console::TypedLine first = source.readLine(screen);
    screen.setVideoMode(4);
    screen.drawLine(0, 0, 10, 0, 2);
    screen.drawText(6, "Second", 1, 0, 192, 0);
    const console::TypedLine second = source.readLine(screen);
    const console::TypedLine end = source.readLine(screen);

    EXPECT_EQ(first.status, console::LineStatus::line);
    EXPECT_EQ(first.text, "1");
    EXPECT_EQ(second.status, console::LineStatus::line);
    EXPECT_EQ(second.text, "2");
    EXPECT_EQ(end.status, console::LineStatus::endOfInput);
    EXPECT_EQ(script.linesRead(), 2u);
    EXPECT_EQ(source.saved(), 3);
    EXPECT_EQ(source.lost(), 0);
    EXPECT_EQ(source.error(), "");

    std::string blank;
    for (int row = 1; row < 25; ++row) {
        blank += "\n";
    }
    EXPECT_EQ(fileText(shots + "/0001.txt"), "First\n" + blank);
    EXPECT_EQ(fileText(shots + "/0002.txt"), "Second\n" + blank);
    Image image;
    ASSERT_TRUE(readPng(shots + "/0001.png", &image, &error)) << error;
    EXPECT_EQ(image.width, 640);  // the text screen
    ASSERT_TRUE(readPng(shots + "/0002.png", &image, &error)) << error;
    EXPECT_EQ(image.width, 320);  // the graphics screen
    EXPECT_TRUE(sameColour(&image.rgb[(199 * 320 + 10) * 3], paletteColour(2)));
    EXPECT_TRUE(fs::exists(shots + "/0003.png"));
    EXPECT_TRUE(fs::exists(shots + "/0003.txt"));
    EXPECT_FALSE(fs::exists(shots + "/0004.txt"));
}

// The first pair that cannot be saved ends the snapshots of the run; the run goes on, and the
// lost ones are counted.
TEST_F(Snapshots, FirstLostPairEndsTheSnapshots) {
    const std::string shots = path("gone");
    console::ScriptedSource script({"7", "8"});
    SnapshotSource source(script, shots, 1);
    Screen screen;
    EXPECT_EQ(source.readLine(screen).text, "7");
    EXPECT_EQ(source.saved(), 0);
    EXPECT_EQ(source.lost(), 1);
    EXPECT_EQ(source.error(), "cannot write " + shots + "/0001.png: No such file or directory");

    std::string error;
    ASSERT_TRUE(prepareSnapshotDir(shots, false, &error)) << error;
    EXPECT_EQ(source.readLine(screen).text, "8");
    EXPECT_EQ(source.saved(), 0);
    EXPECT_EQ(source.lost(), 2);
    EXPECT_EQ(names(shots), (std::vector<std::string>{".mivok-screens"}));
}

// A full disk, through the writer's fault seam (the whole program meets a real one in the
// terminal tests): the pairs that fit are kept whole, the first that does not ends the
// snapshots with the disk's reason, and no temporary file stays.
TEST_F(Snapshots, FullDiskKeepsWholePairsAndNoTemporaries) {
    Screen screen;
    screen.setVideoMode(4);
    screen.drawLine(0, 0, 319, 199, 1);
    std::string error;
    const std::string one = path("one");
    ASSERT_TRUE(prepareSnapshotDir(one, false, &error)) << error;
    console::ScriptedSource first({"1"});
    SnapshotSource measure(first, one, 4);
    measure.readLine(screen);
    ASSERT_EQ(measure.saved(), 1) << measure.error();
    const std::size_t pair = fs::file_size(one + "/0001.png") + fs::file_size(one + "/0001.txt");

    const std::string shots = path("shots");
    ASSERT_TRUE(prepareSnapshotDir(shots, false, &error)) << error;
    console::ScriptedSource script({"1", "2", "3", "4", "5", "6"});
    SnapshotSource source(script, shots, 4);
    limitSnapshotSpace(2 * pair + pair / 2);
    for (int k = 1; k <= 6; ++k) {
        EXPECT_EQ(source.readLine(screen).text, std::to_string(k));
    }
    limitSnapshotSpace(std::nullopt);
    EXPECT_EQ(source.saved(), 2);
    EXPECT_EQ(source.lost(), 4);
    EXPECT_EQ(source.error(), "cannot write " + shots + "/0003.png: No space left on device");
    EXPECT_EQ(names(shots), (std::vector<std::string>{".mivok-screens", "0001.png", "0001.txt",
                                                      "0002.png", "0002.txt"}));
}

// What is in the folder and not the run's own is never written, nor written through: a symbolic
// link planted under a snapshot's name stays, its target untouched, the pair is not saved (which
// ends the snapshots) and no temporary file stays.
TEST_F(Snapshots, PlantedLinkIsLeftAlone) {
    const std::string shots = path("shots");
    std::string error;
    ASSERT_TRUE(prepareSnapshotDir(shots, false, &error)) << error;
    const std::string target = path("precious");
    std::ofstream(target) << "keep me";
    fs::create_symlink(target, shots + "/0001.txt");
    console::ScriptedSource script({});
    SnapshotSource source(script, shots, 1);
    Screen screen;
    source.readLine(screen);
    EXPECT_EQ(source.saved(), 0);
    EXPECT_EQ(source.error(),
              "cannot write " + shots + "/0001.txt: a file that this run did not write is there");
    EXPECT_EQ(fileText(target), "keep me");
    EXPECT_TRUE(fs::is_symlink(shots + "/0001.txt"));
    EXPECT_EQ(names(shots), (std::vector<std::string>{".mivok-screens", "0001.txt"}));
    EXPECT_EQ(fileText(shots + "/.mivok-screens").find("0001"), std::string::npos);
}

// A second run into the same folder is refused. With overwrite it removes exactly the files the
// earlier run listed in its manifest: other files, snapshot-like or not, stay and those that
// look like snapshots are counted. Without a manifest, overwrite is refused too.
TEST_F(Snapshots, EarlierRunIsRefusedOrReplaced) {
    const std::string shots = path("shots");
    std::string error;
    ASSERT_TRUE(prepareSnapshotDir(shots, false, &error)) << error;
    console::ScriptedSource script({"1"});
    SnapshotSource source(script, shots, 1);
    Screen screen;
    source.readLine(screen);
    source.readLine(screen);
    ASSERT_EQ(source.saved(), 2) << source.error();
    EXPECT_EQ(fileText(shots + "/.mivok-screens"),
              "# mivok --screens: the files the last run wrote here\n"
              "0001.txt\n0001.png\n0002.txt\n0002.png\n");
    for (const char* name : {"0099.txt", "12345.txt", "notes.txt", "0001.png.bak", "001.png"}) {
        std::ofstream(shots + "/" + name) << "MINE";
    }
    // A name in the manifest that is no snapshot of the folder is never acted on.
    std::ofstream(shots + "/.mivok-screens", std::ios::app) << "../precious\nnotes.txt\n";
    std::ofstream(path("precious")) << "keep me";

    EXPECT_FALSE(prepareSnapshotDir(shots, false, &error));
    EXPECT_EQ(error, shots +
                         " holds the snapshots of an earlier run (0001.png); give another "
                         "directory, or --screens-overwrite to replace them");
    EXPECT_TRUE(fs::exists(shots + "/0001.png"));

    std::string notice;
    ASSERT_TRUE(prepareSnapshotDir(shots, true, &error, &notice)) << error;
    EXPECT_EQ(names(shots), (std::vector<std::string>{".mivok-screens", "0001.png.bak", "001.png",
                                                      "0099.txt", "12345.txt", "notes.txt"}));
    EXPECT_EQ(fileText(shots + "/0099.txt"), "MINE");
    EXPECT_EQ(fileText(path("precious")), "keep me");
    EXPECT_EQ(notice, "kept 2 snapshot-like files in " + shots +
                          " that the earlier run did not write (0099.txt, 12345.txt)");
    EXPECT_EQ(fileText(shots + "/.mivok-screens"),
              "# mivok --screens: the files the last run wrote here\n");

    // The folder holds snapshot files that no manifest lists: refused, and nothing removed.
    fs::remove(shots + "/.mivok-screens");
    EXPECT_FALSE(prepareSnapshotDir(shots, true, &error));
    EXPECT_EQ(error, shots +
                         " holds snapshot files without the list of an earlier run (0099.txt, "
                         "12345.txt); --screens-overwrite removes only listed files: move them "
                         "away, or give another directory");
    EXPECT_TRUE(fs::exists(shots + "/0099.txt"));
    // Without any, overwrite needs no manifest.
    fs::remove(shots + "/0099.txt");
    fs::remove(shots + "/12345.txt");
    EXPECT_TRUE(prepareSnapshotDir(shots, true, &error)) << error;
}

}  // namespace
}  // namespace mivok::frontend
