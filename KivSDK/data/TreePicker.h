// The tree picker on the drop-down list: the choice button opens a pop-up
// over the window holding a header (title, and an "up" control on a level
// below the one loaded first), the nodes of one level in 30-point rows, a
// close button, and in multiple choice a footer with a confirm button. A node
// with children opens its level when tapped; another node, when it may be
// chosen, is chosen or un-chosen.
//
// The stored-tree picker (UITree) and the in-memory one (UITreeLoaclView)
// share this behaviour; each supplies where a level's nodes come from and
// whom it reports the choice to. Node is a record with `tid`, `name`,
// `parentId`, `image` (texts, optional or not), `isSelected` and `selectAble`.
#pragma once

#include <algorithm>
#include <cmath>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "KivSDK/skin/SkinEngine.h"
#include "platform/ui/facilities/drop_down_list.h"
#include "platform/ui/label.h"
#include "platform/ui/window.h"

namespace kiv {

namespace treepicker {
inline std::optional<std::string> optionalText(const std::optional<std::string>& text) { return text; }
inline std::optional<std::string> optionalText(const std::string& text) { return text; }
}  // namespace treepicker

template <class Node>
class TreePicker : public phone::DropDownList {
 public:
  using NodePtr = std::shared_ptr<Node>;
  using Nodes = std::vector<NodePtr>;

  static constexpr double kHeaderHeight = 30;
  static constexpr double kFooterHeight = 40;
  static constexpr double kCloseSize = 22;
  static constexpr int kTitleTag = 1, kUpLabelTag = 2, kUpButtonTag = 3;
  // The text shown when confirming with nothing chosen.
  static constexpr const char* kNothingChosen = "你还没选择任何内容。";

  // `frame` is the choice button's. The list starts at (10, 100), screen
  // width - 20 wide and 100 high, under the header, with the close button
  // 10 left of and 40 above its top-left corner.
  explicit TreePicker(const phone::Rect& frame) : phone::DropDownList(frame) {
    phone::Rect screen = phone::Screen::main().bounds();
    setTableFrame(phone::Rect(10, 100, screen.width() - 20, 100));
    loadHeaderView();
    closeButton_ = phone::Button::make(phone::ButtonType::Custom);
    closeButton_->setImage(phone::Image::named("close"));
    phone::WeakRef<TreePicker> ref(this);
    closeButton_->addAction([ref] {
      if (auto* p = ref.get()) p->closePressed();
    }, phone::ControlEvents::TouchUpInside);
    popupLayer()->addSubview(closeButton_);
    placeCloseButton();
  }

  // ----- set-up -----
  // The header's text.
  void setTitle(const std::string& title) {
    title_ = title;
    if (auto* label = titleLabel()) label->setText(title_);
  }
  const std::string& title() const { return title_; }
  // Multiple choice: chosen nodes collect until the footer's confirm button.
  void setMultiable(bool multiable) {
    multiable_ = multiable;
    // A level already listed makes room for the footer, or gives it back.
    if (!dataList_.empty()) reloadTableFrame();
    reloadList();
  }
  bool multiable() const { return multiable_; }
  // Kept only: levels are listed with no default ids.
  void setDefaultValue(std::vector<std::string> ids) { defaultValue_ = std::move(ids); }
  const std::vector<std::string>& defaultValue() const { return defaultValue_; }

  // ----- levels -----
  // Lists the level under `parentId`; false, changing nothing, when it has no
  // nodes.
  bool loadTreeItem(const std::string& parentId) {
    Nodes nodes = childrenOf(parentId);
    if (nodes.empty()) return false;
    showLevel(std::move(nodes));
    return true;
  }
  // The "up" control: the level under the root id again.
  void loadParentItem() { loadTreeItem(rootId_); }
  // Hides the pop-up; the selection stays and nothing is reported.
  void closePressed() { hide(); }
  // The footer's button: reports the chosen nodes, or says that there are none.
  void onConfirm() {
    if (itemListSelected_.empty()) {
      UIMessageShow::showMsgWithTitle(Global::lang("systemTip"), kNothingChosen);
      return;
    }
    auto keep = self();
    hide();
    setLabelText(nameOf(*itemListSelected_.front()) + ",...");
    report();
  }

