#pragma once
// What both rule sets' game commands and the room's records share as the servers write and
// read them: a card as its byte, cards and a u32 appended to a body, the line that explains a
// body of the wrong size, fields as the transcript shows them, and the report-and-box answer
// (100, 19), which both rule sets carry alike. The servers' own, apart from the client's
// readers and builders.

#include <cstddef>
#include <cstdint>
#include <iterator>
#include <string>
#include <vector>

#include "servers/WireBytes.h"

namespace servers {

std::uint8_t cardByte(int card);
// Writes the cards one byte each from the offset, at most `most` of them; returns how many.
template <typename Cards>
std::size_t putCards(BodyWriter& body, std::size_t offset, const Cards& cards, std::size_t most) {
    std::size_t count = 0;
    for (auto card = std::begin(cards); card != std::end(cards) && count < most; ++card, ++count)
        body.u8At(offset + count, cardByte(*card));
    return count;
}
void appendCards(BodyWriter& body, const std::vector<int>& cards);
void appendU32(BodyWriter& body, std::uint32_t value);
// The chair's change, 0 when the list holds none for it.
std::int64_t changeOf(const std::vector<std::int64_t>& changes, int chair);

// "<what> holds <size> bytes, not <expected>".
std::string sizeProblem(const char* what, std::size_t expected, std::size_t size);

// For the transcript: card ids as "[a b c]", and the u16 at the offset in decimal ("?" when
// it lies past the body's end).
std::string cardsText(const std::uint8_t* at, std::size_t count);
std::string u16Text(const std::vector<std::uint8_t>& body, std::size_t offset);

// (100, 19): the report switch at 0 and the box switch at 1, each 0 or 1.
std::vector<std::uint8_t> reportBoxBody(bool report, bool box);

}  // namespace servers
