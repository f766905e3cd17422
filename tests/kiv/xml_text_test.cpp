// The string value of an element, as every reply parser reads its leaves:
// the text of all its descendants, whatever nodes hold it.
#include <gtest/gtest.h>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/ResponseParser.h"

namespace {

TEST(XmlText, AnElementsTextWhateverNodesHoldIt) {
  struct Case {
    const char* xml;
    const char* text;
  };
  const Case cases[] = {
      {"<a>plain</a>", "plain"},
      {"<a/>", ""},
      {"<a></a>", ""},
      {"<a>x &amp; &#x41; y</a>", "x & A y"},
      {"<a><![CDATA[<b>]]></a>", "<b>"},
      {"<a>1<![CDATA[2]]>3</a>", "123"},
      {"<a>1<!-- not text -->2</a>", "12"},
      {"<a>1<b>2<c>3</c></b>4</a>", "1234"},
      {"<a><b/></a>", ""},
      {"<!DOCTYPE a [<!ENTITY e \"ent\">]><a>&e;</a>", "ent"},
      {"<!DOCTYPE a [<!ENTITY e \"ent\">]><a>x&e;y</a>", "xenty"},
      {"<a>名称 12</a>", "名称 12"},
  };
  for (const auto& c : cases) {
    auto doc = kiv::xml::Document::parse(c.xml);
    ASSERT_TRUE(doc) << c.xml;
    EXPECT_EQ(kiv::xml::textOf(doc.root()), c.text) << c.xml;
  }
  EXPECT_EQ(kiv::xml::textOf(nullptr), "");
}

// Reads in a row share one parser context per thread: each read reports
// only its own error, options of one read do not carry over to the next,
// and a document stays whole while many others are read after it.
TEST(XmlText, ReadsInARowAreIndependent) {
  using kiv::xml::Document;
  auto kept = Document::parse("<keep><name>first</name><v>1</v></keep>");
  ASSERT_TRUE(kept);
  auto broken = Document::parse("<a><b></a>");
  EXPECT_FALSE(broken.errorText().empty());
  auto clean = Document::parse("<a>ok</a>");
  ASSERT_TRUE(clean);
  EXPECT_TRUE(clean.errorText().empty()) << clean.errorText();
  EXPECT_EQ(clean.errorCode(), 0);
  auto empty = Document::parse("");
  EXPECT_FALSE(empty);
  EXPECT_FALSE(empty.errorText().empty());

  // Without CDATA nodes, then with the usual options: CDATA is back.
  auto merged = Document::parse("<a><![CDATA[x]]></a>", "UTF-8", kiv::xml::kParseOptions | XML_PARSE_NOCDATA);
  ASSERT_TRUE(merged);
  EXPECT_EQ(merged.root()->children->type, XML_TEXT_NODE);
  auto usual = Document::parse("<a><![CDATA[x]]></a>");
  ASSERT_TRUE(usual);
  EXPECT_EQ(usual.root()->children->type, XML_CDATA_SECTION_NODE);

  // Enough distinct names to make the context start over more than once.
  for (int i = 0; i < 200; ++i) {
    std::string xml = "<r>";
    for (int j = 0; j < 50; ++j) xml += "<n" + std::to_string(i * 50 + j) + ">t</n" + std::to_string(i * 50 + j) + ">";
    auto doc = Document::parse(xml + "</r>");
    ASSERT_TRUE(doc);
  }
  EXPECT_EQ(kiv::xml::childText(kept.root(), "name"), "first");
  EXPECT_EQ(kiv::xml::textOf(kept.root()), "first1");
}

TEST(XmlText, ChildrenAreFoundByTheirLocalNameOnly) {
  auto doc = kiv::xml::Document::parse(
      "<r xmlns:p=\"urn:p\"><item>1</item><p:item>2</p:item><items>x</items><ite>y</ite><item>3</item></r>");
  ASSERT_TRUE(doc);
  std::vector<std::string> seen;
  for (xmlNodePtr n : kiv::xml::children(doc.root(), "item")) seen.push_back(kiv::xml::textOf(n));
  EXPECT_EQ(seen, (std::vector<std::string>{"1", "2", "3"}));
  EXPECT_EQ(kiv::xml::childText(doc.root(), "item"), "3");
  EXPECT_EQ(kiv::xml::childText(doc.root(), "ite"), "y");
  EXPECT_FALSE(kiv::xml::childText(doc.root(), "it"));
  EXPECT_FALSE(kiv::xml::lastChild(nullptr, "item"));
}

// The header and service nodes that a reply parser hands to its hooks.
struct Probe : kiv::ResponseParser {
  xmlNodePtr header = nullptr, service = nullptr;
  void parserHeaderNode(xmlNodePtr h) override { header = h; }
  void parserBodyNode(xmlNodePtr b) override { service = b; }
};

TEST(ReplyParts, TheHooksGetTheLastNodesOfThePathsInNoNamespace) {
  const char* cases[] = {
      "<Root><Header/><Body><service/></Body></Root>",
      "<Root><Header id='1'/><Header id='2'/><Body><service id='1'/><service id='2'/></Body>"
      "<Body><service id='3'/></Body><Body/></Root>",
      "<Root><Body><service id='1'/></Body><Header/><Body><x/></Body></Root>",
      "<Root xmlns='urn:x'><Header/><Body><service/></Body></Root>",
      "<Root xmlns:p='urn:x'><p:Header/><Header/><Body><p:service/></Body><p:Body><service/></p:Body></Root>",
      "<Root><Body><list><service/></list></Body><x><Header/></x></Root>",
      "<Other><Header/><Body><service/></Body></Other>",
      "<Root><Header/><Body><service/></Body></Root><Root/>",
  };
  for (const char* text : cases) {
    auto doc = kiv::xml::Document::parse(text);
    ASSERT_TRUE(doc) << text;
    Probe p;
    p.parserXmlWithDoc(&doc);
    EXPECT_EQ(p.header, doc.lastNode("/Root/Header")) << text;
    EXPECT_EQ(p.service, doc.lastNode("/Root/Body/service")) << text;
  }
  Probe none;
  none.parserXmlWithDoc(nullptr);
  EXPECT_FALSE(none.header);
  EXPECT_FALSE(none.service);
}

}  // namespace
