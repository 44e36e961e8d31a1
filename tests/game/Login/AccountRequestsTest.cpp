// The account interface's form encoder, its builders (fields in order, every value encoded,
// "rand", tag, queued or immediate, time-out), the user-id reader and the reply reader.

#include <gtest/gtest.h>

#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>
#include <vector>

#include "engine/network/HttpRequest.h"
#include "game/Login/AccountReplies.h"
#include "game/Login/AccountRequests.h"
#include "tests/game/Login/AccountTestSupport.h"

namespace {

using account_test::Fields;
using account_test::RecordingSender;
using account_test::SentRequest;

constexpr const char* kUrl = "https://127.0.0.1:9/api/";

// urlEncode must turn each space into '+' and only the seven characters # % & + / = ? into
// uppercase %XX escapes. Every other byte passes through unchanged, including non-ASCII text,
// control bytes, 0xFF and an embedded NUL. For example, "a b  c" becomes "a+b++c", because each
// space is replaced on its own.
TEST(AccountRequests, UrlEncodeEscapesOnlyTheFormsOwnCharacters) {
    const struct {
        std::string in;
        std::string out;
    } cases[] = {
        {"", ""},
        {" ", "+"},
        {"a b  c", "a+b++c"},
        {"#%&+/=?", "%23%25%26%2B%2F%3D%3F"},
        {"%", "%25"},
        {".-_:!\"()*", ".-_:!\"()*"},
        {"$',;<>@[]^`{|}~\\", "$',;<>@[]^`{|}~\\"},
        {"张三", "张三"},
        {"\x01\n\x7f\xff", "\x01\n\x7f\xff"},
        {std::string("a\0b", 3), std::string("a\0b", 3)},
    };
    for (const auto& c : cases) {
        // Labels any failure with the input, so a failing case among the ten can be told apart.
        SCOPED_TRACE(c.in);
        EXPECT_EQ(urlEncode(c.in), c.out);
    }
}

// parseUserId must accept only a bare run of decimal digits that fits in 32 unsigned bits.
// 4294967295 is the largest value taken, and 4294967296 and longer numbers give nullopt. Signs,
// spaces on either side, trailing letters and the empty string are rejected too.
TEST(AccountRequests, ParseUserIdTakesUnsigned32BitDecimalsOnly) {
    const struct {
        const char* text;
        std::optional<std::uint32_t> id;
    } cases[] = {
        {"0", 0u},
        {"10086", 10086u},
        {"2147483648", 2147483648u},
        {"4294967295", 4294967295u},
        {"4294967296", std::nullopt},
        {"99999999999999999999999", std::nullopt},
        {"", std::nullopt},
        {"-1", std::nullopt},
        {"+1", std::nullopt},
        {" 1", std::nullopt},
        {"1 ", std::nullopt},
        {"12a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(parseUserId(c.text), c.id);
    }
}

// One builder call and what it must hand on.
struct BuilderCase {
    // Expected request tag; in every case below it equals the value of that case's "doaction"
    // field.
    const char* tag;
    // Calls one builder with the given callback; the loop then checks what the RecordingSender
    // made just before holds.
    std::function<void(const AccountCallback&)> build;
    // Expected fields in the order sent, with values already form-encoded as urlEncode would
    // produce them.
    Fields fields;  // without "rand"
    // Whether the builder must append a numeric "rand" field as its last field; only the two order
    // builders go without.
    bool rand;
    // Expected queued-or-immediate mode; only prereg is expected to be immediate.
    bool immediate;
    // Expected time-out; 3 seconds for every builder except orderStatus, which expects 15.
    int timeoutSeconds;
};

TEST(AccountRequests, EachBuilderSendsItsFieldsInOrderEncodedWithItsTagModeAndTimeOut) {
    const std::vector<BuilderCase> cases = {
        {"reg",
         [](const AccountCallback& cb) {
             // Shows that field order is the builder's own, not the argument order: nickname comes
             // first and username sixth. "张三&co" is sent as "张三%26co", so the Chinese bytes stay
             // as they are and only '&' is escaped.
             requestReg(cb, kUrl, "my acc", "张三&co", "p=w?d#1", 7, 1, "138&x", "12/4");
         },
         {{"nickname", "张三%26co"},
          {"doaction", "reg"},
          {"password", "p%3Dw%3Fd%231"},
          {"faceid", "7"},
          {"gender", "1"},
          {"username", "my+acc"},
          {"captcha", "12%2F4"},
          {"MobilePhone", "138%26x"}},
         true,
         false,
         3},
        {"prereg",
         [](const AccountCallback& cb) { requestPreReg(cb, kUrl, "13800138000", "12&4"); },
         {{"doaction", "prereg"}, {"MobilePhone", "13800138000"}, {"checkStr", "12%264"}},
         true,
         true,
         3},
        {"changeavatar",
         [](const AccountCallback& cb) { requestChangeAvatar(cb, kUrl, "4294967295", "a+b", 12); },
         {{"doaction", "changeavatar"},
          {"userid", "4294967295"},
          {"password", "a%2Bb"},
          {"faceid", "12"}},
         true,
         false,
         3},
        {"change_password",
         [](const AccountCallback& cb) { requestChangePassword(cb, kUrl, "42", "new pw", "old%"); },
         {{"userid", "42"},
          {"doaction", "change_password"},
          {"password", "old%25"},
          {"newpassword", "new+pw"}},
         true,
         false,
         3},
        {"prebindingmb",
         [](const AccountCallback& cb) {
             // A password with no special characters must come through unchanged.
             requestPreBindingMB(cb, kUrl, "42", "secret1", "138&x", "1234");
         },
         {{"userid", "42"},
          {"doaction", "prebindingmb"},
          {"password", "secret1"},
          {"phonenum", "138%26x"},
          {"checkStr", "1234"}},
         true,
         false,
         3},
        {"bindingmb",
         [](const AccountCallback& cb) {
             // The '=' in the auth code is escaped, giving "0%3D00".
             requestBindingMB(cb, kUrl, "42", "secret1", "13800138000", "0=00");
         },
         {{"userid", "42"},
          {"doaction", "bindingmb"},
          {"password", "secret1"},
          {"phonenum", "13800138000"},
          {"authcode", "0%3D00"}},
         true,
         false,
         3},
        {"machinereset_password",
         [](const AccountCallback& cb) {
             // A 32-character hex serial has no form characters, so it must be sent exactly as
             // given.
             requestMachineResetPassword(cb, kUrl, "player01", "newpass",
                                         "0123456789ABCDEF0123456789ABCDEF");
         },
         {{"account", "player01"},
          {"doaction", "machinereset_password"},
          {"newpassword", "newpass"},
          {"machineserial", "0123456789ABCDEF0123456789ABCDEF"}},
         true,
         false,
         3},
        {"prerest_password",
         [](const AccountCallback& cb) { requestPreResetPassword(cb, kUrl, "a&b", "1234"); },
         {{"account", "a%26b"}, {"doaction", "prerest_password"}, {"checkStr", "1234"}},
         true,
         false,
         3},
        {"rest_password",
         [](const AccountCallback& cb) { requestResetPassword(cb, kUrl, "acc", "n?p", "0000"); },
         {{"account", "acc"},
          {"doaction", "rest_password"},
          {"authcode", "0000"},
          {"newpassword", "n%3Fp"}},
         true,
         false,
         3},
        {"order",
         [](const AccountCallback& cb) { requestOrder(cb, kUrl, 4294967295u, 6, 60000, 61, 218); },
         {{"userid", "4294967295"},
          {"doaction", "order"},
          {"money", "6"},
          {"score", "60000"},
          {"pid", "61"},
          {"KindID", "218"}},
         false,
         false,
         3},
        {"orderStatus",
         [](const AccountCallback& cb) {
             // The true flag must arrive as "sandox"="1". In the multi-line base64 payload the
             // newlines are kept while '+', '/' and '=' are escaped, and the space in "tx 1"
             // becomes '+'.
             requestOrderStatus(cb, kUrl, 1004, 4294967295u, 30, 300000, 77, true, "tx 1",
                                "QUJD+/==\nRA==\n");
         },
         {{"pid", "1004"},
          {"userid", "4294967295"},
          {"money", "30"},
          {"score", "300000"},
          {"orderid", "77"},
          {"doaction", "orderStatus"},
          {"sandox", "1"},
          {"identifier", "tx+1"},
          {"dataUsed", "QUJD%2B%2F%3D%3D\nRA%3D%3D\n"}},
         false,
         false,
         15},
    };
    for (const BuilderCase& c : cases) {
        SCOPED_TRACE(c.tag);
        // A fresh sender for each case, so the size check below counts only this builder's
        // requests.
        RecordingSender sender;
        int calls = 0;
        // The callback only counts its calls, so the test can check that the request carries this
        // exact callback.
        c.build(
            [&calls](engine::network::HttpClient*, engine::network::HttpResponse*) { ++calls; });
        // Each builder must send exactly one request; stopping here keeps sent()[0] valid.
        ASSERT_EQ(sender.sent().size(), 1u);
        const SentRequest& sent = sender.sent()[0];
        EXPECT_EQ(sent.request->getTag(), c.tag);
        EXPECT_EQ(sent.request->getUrl(), kUrl);
        EXPECT_EQ(sent.request->getRequestType(), engine::network::HttpRequest::Type::POST);
        EXPECT_EQ(sent.immediate, c.immediate);
        EXPECT_EQ(sent.timeoutSeconds, c.timeoutSeconds);
        // A copy, so removing "rand" below leaves the recorded request untouched.
        Fields fields = sent.fields();
        if (c.rand) {
            ASSERT_FALSE(fields.empty());
            EXPECT_EQ(fields.back().first, "rand");
            const std::string rand = fields.back().second;
            ASSERT_FALSE(rand.empty());
            // The digits-only check runs before std::stol, so stol never sees letters.
            EXPECT_EQ(rand.find_first_not_of("0123456789"), std::string::npos) << rand;
            // Rejects leading zeros such as "007", while still allowing a lone "0".
            EXPECT_TRUE(rand == "0" || rand[0] != '0') << rand;
            EXPECT_LT(std::stol(rand), kAccountRandLimit);
            // "rand" varies from run to run, so it is dropped before comparing the fixed fields.
            fields.pop_back();
        }
        EXPECT_EQ(fields, c.fields);
        // The request carries the caller's callback.
        account_test::answer(sent, nullptr);
        // Answering with a null response must invoke the stored callback exactly once.
        EXPECT_EQ(calls, 1);
    }
}

TEST(AccountRequests, RandStaysBelowItsLimit) {
    // 1000 samples, each of which must lie in the half-open range [0, kAccountRandLimit).
    for (int i = 0; i < 1000; ++i) {
        const int value = accountRand();
        ASSERT_GE(value, 0);
        ASSERT_LT(value, kAccountRandLimit);
    }
}

// A reply parses only when it is one complete JSON object with a string "action". A wrong type for
// "action", an array, truncated or trailing text, an invalid UTF-8 byte or empty input all give
// nullopt. The other members are kept only when their JSON type matches: a boolean "result", a
// string or object "info", and an integer "coin". A mismatched member, such as "true", 7, "500" or
// 1.5, is left empty without failing the parse.
TEST(AccountReplies, ReadsEachMemberOnlyWithItsType) {
    struct Case {
        const char* json;
        bool parsed;
        std::optional<bool> result;
        std::optional<std::string> infoText;
        bool infoObject;
        std::optional<std::int64_t> coin;
    };
    const Case cases[] = {
        {R"({"action":"prereg","result":true,"info":"sent"})", true, true, "sent", false, {}},
        {R"({"action":"bindingmb","result":true,"info":"ok","coin":500})", true, true, "ok", false,
         500},
        {R"({"action":"reg","result":"true","info":7})", true, {}, {}, false, {}},
        {R"({"action":"bindingmb","result":true,"info":"ok","coin":"500"})",
         true,
         true,
         "ok",
         false,
         {}},
        {R"({"action":"bindingmb","result":true,"info":"ok","coin":1.5})",
         true,
         true,
         "ok",
         false,
         {}},
        {R"({"action":"reg","result":true,"info":{"Nickname":"n","UserID":5}})",
         true,
         true,
         {},
         true,
         {}},
        {R"({"action":"login"})", true, {}, {}, false, {}},
        {R"({"result":true,"info":"no action"})", false, {}, {}, false, {}},
        {R"({"action":3,"result":true})", false, {}, {}, false, {}},
        {R"(["action","reg"])", false, {}, {}, false, {}},
        {R"({"action":"reg","result":tru)", false, {}, {}, false, {}},
        {R"({"action":"reg"} trailing)", false, {}, {}, false, {}},
        {"{\"action\":\"reg\",\"info\":\"\xff\"}", false, {}, {}, false, {}},
        {"", false, {}, {}, false, {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.json);
        const std::string text = c.json;
        // Passes a pointer and a length, so the text need not be NUL-terminated.
        const std::optional<AccountReplyFields> reply = parseAccountReply(text.data(), text.size());
        ASSERT_EQ(reply.has_value(), c.parsed);
        // A failed parse has no members left to check.
        if (!reply) continue;
        EXPECT_EQ(reply->result, c.result);
        EXPECT_EQ(reply->infoText, c.infoText);
        EXPECT_EQ(reply->infoObject.has_value(), c.infoObject);
        EXPECT_EQ(reply->coin, c.coin);
    }
    // Of an "info" object, only the members that are strings are kept.
    const std::string text = R"({"action":"reg","info":{"Nickname":"张三","UserID":5}})";
    const std::optional<AccountReplyFields> reply = parseAccountReply(text.data(), text.size());
    ASSERT_TRUE(reply);
    // infoMember gives a pointer to the string value. It gives null both for the numeric UserID
    // and for the absent Score.
    ASSERT_NE(reply->infoMember("Nickname"), nullptr);
    EXPECT_EQ(*reply->infoMember("Nickname"), "张三");
    EXPECT_EQ(reply->infoMember("UserID"), nullptr);
    EXPECT_EQ(reply->infoMember("Score"), nullptr);
}

}  // namespace
