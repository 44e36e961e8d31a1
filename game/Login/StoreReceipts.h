#pragma once
// Helpers for the store's receipts, shared by the hall's purchase report and the store
// bridge's own verification: the receipt's base64 text (a line feed after every 72
// characters and at the end, the buffer sized from the encoded length so no receipt is ever
// cut), the sandbox test, and the note a log line may carry of a receipt (its length and a
// short prefix, never the whole receipt).
//
// Engine-free; safe on any thread.

#include <cstddef>
#include <string>

// The first 25 characters of a sandbox receipt.
constexpr const char* kSandboxReceiptMarker = "\"environment\" = \"Sandbox\"";
// How many characters of a receipt a log line may show.
constexpr std::size_t kReceiptLogPrefix = 8;

// The whole base64 text of the bytes; empty for no bytes.
std::string receiptBase64(const unsigned char* data, int length);

// True when the receipt text begins with kSandboxReceiptMarker.
bool isSandboxReceipt(const std::string& receipt);

// "<n> bytes, starting <prefix>…" with the first kReceiptLogPrefix printable characters.
std::string receiptLogNote(const std::string& receipt);
