#pragma once
// What the page around the program provides: the terminal's output, the keys typed and the
// terminal's size. Implemented in JavaScript (web/host.js) and linked into the web build only.

#include <cstddef>

extern "C" {
// Shows bytes in the page's terminal (escape sequences and sixel images as a terminal takes them).
void mivok_host_write(const char* data, std::size_t length);
// Waits for keys: the bytes typed, at most `capacity` of them; hostResized when the page's
// terminal changed size instead, hostTimeout when `timeoutMs` (unless negative) passed without
// a key. The program is suspended meanwhile and the page goes on.
int mivok_host_read(char* buffer, std::size_t capacity, int timeoutMs);
// The size of the page's terminal in cells and of one cell in pixels.
void mivok_host_size(int* columns, int* rows, int* cellWidth, int* cellHeight);
}

namespace mivok::web {
inline constexpr int hostResized = -1;
inline constexpr int hostTimeout = -2;
}  // namespace mivok::web
