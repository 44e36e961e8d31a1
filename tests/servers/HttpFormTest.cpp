/*
 * Checks the form helpers on fixed inputs: percent and plus decoding, parsing a query-style body
 * into ordered named fields, finding one cookie in a Cookie header, and escaping text for an HTML
 * page.
 */
#include "servers/HttpForm.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

using servers::HttpForm;

TEST(HttpForm, DecodesPlusAndEveryEscapeAndLeavesBrokenEscapes) {
    // An escape that is cut short or is not hex stays as written, and lowercase hex decodes too;
    // in "%%41" the first '%' is kept and the "%41" after it decodes to 'A'.
    const std::pair<std::string, std::string> cases[] = {
        {"a+b", "a b"},   {"%23%25%26%2B%2F%3D%3F", "#%&+/=?"},
        {"%2b%2f", "+/"}, {"%E5%BC%A0%E4%B8%89", "张三"},
        {"张三", "张三"}, {".-_:!\"()*", ".-_:!\"()*"},
        {"100%", "100%"}, {"%4", "%4"},
        {"%zz1", "%zz1"}, {"%%41", "%A"},
        {"", ""},
    };
    for (const auto& [text, decoded] : cases) EXPECT_EQ(decoded, servers::formDecode(text)) << text;
}

TEST(HttpForm, ReadsFieldsInOrderAndRefusesRepeatedOrNamelessOnes) {
    const std::optional<HttpForm> form =
        HttpForm::parse("userid=10001&doaction=change_password&password=a%26b&flag&empty=");
    ASSERT_TRUE(form);
    const std::vector<std::pair<std::string, std::string>> expected = {
        {"userid", "10001"},
        {"doaction", "change_password"},
        {"password", "a&b"},
        {"flag", ""},
        {"empty", ""}};
    EXPECT_EQ(expected, form->fields());
    EXPECT_EQ("a&b", form->value("password"));
    EXPECT_TRUE(form->has("flag"));
    EXPECT_FALSE(form->has("other"));
    // A missing field reads as empty, just like "flag", so only has() tells the two apart.
    EXPECT_EQ("", form->value("other"));

    EXPECT_TRUE(HttpForm::parse("")->fields().empty());
    // Refused: a repeated name, an empty field between two '&', an empty name, and "%61", whose
    // decoded name repeats "a".
    for (const char* refused : {"a=1&a=2", "a=1&&b=2", "=1", "a=1&%61=2"})
        EXPECT_FALSE(HttpForm::parse(refused)) << refused;
    // A raw '&' inside a value makes a field of its own: the value is cut there.
    const std::optional<HttpForm> raw = HttpForm::parse("MobilePhone=138&x&checkStr=1");
    ASSERT_TRUE(raw);
    EXPECT_EQ("138", raw->value("MobilePhone"));
}

TEST(HttpForm, FindsTheNamedCookieAndEscapesPageText) {
    EXPECT_EQ("abc", servers::cookieValue("ddzsid=abc", "ddzsid"));
    // Spaces around a pair are dropped, and only an exact name matches, not one that merely
    // contains it.
    EXPECT_EQ("xyz", servers::cookieValue("other=1; ddzsid=xyz ;last=2", "ddzsid"));
    EXPECT_EQ("", servers::cookieValue("xddzsid=abc; ddzsidx=1", "ddzsid"));
    EXPECT_EQ("", servers::cookieValue("", "ddzsid"));
    EXPECT_EQ("&lt;a href=&quot;x&quot;&gt;&amp;&#39;", servers::htmlEscape("<a href=\"x\">&'"));
}
