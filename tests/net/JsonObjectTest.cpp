/*
 * Tests net::JsonObject, a parsed JSON document that is read and written through path strings made
 * of dotted names and bracketed indexes or quoted keys. The tests parse a text, then read values
 * as plain text, raw JSON, numbers, types, counts and keys. They take sub-objects that act as
 * independent copies and check which texts and path forms are accepted. They also check how
 * numbers print and how writes reshape the tree. Each test builds its own document, so no state
 * passes between them.
 */
#include "net/JsonObject.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

using namespace std::string_literals;

namespace {

// A nested object, an array and a non-ASCII string give the path reader something at each depth.
const char* kSearchReply =
    R"({"result":{"songs":[{"name":"a","id":5,"artists":[{"name":"歌手"}]}],"songCount":1},"code":200})";

TEST(JsonObjectTest, ReadsReplyMembersByPath) {
    net::JsonObject doc;
    ASSERT_TRUE(doc.Parse(kSearchReply));
    // Count gives an array's length or an object's member count; a scalar or missing path gives 0,
    // and no path counts the root's members ("result" and "code", so 2).
    EXPECT_EQ(doc.Count("result.songs"), 1);
    EXPECT_EQ(doc.Count("result"), 2);
    EXPECT_EQ(doc.Count("code"), 0);
    EXPECT_EQ(doc.Count("missing"), 0);
    EXPECT_EQ(doc.Count(), 2);
    EXPECT_EQ(doc.GetText("result.songs[0].name"), "a");
    EXPECT_EQ(doc.GetText("result.songs[0].id"), "5");
    EXPECT_EQ(doc.GetText("result.songs[0].artists[0].name"), "歌手");
    // GetJson returns the value as JSON text, so a string keeps its quotes where GetText drops
    // them, while a number reads the same both ways.
    EXPECT_EQ(doc.GetJson("result.songs[0].name"), "\"a\"");
    EXPECT_EQ(doc.GetJson("result.songs[0].id"), "5");
    // With true, GetText prints an object as compact JSON with members in parsed order.
    EXPECT_EQ(doc.GetText("result.songs[0]", true), R"({"name":"a","id":5,"artists":[{"name":"歌手"}]})");
    EXPECT_EQ(doc.GetNumber("code"), 200);
    // An index past the end and a missing member both read as an empty string instead of failing.
    EXPECT_EQ(doc.GetText("result.songs[1].name"), "");
    EXPECT_EQ(doc.GetJson("result.nothing"), "");
    // "length" on an array reads its size: songs has one element, so "1".
    EXPECT_EQ(doc.GetText("result.songs.length"), "1");

    // A missing path reports kJsonNull even when further steps follow it, and the empty path names
    // the root.
    const std::pair<const char*, int> types[] = {
        {"result.songs", net::kJsonArray},
        {"result", net::kJsonObject},
        {"result.songs[0].name", net::kJsonString},
        {"code", net::kJsonNumber},
        {"missing", net::kJsonNull},
        {"missing.deeper", net::kJsonNull},
        {"", net::kJsonObject},
    };
    for (const auto& [path, type] : types) EXPECT_EQ(doc.GetType(path), type) << path;

    // GetObject gives a standalone document rooted at the path, and paths on it start from there.
    net::JsonObject song = doc.GetObject("result.songs[0]");
    EXPECT_EQ(song.GetText("name"), "a");
    EXPECT_EQ(doc.GetArrayItemObject(0, "result.songs").GetText("name"), "a");
    // With no path, GetArrayItemObject indexes the root, which must itself be the array.
    EXPECT_EQ(doc.GetObject("result.songs").GetArrayItemObject(0).GetJson("id"), "5");
    EXPECT_EQ(doc.GetArrayItemText(0, "result.songs", true), song.ToText());
    // A missing path yields an empty object: reads give "" and Count gives 0.
    net::JsonObject missing = doc.GetObject("result.none");
    EXPECT_EQ(missing.GetText("name"), "");
    EXPECT_EQ(missing.Count(), 0);
}

TEST(JsonObjectTest, ObjectsTakenFromADocumentBehaveAsCopies) {
    net::JsonObject doc;
    ASSERT_TRUE(doc.Parse(R"({"list":[{"n":1},{"n":2}]})"));
    net::JsonObject list = doc.GetObject("list");
    net::JsonObject first = list.GetArrayItemObject(0);
    // Each edit goes to a different object, and the expected texts show none reaches the others.
    doc.SetNumber("list[0].n", 10);
    list.RemoveRootArrayItem(1);
    first.SetValue("extra", *std::make_unique<std::string>("x"));
    EXPECT_EQ(doc.ToText(), R"({"list":[{"n":10},{"n":2}]})");
    EXPECT_EQ(list.ToText(), R"([{"n":1}])");
    EXPECT_EQ(first.ToText(), R"({"n":1,"extra":"x"})");
    EXPECT_EQ(doc.GetObject("list.length").ToText(), "2");
}

TEST(JsonObjectTest, PathForms) {
    net::JsonObject doc;
    ASSERT_TRUE(doc.Parse(R"([{"id":1,"a b":{"x":[10,20]}},{"id":2}])"));
    // Spaces around steps are ignored and either quote works inside brackets. An array reads as
    // its elements joined by commas, and an object reads as "[object Object]". Negative,
    // out-of-range, malformed steps, steps through a scalar and names absent from the document all
    // give "".
    const std::pair<const char*, const char*> cases[] = {
        {"[1].id", "2"},
        {" [0] . id ", "1"},
        {"[0][\"a b\"].x[1]", "20"},
        {"[0]['a b'].x", "10,20"},
        {"[0]", "[object Object]"},
        {"[2].id", ""},
        {"[-1].id", ""},
        {"[0].id.x", ""},
        {"[0]..id", ""},
        {"[0].id[", ""},
        {"[0]id", ""},
        {"[x]", ""},
        {"this.constructor", ""},
    };
    for (const auto& [path, text] : cases) EXPECT_EQ(doc.GetText(path), text) << path;
    EXPECT_EQ(doc.Count("[0]"), 2);
    std::vector<std::string> keys;
    // GetKeys fills the vector in document order and returns how many keys there are.
    EXPECT_EQ(doc.GetKeys(keys, "[0]"), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"id", "a b"}));
}

