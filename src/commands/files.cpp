#include "commands/files.h"

#include <unistd.h>

#include "files/files.h"

namespace mivok::commands {

namespace {

std::string lineOf(const files::FileError& error) {
    return error.path + ": cannot be written: " + error.reason;
}

}  // namespace

bool writeFiles(const std::vector<OutputFile>& files, std::string& error) {
    std::vector<std::string> made;
    const auto undo = [&] {
        for (auto it = made.rbegin(); it != made.rend(); ++it) {
            (void)rmdir(it->c_str());
        }
    };
    files::FileError failure;
    std::vector<std::string> paths;
    for (const OutputFile& f : files) {
        // A folder named for the exports, or the folder of a file named on its own.
        const std::string folder = f.folder.empty() ? files::folderOf(f.path) : f.folder;
        if (!files::makeFolders(folder, made, failure)) {
            error = lineOf(failure);
            undo();
            return false;
        }
        paths.push_back(f.path);
    }
    // Another run writing into the same folders waits until this set is in place.
    std::vector<files::FolderLock> locks;
    if (!files::lockFolders(paths, locks, failure)) {
        error = lineOf(failure);
        undo();
        return false;
    }
    files::FileSet set;
    for (const OutputFile& f : files) {
        if (!set.stage(f.path, f.contents, failure)) {
            set.discard();
            locks.clear();
            error = lineOf(failure);
            undo();
            return false;
        }
    }
    if (!set.commit(failure)) {
        locks.clear();
        error = lineOf(failure);
        undo();
        return false;
    }
    return true;
}

CLI::Validator nameGiven(const std::string& expected) {
    return {[expected](const std::string& value) {
                return value.empty() ? "an empty name: expected " + expected : std::string();
            },
            "", ""};
}

}  // namespace mivok::commands
