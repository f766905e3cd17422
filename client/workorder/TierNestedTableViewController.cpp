/*
 * Runs a two-level table: a controller shows group rows, and each group cell is itself data source
 * and delegate of an inner table of sub rows. The controller keeps counts, expansion and check
 * states in maps keyed by index path, because cells are reused; cellForRow puts those records into
 * a cell, and heightForRow sizes the row from them. Sub row taps go from the cell to
 * groupCellDidSelectSubCell, which records states before telling the delegate. The controller
 * starts as its own delegate, and the default hooks here print a hint on stderr, so a subclass
 * overrides them.
 */
#include "client/workorder/TierNestedTableViewController.h"

#include <cmath>
#include <cstdio>
#include <numbers>

#include "platform/ui/animation.h"
#include "platform/ui/label.h"
#include "platform/ui/image.h"
#include "platform/ui/navigation_controller.h"
#include "platform/ui/tab_bar_controller.h"

namespace kiv {

namespace {
// Puts the plain group cell in the registry during static initialisation, so that
// initCellForIndexPath can create it from its name.
const bool kRegistered = TierCellRegistry::registerClass<TierGroupCell>("TierGroupCell");

void animateRotation(phone::Button* button, double radians) {
  if (!button) return;
  phone::LayerAnimation turn;
  turn.keyPath = "transform.rotation";
  turn.duration = 0.2;
  turn.toValue = radians;
  button->layer().addAnimation("rotateDisclosureButt", turn);
  phone::Animator::animate(0.2, [&] { button->setTransform(phone::Transform::rotation(radians)); }, {},
                           phone::AnimationOptions{0, phone::AnimationCurve::EaseInOut, "rotateDisclosureButt"});
}
}  // namespace

// ----- TierSelectableCell -----

TierSelectableCell::TierSelectableCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier)
    : phone::TableViewCell(style, reuseIdentifier) {
  (void)kRegistered;
  background_ = std::make_shared<phone::View>(phone::Rect{0, 0, frame().width(), frame().height()});
  setBackgroundView(background_);
  itemText_ = std::make_shared<phone::Label>(phone::Rect{40, 14, 200, 21});
  itemText_->setBackgroundColor(phone::Color::clear());
  contentView()->addSubview(itemText_);
}

// The raw pointer is handed out only while the weak reference still finds the controller alive, so
// callers must check for null on each use.
TierNestedTableViewController* TierSelectableCell::parentTable() const { return parent_ ? parentPtr_ : nullptr; }

// Both members must change together: parent_ tracks the controller's lifetime as a Trackable, and
// parentPtr_ keeps its full type. A null table clears both.
void TierSelectableCell::setParentTable(TierNestedTableViewController* table) {
  parentPtr_ = table;
  parent_ = table ? phone::WeakRef<phone::Trackable>(static_cast<phone::Trackable*>(table)) : nullptr;
}

// State 0 is unchecked, 1 checked and 2 half checked. Only a checked cell becomes unchecked; a
// half-checked one goes to checked, as an unchecked one does.
int TierSelectableCell::toggleCheck() {
  if (state_ == 1) uncheck();
  else check();
  return state_;
}

void TierSelectableCell::check() {
  state_ = 1;
  styleEnabled();
}

void TierSelectableCell::uncheck() {
  state_ = 0;
  styleDisabled();
}

void TierSelectableCell::halfCheck() {
  state_ = 2;
  styleHalfEnabled();
}

// ----- TierSubCell -----

TierSubCell::TierSubCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TierSelectableCell(style, reuseIdentifier) {
  // The height of 28 matches the inner table's row height and the 28.0 used in
  // TierGroupCell::numberOfRows; change them together.
  setFrame({0, 0, 320, 28});
}

void TierSubCell::styleDisabled() { background_->setBackgroundColor(phone::Color{0.90, 0.92, 0.95, 1}); }

// ----- TierGroupCell -----

