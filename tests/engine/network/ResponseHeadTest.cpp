/*
 * Feeds raw response header lines, each still ending in CRLF, into a ResponseHead one at a time,
 * then checks the status code, kept fields, lookups, rebuilt header text and reason phrases.
 */
#include "engine/network/HttpResponseHead.h"

#include <gtest/gtest.h>

using engine::network::ResponseHead;

namespace {

ResponseHead feed(const std::vector<std::string>& lines) {
    ResponseHead head;
    for (const std::string& line : lines) {
        engine::network::feedResponseHeaderLine(head, line);
    }
    return head;
}

}  // namespace

TEST(ResponseHeadTest, HeaderTextHasStatusLineAndFieldsWithoutFinalLineFeed) {
    ResponseHead head = feed({"HTTP/1.1 200 Whatever\r\n", "Content-Type: text/plain\r\n",
                              "X-Two:  spaced  \r\n", "\r\n"});
    EXPECT_EQ(head.code, 200);
    // The reason phrase is rebuilt from the code rather than copied, so Whatever becomes OK.
    // Values lose surrounding spaces, and lines are joined with LF.
    EXPECT_EQ(engine::network::formatHeaderText(head),
              "HTTP/1.1 200 OK\nContent-Type: text/plain\nX-Two: spaced");
}

TEST(ResponseHeadTest, ALaterStatusLineDropsTheEarlierResponse) {
    ResponseHead head = feed({"HTTP/1.1 302 Found\r\n", "Location: /next\r\n",
                              "Set-Cookie: a=1\r\n", "\r\n", "HTTP/2 200\r\n", "X-Final: yes\r\n"});
    // The blank line ends the redirect's head and the next status line starts over, so Location
    // and Set-Cookie are gone. Lookup ignores the case of the name.
    EXPECT_EQ(head.code, 200);
    ASSERT_EQ(head.fields.size(), 1u);
    EXPECT_EQ(engine::network::headerValue(head, "x-final"), "yes");
    EXPECT_EQ(engine::network::headerValue(head, "Location"), "");
}

TEST(ResponseHeadTest, MalformedLinesAreIgnored) {
    ResponseHead head =
        feed({"HTTP/1.1 20 Short\r\n", "HTTP/1.1 2000 Long\r\n", "HTTP/1.1 404 Not Found\r\n",
              "no colon here\r\n", ": no name\r\n", "Bad Name: x\r\n", "Inner\rCR: x\r\n",
              "Good: 1\r\n", " continued\r\n"});
    EXPECT_EQ(head.code, 404);
    ASSERT_EQ(head.fields.size(), 1u);
    EXPECT_EQ(head.fields[0].first, "Good");
    // These lines are skipped: status codes of two or four digits, lines without a colon or
    // without a name, and names holding a space or CR. A line opening with a space extends the
    // previous value after one space.
    EXPECT_EQ(head.fields[0].second, "1 continued");
}

TEST(ResponseHeadTest, ReasonPhrases) {
    // Codes without their own phrase fall back to their class: 299 gives Success, 499 Client
    // Error, 599 Server Error and 999 Unknown.
    const std::pair<int64_t, const char*> cases[] = {
        {200, "OK"},           {404, "Not Found"},       {500, "Internal Server Error"},
        {302, "Found"},        {206, "Partial Content"}, {299, "Success"},
        {499, "Client Error"}, {599, "Server Error"},    {999, "Unknown"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(engine::network::reasonPhrase(c.first), c.second) << c.first;
    }
}
