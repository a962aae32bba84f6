/*
 * Tests net::RegexObject, which runs a pattern over a subject once and keeps the matches for
 * reading by 1-based match and group index. The tests cover counts and byte positions,
 * script-style syntax and flags, a quote token, subjects that are not valid UTF-8, $-style
 * replacement, and limits on runaway patterns.
 */
#include "net/RegexObject.h"

#include <gtest/gtest.h>

#include <chrono>
#include <string>

namespace {

TEST(RegexObjectTest, ExecuteAndRead) {
    net::RegexObject re;
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.GetMatch(1), "");

    // Execute returns true whenever the pattern compiles, even with no match.
    ASSERT_TRUE(re.Execute("zzz", "abc"));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.SubMatchCount(), 0);

    ASSERT_TRUE(re.Execute("(a)(b)?", "a"));
    EXPECT_EQ(re.MatchCount(), 1);
    EXPECT_EQ(re.SubMatchCount(), 2);
    int position = 0;
    // An unmatched optional group reads "" with position -1, and a group or match index out of
    // range also reads "".
    EXPECT_EQ(re.GetSubMatch(1, 2, &position), "");
    EXPECT_EQ(position, -1);
    EXPECT_EQ(re.GetSubMatch(1, 1, &position), "a");
    EXPECT_EQ(position, 0);
    EXPECT_EQ(re.GetSubMatch(1, 3), "");
    EXPECT_EQ(re.GetSubMatch(2, 1), "");

    // Case is ignored by default, giving 2 matches. True as the third argument makes it
    // case-sensitive, and false as the fifth keeps only the first match.
    ASSERT_TRUE(re.Execute("abc", "xABCabc"));
    EXPECT_EQ(re.MatchCount(), 2);
    ASSERT_TRUE(re.Execute("abc", "xABCabc", true));
    EXPECT_EQ(re.MatchCount(), 1);
    ASSERT_TRUE(re.Execute("abc", "xABCabc", false, true, false));
    EXPECT_EQ(re.MatchCount(), 1);

    // A pattern that fails to compile returns false and discards the earlier matches.
    EXPECT_FALSE(re.Execute("(unclosed", "x"));
    EXPECT_EQ(re.MatchCount(), 0);
    EXPECT_EQ(re.GetMatch(1), "");
}

TEST(RegexObjectTest, PositionsAreByteOffsets) {
    net::RegexObject re;
    ASSERT_TRUE(re.Execute("ab", "中ab"));
    int position = -1;
    EXPECT_EQ(re.GetMatch(1, &position), "ab");
    // Positions count bytes: the leading character takes 3 bytes, so "ab" starts at 3.
    EXPECT_EQ(position, 3);

    // The group's own offset, not an earlier occurrence of the same text.
    ASSERT_TRUE(re.Execute("x(y)z(y)", "..xyzy"));
    EXPECT_EQ(re.GetSubMatch(1, 2, &position), "y");
    EXPECT_EQ(position, 5);
}

TEST(RegexObjectTest, ScriptStyleSyntax) {
    struct Case {
        const char* pattern;
        std::string subject;
        bool multiline;
        int count;
        const char* first;
    };
    const Case cases[] = {
        {R"(<meta.+?charset=[^\w]?([-\w]+))", "<META http-equiv=x content=\"text/html; charset=GBK\">", true, 1,
         "<META http-equiv=x content=\"text/html; charset=GBK"},
        {"a.c", "a\nc", true, 0, ""},
        {"a.c", "a\rc", true, 1, "a\rc"},
        {"^b$", "a\nb\nc", true, 1, "b"},
        {"^b$", "a\nb\nc", false, 0, ""},
        {"c$", "abc\n", false, 0, ""},
        {R"(\u4e2d)", "中", true, 1, "中"},
        {R"(\w+)", "中ab_1", true, 1, "ab_1"},
        {R"(\[(.*?)\\n)", R"([00:01]one\n[00:02]two\n)", true, 2, R"([00:01]one\n)"},
        {"x*", "ab", true, 3, ""},
        {"", "中a", true, 3, ""},
    };
    net::RegexObject re;
    for (const auto& c : cases) {
        ASSERT_TRUE(re.Execute(c.pattern, c.subject, false, c.multiline)) << c.pattern;
        EXPECT_EQ(re.MatchCount(), c.count) << c.pattern;
        EXPECT_EQ(re.GetMatch(1), c.first) << c.pattern;
    }
}

TEST(RegexObjectTest, QuoteTokenAndPattern) {
    net::RegexObject re;
    ASSERT_TRUE(re.Execute("src=#引号(.*?)#引号", R"(<img src="a.jpg">)", false, true, true, true));
    // The sixth argument turns the token into a double quote, and GetPattern returns the rewritten
    // pattern.
    EXPECT_EQ(re.GetPattern(), "src=\"(.*?)\"");
    EXPECT_EQ(re.GetSubMatch(1, 1), "a.jpg");
    // Without that flag the token stays literal and finds nothing.
    ASSERT_TRUE(re.Execute("src=#引号", R"(src=")"));
    EXPECT_EQ(re.MatchCount(), 0);
}

TEST(RegexObjectTest, InvalidUtf8SubjectStillMatches) {
    net::RegexObject re;
    const std::string page = "<meta charset=gbk>\xD6\xD0\xCE\xC4 \xff end";
    // Bytes that are not valid UTF-8 do not stop matching, and positions stay byte offsets from
    // the start.
    ASSERT_TRUE(re.Execute("charset=([-\\w]+)", page));
    EXPECT_EQ(re.GetSubMatch(1, 1), "gbk");
    ASSERT_TRUE(re.Execute("e.d", page));
    int position = 0;
    EXPECT_EQ(re.GetMatch(1, &position), "end");
    EXPECT_EQ(position, static_cast<int>(page.size()) - 3);
}

TEST(RegexObjectTest, Replace) {
    net::RegexObject re;
    EXPECT_EQ(re.Replace("x"), "");
    ASSERT_TRUE(re.Execute("(\\w)(\\d)", "a1-b2"));
    EXPECT_EQ(re.Replace("$2$1"), "1a-2b");
    // "$&" inserts the match and "$$" a dollar. "$3", which names no group, stays literal, and
    // "$`" inserts the text before the match.
    EXPECT_EQ(re.Replace("[$&|$$|$3|$`]"), "[a1|$|$3|]-[b2|$|$3|a1-]");
    ASSERT_TRUE(re.Execute("(\\w)(\\d)", "a1-b2", false, true, false));
    // With only the first match kept, the rest of the subject is copied as is, and "$'" inserts
    // the text after the match.
    EXPECT_EQ(re.Replace("<$'>"), "<-b2>-b2");
}

TEST(RegexObjectTest, LimitsEndRunawayPatterns) {
    net::RegexObject re;
    const std::string subject(40, 'a');
    const auto start = std::chrono::steady_clock::now();
    // Nested quantifiers on an unmatched subject hit the limit: Execute returns false within 5 s
    // and keeps no matches.
    EXPECT_FALSE(re.Execute("(a+)+$", subject + "!"));
    EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(5));
    EXPECT_EQ(re.MatchCount(), 0);

    // A long lazy match is no problem for the matcher's stack.
    const std::string lyric = "[" + std::string(200000, 'x') + "\\n";
    ASSERT_TRUE(re.Execute(R"(\[(.*?)\\n)", lyric));
    EXPECT_EQ(re.MatchCount(), 1);
}

}  // namespace