TierGroupCell::TierGroupCell(phone::TableViewCellStyle style, const std::string& reuseIdentifier)
    : TierSelectableCell(style, reuseIdentifier) {
  setFrame({0, 0, 320, 80});
  setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  // The inner table starts at y = 80, just below this frame, so clipping keeps it out of sight
  // until the row is made taller.
  setClipsToBounds(true);

  topLine_ = std::make_shared<phone::View>(phone::Rect{0, 0, 320, 1});
  topLine_->setBackgroundColor(phone::Color::rgb255(250, 249, 249));
  contentView()->addSubview(topLine_);
  bottomLine_ = std::make_shared<phone::View>(phone::Rect{0, 79, 320, 1});
  bottomLine_->setBackgroundColor(phone::Color::rgb255(182, 181, 180));
  contentView()->addSubview(bottomLine_);

  expandBtn_ = phone::Button::make(phone::ButtonType::Custom, {0, 5, 33, 33});
  expandBtn_->setBackgroundColor(phone::Color::clear());
  expandBtn_->setImage(phone::Image::named("disclosure"));
  expandBtn_->setAlpha(0.75);
  expandBtn_->addTarget(this, &TierGroupCell::rotateExpandBtn, phone::ControlEvents::TouchUpInside);
  contentView()->addSubview(expandBtn_);

  detailBtn_ = phone::Button::make(phone::ButtonType::Custom, {286, 8, 32, 32});
  detailBtn_->setImage(phone::Image::named("detail_disclosure"));
  // The tap has no fixed target: it travels up the chain to the controller, which registers the
  // same action name in viewDidLoad. The two strings must stay identical.
  detailBtn_->addUpChainAction("gotoDetailButtonTapped:withEvent:", phone::ControlEvents::TouchUpInside);
  contentView()->addSubview(detailBtn_);

  // The height of 146 is provisional; numberOfRows fits the table to its rows at each load.
  subTable_ = std::make_shared<phone::TableView>(phone::Rect{0, 80, 320, 146});
  subTable_->setSeparatorStyle(phone::TableViewCellSeparatorStyle::None);
  subTable_->setRowHeight(28);
  // The inner table is shown at its full height, so scrolling is left to the outer table.
  subTable_->setScrollEnabled(false);
  subTable_->setDataSource(this);
  subTable_->setDelegate(this);
  contentView()->addSubview(subTable_);
}

void TierGroupCell::check() {
  TierSelectableCell::check();
  // Painted after the base call, so this colour replaces any that the base styling gave the
  // background.
  background_->setBackgroundColor(phone::Color::rgb255(198, 222, 235));
  expandBtn_->setAlpha(1.0);
}

void TierGroupCell::uncheck() {
  TierSelectableCell::uncheck();
  background_->setBackgroundColor(phone::Color::rgb255(221, 222, 225));
  background_->setOpaque(true);
  expandBtn_->setAlpha(0.85);
}

void TierGroupCell::halfCheck() {
  TierSelectableCell::halfCheck();
  background_->setBackgroundColor(phone::Color::lightGray());
  expandBtn_->setAlpha(0.75);
}

// A cell switched off by a toggle ends with the arrow at 0.75, whereas a direct uncheck() leaves
// it at 0.85.
int TierGroupCell::toggleCheck() {
  TierSelectableCell::toggleCheck();
  if (state_ == 0) expandBtn_->setAlpha(0.75);
  return state_;
}

void TierGroupCell::rotateExpandBtn(phone::Button&) {
  isExpanded_ = !isExpanded_;
  if (isExpanded_) rotateExpandBtnToExpanded();
  else rotateExpandBtnToCollapsed();
}

// 2.5 pi is 450 degrees, a full turn and a quarter, so the arrow rests at 90 degrees; the
// collapsed angle of 2 pi rests upright.
void TierGroupCell::rotateExpandBtnToExpanded() { animateRotation(expandBtn_.get(), 2.5 * std::numbers::pi); }

void TierGroupCell::rotateExpandBtnToCollapsed() { animateRotation(expandBtn_.get(), 2 * std::numbers::pi); }

void TierGroupCell::hiddenExpndBtn() { expandBtn_->setHidden(true); }

// Reports each sub row from the top as if it had been tapped. No check state is switched here; the
// parent gets the states as they stand.
void TierGroupCell::subCellsToggleCheck() {
  for (int k = 0; k < subCellsAmt_; ++k) reportSubRow(k);
}

// Also resizes the inner table to its rows: 3 sub rows give 84 points, none gives 0. The count
// must therefore be set on the cell before the table reloads.
int TierGroupCell::numberOfRows(phone::TableView& table, int) {
  phone::Rect f = table.frame();
  f.size.height = 28.0 * subCellsAmt_;
  table.setFrame(f);
  return subCellsAmt_;
}

