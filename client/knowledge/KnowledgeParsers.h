// The reply parsers of the knowledge base. Their payload is the last
// "Root/Body/SERVICE" node (upper case); none of them tests a status.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "KivSDK/core/ResponseParser.h"
#include "client/knowledge/KnowledgeModels.h"

namespace kiv {

class KnowledgeReplyParser : public ResponseParser {
 public:
  void parserXmlWithDoc(const xml::Document* doc) override;
  // Whether the reply had a payload at all.
  bool hasBody() const { return hasBody_; }

 private:
  bool hasBody_ = false;
};

// The level "2" boards of data_info/labelList/LabelVO, in reply order; empty
// when none qualifies, nothing when there is no payload.
class BoardsParser : public KnowledgeReplyParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  const std::optional<std::vector<std::shared_ptr<Board>>>& boards() const { return boards_; }

 private:
  std::optional<std::vector<std::shared_ptr<Board>>> boards_;
};

// The articles of data_info/rows/KnowledgeVO, in reply order.
class KnowledgesParser : public KnowledgeReplyParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  const std::optional<std::vector<std::shared_ptr<Knowledge>>>& knowledges() const { return knowledges_; }

 private:
  std::optional<std::vector<std::shared_ptr<Knowledge>>> knowledges_;
};

// The article of the last data_info/KnowledgeVO; none when there is none.
class KnowledgeParser : public KnowledgeReplyParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  const std::shared_ptr<Knowledge>& knowledge() const { return knowledge_; }

 private:
  std::shared_ptr<Knowledge> knowledge_;
};

}  // namespace kiv
