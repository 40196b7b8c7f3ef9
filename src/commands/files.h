#pragma once
// Files the commands write: written under a temporary name beside the target and renamed when
// complete, so that a failed run never leaves a half-written file as if it were whole.

#include <string>
#include <string_view>

namespace mivok::commands {

// Writes `contents` to `path`. False with `error` set (naming the path and the cause) when the
// file could not be written; no temporary file is left behind.
bool writeFileAtomically(const std::string& path, std::string_view contents, std::string& error);

}  // namespace mivok::commands
