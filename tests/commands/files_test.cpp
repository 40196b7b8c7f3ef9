// Files are written whole under a temporary name and renamed; a set is put in place whole or not
// at all; a folder is locked for a run; a signal leaves no temporary behind. The module on its own
// first, then whole runs of the program.

#include <fcntl.h>
#include <gtest/gtest.h>
#include <signal.h>
#include <spawn.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <thread>

#include "commands/files.h"
#include "commands/run_program.h"
#include "files/files.h"

namespace {

namespace fs = std::filesystem;
using mivok::files::FileError;
using mivok::files::FileSet;
using mivok::testing::ProgramRun;
using mivok::testing::runProgram;
using mivok::testing::usageLine;

std::string contentsOf(const fs::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

class FileWriting : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mivok-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    // Every name under the folder, relative to it, sorted.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            names.push_back(fs::relative(e.path(), dir_).string());
        }
        std::sort(names.begin(), names.end());
        return names;
    }
    std::string at(const std::string& name) const { return (dir_ / name).string(); }
    // The contents of every file under the folder, by name.
    std::map<std::string, std::string> snapshot() const {
        std::map<std::string, std::string> files;
        for (const auto& e : fs::recursive_directory_iterator(dir_)) {
            if (e.is_regular_file()) {
                files[fs::relative(e.path(), dir_).string()] = contentsOf(e.path());
            }
        }
        return files;
    }
    fs::path dir_;
};

