/*
 * Turns the XML replies of the knowledge queries into Board and Knowledge records.
 * parserXmlWithDoc() finds the header and the service body and passes each on, null when absent;
 * the subclass's parserBodyNode() then walks to its records with nodesAt(). Results stay unset
 * without a body, which the screens treat as a failed load.
 */
#include "client/knowledge/KnowledgeParsers.h"

#include <cstdlib>

namespace kiv {

namespace {

// Every node at a relative path of element names under `node`, in document order.
std::vector<xmlNodePtr> nodesAt(xmlNodePtr node, std::initializer_list<const char*> path) {
  // Goes down one name at a time: for {"data_info", "rows"} the level is first the node itself,
  // then its data_info children, then the rows children of all of those. A name without a match
  // empties the level, and so the result.
  std::vector<xmlNodePtr> level;
  if (node) level.push_back(node);
  for (const char* name : path) {
    std::vector<xmlNodePtr> next;
    for (xmlNodePtr n : level)
      for (xmlNodePtr c : xml::children(n, name)) next.push_back(c);
    level.swap(next);
  }
  return level;
}

std::string text(xmlNodePtr node, const char* name) { return xml::childText(node, name).value_or(""); }

int integerOf(const std::optional<std::string>& t) {
  // Absent text gives 0, and so does text that does not start with a number; "12 x" gives 12.
  if (!t) return 0;
  return int(std::strtol(t->c_str(), nullptr, 10));
}

std::shared_ptr<Knowledge> article(xmlNodePtr vo, bool withContent) {
  auto k = std::make_shared<Knowledge>();
  k->knowledgeid = text(vo, "knowledgeId");
  k->title = text(vo, "title");
  k->author = text(vo, "author");
  k->summary = text(vo, "summary");
  k->viewcount = integerOf(xml::childText(vo, "viewcount"));
  if (withContent) k->content = text(vo, "content");
  return k;
}

}  // namespace

void KnowledgeReplyParser::parserXmlWithDoc(const xml::Document* doc) {
  parserHeaderNode(doc ? doc->lastNode("/Root/Header") : nullptr);
  xmlNodePtr body = doc ? doc->lastNode("/Root/Body/SERVICE") : nullptr;
  hasBody_ = body != nullptr;
  parserBodyNode(body);
}

void BoardsParser::parserBodyNode(xmlNodePtr body) {
  if (!body) return;
  // Set before the loop so that a body with no matching board yields an empty list, not an unset
  // one.
  boards_.emplace();
  for (xmlNodePtr vo : nodesAt(body, {"data_info", "labelList", "LabelVO"})) {
    // Only labels whose level is exactly the text "2" become boards; a missing level reads as ""
    // and is skipped.
    if (text(vo, "level") != "2") continue;
    auto b = std::make_shared<Board>();
    b->boardid = text(vo, "labelId");
    b->name = text(vo, "labelName");
    b->boardPid = text(vo, "parentLabelId");
    b->treecode = text(vo, "treecode");
    b->description = text(vo, "labelDescribe");
    b->createtime = text(vo, "createTime");
    b->level = text(vo, "level");
    b->leaf = text(vo, "leaf");
    b->imageSrc = text(vo, "imageSrc");
    boards_->push_back(std::move(b));
  }
}

void KnowledgesParser::parserBodyNode(xmlNodePtr body) {
  if (!body) return;
  knowledges_.emplace();
  for (xmlNodePtr vo : nodesAt(body, {"data_info", "rows", "KnowledgeVO"})) knowledges_->push_back(article(vo, false));
}

void KnowledgeParser::parserBodyNode(xmlNodePtr body) {
  auto found = nodesAt(body, {"data_info", "KnowledgeVO"});
  // If there are several articles the last one counts; with none, knowledge_ keeps its initial
  // state.
  if (!found.empty()) knowledge_ = article(found.back(), true);
}

}  // namespace kiv
