// Selection trees: a tree is defined by a row of KIV_CL_TREE, whose query
// over the local database yields the tree's nodes and whose columns name the
// result columns of each node's id, name, parent, type and leaf flag.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseModel.h"

namespace kiv {

class TreeModel : public BaseModel {
 public:
  std::optional<std::string> treeId;
  // A select statement whose rows are all the nodes; may hold positional
  // parameters, filled from the caller's values.
  std::optional<std::string> sql;
  // Column "paramter", split at "#" (empty parts dropped); absent when empty.
  std::optional<std::vector<std::string>> paramterList;
  // Result column names of a node's fields; typeFile and isLeafFile may be empty.
  std::optional<std::string> idFile, nameFile, typeFile, parentIdFile, isLeafFile;
  // Column "image": "type=image" pairs split at "#"; absent when empty.
  std::optional<std::map<std::string, std::string>> imageDic;
  // Column "fileList", split at "#" (empty parts dropped); absent when empty.
  std::optional<std::vector<std::string>> fileList;

  std::optional<Dictionary> dictionary() const override;
  std::optional<std::string> mid() const override { return treeId; }

  // "a#b##c" as {"a", "b", "c"}; nothing for the empty text.
  static std::optional<std::vector<std::string>> splitList(const std::string& text);
  // "t1=img1#bad#t2=img2" as {t1: img1, t2: img2}: a part that does not split
  // at "=" into exactly two pieces is ignored; nothing for the empty text.
  static std::optional<std::map<std::string, std::string>> splitImages(const std::string& text);
};

// One node as the pickers see it. A database NULL gives an absent text.
class TreeNodeModel : public BaseModel {
 public:
  std::optional<std::string> tid, name, parentId;
  // Absent when the tree names no type column or no leaf column.
  std::optional<std::string> type, isLeaf;
  // The tree's image for the node's type; absent when it has none.
  std::optional<std::string> image;
  bool isSelected = false;
  bool selectAble = false;
};

}  // namespace kiv