TEST(JsonObjectTest, ParseAcceptsDamagedTextAndRejectsNonJson) {
    net::JsonObject doc;
    EXPECT_FALSE(doc.Parse(""));
    EXPECT_FALSE(doc.Parse("   "));
    EXPECT_FALSE(doc.Parse("null"));
    EXPECT_FALSE(doc.Parse("{\"a\":1"));
    EXPECT_FALSE(doc.Parse("alert(1)"));
    EXPECT_FALSE(doc.Parse("{\"a\":1} trailing"));
    // A failed Parse leaves nothing readable, as the empty read after the rejected texts shows.
    EXPECT_EQ(doc.GetText("a"), "");

    // One bad byte or a lone surrogate must not lose the rest of the reply.
    ASSERT_TRUE(doc.Parse("{\"t\":\"x\xff y\",\"n\":1}"));
    // The bad 0xff byte becomes a three-byte sequence, and the member after it is still parsed.
    EXPECT_EQ(doc.GetText("t"), "x\xEF\xBF\xBD y");
    EXPECT_EQ(doc.GetText("n"), "1");
    ASSERT_TRUE(doc.Parse(R"({"t":"a\ud800b\udc00c\ud83d\ude00\\ud800","n":2})"));
    EXPECT_EQ(doc.GetText("t"),
              "a\xEF\xBF\xBD"
              "b\xEF\xBF\xBD"
              "c😀\\ud800");
    EXPECT_EQ(doc.GetText("n"), "2");
    ASSERT_TRUE(doc.Parse("/* note */ {\"a\":true}"));
    EXPECT_EQ(doc.GetText("a"), "true");
    ASSERT_TRUE(doc.Parse("\"only text\""));
    EXPECT_EQ(doc.ToText(), "\"only text\"");
}

TEST(JsonObjectTest, StrictSyntax) {
    // Each accepted text is paired with what ToText prints. Escapes are decoded and only the
    // needed ones are re-escaped, so "\/" prints as "/", and -2.5e1 prints as -25. A duplicate key
    // keeps its first position with its last value, comments vanish, a 20-digit integer prints
    // unchanged, and 1e400 overflows to null.
    const std::pair<std::string, std::string> accepted[] = {
        {" [1, -2.5e1, true, false, null, \"\\/\\b\\f\\t\\r\\n\\u0041\"] ",
         "[1,-25,true,false,null,\"/\\b\\f\\t\\r\\nA\"]"},
        {"{\"a\":1,\"b\":2,\"a\":3}", "{\"a\":3,\"b\":2}"},
        {"// line\n[0] /* end */", "[0]"},
        {"18446744073709551615", "18446744073709551615"},
        {"1e400", "null"},
        {"{}", "{}"},
        {"[[]]", "[[]]"},
    };
    for (const auto& [text, printed] : accepted) {
        net::JsonObject doc;
        EXPECT_TRUE(doc.Parse(text)) << text;
        EXPECT_EQ(doc.ToText(), printed) << text;
    }
    const std::string rejected[] = {
        "01",  "[1,]",   "{\"a\" 1}", "{\"a\":1,}", "\"tab\there\"", "\"\\x\"",
        "tru", "\"open", "[1 2]",     "{a:1}",      "'single'",      "1.",
        ".5",  "-",      "1e",        "/* open",    "[\"\\u12\"]",   std::string(5000, '[') + std::string(5000, ']'),
    };
    for (const auto& text : rejected) {
        net::JsonObject doc;
        // The message is cut to 20 characters because the nesting case is 10000 bytes long.
        EXPECT_FALSE(doc.Parse(text)) << text.substr(0, 20);
    }
}

