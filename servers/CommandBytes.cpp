/*
 * Writes cards and u32 values onto a BodyWriter, renders fields as the transcript shows them,
 * explains bodies of the wrong size and builds the two-byte report-and-box answer. Each helper
 * stands alone, and none keeps state between calls.
 */
#include "servers/CommandBytes.h"

#include <sstream>

namespace servers {

namespace {
constexpr std::size_t kReportBoxBytes = 2;
}

// The cast keeps the low eight bits of the card id.
std::uint8_t cardByte(int card) { return static_cast<std::uint8_t>(card); }

void appendCards(BodyWriter& body, const std::vector<int>& cards) {
    for (int card : cards) {
        const std::uint8_t byte = cardByte(card);
        body.append(&byte, 1);
    }
}

void appendU32(BodyWriter& body, std::uint32_t value) {
    std::uint8_t bytes[4];
    putLe32(bytes, value);
    body.append(bytes, sizeof bytes);
}

// A negative chair or one past the list's end reads as 0, so a short or empty change list is never
// indexed out of range.
std::int64_t changeOf(const std::vector<std::int64_t>& changes, int chair) {
    return chair >= 0 && static_cast<std::size_t>(chair) < changes.size() ? changes[chair] : 0;
}

std::string sizeProblem(const char* what, std::size_t expected, std::size_t size) {
    return std::string(what) + " holds " + std::to_string(size) + " bytes, not " +
           std::to_string(expected);
}

std::string cardsText(const std::uint8_t* at, std::size_t count) {
    std::ostringstream text;
    text << "[";
    for (std::size_t i = 0; i < count; ++i) text << (i ? " " : "") << unsigned(at[i]);
    text << "]";
    return text.str();
}

std::string u16Text(const std::vector<std::uint8_t>& body, std::size_t offset) {
    // Needs two bytes from the offset: for a 3-byte body, offset 1 reads bytes 1 and 2, while
    // offset 2 gives "?".
    return offset + 2 <= body.size() ? std::to_string(getLe16(body.data() + offset))
                                     : std::string("?");
}

std::vector<std::uint8_t> reportBoxBody(bool report, bool box) {
    BodyWriter body(kReportBoxBytes);
    body.u8At(0, report ? 1 : 0);
    body.u8At(1, box ? 1 : 0);
    return body.bytes();
}

}  // namespace servers
