/*
 * Checks that a JSON body can be read by position instead of by key. The tests parse a body into
 * an optional JsonValues and then ask for values by zero-based index through typed accessors. A
 * wrong type or an index past the end is expected to give nullopt, false or JsonType::Absent.
 * Nested containers come out of at() as further JsonValues and are read the same way.
 */
#include "platform/net/json_values.h"

#include <gtest/gtest.h>

namespace zenvor {
namespace {

// A lookup reply laid out as the QR lookup reads it: flag, message, -, two titles,
// answers, -, test number, -, wrong-per-correct.
constexpr const char* kLookup =
    R"({"ok":true,"msg":"bulundu","x":1,"t1":"Mat","t2":"Deneme 1","ans":"ABCDE","y":null,)"
    R"("no":"42","z":[1],"type":"4"})";

TEST(JsonValues, ObjectValuesByPositionInDocumentOrder) {
    auto v = JsonValues::parse(kLookup);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 10u);
    EXPECT_TRUE(v->boolAt(0));
    EXPECT_EQ(v->textAt(1), "bulundu");
    EXPECT_EQ(v->textAt(3), "Mat");
    EXPECT_EQ(v->textAt(4), "Deneme 1");
    EXPECT_EQ(v->textAt(5), "ABCDE");
    // A null still takes up its position, so the values after it keep their numbers: "no" stays at
    // 7.
    EXPECT_EQ(v->typeAt(6), JsonType::Null);
    EXPECT_EQ(v->textAt(7), "42");
    EXPECT_TRUE(v->isArray(8));
    EXPECT_EQ(v->textAt(9), "4");
    EXPECT_EQ(v->positionOf("ans"), 5u);
    EXPECT_EQ(v->positionOf("missing"), std::nullopt);
}

TEST(JsonValues, ArrayReadsLikeAnObject) {
    auto v = JsonValues::parse(R"([true,"m",0,"Mat"])");
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 4u);
    EXPECT_TRUE(v->boolAt(0));
    EXPECT_EQ(v->textAt(3), "Mat");
    // Array elements have no keys, so even the text of a valid index is not found.
    EXPECT_EQ(v->positionOf("0"), std::nullopt);
}

TEST(JsonValues, TypesAreKeptApart) {
    auto v = JsonValues::parse(R"({"a":"true","b":4,"c":"4","d":false,"e":1})");
    ASSERT_TRUE(v);
    // The text "true" is no boolean, and 1 is not true either.
    EXPECT_FALSE(v->isBool(0));
    EXPECT_FALSE(v->boolAt(0));
    EXPECT_FALSE(v->boolAt(4));
    // A number is absent text; a text is no number.
    EXPECT_EQ(v->textAt(1), std::nullopt);
    EXPECT_EQ(v->numberAt(1), 4.0);
    EXPECT_EQ(v->numberAt(2), std::nullopt);
    EXPECT_TRUE(v->isBool(3));
    EXPECT_FALSE(v->boolAt(3));
}

TEST(JsonValues, PositionsPastTheEndAreAbsent) {
    auto v = JsonValues::parse(R"({"ok":true,"msg":"x"})");
    ASSERT_TRUE(v);
    // The two members take positions 0 and 1, which makes 2 the first index past the end.
    EXPECT_EQ(v->typeAt(2), JsonType::Absent);
    EXPECT_FALSE(v->boolAt(9));
    EXPECT_EQ(v->textAt(9), std::nullopt);
    EXPECT_EQ(v->numberAt(9), std::nullopt);
    EXPECT_EQ(v->at(9), std::nullopt);
    EXPECT_EQ(JsonValues::parse("{}")->size(), 0u);
}

TEST(JsonValues, NestedResultListReadByPosition) {
    auto v = JsonValues::parse(
        R"({"status":true,"count":2,"data":[{"id":"7","d":"10","y":"2","b":"8","sid":"42","t":"2024","oc":"AB C","x":"ignored"},{"id":"8"}]})");
    ASSERT_TRUE(v);
    ASSERT_TRUE(v->isArray(2));
    auto results = v->at(2);
    ASSERT_TRUE(results);
    ASSERT_EQ(results->size(), 2u);
    auto first = results->at(0);
    ASSERT_TRUE(first);
    EXPECT_EQ(first->textAt(0), "7");
    EXPECT_EQ(first->textAt(6), "AB C");
    // The second entry holds only "id"; entries of one list may differ in length.
    EXPECT_EQ(results->at(1)->size(), 1u);
    EXPECT_EQ(v->at(0), std::nullopt);  // a boolean has no values
}

TEST(JsonValues, NestedValuesOutliveTheirParent) {
    std::optional<JsonValues> inner;
    {
        auto outer = JsonValues::parse(R"([["kept"]])");
        // The outer value dies at the closing brace, so the inner one must itself keep alive
        // whatever it reads from.
        inner = outer->at(0);
    }
    EXPECT_EQ(inner->textAt(0), "kept");
}

TEST(JsonValues, BodiesThatAreNoObjectOrArrayGiveNothing) {
    // "text", 42, true and null are valid JSON but have no positions to read; the other bodies are
    // empty, malformed, cut short or followed by extra text.
    const char* bodies[] = {"", "not json", "<html>500</html>", "\"text\"", "42", "true", "null",
                            "{\"a\":", "[1,2", "{\"a\":1} trailing", "{'a':1}", "\xff\xfe"};
    for (const char* body : bodies) {
        EXPECT_EQ(JsonValues::parse(body), std::nullopt) << "body: " << body;
    }
}

TEST(JsonValues, DeepNestingDoesNotCrash) {
    // Unclosed brackets must fail and closed ones must parse, in both cases without using up the
    // stack over 100000 levels. The outermost array holds one element, hence size 1.
    std::string deep(100000, '[');
    EXPECT_EQ(JsonValues::parse(deep), std::nullopt);
    std::string closed = deep + std::string(100000, ']');
    auto v = JsonValues::parse(closed);
    ASSERT_TRUE(v);
    EXPECT_EQ(v->size(), 1u);
}

}  // namespace
}  // namespace zenvor
