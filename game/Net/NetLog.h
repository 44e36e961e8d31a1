#pragma once
// The socket layer's log: lines go straight to standard output (not through engine::log) so
// that the receive thread never depends on anything the engine may have torn down.

// Formats printf-style, writes the text as it is (the caller supplies any newline) and
// flushes, so lines from the receive thread and the main thread keep their order.
void netLog(const char* format, ...) __attribute__((format(printf, 1, 2)));
