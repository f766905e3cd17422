#include "KivSDK/data/UITree.h"

namespace kiv {

void UITree::loadTree(const std::string& rootId, const std::string& treeId, std::vector<std::string> paramter,
                      std::optional<std::vector<std::string>> selectAble) {
  tree_ = std::make_shared<TreeBO>(treeId, paramter, selectAble);
  treeId_ = treeId;
  paramters_ = std::move(paramter);
  selectAble_ = std::move(selectAble);
  beginLoading(rootId);
  loadTreeItem(rootId);
}

UITree::Nodes UITree::childrenOf(const std::string& parentId) {
  if (!tree_) return {};
  auto nodes = tree_->listChildren(parentId, std::nullopt);
  return nodes ? std::move(*nodes) : Nodes{};
}

void UITree::report() {
  // A copy: the receiver may load the picker anew while it looks at the choice.
  auto chosen = itemListSelected_;
  if (auto* d = treeDelegate_.get()) d->didConfirmTreeValue(*this, chosen);
}

}  // namespace kiv
