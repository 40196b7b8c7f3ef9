// The whole dialogue fed arbitrary bytes, split at '\n' into at most 200 typed lines, from the
// banner until the end station. The checks of every run are those of the bad-input corpus
// (corpus/session.h); a breach aborts, so that the fuzzer keeps the input as a reproducer, which
// then belongs in tests/data/bad/.

#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string_view>

#include "corpus/session.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const std::string_view bytes(reinterpret_cast<const char*>(data), size);
    const mivok::corpus::SessionResult result = mivok::corpus::runSession(bytes);
    if (result.breaches.empty()) {
        return 0;
    }
    for (const std::string& b : result.breaches) {
        std::fprintf(stderr, "dialogue: %s\n", b.c_str());
    }
    std::fprintf(stderr, "after %zu of %zu typed lines; transcript tail:\n%s\n", result.reads,
                 result.lines,
                 result.transcript
                     .substr(result.transcript.size() < 600 ? 0 : result.transcript.size() - 600)
                     .c_str());
    std::abort();
}