  // ----- layout -----
  // The list's frame; the close button follows it.
  void setTableFrame(const phone::Rect& frame) {
    setListFrame(frame);
    placeCloseButton();
  }
  // After every level change: n rows of 30 (plus the footer in multiple
  // choice), at most the screen height less 80, centred a little low.
  void reloadTableFrame() {
    double screenHeight = phone::Screen::main().bounds().height();
    double h = double(dataList_.size()) * phone::DropDownList::kRowHeight + (multiable_ ? kFooterHeight : 0);
    h = std::min(h, std::floor(screenHeight - 80));
    double y = std::floor((screenHeight - h) / 2 + 30);
    setTableFrame(phone::Rect(10, y, listFrame().width(), h));
    loadHeaderView();
  }
  // The header above the list: made once, then only moved; the "up" label and
  // button are there while the level shown is not the root's.
  void loadHeaderView() {
    phone::Rect list = listFrame();
    phone::Rect frame(list.x(), list.y() - kHeaderHeight, list.width(), kHeaderHeight);
    if (!headerView_) {
      // A control, so that a tap on the header does not fall through to the
      // layer and close the pop-up.
      headerView_ = std::make_shared<phone::Control>(frame);
      headerView_->setFrame(frame);
      headerView_->layer().setCornerRadius(4);
      headerView_->setClipsToBounds(true);
      headerView_->setBackgroundColor(phone::Color::patternImage(phone::Image::named("pop_header_bg")));
      auto label = std::make_shared<phone::Label>();
      label->setFrame(phone::Rect(20, 5, frame.width() - 60, 20));
      label->setTag(kTitleTag);
      label->setTextColor(phone::Color::white());
      label->setBackgroundColor(phone::Color::clear());
      label->setFont(phone::Font::system(16));
      headerView_->addSubview(label);
      popupLayer()->addSubview(headerView_);
    } else {
      headerView_->setFrame(frame);
    }
    if (auto* label = titleLabel()) label->setText(title_);
    double w = headerView_->frame().width();
    if (parentId_ != std::optional<std::string>(rootId_)) {
      if (!headerView_->viewWithTag(kUpLabelTag)) {
        auto up = std::make_shared<phone::Label>();
        up->setFrame(phone::Rect(w - 60, 5, 40, 20));
        up->setTag(kUpLabelTag);
        up->setText("上一层");
        up->setTextColor(phone::Color::white());
        up->setBackgroundColor(phone::Color::clear());
        up->setFont(phone::Font::system(12));
        headerView_->addSubview(up);
      }
      if (!headerView_->viewWithTag(kUpButtonTag)) {
        auto button = phone::Button::make(phone::ButtonType::Custom, phone::Rect(w - 20, 5, 20, 20));
        button->setTag(kUpButtonTag);
        button->setBackgroundImage(phone::Image::named("sys_tree_icon_up.png"));
        phone::WeakRef<TreePicker> ref(this);
        button->addAction([ref] {
          if (auto* p = ref.get()) p->loadParentItem();
        }, phone::ControlEvents::TouchUpInside);
        headerView_->addSubview(button);
      }
    } else {
      for (int tag : {kUpLabelTag, kUpButtonTag})
        if (auto* v = headerView_->viewWithTag(tag)) v->removeFromSuperview();
    }
  }

  // ----- what is shown and chosen -----
  // The id under which the first level was listed.
  const std::string& rootId() const { return rootId_; }
  // The parent id of the level shown: its first node's.
  const std::optional<std::string>& parentId() const { return parentId_; }
  // The chosen nodes, in the order chosen.
  const Nodes& itemListSelected() const { return itemListSelected_; }
  // The nodes of the level shown.
  const Nodes& dataList() const { return dataList_; }
  phone::Button* closeButton() const { return closeButton_.get(); }
  phone::Control* headerView() const { return headerView_.get(); }
  // The "up" button, while there is one.
  phone::Button* upButton() const {
    return headerView_ ? headerView_->template viewWithTag<phone::Button>(kUpButtonTag) : nullptr;
  }

