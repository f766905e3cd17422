// The records of the knowledge base: a board (a label of the knowledge tree)
// and an article.
#pragma once

#include <string>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

class Board : public BaseModel {
 public:
  std::string boardid;      // "labelId"
  std::string name;         // "labelName"
  std::string boardPid;     // "parentLabelId"
  std::string treecode;     // "treecode"
  std::string description;  // "labelDescribe"
  std::string createtime;   // "createTime"
  std::string level;        // "level"
  std::string leaf;         // "leaf"
  std::string imageSrc;     // "imageSrc": a URL or a path on the knowledge server
  std::optional<std::string> mid() const override { return boardid; }
};

class Knowledge : public BaseModel {
 public:
  std::string knowledgeid;  // "knowledgeId"
  std::string title;
  std::string author;
  std::string summary;
  int viewcount = 0;        // 0 when absent
  std::string content;      // the article's HTML (the article reply only)
  std::optional<std::string> mid() const override { return knowledgeid; }
};

}  // namespace kiv