std::shared_ptr<phone::TableViewCell> TierGroupCell::makeSubCell(phone::TableView& table, phone::IndexPath indexPath) {
  // Queued under another name than the one cells are made with, so every
  // display fills a fresh cell.
  std::shared_ptr<TierSubCell> sub = std::dynamic_pointer_cast<TierSubCell>(table.dequeueReusableCell("SubCell"));
  if (!sub) sub = std::make_shared<TierSubCell>(phone::TableViewCellStyle::Default, "TierSubCell");
  int state = 0;
  // The parent passes null while it has no record for this group, and a sub row without an entry
  // counts as unchecked.
  if (subStates_) {
    auto it = subStates_->find(indexPath);
    if (it != subStates_->end()) state = it->second;
  }
  if (state == 1) sub->check();
  else if (state == 0) sub->uncheck();
  std::shared_ptr<phone::TableViewCell> shown = sub;
  if (auto* parent = parentTable()) {
    // The parent may fill the given cell or return another; a null answer keeps the given one.
    if (auto filled = parent->itemSetSubItem(*this, sub, indexPath)) shown = filled;
  }
  // Set after the parent's turn, so it also holds for a cell the parent put in its place.
  shown->setSelectionStyle(phone::TableViewCellSelectionStyle::None);
  return shown;
}

std::shared_ptr<phone::TableViewCell> TierGroupCell::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  return makeSubCell(table, indexPath);
}

void TierGroupCell::reportSubRow(int row) {
  phone::IndexPath path{0, row};
  // Owns a cell built below until the parent has been told; without it the raw pointer would
  // dangle.
  std::shared_ptr<phone::TableViewCell> keep;
  auto* cell = dynamic_cast<TierSubCell*>(subTable_->cellForRow(path));
  // The table may have no cell for a row that is not on show, so one is built with the recorded
  // state and reported instead.
  if (!cell) {
    keep = makeSubCell(*subTable_, path);
    cell = dynamic_cast<TierSubCell*>(keep.get());
  }
  if (!cell) return;
  if (auto* parent = parentTable()) parent->groupCellDidSelectSubCell(*this, *cell, path, true);
}

void TierGroupCell::didSelectRow(phone::TableView&, phone::IndexPath indexPath) {
  // Ignores a row outside the current count.
  if (indexPath.row < 0 || indexPath.row >= subCellsAmt_) return;
  reportSubRow(indexPath.row);
}

// ----- TierNestedTableViewController -----

TierNestedTableViewController::TierNestedTableViewController() { delegate_ = this; }

void TierNestedTableViewController::consoleHint(const std::string& sentence, const std::string& operation) {
  std::fprintf(stderr, "\n%s\nPlease implement \"%s\" in your TierNestedTables subclass.\n", sentence.c_str(),
               operation.c_str());
}

void TierNestedTableViewController::viewDidLoad() {
  phone::View* v = view();
  // Leaves room for visible bars: a view 568 high with both a tab bar and a navigation bar gives
  // 568 - 49 - 44 = 475.
  double height = std::trunc(v->frame().height());
  if (phone::TabBarController* tabs = tabBarController(); tabs && !tabs->isTabBarHidden()) height -= 49;
  if (phone::NavigationController* nav = navigationController(); nav && !nav->isNavigationBarHidden()) height -= 44;
  setBaseTableView(std::make_shared<phone::TableView>(phone::Rect{0, 0, v->frame().width(), height},
                                                     phone::TableViewStyle::Plain));
  TableBaseVC::viewDidLoad();
  // A newly loaded view starts with no records, so its groups come up collapsed and unchecked.
  subItemsAmt_.clear();
  expandedIndexes_.clear();
  selectableCellsState_.clear();
  selectableSubCellsState_.clear();
  baseTableView_->setBackgroundColor(phone::Color::white());
  baseTableView_->setSeparatorStyle(phone::TableViewCellSeparatorStyle::None);
  registerAction("gotoDetailButtonTapped:withEvent:", [this](phone::Trackable* sender, const phone::Event* event) {
    if (auto* button = dynamic_cast<phone::Button*>(sender)) gotoDetailButtonTapped(*button, event);
  });
}

