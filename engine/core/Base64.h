#pragma once
// Decoding base64 text (RFC 4648 alphabet: A-Z, a-z, 0-9, '+', '/').

namespace engine {

// Decodes inLength characters at in into a new malloc'ed buffer stored in *out (the caller
// frees it) and returns the number of bytes. Characters outside the alphabet, line breaks
// included, are skipped; the first '=' ends the text; an unfinished group at the end of text
// without '=' is dropped. Returns 0 with a null *out when the padding leaves a lone
// character (an error, reported on the standard streams) or when nothing was decoded.
int base64Decode(const unsigned char* in, unsigned int inLength, unsigned char** out);

}  // namespace engine