TEST(JsonObjectTest, NumbersPrintAsScriptNumbers) {
    net::JsonObject doc;
    ASSERT_TRUE(doc.Parse(R"([5, 5.0, 3.25, -0.5, 1e21, 1e20, 1e-7, 0.000001, 123456789012345678, 1.5e300, -0, 0.1])"));
    // Numbers print as a script would print them: no ".0" on whole values, exponents from 1e21 up
    // and below 1e-6, and -0 as 0. The exact 18-digit value shows that integers are not held only
    // as doubles.
    EXPECT_EQ(doc.ToText(),
              "[5,5,3.25,-0.5,1e+21,100000000000000000000,1e-7,0.000001,123456789012345678,1.5e+300,0,0.1]");
    EXPECT_EQ(doc.GetArrayItemText(1), "5");
    EXPECT_EQ(doc.GetArrayItemText(8), "123456789012345678");
    doc.SetNumber("[0]", 2.5);
    EXPECT_EQ(doc.GetNumber("[0]"), 2.5);
}

TEST(JsonObjectTest, WritesAndStructureChanges) {
    net::JsonObject doc;
    std::string value = "it's \"quoted\"\n";
    doc.SetValue("x", value);
    EXPECT_EQ(doc.GetText("x"), "it's \"quoted\"\n");
    EXPECT_EQ(doc.ToText(), R"({"x":"it's \"quoted\"\n"})");

    std::string empty;
    // With true the value is taken as JSON, and an empty string is written back as "{}" before it
    // is stored.
    doc.SetValue("obj", empty, true);
    EXPECT_EQ(empty, "{}");
    doc.SetJson("obj.list", "[1,{\"k\":\"v\"}]");
    doc.SetJson("obj.bad", "{oops");
    doc.SetJson("nowhere.deep", "1");
    EXPECT_EQ(doc.GetText("obj.list[1].k"), "v");
    // SetJson with invalid text, or under a missing parent, stores nothing.
    EXPECT_FALSE(doc.Exists("obj.bad"));
    EXPECT_FALSE(doc.Exists("nowhere"));
    EXPECT_TRUE(doc.Exists("obj.list"));

    // Removing index 0 shifts the later elements down.
    doc.RemoveIndexedPath("obj.list[0]");
    EXPECT_EQ(doc.GetJson("obj.list"), R"([{"k":"v"}])");
    doc.ArrayPush("s", "obj.list");
    // With true, the pushed item is parsed as JSON rather than stored as a string.
    doc.ArrayPush("{\"n\":1}", "obj.list", true);
    EXPECT_EQ(doc.GetJson("obj.list"), R"([{"k":"v"},"s",{"n":1}])");
    doc.ArrayPush("fresh", "x");  // not an array: replaced by one
    EXPECT_EQ(doc.GetJson("x"), R"(["fresh"])");

    doc.Reset(net::kJsonArray);
    doc.ArrayPush("v");
    EXPECT_EQ(doc.ToText(), R"(["v"])");
    // Writing past the end pads with null: index 2 of a one-item array gives [.., null, "w"].
    // Index 0 with true then replaces "v" with the parsed [1].
    doc.SetRootArrayItem(2, "w");
    doc.SetRootArrayItem(0, "[1]", true);
    EXPECT_EQ(doc.ToText(), R"([[1],null,"w"])");
    // Indexes outside the array on either side are ignored.
    doc.RemoveRootArrayItem(-1);
    doc.RemoveRootArrayItem(7);
    EXPECT_EQ(doc.ToText(), R"([[1],null])");
    std::vector<std::string> keys;
    EXPECT_EQ(doc.GetKeys(keys), 2);
    // On an array, GetKeys yields the indexes as strings and replaces the vector's earlier
    // contents.
    EXPECT_EQ(keys, (std::vector<std::string>{"0", "1"}));

    EXPECT_TRUE(doc.AssignRoot("{\"b\":2,\"a\":1}", true));
    EXPECT_FALSE(doc.AssignRoot("{", true));
    // The failed AssignRoot left the earlier root in place, with its keys still in source order.
    EXPECT_EQ(doc.GetKeys(keys), 2);
    EXPECT_EQ(keys, (std::vector<std::string>{"b", "a"}));
    EXPECT_TRUE(doc.AssignRoot("plain"));
    EXPECT_EQ(doc.GetType(""), net::kJsonString);
    doc.Reset(99);
    // The unknown type code 99 leaves the root untouched, while Clear turns it into an empty
    // object.
    EXPECT_EQ(doc.ToText(), "\"plain\"");
    doc.Clear();
    EXPECT_EQ(doc.ToText(), "{}");
}

}  // namespace
