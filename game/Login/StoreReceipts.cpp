/*
 * Turns receipt bytes into base64 text through a buffer sized in advance, tests a receipt's text
 * for the sandbox marker, and builds a short log note that carries only a few of the receipt's
 * characters.
 */
#include "game/Login/StoreReceipts.h"

#include <vector>

#include "game/Net/Base64.h"

namespace {

// Characters of the encoding: four for every three bytes begun, a line feed after every 72
// and one at the end.
std::size_t encodedLength(std::size_t bytes) {
    // Worked: 54 bytes give 18 groups and 72 symbols, then one line feed after them and one at the
    // end, 74 in all; 3 bytes give 4 + 0 + 1 = 5.
    const std::size_t symbols = (bytes + 2) / 3 * 4;
    return symbols + symbols / 72 + 1;
}

}  // namespace

std::string receiptBase64(const unsigned char* data, int length) {
    if (data == nullptr || length <= 0) return std::string();
    // Two characters of slack past the computed length; the string returned takes only the count
    // the encoder reports.
    const std::size_t capacity = encodedLength(static_cast<std::size_t>(length)) + 2;
    std::vector<char> buffer(capacity, '\0');
    const int written =
        base64EncodeToBuffer(data, length, buffer.data(), static_cast<int>(buffer.size()));
    if (written <= 0) return std::string();
    return std::string(buffer.data(), static_cast<std::size_t>(written));
}

bool isSandboxReceipt(const std::string& receipt) {
    // A receipt shorter than the marker compares a shorter piece against it and so is never taken
    // for sandbox.
    return receipt.compare(0, std::char_traits<char>::length(kSandboxReceiptMarker),
                           kSandboxReceiptMarker) == 0;
}

std::string receiptLogNote(const std::string& receipt) {
    std::string prefix;
    for (std::size_t i = 0; i < receipt.size() && prefix.size() < kReceiptLogPrefix; ++i) {
        const auto c = static_cast<unsigned char>(receipt[i]);
        // Bytes outside printable ASCII show as '.' and still count toward the prefix: the receipt
        // "a\nb" gives "3 bytes, starting a.b...".
        prefix += (c >= 0x20 && c < 0x7F) ? static_cast<char>(c) : '.';
    }
    return std::to_string(receipt.size()) + " bytes, starting " + prefix + "...";
}
