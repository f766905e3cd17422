/*
 * Answers each level of the tree from one flat list. Loading resets the picker, keeps the list and
 * shows it whole; the base class gets lower levels through childrenOf, which filters the kept list
 * by parent. A finished choice leaves through report.
 */
#include "client/workorder/UITreeLoaclView.h"

namespace kiv {

void UITreeLoaclView::loadTreeArray(const std::string& rootId, const std::string& treeId,
                                    std::vector<std::string> paramter,
                                    std::optional<std::vector<std::string>> selectAble, Nodes treeDataArray) {
  treeId_ = treeId;
  paramters_ = std::move(paramter);
  selectAble_ = std::move(selectAble);
  beginLoading(rootId);
  loadTreeItem(rootId, std::move(treeDataArray));
}

bool UITreeLoaclView::loadTreeItem(const std::string& rootId, Nodes treeDataArray) {
  // Holes in the caller's list are no nodes.
  std::erase(treeDataArray, nullptr);
  if (treeDataArray.empty()) return false;
  // Kept before the list is moved into showLevel, as getTreeDataArray searches it later. Both
  // lists share the same node objects.
  tempTreeDataArray_ = treeDataArray;
  showLevel(std::move(treeDataArray));
  return true;
}

UITreeLoaclView::Nodes UITreeLoaclView::getTreeDataArray(const std::string& parentId) const {
  Nodes out;
  for (const auto& node : tempTreeDataArray_) {
    if (!node || node->parentId != parentId) continue;
    auto copy = std::make_shared<UITreeLoaclModel>();
    copy->tid = node->tid;
    copy->name = node->name;
    copy->type = node->type;
    copy->parentId = node->parentId;
    copy->isLeaf = node->type == "2" ? "Y" : "N";
    copy->isSelected = false;
    copy->selectAble = true;
    if (copy->type == "0") out.push_back(std::move(copy));
  }
  return out;
}

void UITreeLoaclView::report() {
  // A copy: the receiver may load the picker anew while it looks at the choice.
  auto chosen = itemListSelected_;
  // The delegate is held weakly; once it has gone, the choice is dropped silently.
  if (auto* d = treeLocalDelegate_.get()) d->didConfirmTreeLoaclValue(*this, chosen);
}

}  // namespace kiv
