#pragma once
// The files a command writes (its exports and pictures), as one set: the folders they go into
// are made when missing, locked against other runs while the set is written, and the set is put
// in place whole or not at all. Also the check of an option that names a file or a folder.

#include <CLI/CLI.hpp>
#include <string>
#include <vector>

namespace mivok::commands {

struct OutputFile {
    std::string folder;  // made when missing; empty for a file named on its own
    std::string path;
    std::string contents;
};

// Writes `files` as one set. False with `error` set (the one line naming the file and the
// cause) when the set could not be written: then every name holds what it held before, and the
// folders made for the set are removed again.
bool writeFiles(const std::vector<OutputFile>& files, std::string& error);

// The check of an option's file or folder name: an empty name is refused ("an empty name:
// expected " + `expected`), not taken for the option left out.
CLI::Validator nameGiven(const std::string& expected);

}  // namespace mivok::commands
