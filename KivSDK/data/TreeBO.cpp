/*
 * Keeps one tree's definition, read once at construction, and lists the tree's levels through the
 * DAO, with the database opened around each access.
 */
#include "KivSDK/data/TreeBO.h"

namespace kiv {

TreeBO::TreeBO(const std::string& treeId, std::vector<std::string> paramter,
               std::optional<std::vector<std::string>> selectAble)
    : dao_(std::make_unique<TreeDAO>()), paramter_(std::move(paramter)), selectAble_(std::move(selectAble)) {
  // Done in the body because getData needs dao_ already built; a missing row leaves treeModel_
  // null.
  treeModel_ = std::dynamic_pointer_cast<TreeModel>(getData(treeId));
}

std::shared_ptr<BaseModel> TreeBO::getData(const std::string& treeId) {
  return withOpen(
      *dao_, [&] { return dao_->getData(treeId); }, std::shared_ptr<BaseModel>());
}

std::optional<std::vector<std::shared_ptr<TreeNodeModel>>> TreeBO::listChildren(
    const std::optional<std::string>& parentId, const std::optional<std::vector<std::string>>& defaultValue) {
  using Result = std::optional<std::vector<std::shared_ptr<TreeNodeModel>>>;
  return withOpen(
      *dao_,
      [&]() -> Result {
        // Tested inside withOpen, so a database that does not open still gives nothing rather than
        // an empty list.
        if (!treeModel_) return std::vector<std::shared_ptr<TreeNodeModel>>{};
        return dao_->listChildren(*treeModel_, paramter_, parentId, defaultValue, selectAble_);
      },
      Result());
}

}  // namespace kiv
