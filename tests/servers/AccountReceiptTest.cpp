/*
 * Tests the store-receipt helpers: base64 decoding, the check for the sandbox marker, field lookup
 * in a decoded receipt, and verifyReceiptReply, which turns a verification request and the
 * endpoint it reached into a JSON reply with a status. Each test is a table of cases run in one
 * loop, with the input in the failure message or the trace.
 */
#include "servers/AccountReceipt.h"

#include <gtest/gtest.h>
#include <rapidjson/document.h>

#include <string>

TEST(AccountReceipt, DecodesStandardBase64WithLineEndsAndRefusesTheRest) {
    const std::pair<std::string, std::optional<std::string>> cases[] = {
        {"", std::string()},
        {"QQ==", std::string("A")},
        {"QUI=", std::string("AB")},
        {"QUJD", std::string("ABC")},
        {"QUJD\nREVG\n", std::string("ABCDEF")},
        {"+/+/", std::string("\xFB\xFF\xBF")},
        {"QQ", std::nullopt},
        {"QR==", std::nullopt},
        {"Q===", std::nullopt},
        {"QQ==QQ==", std::nullopt},
        {"QU!D", std::nullopt},
        {"QU D", std::nullopt},
    };
    // decodeBase64 gives an empty optional for a missing pad, for data after the padding, and for
    // a space or '!' inside a group. Line feeds between groups are skipped. "QR==" is refused
    // because R leaves nonzero bits below the single byte that "QQ==" decodes cleanly.
    for (const auto& [text, bytes] : cases) EXPECT_EQ(bytes, servers::decodeBase64(text)) << text;
}

TEST(AccountReceipt, TheSandboxMarkerCountsOnlyAtTheStart) {
    EXPECT_EQ(25u, servers::kSandboxReceiptMarker.size());
    // The marker counts only at offset 0 and only in full: a leading space, an earlier line, or a
    // cut-off marker all fail.
    EXPECT_TRUE(servers::isSandboxReceipt("\"environment\" = \"Sandbox\";\n"));
    EXPECT_FALSE(servers::isSandboxReceipt(" \"environment\" = \"Sandbox\";"));
    EXPECT_FALSE(servers::isSandboxReceipt("\"pod\" = \"1\";\n\"environment\" = \"Sandbox\";"));
    EXPECT_FALSE(servers::isSandboxReceipt("\"environment\" = \"Sandbo"));
    // receiptField returns the quoted value of the named field. It finds nothing when the closing
    // quote is missing or only another field is present.
    EXPECT_EQ("T-1", servers::receiptField("\"transaction-id\" = \"T-1\";", "transaction-id"));
    EXPECT_FALSE(servers::receiptField("\"transaction-id\" = \"T-1", "transaction-id"));
    EXPECT_FALSE(servers::receiptField("\"product-id\" = \"p\";", "transaction-id"));
}

TEST(AccountReceipt, VerificationNamesTheTransactionOrTheStoresStatus) {
    // "environment" = "Sandbox"; "transaction-id" = "T-7"; "product-id" = "p1";
    const std::string sandbox =
        "ImVudmlyb25tZW50IiA9ICJTYW5kYm94IjsKInRyYW5zYWN0aW9uLWlkIiA9ICJULTciOwoicHJvZHVjdC1p"
        "ZCIgPSAicDEiOwo=";
    // "environment" = "Sandbox"; and nothing else
    const std::string bare = "ImVudmlyb25tZW50IiA9ICJTYW5kYm94Ijs=";
    // Each case pairs a request and the endpoint it reached with the status expected. A valid
    // sandbox receipt gives 0 at the sandbox endpoint and 21007 at the other one. A receipt with
    // no transaction gives 21003, empty data 21002, and a wrong type, a non-object or broken JSON
    // 21000.
    const std::tuple<std::string, bool, int> cases[] = {
        {"{\"receipt-data\":\"" + sandbox + "\"}", true, 0},
        {"{\"receipt-data\":\"" + sandbox + "\"}", false, 21007},
        {"{\"receipt-data\":\"" + bare + "\"}", true, 21003},
        {"{\"receipt-data\":\"\"}", true, 21002},
        {"{\"receipt-data\":12}", true, 21000},
        {"[]", true, 21000},
        {"{\"receipt-data\":", true, 21000},
        // Nested past any parser's stack: refused before parsing.
        {std::string(1 << 20, '[') + std::string(1 << 20, ']'), true, 21000},
    };
    for (const auto& [request, sandboxEndpoint, status] : cases) {
        SCOPED_TRACE(request.substr(0, 80));
        rapidjson::Document reply;
        // Every case, refusals included, must yield a reply that parses as an object with a
        // "status" member.
        reply.Parse(servers::verifyReceiptReply(request, sandboxEndpoint).c_str());
        ASSERT_TRUE(reply.IsObject());
        EXPECT_EQ(status, reply["status"].GetInt());
        // Only a successful reply carries the receipt, with the transaction and product copied
        // from the decoded text.
        if (status == 0) {
            EXPECT_STREQ("T-7", reply["receipt"]["transaction_id"].GetString());
            EXPECT_STREQ("p1", reply["receipt"]["product_id"].GetString());
        }
    }
}
