#pragma once
// The store's receipts as the account interface sees them: the base64 text the client
// reports, the receipt's own text, and the store's local verification service.
//
// A receipt is the text the local store writes for a purchase, one "key" = "value"; line per
// field, the environment first:
//
//     "environment" = "Sandbox";
//     "transaction-id" = "1000000000000001";
//     "product-id" = "<the product's store identifier>";
//     "quantity" = "1";
//     "purchase-date-ms" = "1700000000000";
//
// A production receipt names "Production" instead. The verification service answers a POST of
// {"receipt-data": "<base64>"} with {"status": 0, "receipt": {"transaction_id": …,
// "product_id": …, "quantity": …, "purchase_date_ms": …}} for a whole receipt sent to the
// endpoint of its own environment, or a status of the store's own: 21000 the request is not
// a JSON object with a "receipt-data" text, 21002 the data is not base64 of a receipt, 21003
// the receipt lacks its transaction or product, 21007 a sandbox receipt sent to the
// production endpoint, 21008 the other way round.
//
// Plain functions; safe from any thread.

#include <optional>
#include <string>
#include <string_view>

namespace servers {

// The first 25 characters of a sandbox receipt.
constexpr std::string_view kSandboxReceiptMarker = "\"environment\" = \"Sandbox\"";

namespace verify_status {
constexpr int kVerified = 0;
constexpr int kNotJson = 21000;
constexpr int kMalformedData = 21002;
constexpr int kNotAuthenticated = 21003;
constexpr int kSandboxToProduction = 21007;
constexpr int kProductionToSandbox = 21008;
}  // namespace verify_status

// The bytes of standard base64 (line ends anywhere are skipped, padding required); nothing
// for any other character, a wrong length or bits left over.
std::optional<std::string> decodeBase64(std::string_view text);

// True when the receipt begins with kSandboxReceiptMarker.
bool isSandboxReceipt(std::string_view receipt);

// The value of `"key" = "value"` in the receipt; nothing when the key is not there.
std::optional<std::string> receiptField(std::string_view receipt, std::string_view key);

// The verification service's reply (JSON text) to a request body sent to the sandbox or the
// production endpoint.
std::string verifyReceiptReply(std::string_view requestBody, bool sandboxEndpoint);

}  // namespace servers
