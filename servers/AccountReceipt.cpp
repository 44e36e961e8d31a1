/*
 * Turns a verification request into the store's JSON answer. verifyReceiptReply bounds the
 * nesting, parses the body, decodes the base64 receipt with decodeBase64, and matches its
 * environment to the endpoint with isSandboxReceipt. It then pulls the values out of the receipt
 * text with receiptField. Each check that fails returns a status-only object, and the first
 * failure decides the status.
 */
#include "servers/AccountReceipt.h"

#include "engine/core/JsonDepth.h"

#include <rapidjson/document.h>
#include <rapidjson/stringbuffer.h>
#include <rapidjson/writer.h>

namespace servers {

namespace {

int base64Value(char c) {
    if (c >= 'A' && c <= 'Z') return c - 'A';
    if (c >= 'a' && c <= 'z') return c - 'a' + 26;
    if (c >= '0' && c <= '9') return c - '0' + 52;
    if (c == '+') return 62;
    if (c == '/') return 63;
    return -1;
}

std::string statusOnly(int status) { return "{\"status\":" + std::to_string(status) + "}"; }

}  // namespace

std::optional<std::string> decodeBase64(std::string_view text) {
    std::string symbols;
    for (const char c : text)
        if (c != '\n' && c != '\r') symbols += c;
    // Four symbols carry three bytes, so any other length is refused before decoding. The '='
    // padding counts toward this length.
    if (symbols.size() % 4 != 0) return std::nullopt;
    std::size_t padding = 0;
    // At most two trailing '=' are set aside. An '=' anywhere else reaches base64Value and fails.
    while (padding < 2 && padding < symbols.size() && symbols[symbols.size() - 1 - padding] == '=')
        ++padding;
    std::string bytes;
    std::uint32_t bits = 0;
    int held = 0;
    for (std::size_t i = 0; i < symbols.size() - padding; ++i) {
        const int value = base64Value(symbols[i]);
        if (value < 0) return std::nullopt;
        // Each symbol adds 6 bits, and a byte leaves as soon as 8 are held. Only the low held bits
        // matter, so older bits shifting out of the 32 do no harm. For "TWE=": T and W emit 'M'
        // with 4 bits held, then E emits 'a' with 2 zero bits left over.
        bits = (bits << 6) | static_cast<std::uint32_t>(value);
        held += 6;
        if (held >= 8) {
            held -= 8;
            bytes += static_cast<char>((bits >> held) & 0xFFu);
        }
    }
    // What is left must be the zero bits that fill the last symbol.
    if ((bits & ((1u << held) - 1)) != 0) return std::nullopt;
    return bytes;
}

bool isSandboxReceipt(std::string_view receipt) {
    // substr clamps to the receipt's length, so a receipt shorter than the marker compares false.
    return receipt.substr(0, kSandboxReceiptMarker.size()) == kSandboxReceiptMarker;
}

std::optional<std::string> receiptField(std::string_view receipt, std::string_view key) {
    // Only the first occurrence counts, and the value ends at the next quote, so a value cannot
    // hold a quote. A missing closing quote gives nothing.
    const std::string opening = "\"" + std::string(key) + "\" = \"";
    const std::size_t at = receipt.find(opening);
    if (at == std::string_view::npos) return std::nullopt;
    const std::size_t start = at + opening.size();
    const std::size_t end = receipt.find('"', start);
    if (end == std::string_view::npos) return std::nullopt;
    return std::string(receipt.substr(start, end - start));
}

std::string verifyReceiptReply(std::string_view requestBody, bool sandboxEndpoint) {
    // The body comes from whoever connects: a deep nest would run the parser off the stack.
    if (!engine::jsonNestsWithin(requestBody.data(), requestBody.size()))
        return statusOnly(verify_status::kNotJson);
    rapidjson::Document request;
    request.Parse(requestBody.data(), requestBody.size());
    if (request.HasParseError() || !request.IsObject() || !request.HasMember("receipt-data") ||
        !request["receipt-data"].IsString())
        return statusOnly(verify_status::kNotJson);
    const std::optional<std::string> receipt = decodeBase64(std::string_view(
        request["receipt-data"].GetString(), request["receipt-data"].GetStringLength()));
    // Empty text decodes without error to an empty receipt, which is refused here like undecodable
    // data.
    if (!receipt || receipt->empty()) return statusOnly(verify_status::kMalformedData);
    const bool sandbox = isSandboxReceipt(*receipt);
    if (sandbox && !sandboxEndpoint) return statusOnly(verify_status::kSandboxToProduction);
    if (!sandbox && sandboxEndpoint) return statusOnly(verify_status::kProductionToSandbox);
    const std::optional<std::string> transaction = receiptField(*receipt, "transaction-id");
    const std::optional<std::string> product = receiptField(*receipt, "product-id");
    // The environment is checked before the fields. So a sandbox receipt that lacks its
    // transaction still answers 21007 at the production endpoint.
    if (!transaction || !product) return statusOnly(verify_status::kNotAuthenticated);

    rapidjson::StringBuffer buffer;
    rapidjson::Writer<rapidjson::StringBuffer> out(buffer);
    const auto text = [&out](const std::string& value) {
        out.String(value.data(), static_cast<rapidjson::SizeType>(value.size()));
    };
    out.StartObject();
    out.Key("status");
    out.Int(verify_status::kVerified);
    out.Key("environment");
    out.String(sandbox ? "Sandbox" : "Production");
    out.Key("receipt");
    out.StartObject();
    out.Key("transaction_id");
    text(*transaction);
    out.Key("product_id");
    text(*product);
    out.Key("quantity");
    // Quantity and purchase date may be absent from the receipt and default to "1" and "0". All
    // four values are written as JSON strings, as they appear in the receipt text.
    text(receiptField(*receipt, "quantity").value_or("1"));
    out.Key("purchase_date_ms");
    text(receiptField(*receipt, "purchase-date-ms").value_or("0"));
    out.EndObject();
    out.EndObject();
    return std::string(buffer.GetString(), buffer.GetSize());
}

}  // namespace servers
