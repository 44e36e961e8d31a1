/*
 * Wraps iconv for one-shot conversions. Each call opens a converter for the pair of encoding
 * names, zero-fills the output, converts the whole input in a single iconv call and closes the
 * converter on return. The fixed-pair helpers only choose the names.
 */
#include "game/Net/Charset.h"

#include <iconv.h>

#include <cstring>

namespace {

// Releases the converter however the conversion ends.
class Converter {
  public:
    // iconv_open takes the target encoding first, hence the swapped order.
    Converter(const char* fromCode, const char* toCode) : _handle(iconv_open(toCode, fromCode)) {}
    ~Converter() {
        if (valid()) iconv_close(_handle);
    }
    Converter(const Converter&) = delete;
    Converter& operator=(const Converter&) = delete;

    // iconv_open reports failure as (iconv_t)-1, not as null.
    bool valid() const { return _handle != reinterpret_cast<iconv_t>(-1); }
    iconv_t handle() const { return _handle; }

  private:
    iconv_t _handle;
};

}  // namespace

int convertCharset(const char* fromCode, const char* toCode, const char* input,
                   std::size_t inputLength, char* output, std::size_t outputSize) {
    if (!fromCode || !toCode || !output || (!input && inputLength > 0)) return -1;
    Converter converter(fromCode, toCode);
    if (!converter.valid()) return -1;
    // Zeroing first means a successful conversion shorter than outputSize ends in a terminator.
    std::memset(output, 0, outputSize);

    // iconv never writes through its input pointer; the parameter is merely not const.
    char* in = const_cast<char*>(input);
    std::size_t inLeft = inputLength;
    char* out = output;
    std::size_t outLeft = outputSize;
    const std::size_t result = iconv(converter.handle(), &in, &inLeft, &out, &outLeft);
    // Only (size_t)-1 is failure; a count of irreversible conversions still counts as success.
    return result == static_cast<std::size_t>(-1) ? -1 : 0;
}

int utf8ToGb2312(const char* input, std::size_t inputLength, char* output, std::size_t outputSize) {
    return convertCharset("utf-8", "gb2312", input, inputLength, output, outputSize);
}

int gbkToUtf8(const char* input, std::size_t inputLength, char* output, std::size_t outputSize) {
    return convertCharset("gbk", "utf-8", input, inputLength, output, outputSize);
}

int gb2312ToUtf8(const char* input, std::size_t inputLength, char* output, std::size_t outputSize) {
    return convertCharset("gb2312", "utf-8", input, inputLength, output, outputSize);
}

std::string textOfField(const char* field, std::size_t fieldSize) {
    // strnlen stops at fieldSize, so a field without a zero byte is read whole and never past its
    // end.
    return std::string(field, strnlen(field, fieldSize));
}