void TierNestedTableViewController::viewDidLayoutSubviews() {
  TableBaseVC::viewDidLayoutSubviews();
  if (!baseTableView_ || !isViewLoaded()) return;
  phone::Rect f = baseTableView_->frame();
  double room = view()->bounds().height() - f.y();
  // Only ever shrinks the table, when it would reach past the bottom of the view; a table that
  // fits keeps its height.
  if (room > 0 && f.height() > room) {
    f.size.height = room;
    baseTableView_->setFrame(f);
  }
}

int TierNestedTableViewController::mainTableNumberOfItemsInSection(phone::TableView&, int) {
  consoleHint("Oops! You didn't specify the amount of Items in the Main tableview",
              "mainTable:numberOfItemsInSection:");
  return 0;
}

// Tries the reuse queue, then the registry, and last a plain group cell with a hint, so the caller
// gets a cell even for an unregistered name.
std::shared_ptr<TierGroupCell> TierNestedTableViewController::initCellForIndexPath(phone::IndexPath) {
  std::string name = cellNameForMainCell();
  if (auto queued = std::dynamic_pointer_cast<TierGroupCell>(baseTableView_->dequeueReusableCell(name))) return queued;
  std::shared_ptr<TierGroupCell> cell = TierCellRegistry::create(name);
  if (!cell) {
    consoleHint("Oops! The row class \"" + name + "\" is not registered", "cellNameForMainCell");
    cell = std::make_shared<TierGroupCell>(phone::TableViewCellStyle::Default, name);
  }
  return cell;
}

std::shared_ptr<TierGroupCell> TierNestedTableViewController::mainTableSetItem(phone::TableView&,
                                                                               std::shared_ptr<TierGroupCell> item,
                                                                               phone::IndexPath indexPath) {
  // Hinting for the first row alone keeps the console from filling with one message per row.
  if (indexPath.row == 0)
    consoleHint("Oops! Item cells in the Main tableview are not configured", "mainTable:setItem:forRowAtIndexPath:");
  return item;
}

int TierNestedTableViewController::mainTableNumberOfSubItemsforItem(phone::TableView&, TierGroupCell&,
                                                                    phone::IndexPath) {
  consoleHint("Oops! You didn't specify the amount of Sub Items for this Main Item",
              "mainTable:numberOfSubItemsforItem:atIndexPath:");
  return 0;
}

std::shared_ptr<TierSubCell> TierNestedTableViewController::itemSetSubItem(TierGroupCell&,
                                                                           std::shared_ptr<TierSubCell> subItem,
                                                                           phone::IndexPath indexPath) {
  if (indexPath.row == 0)
    consoleHint("Oops! Sub Items for this Item are not configured", "item:setSubItem:forRowAtIndexPath:");
  return subItem;
}

void TierNestedTableViewController::mainTableItemDidChange(phone::TableView&, TierGroupCell&) {
  consoleHint("Oops! You didn't specify a behavior for this Item", "mainTable:itemDidChange:");
}

void TierNestedTableViewController::itemSubItemDidChange(TierGroupCell&, TierSubCell&) {
  consoleHint("Oops! You didn't specify a behavior for this Sub Item", "item:subItemDidChange:");
}

int TierNestedTableViewController::numberOfRows(phone::TableView& table, int section) {
  mainItemsAmt_ = mainTableNumberOfItemsInSection(table, section);
  return mainItemsAmt_;
}