TEST_F(FileWriting, AFileIsCompleteAndReplacedWholeWithNoTemporaryLeft) {
    const std::string path = at("c31-open.s1p");
    FileError error;
    ASSERT_TRUE(mivok::files::writeFile(path, "# Hz S RI R 50\n1 0 0\n", error)) << error.reason;
    EXPECT_EQ(contentsOf(path), "# Hz S RI R 50\n1 0 0\n");
    ASSERT_TRUE(mivok::files::writeFile(path, "x\n", error));
    EXPECT_EQ(contentsOf(path), "x\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"c31-open.s1p"});
}

TEST_F(FileWriting, WhatCannotBeWrittenIsAnErrorAndLeavesNothing) {
    FileError error;
    const std::string missing = at("missing/c10.s2p");
    EXPECT_FALSE(mivok::files::writeFile(missing, "data\n", error));
    EXPECT_EQ(error.path, missing);
    EXPECT_EQ(error.reason, "No such file or directory");
    // A folder (like a device) at the name is not replaced by a plain file.
    fs::create_directory(dir_ / "c21-open.s1p");
    EXPECT_FALSE(mivok::files::writeFile(at("c21-open.s1p"), "data\n", error));
    EXPECT_EQ(error.reason, "it exists and is not a regular file");
    // A writer that fails leaves no temporary, and the set goes on without that file.
    FileSet set;
    EXPECT_FALSE(set.stage(
        at("a.txt"),
        [](std::FILE*, std::string& reason) {
            reason = "the picture could not be drawn";
            return false;
        },
        error));
    EXPECT_EQ(error.reason, "the picture could not be drawn");
    ASSERT_TRUE(set.stage(at("b.txt"), "b", error));
    ASSERT_TRUE(set.commit(error));
    EXPECT_EQ(entries(), (std::vector<std::string>{"b.txt", "c21-open.s1p"}));
}

// A rename that fails partway (here the temporary of the second file is gone) puts the first file
// back as it was and removes the one that was new: the folder holds the old set, and only it.
TEST_F(FileWriting, ASetIsPutInPlaceWholeOrNotAtAll) {
    std::ofstream(at("a.s2p")) << "old a\n";
    std::ofstream(at("b.s2p")) << "old b\n";
    FileSet set;
    FileError error;
    ASSERT_TRUE(set.stage(at("a.s2p"), "new a\n", error));
    ASSERT_TRUE(set.stage(at("new.s1p"), "new\n", error));
    ASSERT_TRUE(set.stage(at("b.s2p"), "new b\n", error));
    for (const auto& e : fs::directory_iterator(dir_)) {
        if (contentsOf(e.path()) == "new b\n") {
            fs::remove(e.path());
        }
    }
    EXPECT_FALSE(set.commit(error));
    EXPECT_EQ(error.path, at("b.s2p"));
    EXPECT_EQ(error.reason, "No such file or directory");
    const std::map<std::string, std::string> expected{{"a.s2p", "old a\n"}, {"b.s2p", "old b\n"}};
    EXPECT_EQ(snapshot(), expected);
    EXPECT_EQ(entries().size(), 2u);

    // Without a fault the whole set is new, and nothing else is there.
    FileSet again;
    ASSERT_TRUE(again.stage(at("a.s2p"), "new a\n", error));
    ASSERT_TRUE(again.stage(at("b.s2p"), "new b\n", error));
    ASSERT_TRUE(again.commit(error)) << error.reason;
    const std::map<std::string, std::string> replaced{{"a.s2p", "new a\n"}, {"b.s2p", "new b\n"}};
    EXPECT_EQ(snapshot(), replaced);
}

TEST_F(FileWriting, FoldersAreMadeWithTheirParentsAndLockedOneRunAtATime) {
    std::vector<std::string> made;
    FileError error;
    ASSERT_TRUE(mivok::files::makeFolders(at("x/y/z"), made, error)) << error.reason;
    EXPECT_EQ(made, (std::vector<std::string>{at("x"), at("x/y"), at("x/y/z")}));
    std::ofstream(at("plain")) << "x\n";
    EXPECT_FALSE(mivok::files::makeFolders(at("plain"), made, error));
    EXPECT_EQ(error.reason, "it is not a folder");

    mivok::files::FolderLock first;
    mivok::files::FolderLock second;
    bool busy = false;
    ASSERT_TRUE(first.lock(at("x"), false, busy, error)) << error.reason;
    EXPECT_FALSE(second.lock(at("x"), false, busy, error));
    EXPECT_TRUE(busy);
    first.unlock();
    EXPECT_TRUE(second.lock(at("x"), false, busy, error));
    EXPECT_FALSE(busy);
}

// A started program: its id, its standard output and error going to files.
pid_t start(const std::vector<std::string>& args, const std::string& out, const std::string& err) {
    std::vector<std::string> words{MIVOK_EXE};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    argv.reserve(words.size() + 1);
    for (std::string& word : words) {
        argv.push_back(word.data());
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, out.c_str(), O_WRONLY | O_CREAT,
                                     0644);
    posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, err.c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    char term[] = "TERM=dumb";
    char lang[] = "LC_ALL=C";
    char* envp[] = {term, lang, nullptr};
    pid_t pid = -1;
    EXPECT_EQ(posix_spawn(&pid, MIVOK_EXE, &actions, nullptr, argv.data(), envp), 0);
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

int waitFor(pid_t pid) {
    int status = 0;
    EXPECT_EQ(waitpid(pid, &status, 0), pid);
    return status;
}

bool anyTemporary(const fs::path& folder) {
    std::error_code ignored;
    for (const auto& e : fs::directory_iterator(folder, ignored)) {
        if (e.path().filename().string().rfind(".mivok-", 0) == 0) {
            return true;
        }
    }
    return false;
}

// A signal that ends the program while it stages a large set removes what it staged.
TEST_F(FileWriting, ASignalDuringTheWritesLeavesNoTemporary) {
    // One design over 300,000 points: some 80 MB to stage, written in a few tenths of a second.
    const std::vector<std::string> args{
        "design",     "--load", "60-80j",       "--freq",  "2GHz",    "--sweep", "1GHz:3GHz:300000",
        "--circuits", "10",     "--touchstone", at("big"), "--spice", at("big")};
    for (const int signal : {SIGTERM, SIGINT, SIGHUP}) {
        const pid_t pid = start(args, at("out"), at("err"));
        bool staging = false;
        int status = 0;
        while (!staging && waitpid(pid, &status, WNOHANG) == 0) {
            staging = anyTemporary(dir_ / "big");
        }
        ASSERT_TRUE(staging) << "no temporary file seen";
        kill(pid, signal);
        const int ended = waitFor(pid);
        ASSERT_TRUE(WIFSIGNALED(ended)) << "signal " << signal << " status " << ended;
        EXPECT_EQ(WTERMSIG(ended), signal);
        EXPECT_FALSE(anyTemporary(dir_ / "big")) << "signal " << signal;
    }
}

// Every file of the set stays as it was when one of them cannot be replaced: made immutable where
// that is allowed (root), else covered by a bind mount of itself in a user and mount namespace of
// the run's own, which no rename may replace.
TEST_F(FileWriting, AFileThatCannotBeReplacedLeavesTheWholeSetAsItWas) {
    const std::vector<std::string> design{"design", "--load",  "60-j80", "--touchstone",
                                          at("ts"), "--spice", at("ts")};
    auto args = design;
    args.insert(args.end(), {"--freq", "2GHz"});
    ASSERT_EQ(runProgram(args).exitStatus, 0);
    const auto before = snapshot();
    const std::string fixed = at("ts/c21-open.s1p");
    args = design;
    args.insert(args.end(), {"--freq", "2.1GHz"});
    ProgramRun run;
    std::string reason;
    if (std::system(("chattr +i " + fixed + " 2>/dev/null").c_str()) == 0) {
        run = runProgram(args);
        (void)std::system(("chattr -i " + fixed).c_str());
        reason = "Operation not permitted";
    } else if (std::system("unshare -rm true 2>/dev/null") == 0) {
        std::vector<std::string> words{
            "-rm", "sh",  "-c",     "f=$1; shift; mount --bind \"$f\" \"$f\" && exec \"$@\"",
            "sh",  fixed, MIVOK_EXE};
        words.insert(words.end(), args.begin(), args.end());
        run = mivok::support::runProcess("/usr/bin/unshare", words, "");
    } else {
        GTEST_SKIP() << "neither chattr +i (root) nor a user and mount namespace (unshare -rm) is "
                        "available here to make a file that cannot be replaced";
    }
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_EQ(run.out, "");
    const std::string start = "mivok: " + fixed + ": cannot be written: ";
    EXPECT_EQ(run.err.substr(0, start.size()), start) << run.err;
    if (!reason.empty()) {
        EXPECT_EQ(run.err, start + reason + "\n");
    }
    EXPECT_EQ(run.err.find('\n'), run.err.size() - 1) << run.err;
    EXPECT_EQ(snapshot(), before);
    EXPECT_FALSE(anyTemporary(dir_ / "ts"));
}

// Two runs into one folder at once: each finds the folder locked while the other writes, so the
// folder holds one run's set whole, never a mixture.
TEST_F(FileWriting, TwoRunsIntoOneFolderDoNotMixTheirSets) {
    const std::string folder = at("conc");
    for (int trial = 0; trial < 10; ++trial) {
        pid_t pids[2];
        const char* freqs[2] = {"1GHz", "3GHz"};
        for (int k = 0; k < 2; ++k) {
            pids[k] = start({"design", "--load", "60-80j", "--freq", freqs[k], "--touchstone",
                             folder, "--spice", folder},
                            at("out"), at("err"));
        }
        for (const pid_t pid : pids) {
            const int status = waitFor(pid);
            EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << status;
        }
        // Every file names the design frequency of the run that wrote it.
        int fromFirst = 0;
        int fromSecond = 0;
        for (const auto& e : fs::directory_iterator(folder)) {
            const std::string text = contentsOf(e.path());
            fromFirst += text.find("1 GHz") != std::string::npos ? 1 : 0;
            fromSecond += text.find("3 GHz") != std::string::npos ? 1 : 0;
        }
        EXPECT_TRUE(fromFirst == 0 || fromSecond == 0)
            << "trial " << trial << ": " << fromFirst << " and " << fromSecond;
        EXPECT_GT(fromFirst + fromSecond, 0);
    }
}

// A run that saves its screens holds its folder: a second one into it is refused at once.
TEST_F(FileWriting, ASecondRunSavingItsScreensIntoTheSameFolderIsRefused) {
    const std::string shots = at("shots");
    mivok::files::FolderLock first;
    bool busy = false;
    FileError error;
    fs::create_directory(shots);
    ASSERT_TRUE(first.lock(shots, false, busy, error)) << error.reason;
    ProgramRun run = runProgram({"--screens", shots}, "");
    EXPECT_EQ(run.exitStatus, 2);
    EXPECT_EQ(run.err, "mivok: --screens: " + shots +
                           " is in use by another run that saves its screens there\n");
    EXPECT_EQ(entries(), std::vector<std::string>{"shots"});
    first.unlock();
    run = runProgram({"--screens", shots}, "");
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(fs::exists(shots + "/0001.txt"));
}

// Names and numbers a command cannot compute with, refused in one line with status 2 before
// anything is written.
TEST_F(FileWriting, AbsurdValuesAndEmptyNamesAreRefusedInOneLine) {
    struct Case {
        std::vector<std::string> args;
        std::string line;
    };
    const std::vector<std::string> load{"design", "--load", "60-80j", "--freq", "2GHz"};
    const auto with = [&](std::vector<std::string> more) {
        std::vector<std::string> args = load;
        args.insert(args.end(), more.begin(), more.end());
        return args;
    };
    const Case cases[] = {
        {with({"--touchstone", ""}),
         "--touchstone: an empty name: expected a folder, e.g. --touchstone exports"},
        {with({"--spice", ""}), "--spice: an empty name: expected a folder, e.g. --spice netlists"},
        {with({"--plot", ""}),
         "--plot: an empty name: expected FILE.svg, FILE.png, FILE.pdf or - for the terminal"},
        {{"design", "--load", "60-80j", "--freq", "1.7e308Hz"},
         "--freq: \"1.7e308Hz\" is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz"},
        {{"design", "--load", "60-80j", "--freq", "1e-310Hz"},
         "--freq: \"1e-310Hz\" is not a frequency from 1 Hz to 1e15 Hz: expected e.g. 2.4GHz"},
        {with({"--stub-zo", "1e-300"}),
         "--stub-zo: \"1e-300\" is not an impedance from 1.2e-38 to 3.4e38 Ohm: expected the "
         "stub's Zs in Ohm, e.g. 50"},
        {with({"--line-zo", "1e-300"}),
         "--line-zo: \"1e-300\" is not an impedance from 1.2e-38 to 3.4e38 Ohm: expected the "
         "line's Zo for circuits 31 and 32 in Ohm, e.g. 50"},
        {with({"--ref", "1e-300"}),
         "--ref: \"1e-300\" is not an impedance from 1.2e-38 to 3.4e38 Ohm: expected the "
         "reference impedance in Ohm, e.g. 50"},
        {{"design", "--load", "1e-300-80j", "--freq", "2GHz"},
         "--load: \"1e-300-80j\" is too small: expected parts of 0 or from 1.2e-38 to 3.4e38 "
         "Ohm"},
        {{"analyze", "--circuit", "10", "--line", "0,90", "--mode", "sparams", "--freq", "1GHz"},
         "--line: \"0,90\" is not an impedance from 1e-15 to 1e15 Ohm and a length: expected "
         "Zo,bo in Ohm and degrees, e.g. 50,90"},
    };
    for (const Case& c : cases) {
        auto args = c.args;
        const ProgramRun run = runProgram(args);
        EXPECT_EQ(run.exitStatus, 2) << c.line;
        EXPECT_EQ(run.out, "") << c.line;
        EXPECT_EQ(run.err, usageLine(c.args.front(), c.line));
    }
    EXPECT_EQ(entries(), std::vector<std::string>{});
}

TEST_F(FileWriting, TheFoldersOfAnExportAreMadeWithTheirParents) {
    const ProgramRun run = runProgram({"design", "--load", "60-80j", "--freq", "2GHz",
                                       "--touchstone", at("a/b/c"), "--plot", at("d/e/chart.svg")});
    EXPECT_EQ(run.exitStatus, 0) << run.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "a/b/c/c10.s2p"));
    EXPECT_TRUE(fs::is_regular_file(dir_ / "d/e/chart.svg"));
    // One folder named in three ways is locked once: the run does not wait for itself.
    const ProgramRun same =
        runProgram({"design", "--load", "60-80j", "--freq", "2GHz", "--touchstone", at("a"),
                    "--spice", at("a/../a"), "--plot", at("a/./chart.svg")});
    EXPECT_EQ(same.exitStatus, 0) << same.err;
    EXPECT_TRUE(fs::is_regular_file(dir_ / "a/c10.cir"));
}

