#pragma once
// The names of the temporary files in flight, removed when a signal ends the process. The table
// is fixed and its handler calls only unlink, sigaction and raise, which a signal handler may.

#include <signal.h>

namespace mivok::files::cleanup {

// Blocks the signals the table is cleaned on, for the life of the object: between making a
// temporary file and entering it in the table, and while a set is renamed into place.
class SignalBlock {
public:
    SignalBlock();
    SignalBlock(const SignalBlock&) = delete;
    SignalBlock& operator=(const SignalBlock&) = delete;
    ~SignalBlock();

private:
    sigset_t previous_;
};

// Enters `path` in the table (called with the signals blocked); its slot, or -1 when the table
// is full or the name too long for it.
int add(const char* path);
// Takes the name out of the table again.
void remove(int slot);

}  // namespace mivok::files::cleanup
