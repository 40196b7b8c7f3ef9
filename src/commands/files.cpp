#include "commands/files.h"

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "frontend/teletype.h"

namespace mivok::commands {

StagedFiles::~StagedFiles() { discard(); }

void StagedFiles::discard() {
    for (const Staged& s : staged_) {
        unlink(s.temporary.c_str());
    }
    staged_.clear();
}

bool StagedFiles::stage(const std::string& path, std::string_view contents, std::string& error) {
    // Only a regular file is replaced: the rename would put a plain file in place of a device,
    // a folder's entry or anything else that stands at the path.
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0 && !S_ISREG(existing.st_mode)) {
        error = path + ": cannot be written: it exists and is not a regular file";
        return false;
    }
    std::string pattern = path + ".tmp-XXXXXX";
    std::vector<char> name(pattern.begin(), pattern.end());
    name.push_back('\0');
    const int fd = mkstemp(name.data());
    if (fd < 0) {
        error = path + ": cannot be written: " + std::strerror(errno);
        return false;
    }
    const bool written = frontend::writeAll(fd, contents) && fsync(fd) == 0;
    const int writeErrno = errno;
    const bool closed = close(fd) == 0;
    const int closeErrno = errno;
    if (!written || !closed) {
        unlink(name.data());
        error = path + ": cannot be written: " + std::strerror(written ? closeErrno : writeErrno);
        return false;
    }
    // mkstemp makes the file readable by its owner only; a finished file gets the usual modes.
    const mode_t mask = umask(0);
    umask(mask);
    chmod(name.data(), 0666 & ~mask);
    staged_.push_back({path, name.data()});
    return true;
}

bool StagedFiles::commit(std::string& error) {
    bool ok = true;
    for (const Staged& s : staged_) {
        if (ok && std::rename(s.temporary.c_str(), s.path.c_str()) != 0) {
            error = s.path + ": cannot be written: " + std::strerror(errno);
            ok = false;
        }
        if (!ok) {
            unlink(s.temporary.c_str());
        }
    }
    staged_.clear();
    return ok;
}

bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error) {
    StagedFiles files;
    return files.stage(path, contents, error) && files.commit(error);
}

}  // namespace mivok::commands