  // ----- the list -----
  int numberOfRows(phone::TableView& table, int section) override { return int(dataList_.size()); }
  std::shared_ptr<phone::TableViewCell> cellForRow(phone::TableView& table, phone::IndexPath indexPath) override {
    constexpr int kImageTag = 100;
    auto cell = table.dequeueReusableCell("Cell");
    if (!cell) {
      cell = std::make_shared<phone::TableViewCell>(phone::TableViewCellStyle::Default, "Cell");
      cell->textLabel()->setFont(phone::Font::named("Helvetica", 14));
      cell->setSelectionStyle(phone::TableViewCellSelectionStyle::Gray);
      auto image = std::make_shared<phone::ImageView>(phone::Rect(10, 10, 5, 30));
      image->setTag(kImageTag);
      cell->contentView()->addSubview(image);
    }
    if (indexPath.row < 0 || indexPath.row >= int(dataList_.size())) return cell;
    const NodePtr& node = dataList_[size_t(indexPath.row)];
    cell->textLabel()->setText(nameOf(*node));
    if (auto* image = cell->contentView()->template viewWithTag<phone::ImageView>(kImageTag)) {
      auto name = treepicker::optionalText(node->image);
      image->setImage(name && !name->empty() ? phone::Image::named(*name) : nullptr);
    }
    cell->setAccessoryType(isChosen(node) ? phone::TableViewCellAccessory::Checkmark
                                          : phone::TableViewCellAccessory::None);
    return cell;
  }
  std::optional<double> heightForHeader(phone::TableView& table, int section) override { return 0; }
  std::optional<double> heightForFooter(phone::TableView& table, int section) override {
    return multiable_ ? kFooterHeight : 0;
  }
  std::shared_ptr<phone::View> viewForFooter(phone::TableView& table, int section) override {
    if (!multiable_) return nullptr;
    double w = listFrame().width();
    auto footer = std::make_shared<phone::View>(phone::Rect(0, 0, w, kFooterHeight));
    footer->setBackgroundColor(phone::Color::black());
    auto confirm = phone::Button::make(phone::ButtonType::Custom, phone::Rect(w / 2 - 20, 5, 60, 30));
    confirm->setBackgroundImage(SkinEngine::sharedSkinEngine()->imageWithKey("commonButtonBg"));
    confirm->setTitle("确定");
    confirm->setTitleColor(phone::Color::white());
    phone::WeakRef<TreePicker> ref(this);
    confirm->addAction([ref] {
      if (auto* p = ref.get()) p->onConfirm();
    }, phone::ControlEvents::TouchUpInside);
    footer->addSubview(confirm);
    return footer;
  }
  void didSelectRow(phone::TableView& table, phone::IndexPath indexPath) override {
    table.deselectRow(indexPath, false);
    if (indexPath.row < 0 || indexPath.row >= int(dataList_.size())) return;
    auto keep = self();
    NodePtr node = dataList_[size_t(indexPath.row)];
    // A node with children opens their level. A node without an id has no
    // level of its own (an empty id would list the top again).
    auto tid = treepicker::optionalText(node->tid);
    if (tid && !tid->empty() && loadTreeItem(*tid)) return;
    if (!node->selectAble) return;
    node->isSelected = !node->isSelected;
    if (node->isSelected) {
      if (multiable_) {
        if (!isChosen(node)) itemListSelected_.push_back(node);
      } else {
        itemListSelected_ = {node};
        setSelectedIndexQuietly(indexPath.row);
        reloadList();
        hide();
        setLabelText(nameOf(*node));
        report();
      }
    } else {
      // Un-choosing empties the whole selection: every row loses its check
      // mark, not only this one, so that the list shows what would be
      // confirmed.
      itemListSelected_.clear();
      reloadList();
      return;
    }
    // The receiver may have loaded the picker anew meanwhile.
    if (indexPath.row < int(dataList_.size()) && dataList_[size_t(indexPath.row)] == node)
      listTable()->reloadRows({indexPath}, phone::TableViewRowAnimation::None);
  }

 protected:
  // The nodes of the level under `parentId`, new objects; empty when none.
  virtual Nodes childrenOf(const std::string& parentId) = 0;
  // Tells the receiver of the choice (itemListSelected()).
  virtual void report() = 0;

  // A new loading: an empty selection, and the root id as root and parent.
  void beginLoading(const std::string& rootId) {
    itemListSelected_.clear();
    rootId_ = rootId;
    parentId_ = rootId;
  }
  // Shows `nodes` as the level: the data list, its parent id, the layout.
  void showLevel(Nodes nodes) {
    dataList_ = std::move(nodes);
    std::vector<std::string> names;
    names.reserve(dataList_.size());
    for (const auto& n : dataList_) names.push_back(nameOf(*n));
    setEntries(std::move(names));
    parentId_ = dataList_.empty() ? std::nullopt : treepicker::optionalText(dataList_.front()->parentId);
    reloadTableFrame();
    reloadList();
  }

  bool isChosen(const NodePtr& node) const {
    return std::find(itemListSelected_.begin(), itemListSelected_.end(), node) != itemListSelected_.end();
  }
  static std::string nameOf(const Node& node) {
    return treepicker::optionalText(node.name).value_or(std::string());
  }

  std::string rootId_;
  // Equal to the root id until a level is listed: no "up" control before.
  std::optional<std::string> parentId_ = std::string();
  Nodes itemListSelected_;
  Nodes dataList_;

 private:
  phone::Label* titleLabel() const {
    return headerView_ ? headerView_->template viewWithTag<phone::Label>(kTitleTag) : nullptr;
  }
  void placeCloseButton() {
    if (!closeButton_) return;
    phone::Rect list = listFrame();
    closeButton_->setFrame(phone::Rect(list.x() - 10, list.y() - 40, kCloseSize, kCloseSize));
  }

  std::string title_;
  bool multiable_ = false;
  std::vector<std::string> defaultValue_;
  std::shared_ptr<phone::Button> closeButton_;
  std::shared_ptr<phone::Control> headerView_;
};

}  // namespace kiv
