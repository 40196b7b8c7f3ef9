#include "files/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <utility>

#include "files/cleanup.h"

namespace mivok::files {

namespace {

std::string reasonOf(int number) { return std::strerror(number); }

// The permissions of a new file under the process's umask (mkstemp makes its files 0600).
mode_t newFileMode() {
    const mode_t mask = umask(0);
    umask(mask);
    return static_cast<mode_t>(0666 & ~mask);
}

std::string joinName(const std::string& folder, const char* name) {
    return folder.empty() || folder.back() == '/' ? folder + name : folder + "/" + name;
}

// A new, empty file of a name no other file has in `folder`, entered in the table of names
// removed on a signal. Its descriptor, or -1 with errno set.
int makeTemporary(const std::string& folder, std::string& name, int& slot) {
    name = joinName(folder, ".mivok-XXXXXX");
    const cleanup::SignalBlock block;
    const int fd = mkostemp(name.data(), O_CLOEXEC);
    if (fd < 0) {
        return -1;
    }
    slot = cleanup::add(name.c_str());
    return fd;
}

void removeTemporary(const std::string& name, int slot) {
    (void)unlink(name.c_str());
    cleanup::remove(slot);
}

// A second name for the file at `path`, that keeps the old file while the new one takes its
// name: a hard link beside it, or where the file system has none (FAT), the file itself moved
// there (`moved` set: the name is free until the new file or the old one is put back). Empty
// with errno set when neither could be made.
std::string keepOld(const std::string& path, bool& moved) {
    const std::string folder = folderOf(path);
    moved = false;
    for (int attempt = 0; attempt < 100; ++attempt) {
        // A name no other file has, freed again for the link (which does not replace).
        std::string name = joinName(folder, ".mivok-old-XXXXXX");
        const int fd = mkstemp(name.data());
        if (fd < 0) {
            return {};
        }
        close(fd);
        unlink(name.c_str());
        if (link(path.c_str(), name.c_str()) == 0) {
            return name;
        }
        if (errno == EEXIST) {
            continue;  // taken meanwhile
        }
        // No hard link here (a file system without them, a file not one's own): the old file
        // is moved aside instead, which fails too where the file cannot be replaced at all.
        if (std::rename(path.c_str(), name.c_str()) == 0) {
            moved = true;
            return name;
        }
        return {};
    }
    errno = EEXIST;
    return {};
}

}  // namespace

std::string folderOf(const std::string& path) {
    const auto slash = path.find_last_of('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

FileSet::FileSet(WriteOptions options) : options_(options) {}

FileSet::~FileSet() { discard(); }

void FileSet::discard() {
    for (const Staged& s : staged_) {
        removeTemporary(s.temporary, s.slot);
    }
    staged_.clear();
}

bool FileSet::stage(const std::string& path, std::string_view contents, FileError& error) {
    return stage(
        path,
        [contents](std::FILE* file, std::string& reason) {
            if (!contents.empty() &&
                std::fwrite(contents.data(), 1, contents.size(), file) != contents.size()) {
                reason = reasonOf(errno);
                return false;
            }
            return true;
        },
        error);
}

bool FileSet::stage(const std::string& path, const Writer& write, FileError& error) {
    error = {path, {}};
    struct stat existing {};
    if (options_.regularOnly && lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error.reason = "it exists and is not a regular file";
        return false;
    }
    Staged s{path, {}, -1};
    const int fd = makeTemporary(folderOf(path), s.temporary, s.slot);
    if (fd < 0) {
        error.reason = reasonOf(errno);
        return false;
    }
    (void)fchmod(fd, newFileMode());
    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error.reason = reasonOf(errno);
        close(fd);
        removeTemporary(s.temporary, s.slot);
        return false;
    }
    bool ok = write(file, error.reason);
    if (ok && std::fflush(file) != 0) {
        ok = false;
        error.reason = reasonOf(errno);
    }
    if (ok && options_.durable && fsync(fileno(file)) != 0) {
        ok = false;
        error.reason = reasonOf(errno);
    }
    if (std::fclose(file) != 0 && ok) {
        ok = false;
        error.reason = reasonOf(errno);
    }
    if (!ok) {
        removeTemporary(s.temporary, s.slot);
        return false;
    }
    staged_.push_back(std::move(s));
    error = {};
    return true;
}

bool FileSet::restore(const std::vector<Backup>& backups, std::size_t renamed) {
    bool whole = true;
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        const std::string& path = staged_[i].path;
        const Backup& old = backups[i];
        bool put = true;
        if (i < renamed) {
            // The new file stands at the name: the old one goes back over it, or the name is
            // freed where it was new.
            put = old.name.empty() ? unlink(path.c_str()) == 0
                                   : std::rename(old.name.c_str(), path.c_str()) == 0;
        } else if (old.moved) {
            put = std::rename(old.name.c_str(), path.c_str()) == 0;
        }
        whole = whole && put;
    }
    return whole;
}

bool FileSet::commit(FileError& error) {
    // Not interrupted halfway: a signal that comes now ends the process once the set is in
    // place or put back.
    const cleanup::SignalBlock block;
    std::vector<Backup> backups(staged_.size());
    bool ok = true;
    for (std::size_t i = 0; ok && i < staged_.size(); ++i) {
        struct stat existing {};
        if (lstat(staged_[i].path.c_str(), &existing) != 0) {
            continue;  // a new name: nothing to keep
        }
        backups[i].name = keepOld(staged_[i].path, backups[i].moved);
        if (backups[i].name.empty()) {
            error = {staged_[i].path, reasonOf(errno)};
            ok = false;
        }
    }
    std::size_t renamed = 0;
    for (; ok && renamed < staged_.size(); ++renamed) {
        const Staged& s = staged_[renamed];
        if (std::rename(s.temporary.c_str(), s.path.c_str()) != 0) {
            error = {s.path, reasonOf(errno)};
            ok = false;
            break;
        }
    }
    if (!ok && !restore(backups, renamed)) {
        error.reason += " (and an old file could not be put back)";
    }
    for (const Backup& old : backups) {
        if (!old.name.empty()) {
            (void)unlink(old.name.c_str());
        }
    }
    for (std::size_t i = 0; i < staged_.size(); ++i) {
        if (!ok && i >= renamed) {
            (void)unlink(staged_[i].temporary.c_str());
        }
        cleanup::remove(staged_[i].slot);
    }
    staged_.clear();
    return ok;
}

bool writeFile(const std::string& path, std::string_view contents, FileError& error,
               WriteOptions options) {
    FileSet set(options);
    return set.stage(path, contents, error) && set.commit(error);
}

bool makeFolders(const std::string& folder, std::vector<std::string>& made, FileError& error) {
    struct stat status {};
    if (stat(folder.c_str(), &status) == 0) {
        if (!S_ISDIR(status.st_mode)) {
            error = {folder, "it is not a folder"};
            return false;
        }
        return true;
    }
    if (errno != ENOENT) {
        error = {folder, reasonOf(errno)};
        return false;
    }
    std::string trimmed = folder;
    while (trimmed.size() > 1 && trimmed.back() == '/') {
        trimmed.pop_back();
    }
    const std::string parent = folderOf(trimmed);
    if (parent != trimmed && parent != "." && !makeFolders(parent, made, error)) {
        return false;
    }
    if (mkdir(trimmed.c_str(), 0777) != 0) {
        if (errno == EEXIST && stat(trimmed.c_str(), &status) == 0 && S_ISDIR(status.st_mode)) {
            return true;  // another run made it meanwhile
        }
        error = {folder, reasonOf(errno)};
        return false;
    }
    made.push_back(trimmed);
    return true;
}

FolderLock::FolderLock(FolderLock&& other) noexcept : fd_(other.fd_) { other.fd_ = -1; }

FolderLock& FolderLock::operator=(FolderLock&& other) noexcept {
    if (this != &other) {
        unlock();
        fd_ = other.fd_;
        other.fd_ = -1;
    }
    return *this;
}

FolderLock::~FolderLock() { unlock(); }

void FolderLock::unlock() {
    if (fd_ >= 0) {
        close(fd_);  // the lock goes with the descriptor
        fd_ = -1;
    }
}

bool FolderLock::lock(const std::string& folder, bool wait, bool& busy, FileError& error) {
    unlock();
    busy = false;
    const int fd = open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) {
        error = {folder, reasonOf(errno)};
        return false;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        int failure = errno;
        if (failure == EWOULDBLOCK && !wait) {
            busy = true;
            close(fd);
            error = {folder, "in use by another run of the program"};
            return false;
        }
        while (failure == EWOULDBLOCK || failure == EINTR) {
            failure = flock(fd, LOCK_EX) == 0 ? 0 : errno;
        }
        if (failure != 0) {
            close(fd);
            error = {folder, reasonOf(failure)};
            return false;
        }
    }
    fd_ = fd;
    return true;
}