std::shared_ptr<phone::TableViewCell> TierNestedTableViewController::cellForRow(phone::TableView& table,
                                                                                phone::IndexPath indexPath) {
  std::shared_ptr<TierGroupCell> cell = initCellForIndexPath(indexPath);
  // Set before the subclass fills the cell, so that it can already reach the controller, and again
  // below because the subclass may return a different cell.
  cell->setParentTable(this);
  if (auto filled = mainTableSetItem(table, cell, indexPath)) cell = filled;
  cell->setParentTable(this);
  cell->setGroupIndexPath(indexPath);

  // A negative count from a subclass is taken as zero, which also hides the arrow. The stored
  // count is what heightForRow uses, so a row not yet built is measured with no sub rows.
  int k = std::max(0, mainTableNumberOfSubItemsforItem(table, *cell, indexPath));
  subItemsAmt_[indexPath] = k;
  cell->expandBtn()->setHidden(k == 0);
  cell->setSubCellsAmt(k);

  auto subStates = selectableSubCellsState_.find(indexPath);
  // The cell gets the address of the controller's own entry, not a copy, so that entry must stay
  // in place while the cell uses it.
  cell->setSelectableSubCellsState(subStates == selectableSubCellsState_.end() ? nullptr : &subStates->second);

  // A reused cell still carries the state of its former row, so the state is set even when nothing
  // is recorded, as unchecked.
  auto state = selectableCellsState_.find(indexPath);
  int s = state == selectableCellsState_.end() ? 0 : state->second;
  if (s == 0) cell->uncheck();
  else if (s == 1) cell->check();
  else if (s == 2) cell->halfCheck();

  auto expanded = expandedIndexes_.find(indexPath);
  // The record replaces the flag a reused cell brought along. heightForRow reads the same map, so
  // arrow and height agree.
  cell->setIsExpanded(expanded != expandedIndexes_.end() && expanded->second);
  if (cell->isExpanded()) cell->rotateExpandBtnToExpanded();
  else cell->rotateExpandBtnToCollapsed();

  cell->setNeedsDisplay();
  // Must come last: the sub rows are built from the parent, count and states set above.
  cell->subTable()->reloadData();
  return cell;
}

// A row without an expansion record counts as collapsed. An expanded one adds the height of its
// sub rows and one point more.
std::optional<double> TierNestedTableViewController::heightForRow(phone::TableView&, phone::IndexPath indexPath) {
  auto it = subItemsAmt_.find(indexPath);
  int k = it == subItemsAmt_.end() ? 0 : it->second;
  auto expanded = expandedIndexes_.find(indexPath);
  if (expanded == expandedIndexes_.end() || !expanded->second) return double(TierGroupCell::getHeight());
  return double(TierGroupCell::getHeight() + TierGroupCell::getsubCellHeight() * k + 1);
}

void TierNestedTableViewController::didSelectRow(phone::TableView& table, phone::IndexPath indexPath) {
  table.deselectRow(indexPath, true);
  auto* cell = dynamic_cast<TierGroupCell*>(table.cellForRow(indexPath));
  // The tap only informs the delegate; the row's check state is left for it to change.
  if (cell && delegate_) delegate_->mainTableItemDidChange(table, *cell);
}

void TierNestedTableViewController::groupCellDidSelectSubCell(TierGroupCell& item, TierSubCell& subItem,
                                                              phone::IndexPath indexPath, bool tap) {
  std::optional<phone::IndexPath> mainPath = baseTableView_ ? baseTableView_->indexPathForCell(&item) : std::nullopt;
  // When the table cannot place the cell, the path stored by cellForRow is used.
  phone::IndexPath at = mainPath.value_or(item.groupIndexPath());
  selectableCellsState_[at] = item.selectableCellState();
  // The first report for a group creates its entry here. The cell may have held null until then,
  // so it is given the address before the delegate is told.
  TierStateMap& states = selectableSubCellsState_[at];
  states[indexPath] = subItem.selectableCellState();
  item.setSelectableSubCellsState(&states);
  mainItemSubItemDidChange(item, subItem, tap);
}

void TierNestedTableViewController::mainItemDidChange(TierGroupCell& item, bool) {
  if (delegate_ && baseTableView_) delegate_->mainTableItemDidChange(*baseTableView_, item);
}

void TierNestedTableViewController::mainItemSubItemDidChange(TierGroupCell& item, TierSubCell& subItem, bool) {
  if (delegate_) delegate_->itemSubItemDidChange(item, subItem);
}

void TierNestedTableViewController::gotoDetailButtonTapped(phone::Button& button, const phone::Event* event) {
  if (!baseTableView_) return;
  // The button's centre, (16, 16) for a 32-point button, stands in when there is no touch to
  // locate.
  phone::Point inButton{button.bounds().width() / 2, button.bounds().height() / 2};
  if (event && event->touch()) {
    inButton = button.convertPointFrom(event->touch()->locationInWindow, nullptr);
  }
  // The row is found by position, from button to table coordinates, so the button need not know
  // its cell. A point on no row does nothing.
  phone::Point inTable = button.convertPointTo(inButton, baseTableView_.get());
  if (auto path = baseTableView_->indexPathForRowAtPoint(inTable)) gotoNextWithIndexPath(*path);
}

}  // namespace kiv
