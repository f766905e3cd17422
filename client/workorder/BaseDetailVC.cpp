/*
 * Turns the codes from getMenuItemCodes into three menus and runs the entry chosen. The grid, the
 * slide-up bar and the sheet are all filled through keptEntries, which drops codes without an
 * entry for the current user. A press on the bar or the sheet ends in menuButtonWasPressed, which
 * finds the code again, and runEntryOf then looks the entry up anew and performs its linkUri. The
 * sheet takes a longer way, from button index through sheetIndexes_ to the full-list index that
 * keys sheetCodes_. Layout passes and initMenu both refit the tables above the bar.
 */
#include "client/workorder/BaseDetailVC.h"

#include <algorithm>
#include <cstdio>
#include <functional>

#include "KivSDK/core/Global.h"
#include "KivSDK/log/LogUtil.h"
#include "KivSDK/user/UserModel.h"
#include "platform/ui/image.h"

namespace kiv {

BaseDetailVC::BaseDetailVC() {
  totalPage_ = 1;
  // Registered by name, so that performAction can find the method when a linkUri holds this text.
  registerAction("clickAction:event:", this, &BaseDetailVC::clickAction);
}

void BaseDetailVC::createRightBarItemView() {
  createstaStandardRightBarItemView();
  rightButton_->setTitle("菜单");
  // Targets already set for this screen go first, so that a press runs popMenuAction and not an
  // earlier action as well.
  rightButton_->removeTarget(this);
  rightButton_->addTarget(this, &BaseDetailVC::popMenuAction, phone::ControlEvents::TouchUpInside);
}

// The index counts positions in the full list, not among the kept ones: for codes A, B, C with no
// entry for B, the result holds 0 and 2. Without a signed-in user it is empty.
std::vector<BaseDetailVC::Kept> BaseDetailVC::keptEntries(const std::vector<std::string>& codes) {
  std::vector<Kept> kept;
  auto user = Global::user();
  if (!user) return kept;
  MenuBO menus;
  for (size_t i = 0; i < codes.size(); ++i) {
    if (auto entry = menus.getMenu(codes[i], user->userId)) kept.push_back({int(i), codes[i], entry});
  }
  return kept;
}

// The entry is looked up again at the press, so a user who signed out or lost the entry since the
// menu was built gets false and nothing runs.
bool BaseDetailVC::runEntryOf(const std::string& code, phone::Trackable* sender) {
  auto user = Global::user();
  if (!user) return false;
  auto entry = MenuBO().getMenu(code, user->userId);
  if (!entry) return false;
  std::string operation = entry->linkUri.value_or("");
  if (!performAction(operation, sender, nullptr)) {
    LogUtil::error("the menu entry " + code + " names no operation \"" + operation + "\" of " + className(),
                   "BaseDetailVC");
    return false;
  }
  return true;
}

// No code list leaves a grid already open as it is; an empty list still replaces it by a grid
// without items.
void BaseDetailVC::popMenuAction(phone::Button&) {
  auto codes = getMenuItemCodes();
  if (!codes) return;
  std::vector<std::shared_ptr<UIMenuBarItem>> items;
  for (const auto& kept : keptEntries(*codes)) {
    auto image = phone::Image::named(kept.entry->iconName.value_or(""));
    items.push_back(std::make_shared<UIMenuBarItem>(kept.entry->menuName.value_or(""),
                                                    phone::WeakRef<phone::Responder>(this), image,
                                                    kept.entry->linkUri.value_or("")));
    items.back()->setMenuCode(kept.code);
  }
  // The old grid is dismissed while menuBar_ still points to it; after the assignment this class
  // could no longer reach it.
  if (menuBar_) menuBar_->dismiss();
  menuBar_ = std::make_shared<UIMenuBar>(phone::Rect{0, 0, view()->bounds().width(), 240}, items);
  menuBar_->setDelegate(this);
  menuBar_->setItems(items);
  menuBar_->show();
}

std::optional<std::vector<std::shared_ptr<UIDealMenuItem>>> BaseDetailVC::getMenuItemArray() {
  auto codes = getMenuItemCodes();
  if (!codes) return std::nullopt;
  std::vector<std::shared_ptr<UIDealMenuItem>> buttons;
  for (const auto& kept : keptEntries(*codes)) {
    auto button = std::make_shared<UIDealMenuItem>();
    button->setImageName(kept.entry->iconName.value_or(""));
    button->setTitle(kept.entry->menuName.value_or(""));
    // The tag is the full-list index, but menuButtonWasPressed prefers the menu code, which stays
    // right even if getMenuItemCodes returns another list later.
    button->setTag(kept.index);
    button->setMenuCode(kept.code);
    button->addTarget(this, &BaseDetailVC::menuButtonWasPressed, phone::ControlEvents::TouchUpInside);
    buttons.push_back(button);
  }
  return buttons;
}

void BaseDetailVC::initMenu() {
  auto buttons = getMenuItemArray();
  if (!buttons) return;
  // A new menu replaces the bar of the last one.
  if (swipeBar_) swipeBar_->removeFromSuperview();
  swipeBar_ = std::make_shared<phone::SlideUpBar>(48, this);
  // Rounds up to rows of four buttons: 4 buttons give 1 row, 5 give (5 + 3) / 4 = 2 rows and a bar
  // view 200 points high.
  int rows = int((buttons->size() + 3) / 4);
  auto barView = std::make_shared<PellBarView>(phone::Rect{0, 0, 320, rows * 100.0});
  barView->addMenuArray(std::vector<std::shared_ptr<phone::Button>>(buttons->begin(), buttons->end()));
  barView->setDelegate(this);
  swipeBar_->setBarView(barView);
  view()->addSubview(swipeBar_);
  // The tables may have been laid out before this bar existed, so their insets are worked out
  // again now.
  fitTablesAboveBar();
}

void BaseDetailVC::viewDidLayoutSubviews() {
  BillPagesVC::viewDidLayoutSubviews();
  fitTablesAboveBar();
}

// Walks the tree under the paged view and gives each table found the bottom inset that the handle
// needs. It does not descend into a table. The inset is set, not added to, so repeated layout
// passes do not pile it up.
void BaseDetailVC::fitTablesAboveBar() {
  if (!isViewLoaded() || !contentSuperView_) return;
  phone::View* v = view();
  // What the bar covers while hidden (its handle); shown, it is a menu over the page.
  double handle = 0;
  if (swipeBar_ && swipeBar_->superview() == v && swipeBar_->barView())
    handle = std::min(swipeBar_->visibleHeightWhileHidden(), swipeBar_->barView()->frame().height());
  double barTop = v->bounds().height() - handle;
  std::function<void(phone::View&)> fit = [&](phone::View& under) {
    for (const auto& sub : under.subviews()) {
      auto* table = dynamic_cast<phone::TableView*>(sub.get());
      if (!table) {
        fit(*sub);
        continue;
      }
      double bottom = under.convertRectTo(table->frame(), v).maxY();
      phone::EdgeInsets inset = table->contentInset();
      // With a view 416 high and a handle of 30, barTop is 386: a table ending at 416 gets 30, one
      // ending at 300 gets 0.
      double covered = std::max(0.0, bottom - barTop);
      // An unchanged inset is left alone, so a layout pass that moves nothing does not touch the
      // table.
      if (inset.bottom == covered) continue;
      inset.bottom = covered;
      table->setContentInset(inset);
      phone::EdgeInsets indicator = table->scrollIndicatorInsets();
      indicator.bottom = covered;
      table->setScrollIndicatorInsets(indicator);
    }
  };
  fit(*contentSuperView_);
}

// Looks for the code in three places: the button's own menu code, then the code the last sheet
// kept under the tag, then the current code list at that tag. The plain button made by
// menuButtonPressed has no menu code and so relies on the last two.
void BaseDetailVC::menuButtonWasPressed(phone::Button& sender) {
  std::string code;
  if (auto* item = dynamic_cast<UIDealMenuItem*>(&sender); item && !item->menuCode().empty()) {
    code = item->menuCode();
  } else if (auto it = sheetCodes_.find(sender.tag()); it != sheetCodes_.end()) {
    code = it->second;
  } else {
    auto codes = getMenuItemCodes();
    // A tag outside the current list is ignored, as the list may be shorter than when the button
    // was made.
    if (!codes || sender.tag() < 0 || sender.tag() >= int(codes->size())) return;
    code = (*codes)[size_t(sender.tag())];
  }
  runEntryOf(code, &sender);
}

void BaseDetailVC::menuButtonPressed(int index) {
  auto button = phone::Button::make(phone::ButtonType::Custom);
  button->setTag(index);
  menuButtonWasPressed(*button);
}

void BaseDetailVC::mainButtonWasPressed(PellBarView&) {
  if (swipeBar_) swipeBar_->toggle();
}

void BaseDetailVC::clickAction(phone::Trackable* sender, const phone::Event*) {
  std::fprintf(stderr, "clickAction:event:\n");
  std::fprintf(stderr, "%p\n", static_cast<void*>(sender));
  if (menuBar_) menuBar_->dismiss();
}

void BaseDetailVC::showMenu() {
  auto codes = getMenuItemCodes();
  auto sheet = std::make_shared<phone::ActionSheet>("工单处理", this, "", "");
  // Codes of an earlier sheet must go, or a tag absent from the new one could still find an old
  // code.
  sheetCodes_.clear();
  std::vector<int> indexes;
  if (codes) {
    for (const auto& kept : keptEntries(*codes)) {
      std::fprintf(stderr, "menuModel.menuName=%s\n", kept.entry->menuName.value_or("").c_str());
      sheet->addButtonWithTitle(kept.entry->menuName.value_or(""));
      indexes.push_back(kept.index);
      sheetCodes_[kept.index] = kept.code;
    }
  }
  // Cancel is added after the entries, so that button index i matches sheetIndexes_[i]. With codes
  // A, B, C and B not held, button 1 gives index 2 and thus C; Cancel is button 2. Without entries
  // the sheet shows Cancel alone.
  int cancel = sheet->addButtonWithTitle(Global::lang("Cancel"));
  sheet->setCancelButtonIndex(cancel);
  sheetIndexes_ = indexes;
  sheet->showFromRect(view()->bounds(), view(), true);
}

void BaseDetailVC::actionSheetClickedButtonAtIndex(phone::ActionSheet& sheet, int index) {
  if (index == sheet.cancelButtonIndex() || index < 0 || index >= int(sheetIndexes_.size())) return;
  menuButtonPressed(sheetIndexes_[size_t(index)]);
}

std::optional<std::string> BaseDetailVC::billStatusNameForKey(const std::string& key) {
  // Filled at the first call; a subclass that has put its own names into the map before then keeps
  // them.
  if (billStatusDic_.empty()) {
    billStatusDic_ = {{"ACCEPT", "待接单"}, {"REVERT", "待申请销障"}, {"BILLDEAL", "工单处理中"},
                      {"DEFINE", "待定性"}, {"VERIFY", "待证实"},     {"HANGUP", "挂起"}};
  }
  auto it = billStatusDic_.find(key);
  if (it == billStatusDic_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kiv
