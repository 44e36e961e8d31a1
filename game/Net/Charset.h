#pragma once
// Character-set conversions at the boundary with the servers, which speak GB2312/GBK in fixed
// zero-filled fields. Each fills the whole output with zeros and converts into it; 0 on
// success, -1 on failure (an unsupported pair, an unconvertible or incomplete sequence, or an
// output too small), the output then holding what was converted before the failure.
//
// A text that fills the output exactly has no terminating zero; read such fields with a
// bounded length (textOfField).

#include <cstddef>
#include <string>

int convertCharset(const char* fromCode, const char* toCode, const char* input,
                   std::size_t inputLength, char* output, std::size_t outputSize);

int utf8ToGb2312(const char* input, std::size_t inputLength, char* output, std::size_t outputSize);
int gbkToUtf8(const char* input, std::size_t inputLength, char* output, std::size_t outputSize);
int gb2312ToUtf8(const char* input, std::size_t inputLength, char* output, std::size_t outputSize);

// The text of a fixed field: up to the first zero byte, or the whole field when it has none.
std::string textOfField(const char* field, std::size_t fieldSize);
