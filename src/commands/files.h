#pragma once
// Files the commands write: written under a temporary name beside the target and renamed when
// complete, so that a failed run never leaves a half-written file as if it were whole.

#include <string>
#include <string_view>
#include <vector>

namespace mivok::commands {

// Writes `contents` to `path`. False with `error` set (naming the path and the cause) when the
// file could not be written; no temporary file is left behind.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error);

// Files written as one: each is written whole under a temporary name beside its target, and
// they are renamed into place only once every one of them was written. What is staged and not
// committed is removed, so that a failure leaves neither temporaries nor a part of the set.
class StagedFiles {
public:
    StagedFiles() = default;
    StagedFiles(const StagedFiles&) = delete;
    StagedFiles& operator=(const StagedFiles&) = delete;
    ~StagedFiles();

    // False with `error` set when the file could not be written (nothing of it is left then).
    bool stage(const std::string& path, std::string_view contents, std::string& error);
    // Renames every staged file into place; false with `error` set when a rename failed.
    bool commit(std::string& error);
    // Removes every staged file.
    void discard();

private:
    struct Staged {
        std::string path;
        std::string temporary;
    };
    std::vector<Staged> staged_;
};

}  // namespace mivok::commands
