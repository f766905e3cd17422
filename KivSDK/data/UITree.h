// The picker over a stored selection tree: each level is the tree's query
// for the nodes under a node, read when the level is shown (see TreePicker.h
// for the pop-up and the choosing rules).
//
//   auto picker = std::make_shared<UITree>(Rect(20, 120, 270, 31));
//   picker->setLabelText("- 请选择 -");
//   picker->setTitle("故障原因");
//   picker->setTreeDelegate(this);
//   picker->loadTree("", "faultCauseTree", {specialty}, std::nullopt);
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/data/TreeBO.h"
#include "KivSDK/data/TreeModel.h"
#include "KivSDK/data/TreePicker.h"

namespace kiv {

class UITree;

class UITreeDelegate : public virtual phone::Trackable {
 public:
  virtual ~UITreeDelegate() = default;
  // A single choice was made, or a multiple choice was confirmed.
  virtual void didConfirmTreeValue(UITree& tree, const std::vector<std::shared_ptr<TreeNodeModel>>& selectedNodes) = 0;
};

class UITree : public TreePicker<TreeNodeModel> {
 public:
  explicit UITree(const phone::Rect& frame = {}) : TreePicker<TreeNodeModel>(frame) {}
  const char* className() const override { return "UITree"; }

  void setTreeDelegate(phone::WeakRef<UITreeDelegate> delegate) { treeDelegate_ = std::move(delegate); }
  UITreeDelegate* treeDelegate() const { return treeDelegate_.get(); }

  // Loads the tree `treeId` with `paramter` bound to its query; only nodes of
  // the `selectAble` types may be chosen (nothing: every node). Starts with an
  // empty selection and lists the level under `rootId` (the empty text: the
  // top of the tree).
  void loadTree(const std::string& rootId, const std::string& treeId, std::vector<std::string> paramter,
                std::optional<std::vector<std::string>> selectAble);

  const std::shared_ptr<TreeBO>& tree() const { return tree_; }
  const std::string& treeId() const { return treeId_; }
  const std::vector<std::string>& paramters() const { return paramters_; }
  const std::optional<std::vector<std::string>>& selectAble() const { return selectAble_; }

 protected:
  Nodes childrenOf(const std::string& parentId) override;
  void report() override;

 private:
  phone::WeakRef<UITreeDelegate> treeDelegate_;
  std::shared_ptr<TreeBO> tree_;
  std::string treeId_;
  std::vector<std::string> paramters_;
  std::optional<std::vector<std::string>> selectAble_;
};

}  // namespace kiv
