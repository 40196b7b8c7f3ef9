// Files are written whole under a temporary name and renamed; a failed write leaves nothing.

#include <gtest/gtest.h>
#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <sstream>

#include "commands/files.h"

namespace {

namespace fs = std::filesystem;

class FileWriting : public ::testing::Test {
protected:
    void SetUp() override {
        std::string pattern = (fs::temp_directory_path() / "mivok-files-XXXXXX").string();
        ASSERT_NE(mkdtemp(pattern.data()), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::size_t entries() const {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(dir_), {}));
    }
    fs::path dir_;
};

TEST_F(FileWriting, TheFileIsCompleteAndNoTemporaryIsLeft) {
    const std::string path = (dir_ / "c31-open.s1p").string();
    std::string error;
    ASSERT_TRUE(mivok::commands::writeFileAtomically(path, "# Hz S RI R 50\n1 0 0\n", error))
        << error;
    std::ifstream in(path);
    std::stringstream text;
    text << in.rdbuf();
    EXPECT_EQ(text.str(), "# Hz S RI R 50\n1 0 0\n");
    EXPECT_EQ(entries(), 1u);
    // Written again, the file is replaced whole.
    ASSERT_TRUE(mivok::commands::writeFileAtomically(path, "x\n", error));
    std::ifstream again(path);
    std::stringstream second;
    second << again.rdbuf();
    EXPECT_EQ(second.str(), "x\n");
    EXPECT_EQ(entries(), 1u);
}

TEST_F(FileWriting, AFolderThatIsNotThereIsAnErrorAndLeavesNothing) {
    const std::string path = (dir_ / "missing" / "c10.s2p").string();
    std::string error;
    EXPECT_FALSE(mivok::commands::writeFileAtomically(path, "data\n", error));
    EXPECT_EQ(error, path + ": cannot be written: No such file or directory");
    EXPECT_EQ(entries(), 0u);
}

TEST_F(FileWriting, OnlyARegularFileIsReplaced) {
    // A folder (like a device) at the path is not replaced by a plain file.
    fs::create_directory(dir_ / "c21-open.s1p");
    const std::string path = (dir_ / "c21-open.s1p").string();
    std::string error;
    EXPECT_FALSE(mivok::commands::writeFileAtomically(path, "data\n", error));
    EXPECT_EQ(error, path + ": cannot be written: it exists and is not a regular file");
    EXPECT_TRUE(fs::is_directory(path));
    EXPECT_EQ(entries(), 1u);
}

}  // namespace
