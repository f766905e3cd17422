// The knowledge base's reply parsers: the upper-case SERVICE payload, the
// level filter, reply order, the last element of a name, absent counts.
#include <gtest/gtest.h>

#include "client/knowledge/KnowledgeParsers.h"

namespace {

// Wraps a body in the envelope shared by the replies. An empty body leaves a document with only
// its header, which the "no body" case uses.
std::string reply(const std::string& body) {
  return "<?xml version=\"1.0\" encoding=\"UTF-8\"?><Root><Header><Time>2026-01-01 00:00:00</Time>"
         "<ServCode>x</ServCode></Header>" + body + "</Root>";
}

// Builds one label whose name is "n" plus its id, so label("d", "2") is named "nd". The extra
// elements go in last, after the level.
std::string label(const std::string& id, const std::string& level, const std::string& extra = "") {
  return "<LabelVO><labelId>" + id + "</labelId><labelName>n" + id + "</labelName><level>" + level + "</level>" +
         extra + "</LabelVO>";
}

}  // namespace

// Of the five labels only b and d are kept. Label e has the level " 2" with a leading space, so
// its absence shows that the level is compared exactly, without trimming.
TEST(KnowledgeParsers, BoardsOfLevelTwoInReplyOrder) {
  auto p = kiv::ResponseParser::parse<kiv::BoardsParser>(reply(
      "<Body><SERVICE><data_info><labelList>" + label("a", "1") + label("b", "2") + label("c", "3") +
      label("d", "2", "<imageSrc>/x.png</imageSrc><labelDescribe>old</labelDescribe><labelDescribe>new</labelDescribe>"
                      "<parentLabelId>b</parentLabelId><treecode>0102</treecode><createTime>t</createTime><leaf>1</leaf>") +
      label("e", " 2") + "</labelList></data_info></SERVICE></Body>"));
  ASSERT_TRUE(p && p->boards());
  // An ASSERT, because the entries are indexed below.
  ASSERT_EQ(p->boards()->size(), 2u);
  EXPECT_EQ((*p->boards())[0]->boardid, "b");
  EXPECT_EQ((*p->boards())[0]->imageSrc, "");
  const auto& d = *(*p->boards())[1];
  EXPECT_EQ(d.boardid, "d");
  EXPECT_EQ(d.name, "nd");
  EXPECT_EQ(d.imageSrc, "/x.png");
  EXPECT_EQ(d.description, "new") << "the last element of a name";
  EXPECT_EQ(d.boardPid, "b");
  EXPECT_EQ(d.treecode, "0102");
  EXPECT_EQ(d.createtime, "t");
  EXPECT_EQ(d.leaf, "1");
  EXPECT_EQ(d.level, "2");
}

TEST(KnowledgeParsers, WhatIsMissingReadsAsNothingOrEmpty) {
  // hasList separates a reply without a usable payload, which gives no list at all, from a valid
  // one with no matches, which gives an empty list. An empty SERVICE element still counts as a
  // payload, while a lower-case one does not.
  struct Case {
    const char* name;
    std::string text;
    bool hasList;
  } cases[] = {
      {"no level 2", reply("<Body><SERVICE><data_info><labelList>" + label("a", "1") +
                           "</labelList></data_info></SERVICE></Body>"), true},
      {"empty payload", reply("<Body><SERVICE/></Body>"), true},
      {"lower-case payload", reply("<Body><service><data_info><labelList>" + label("a", "2") +
                                   "</labelList></data_info></service></Body>"), false},
      {"no body", reply(""), false},
      {"not xml", "the service is out of order", false},
  };
  // The same texts go through all three parsers. None of them contains an article, so the detail
  // parser has nothing to return even where the lists exist.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto boards = kiv::ResponseParser::parse<kiv::BoardsParser>(c.text);
    EXPECT_EQ(boards->boards().has_value(), c.hasList);
    if (c.hasList) EXPECT_TRUE(boards->boards()->empty());
    auto articles = kiv::ResponseParser::parse<kiv::KnowledgesParser>(c.text);
    EXPECT_EQ(articles->knowledges().has_value(), c.hasList);
    auto article = kiv::ResponseParser::parse<kiv::KnowledgeParser>(c.text);
    EXPECT_FALSE(article->knowledge());
  }
  // Without any text there is no parser object. Text that isn't XML still yields one, which is why
  // the loop can ask it for its list.
  EXPECT_FALSE(kiv::ResponseParser::parse<kiv::BoardsParser>(std::nullopt));
}

// The view count is read from the leading digits, so "7 views" gives 7, and a missing element
// gives 0. The second and third articles also lack other elements, yet they stay in the list.
TEST(KnowledgeParsers, ArticlesAndTheirViewCounts) {
  auto p = kiv::ResponseParser::parse<kiv::KnowledgesParser>(reply(
      "<Body><SERVICE><data_info><rows>"
      "<KnowledgeVO><knowledgeId>k1</knowledgeId><title>t1</title><author>a</author><summary>s</summary>"
      "<viewcount>42</viewcount><content>not read here</content></KnowledgeVO>"
      "<KnowledgeVO><knowledgeId>k2</knowledgeId><title>t2</title></KnowledgeVO>"
      "<KnowledgeVO><knowledgeId>k3</knowledgeId><viewcount>7 views</viewcount></KnowledgeVO>"
      "</rows></data_info></SERVICE></Body>"));
  ASSERT_TRUE(p && p->knowledges());
  ASSERT_EQ(p->knowledges()->size(), 3u);
  const auto& k = *p->knowledges();
  EXPECT_EQ(k[0]->knowledgeid, "k1");
  EXPECT_EQ(k[0]->title, "t1");
  EXPECT_EQ(k[0]->author, "a");
  EXPECT_EQ(k[0]->summary, "s");
  EXPECT_EQ(k[0]->viewcount, 42);
  EXPECT_EQ(k[0]->content, "") << "the list reply's content is not taken";
  EXPECT_EQ(k[1]->viewcount, 0);
  EXPECT_EQ(k[2]->viewcount, 7);
}

// The reply holds two articles and the later one wins, so "old" gives way to "k1". Unlike the list
// parser, this one does take the content.
TEST(KnowledgeParsers, TheLastArticleOfADetailReplyWithItsContent) {
  auto p = kiv::ResponseParser::parse<kiv::KnowledgeParser>(reply(
      "<Body><SERVICE><data_info>"
      "<KnowledgeVO><knowledgeId>old</knowledgeId></KnowledgeVO>"
      "<KnowledgeVO><knowledgeId>k1</knowledgeId><title>t</title><viewcount>3</viewcount>"
      "<content>&lt;p&gt;Hello &amp; welcome&lt;/p&gt;</content></KnowledgeVO>"
      "</data_info></SERVICE></Body>"));
  ASSERT_TRUE(p && p->knowledge());
  EXPECT_EQ(p->knowledge()->knowledgeid, "k1");
  // The content is HTML escaped inside the XML. It is unescaped once, so &lt;p&gt; becomes a real
  // tag and &amp; a plain ampersand.
  EXPECT_EQ(p->knowledge()->content, "<p>Hello & welcome</p>");
  EXPECT_EQ(p->knowledge()->viewcount, 3);
}
