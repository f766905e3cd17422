// One selection tree as its picker asks it: the nodes under a given node, with
// the caller's values bound into the tree's query. Trees ship with the
// pre-built database and are never synchronised: upgrade() stays the base's
// (NO).
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/BaseBO.h"
#include "KivSDK/data/TreeDAO.h"
#include "KivSDK/data/TreeModel.h"

namespace kiv {

class TreeBO : public BaseBO {
 public:
  // Reads the definition of `treeId` and keeps the values to bind and the
  // node types that may be chosen (nothing: every node).
  TreeBO(const std::string& treeId, std::vector<std::string> paramter,
         std::optional<std::vector<std::string>> selectAble);

  // The definition (a TreeModel) of that id, or nothing when there is no such
  // row or the database cannot be opened.
  std::shared_ptr<BaseModel> getData(const std::string& treeId) override;

  // The nodes directly under `parentId` (the top when nothing or empty), those
  // whose id is in `defaultValue` marked chosen; nothing when the database
  // cannot be opened; an empty list for a tree without definition.
  std::optional<std::vector<std::shared_ptr<TreeNodeModel>>> listChildren(
      const std::optional<std::string>& parentId, const std::optional<std::vector<std::string>>& defaultValue);

  TreeDAO& dao() { return *dao_; }
  // Nothing when the tree id had no row.
  const std::shared_ptr<TreeModel>& treeModel() const { return treeModel_; }
  const std::vector<std::string>& paramter() const { return paramter_; }
  const std::optional<std::vector<std::string>>& selectAble() const { return selectAble_; }

 private:
  std::unique_ptr<TreeDAO> dao_;
  std::shared_ptr<TreeModel> treeModel_;
  std::vector<std::string> paramter_;
  std::optional<std::vector<std::string>> selectAble_;
};

}  // namespace kiv
