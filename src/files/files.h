#pragma once
// Files written whole or not at all. Each file is written under a temporary name in its own
// folder and renamed over its name only once it is complete; a set of files is put in place as
// one (the old files are kept until every new one stands, and put back when one fails). What is
// staged and never committed is removed on every way out that runs code: the end of the object,
// an exception, and the signals that end the process. A folder can be locked for a run, so that
// two runs writing into it do not mix their files. Knows nothing of the rest of the program.

#include <cstdio>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

namespace mivok::files {

// Why a file could not be written: the file's name and the cause (the system's words).
struct FileError {
    std::string path;
    std::string reason;
};

struct WriteOptions {
    // Only a regular file is replaced: the rename would put a plain file in place of a device,
    // a folder or a symbolic link that stands at the name. Off, whatever entry stands there is
    // replaced (never followed).
    bool regularOnly = true;
    // Each file is flushed to the disk before the renames, so that a crash leaves the old file
    // or the new one whole.
    bool durable = true;
};

// A set of files written as one.
class FileSet {
public:
    // Fills the open file; false with `reason` set when it could not.
    using Writer = std::function<bool(std::FILE* file, std::string& reason)>;

    explicit FileSet(WriteOptions options = {});
    FileSet(const FileSet&) = delete;
    FileSet& operator=(const FileSet&) = delete;
    ~FileSet();

    // Writes one file of the set under a temporary name. False with `error` set when it could
    // not be written; nothing of that file is left then, and the rest of the set stays staged.
    bool stage(const std::string& path, std::string_view contents, FileError& error);
    bool stage(const std::string& path, const Writer& write, FileError& error);
    // Puts every staged file in place. False with `error` set when one could not be: then every
    // name holds what it held before (the file system allowing), and nothing staged is left.
    bool commit(FileError& error);
    // Removes every staged file.
    void discard();

private:
    struct Staged {
        std::string path;
        std::string temporary;
        int slot = -1;  // in the table of names removed on a signal
    };
    struct Backup {
        std::string name;    // the old file's second name; empty where the name was new
        bool moved = false;  // the old file was moved there, not linked
    };
    // Puts the old files back after the first `renamed` files of the set were put in place.
    bool restore(const std::vector<Backup>& backups, std::size_t renamed);

    WriteOptions options_;
    std::vector<Staged> staged_;
};

// One file written whole: a set of one.
bool writeFile(const std::string& path, std::string_view contents, FileError& error,
               WriteOptions options = {});

// The folder of a path ("." for a bare name), as the rename of a file there sees it.
std::string folderOf(const std::string& path);

// Makes `folder` and any missing folder above it; the ones made are appended to `made`, the
// outermost first. False with `error` set when one could not be made or a name on the way is
// not a folder.
bool makeFolders(const std::string& folder, std::vector<std::string>& made, FileError& error);

// An advisory lock on a folder for the life of the object (taken on the folder itself, so that
// nothing is added to it). Runs of the program that write into one folder hold it in turn.
class FolderLock {
public:
    FolderLock() = default;
    FolderLock(const FolderLock&) = delete;
    FolderLock& operator=(const FolderLock&) = delete;
    FolderLock(FolderLock&& other) noexcept;
    FolderLock& operator=(FolderLock&& other) noexcept;
    ~FolderLock();

    // Locks `folder`: with `wait`, until another run lets it go; without, false at once when
    // another run holds it (`busy` set then). False with `error` set when it cannot be opened.
    bool lock(const std::string& folder, bool wait, bool& busy, FileError& error);
    void unlock();

private:
    int fd_ = -1;
};

// Locks every folder of `paths` (each once, in one order, so that two runs never wait for each
// other), waiting for other runs. False with `error` set when one cannot be locked.
bool lockFolders(const std::vector<std::string>& paths, std::vector<FolderLock>& locks,
                 FileError& error);

}  // namespace mivok::files
