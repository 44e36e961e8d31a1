#pragma once
// Base64 encoding (RFC 4648 alphabet) with a line feed after every 72 characters and one at
// the end, as the purchase reports carry receipts. The encoder works in chunks, carrying an
// incomplete 3-byte group from one call to the next.

#include <cstdint>

struct Base64EncodeState {
    int step;              // which byte of a 3-byte group comes next: 0, 1 or 2
    std::uint8_t pending;  // bits of the character being assembled
    int groupsOnLine;      // complete groups written on the current line, 0 to 17
};

void base64InitEncodeState(Base64EncodeState* state);
// The character of a 6-bit value; "=" above 63.
char base64ValueToChar(int value);
// Encodes a chunk; returns the number of characters written to output.
int base64EncodeChunk(const void* input, int length, char* output, Base64EncodeState* state);
// Completes the last group with "=" padding and ends with a line feed; characters written.
int base64EncodeFinish(char* output, Base64EncodeState* state);

// The whole encoding of one buffer, cut to outputSize - 1 characters; the rest of the output
// is zero-filled. Returns the number of characters kept (0 when nothing fits).
int base64EncodeToBuffer(const void* input, int length, char* output, int outputSize);