// Under a limit of 1 GB of address space no input aborts the program: a file beyond the caps is
// refused in one line, and a run that needs more memory than it may have (a million points with
// files for each design) ends with one line and leaves nothing behind. AddressSanitizer reserves
// terabytes of address space, so the sanitizer builds cannot run under the limit.
TEST_F(FileWriting, UnderAMemoryLimitNoInputAborts) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "skipped in the sanitizer build: it cannot run under an address-space limit";
#else
    {
        std::ofstream rows(at("many.s1p"));
        rows << "# Hz S RI R 50\n";
        for (int k = 1; k <= 1'000'001; ++k) {
            rows << k << " 0 0\n";
        }
    }
    struct Case {
        std::vector<std::string> args;
        int status;
        std::string err;
    };
    const Case cases[] = {
        {{"design", "--load-file", at("many.s1p"), "--freq", "1kHz"},
         2,
         usageLine("design", at("many.s1p") +
                                 ":1000002: more than 1000000 data points, expected at most "
                                 "1000000")},
        {{"design", "--load-file", "/dev/zero", "--freq", "1kHz"},
         2,
         usageLine("design",
                   "/dev/zero:1: a line longer than 65536 bytes, expected the lines of a "
                   "Touchstone file")},
        {{"design", "--load", "60-80j", "--freq", "2GHz", "--sweep", "1GHz:3GHz:1000000",
          "--touchstone", at("out"), "--json"},
         1,
         "mivok: out of memory: the run needs more than this process may have, expected fewer "
         "points or fewer files\n"},
    };
    for (const Case& c : cases) {
        std::string command = "ulimit -v 1000000 && exec " + std::string(MIVOK_EXE);
        for (const std::string& arg : c.args) {
            command += " '" + arg + "'";
        }
        const ProgramRun run = mivok::support::runProcess("/bin/sh", {"-c", command}, "", false);
        EXPECT_EQ(run.exitStatus, c.status) << command;
        EXPECT_EQ(run.err, c.err) << command;
    }
    EXPECT_FALSE(fs::exists(dir_ / "out"));
#endif
}

// Help that cannot be written says so, as any other output does.
TEST_F(FileWriting, HelpIntoAFullDeviceSaysWhy) {
    if (!fs::exists("/dev/full")) {
        GTEST_SKIP() << "no /dev/full here";
    }
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--help"}, std::vector<std::string>{"--version"},
          std::vector<std::string>{"design", "--help"}}) {
        const pid_t pid = start(args, "/dev/full", at("err"));
        const int status = waitFor(pid);
        EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 1) << args.front();
        EXPECT_EQ(contentsOf(at("err")),
                  "mivok: cannot write the output: No space left on device\n")
            << args.front();
    }
}

}  // namespace
