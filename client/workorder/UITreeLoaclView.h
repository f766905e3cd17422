// The tree picker over a node list the caller already holds (the
// organisations that a transfer may go to, for instance) instead of a stored
// tree: the same pop-up, rows, choosing rules and layout as UITree (see
// KivSDK/data/TreePicker.h). Where it differs:
//   - the first level is the whole list given, in its order, whatever each
//     node's parent; each of those nodes may be chosen by its own selectAble;
//   - a tapped node's level is the list's nodes of type "0" under it, as new
//     copies, every one selectable; the "up" control lists the type "0" nodes
//     under the root id, which need not be the first level shown;
//   - the tree id, parameters and selectable types given at loading are kept
//     and play no part; no database is touched.
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/data/TreePicker.h"
#include "client/workorder/UITreeLoaclModel.h"

namespace kiv {

class UITreeLoaclView;

class UITreeLoaclViewDelegate : public virtual phone::Trackable {
 public:
  virtual ~UITreeLoaclViewDelegate() = default;
  // A single choice was made, or a multiple choice was confirmed: at the top
  // level the caller's own nodes, below it the picker's copies.
  virtual void didConfirmTreeLoaclValue(UITreeLoaclView& tree,
                                        const std::vector<std::shared_ptr<UITreeLoaclModel>>& selectedNodes) = 0;
};

class UITreeLoaclView : public TreePicker<UITreeLoaclModel> {
 public:
  explicit UITreeLoaclView(const phone::Rect& frame = {}) : TreePicker<UITreeLoaclModel>(frame) {}
  const char* className() const override { return "UITreeLoaclView"; }

  void setTreeLocalDelegate(phone::WeakRef<UITreeLoaclViewDelegate> delegate) {
    treeLocalDelegate_ = std::move(delegate);
  }
  UITreeLoaclViewDelegate* treeLocalDelegate() const { return treeLocalDelegate_.get(); }

  // Starts with an empty selection, takes `rootId` as root and shows
  // `treeDataArray` as the first level (an empty list changes nothing).
  void loadTreeArray(const std::string& rootId, const std::string& treeId, std::vector<std::string> paramter,
                     std::optional<std::vector<std::string>> selectAble, Nodes treeDataArray);
  // Keeps the list and shows all of it as it is; false, changing nothing,
  // for an empty list.
  bool loadTreeItem(const std::string& rootId, Nodes treeDataArray);
  // The level under a parent id (from the kept list).
  using TreePicker<UITreeLoaclModel>::loadTreeItem;

  // New nodes for the kept list's nodes of type "0" under `parentId`, in
  // order: not chosen, selectable, "Y" as leaf flag for type "2" else "N".
  Nodes getTreeDataArray(const std::string& parentId) const;

  const Nodes& tempTreeDataArray() const { return tempTreeDataArray_; }
  const std::string& treeId() const { return treeId_; }
  const std::vector<std::string>& paramters() const { return paramters_; }
  const std::optional<std::vector<std::string>>& selectAble() const { return selectAble_; }

 protected:
  Nodes childrenOf(const std::string& parentId) override { return getTreeDataArray(parentId); }
  void report() override;

 private:
  phone::WeakRef<UITreeLoaclViewDelegate> treeLocalDelegate_;
  Nodes tempTreeDataArray_;
  std::string treeId_;
  std::vector<std::string> paramters_;
  std::optional<std::vector<std::string>> selectAble_;
};

}  // namespace kiv