bool lockFolders(const std::vector<std::string>& paths, std::vector<FolderLock>& locks,
                 FileError& error) {
    // One folder may be named in several ways (out, ./out, out/../out): each is locked once, as
    // the file system knows it, and in the order of its identity, which every run shares.
    struct Folder {
        dev_t device;
        ino_t inode;
        std::string name;
    };
    std::vector<Folder> folders;
    folders.reserve(paths.size());
    for (const std::string& path : paths) {
        const std::string name = folderOf(path);
        struct stat status {};
        if (stat(name.c_str(), &status) != 0) {
            error = {name, reasonOf(errno)};
            return false;
        }
        folders.push_back({status.st_dev, status.st_ino, name});
    }
    const auto identity = [](const Folder& f) { return std::pair{f.device, f.inode}; };
    std::sort(folders.begin(), folders.end(),
              [&](const Folder& a, const Folder& b) { return identity(a) < identity(b); });
    folders.erase(
        std::unique(folders.begin(), folders.end(),
                    [&](const Folder& a, const Folder& b) { return identity(a) == identity(b); }),
        folders.end());
    for (const Folder& folder : folders) {
        FolderLock lock;
        bool busy = false;
        if (!lock.lock(folder.name, true, busy, error)) {
            return false;
        }
        locks.push_back(std::move(lock));
    }
    return true;
}

}  // namespace mivok::files
