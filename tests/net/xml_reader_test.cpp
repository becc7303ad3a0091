/*
 * Checks reading XML through XmlDocument and the XmlElement handles it gives out. Parsing reports
 * failure through ok() and error(), and topElement() starts a walk that child() and children()
 * continue by name. Elements that are not found test false but can still be asked further, so a
 * long path needs no check at each step.
 */
#include "platform/net/xml_reader.h"

#include <gtest/gtest.h>

namespace zenvor {
namespace {

// The first test element has an entity and a line break before its end tag, the second a raw <
// inside CDATA; the element between them must be skipped.
constexpr const char* kCatalogue = R"(<?xml version="1.0" encoding="UTF-8"?>
<data>
  <tarih>2024-05-01 10:00</tarih>
  <testler>
    <test>101|8|Üslü &amp; Köklü|Sayılar|Mat 8|MAT|ABCDE
</test>
    <other>skip</other>
    <test><![CDATA[102|8|A<B|U|K|B|EDCBA]]></test>
  </testler>
</data>)";

TEST(XmlReader, ReadsElementsByNameInDocumentOrder) {
    XmlDocument doc = XmlDocument::parse(kCatalogue);
    ASSERT_TRUE(doc.ok()) << doc.error();
    XmlElement data = doc.topElement("data");
    ASSERT_TRUE(data);
    EXPECT_EQ(data.child("tarih").text(), "2024-05-01 10:00");

    auto tests = data.child("testler").children("test");
    ASSERT_EQ(tests.size(), 2u);
    // The entity is decoded but the line break stays, so trimming is left to the caller.
    EXPECT_EQ(tests[0].text(), "101|8|Üslü & Köklü|Sayılar|Mat 8|MAT|ABCDE\n");
    EXPECT_EQ(tests[1].text(), "102|8|A<B|U|K|B|EDCBA");
}

TEST(XmlReader, TextKeepsWhiteSpaceAndJoinsNestedText) {
    XmlDocument doc = XmlDocument::parse("<data><a>  </a><b> x <i>y</i> z </b><c/></data>");
    ASSERT_TRUE(doc.ok());
    XmlElement data = doc.topElement("data");
    EXPECT_EQ(data.child("a").text(), "  ");
    // Pieces are joined in document order: " x ", then "y" from the nested element, then " z ".
    EXPECT_EQ(data.child("b").text(), " x y z ");
    EXPECT_EQ(data.child("c").text(), "");
}

TEST(XmlReader, MissingElementsAreNotFound) {
    XmlDocument doc = XmlDocument::parse("<root><data><tarih>1</tarih></data></root>");
    ASSERT_TRUE(doc.ok());
    // Only the top of the document counts.
    EXPECT_FALSE(doc.topElement("data"));
    XmlElement root = doc.topElement("root");
    ASSERT_TRUE(root);
    EXPECT_FALSE(root.child("tarih"));
    EXPECT_TRUE(root.child("data").child("nothing").child("deeper").children("x").empty());
    EXPECT_EQ(root.child("missing").text(), "");
}

TEST(XmlReader, BodiesThatAreNotXmlGiveAnError) {
    const char* bodies[] = {"", "plain text", R"({"json":true})", "<data><tarih>1</data>", "<data>"};
    for (const char* body : bodies) {
        XmlDocument doc = XmlDocument::parse(body);
        EXPECT_FALSE(doc.ok()) << "body: " << body;
        EXPECT_FALSE(doc.error().empty()) << "body: " << body;
        EXPECT_FALSE(doc.topElement("data")) << "body: " << body;
    }
}

TEST(XmlReader, ElementsOutliveTheirDocument) {
    // The document is a temporary destroyed at the end of this statement, so the element must keep
    // its data alive.
    XmlElement tarih = XmlDocument::parse("<data><tarih>kept</tarih></data>").topElement("data").child("tarih");
    EXPECT_EQ(tarih.text(), "kept");
}

TEST(XmlReader, DeepNestingDoesNotCrash) {
    std::string deep;
    for (int i = 0; i < 100000; ++i) deep += "<a>";
    deep += "x";
    for (int i = 0; i < 100000; ++i) deep += "</a>";
    XmlDocument doc = XmlDocument::parse(deep);
    ASSERT_TRUE(doc.ok());
    // The text sits at the innermost level, so text() must also get down 100000 levels without
    // overflowing the stack.
    EXPECT_EQ(doc.topElement("a").text(), "x");
}

}  // namespace
}  // namespace zenvor
