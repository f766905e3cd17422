#include "client/workorder/BaseBillListVC.h"

#include "KivSDK/core/Global.h"
#include "KivSDK/core/UIMessageShow.h"
#include "client/workorder/BillRequest.h"
#include "KivSDK/log/LogUtil.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/animation.h"
#include "platform/ui/image.h"
#include "platform/ui/image_view.h"

namespace kiv {

namespace {
constexpr int kStripTag = 999, kButtonTag = 998, kSpinnerTag = 997, kArrowTag = 996;
}  // namespace

BaseBillListVC::BaseBillListVC() = default;

BaseBillListVC::~BaseBillListVC() { phone::RunLoop::main().cancelPerforms(this); }

void BaseBillListVC::startOver() {
  ++query_;  // a reply still on its way belongs to a query nobody waits for
  pending_ = false;
  totalCount_ = 0;
  currentPage_ = 1;
  lastArrivedPage_ = 0;
  tableArray_.clear();
  if (baseTableView_) baseTableView_->reloadData();
}

void BaseBillListVC::viewWillAppear(bool animated) {
  TierNestedTableViewController::viewWillAppear(animated);
  startOver();
  showMessageView(view(), Global::lang("loadingData"));
  loadDataWithPage(1);
}

void BaseBillListVC::createRightBarItemView() {
  if (!rightControl_) {
    rightControl_ = std::make_shared<phone::SegmentedControl>();
    rightControl_->insertSegment(phone::Image::named("search_icon"), 0);
    rightControl_->insertSegment(phone::Image::named("sys_refresh_select"), 1);
    rightControl_->setFrame({80, 8, 70, 25});
    rightControl_->setMomentary(true);
    rightControl_->setSegmentedControlStyle(phone::SegmentedControlStyle::Bar);
    rightControl_->setBackgroundImage(phone::Image::named("search_bg"));
    rightControl_->setMultipleTouchEnabled(false);
    rightControl_->addAction(
        [this](phone::Trackable* sender, const phone::Event*) {
          showSearchButtonPressed(dynamic_cast<phone::SegmentedControl*>(sender));
        },
        phone::ControlEvents::ValueChanged);
  }
  navigationItem()->setRightBarButtonItem(
      std::make_shared<phone::BarButtonItem>(std::static_pointer_cast<phone::View>(rightControl_)));
}

void BaseBillListVC::getListData(Value::Map params, const std::string& code) {
  uint64_t query = ++query_;
  pending_ = true;
  BillOutcome<BaseBillListVC> outcome;
  outcome.wanted = [query](BaseBillListVC& list) { return query == list.query_; };
  outcome.endBusy = [](BaseBillListVC& list) { list.pageEnded(); };
  outcome.answered = [](BaseBillListVC& list, const std::string& reply) { list.pageAnswered(reply); };
  outcome.failed = [](BaseBillListVC& list) { list.pageFailed(); };
  sendBillRequest(*this, code, std::move(params), std::move(outcome));
}

void BaseBillListVC::showMessageView(phone::View*, const std::string& message) {
  if (overlay_) overlay_->hide(false);
  overlay_ = phone::ActivityOverlay::showBezel(view(), message, 180);
}

void BaseBillListVC::removeMessageView() {
  if (overlay_) {
    overlay_->hide(true);
    overlay_.reset();
  }
  phone::RunLoop::main().cancelPerforms(this);
}

void BaseBillListVC::loadMore(phone::Button&) {
  if (pending_) return;
  if (loadMoreStrip_) {
    if (auto* arrow = loadMoreStrip_->viewWithTag(kArrowTag)) arrow->setHidden(true);
    if (auto* spinner = loadMoreStrip_->viewWithTag<phone::ActivityIndicatorView>(kSpinnerTag)) {
      spinner->setHidden(false);
      spinner->startAnimating();
    }
    if (auto* button = loadMoreStrip_->viewWithTag<phone::Button>(kButtonTag))
      button->setTitle(Global::lang("loadingData"));
  }
  loadDataWithPage(currentPage_ + 1);
}

void BaseBillListVC::restoreStrip() {
  if (!loadMoreStrip_) return;
  if (auto* arrow = loadMoreStrip_->viewWithTag(kArrowTag)) arrow->setHidden(false);
  if (auto* spinner = loadMoreStrip_->viewWithTag<phone::ActivityIndicatorView>(kSpinnerTag)) {
    spinner->stopAnimating();
    spinner->setHidden(true);
  }
  if (auto* button = loadMoreStrip_->viewWithTag<phone::Button>(kButtonTag)) button->setTitle(Global::lang("loadMore"));
}

void BaseBillListVC::pageEnded() {
  pending_ = false;
  phone::RunLoop::main().performAfter(0.1, [this] { removeMessageView(); }, this);
  restoreStrip();
}

void BaseBillListVC::pageFailed() {
  // The rows, the total and the load-more row stay: the next tap asks for
  // the page that failed again.
  currentPage_ = std::max(1, lastArrivedPage_);
}

void BaseBillListVC::pageAnswered(const std::string& reply) {
  auto records = reloadArrayFormXML(reply);
  if (records) {
    tableArray_.insert(tableArray_.end(), records->begin(), records->end());
    lastArrivedPage_ = currentPage_;
  } else {
    currentPage_ = std::max(1, lastArrivedPage_);
  }
  if (baseTableView_) baseTableView_->reloadData();
}

const std::any* BaseBillListVC::recordAt(int index) const {
  if (index < 0 || index >= int(tableArray_.size())) return nullptr;
  return &tableArray_[size_t(index)];
}

bool BaseBillListVC::isLoadMoreRow(phone::IndexPath p) const {
  return p.row != 0 && p.row == int(tableArray_.size());
}

int BaseBillListVC::mainTableNumberOfItemsInSection(phone::TableView&, int) {
  int loaded = int(tableArray_.size());
  return loaded + (loaded < totalCount_ ? 1 : 0);
}

std::shared_ptr<TierGroupCell> BaseBillListVC::initCellForIndexPath(phone::IndexPath indexPath) {
  if (!isLoadMoreRow(indexPath)) return TierNestedTableViewController::initCellForIndexPath(indexPath);
  auto cell = std::dynamic_pointer_cast<TierGroupCell>(baseTableView_->dequeueReusableCell("PageLoadingCell"));
  if (!cell) cell = std::make_shared<TierGroupCell>(phone::TableViewCellStyle::Default, "PageLoadingCell");
  if (!loadMoreStrip_ || loadMoreStrip_->superview() != cell->contentView()) {
    double w = view()->frame().width();
    auto strip = std::make_shared<phone::View>(phone::Rect{0, 1, w, 50});
    strip->setTag(kStripTag);
    strip->setBackgroundColor(phone::Color::patternImage(phone::Image::named("page_bg")));
    auto button = phone::Button::make(phone::ButtonType::RoundedRect, {w / 2 - 80, 9, 180, 33});
    button->setTag(kButtonTag);
    button->setTitle(Global::lang("loadMore"));
    button->setTitleColor(phone::Color::white());
    button->setBackgroundImage(phone::Image::named("more"));
    button->addTarget(this, &BaseBillListVC::loadMore, phone::ControlEvents::TouchUpInside);
    auto arrow = std::make_shared<phone::ImageView>(phone::Image::named("down_icon"));
    arrow->setFrame({10, 6, 24, 24});
    arrow->setTag(kArrowTag);
    auto spinner = std::make_shared<phone::ActivityIndicatorView>(phone::ActivityIndicatorStyle::White);
    spinner->setFrame({10, 6, 24, 24});
    spinner->setTag(kSpinnerTag);
    spinner->setHidden(true);
    button->addSubview(arrow);
    button->addSubview(spinner);
    strip->addSubview(button);
    if (auto* old = cell->contentView()->viewWithTag(kStripTag)) old->removeFromSuperview();
    cell->contentView()->addSubview(strip);
    loadMoreStrip_ = strip;
  }
  return cell;
}

std::shared_ptr<phone::TableViewCell> BaseBillListVC::cellForRow(phone::TableView& table, phone::IndexPath indexPath) {
  auto cell = TierNestedTableViewController::cellForRow(table, indexPath);
  if (auto* group = dynamic_cast<TierGroupCell*>(cell.get())) {
    bool more = isLoadMoreRow(indexPath);
    if (auto* strip = group->contentView()->viewWithTag(kStripTag)) strip->setHidden(!more);
    if (more) {
      group->expandBtn()->setHidden(true);
      group->detailBtn()->setHidden(true);
    }
  }
  return cell;
}

void BaseBillListVC::mainTableItemDidChange(phone::TableView& mainTable, TierGroupCell& item) {
  auto path = mainTable.indexPathForCell(&item);
  if (!path || isLoadMoreRow(*path) || !recordAt(path->row)) return;
  phone::Button dummy(phone::ButtonType::Custom);
  item.rotateExpandBtn(dummy);
  bool& expanded = expandedIndexes_[*path];
  expanded = !expanded;
  if (expanded) collapsingItem(item, *path);
  else expandingItem(item, *path);
  mainTable.beginUpdates();
  mainTable.endUpdates();
}

void BaseBillListVC::toggleRowCheck(TierGroupCell& item, phone::IndexPath indexPath) {
  selectableCellsState_[indexPath] = item.toggleCheck();
  item.subCellsToggleCheck();
}

void BaseBillListVC::expandingItem(TierGroupCell& item, phone::IndexPath indexPath) { toggleRowCheck(item, indexPath); }

void BaseBillListVC::collapsingItem(TierGroupCell& item, phone::IndexPath indexPath) {
  toggleRowCheck(item, indexPath);
}

void BaseBillListVC::showSearchButtonPressed(phone::SegmentedControl* control) {
  int segment = control ? control->selectedSegmentIndex() : 0;
  if (segment == 1) {
    startOver();
    loadDataWithPage(1);
    return;
  }
  searchShown_ = !searchShown_;
  auto* searchSegment = rightControl_ ? rightControl_.get() : nullptr;
  if (!searchShown_) {
    hideMoreView();
    slideToolbar();
    if (searchSegment) searchSegment->setImage(phone::Image::named("search_icon"), 0);
    return;
  }
  if (!searchToolBar_) {
    searchToolBar_ = std::make_shared<phone::Toolbar>(phone::Rect{0, -50, 320, 50});
    searchToolBar_->setBackgroundImage(phone::Image::named("search_bar_line_bg"), phone::ToolbarPosition::Any,
                                       phone::BarMetrics::Default);
    billSearchBar_ = std::make_shared<phone::SearchBar>(phone::Rect{30, 0, 240, 50});
    billSearchBar_->setPlaceholder("搜索工单编号");
    billSearchBar_->setDelegate(this);
    billSearchBar_->setBackgroundColor(phone::Color::clear());
    if (auto* background = billSearchBar_->backgroundView()) background->removeFromSuperview();
    // The field's own look gives way to the search bar's text background.
    auto textBackground = std::make_shared<phone::ImageView>(phone::Image::named("search_bar_text_bg"));
    textBackground->setFrame(billSearchBar_->textField()->frame());
    textBackground->setUserInteractionEnabled(false);
    billSearchBar_->insertSubview(textBackground, 0);
    searchToolBar_->addSubview(billSearchBar_);
    auto search = phone::Button::make(phone::ButtonType::Custom, {221, 9, 36, 31});
    search->setImage(phone::Image::named("search_bar_btn_bg"));
    search->addTarget(this, &BaseBillListVC::searchButtonPressed, phone::ControlEvents::TouchUpInside);
    searchToolBar_->addSubview(search);
    auto more = phone::Button::make(phone::ButtonType::Custom, {257, 9, 31, 31});
    more->setImage(phone::Image::named("search_more_icon"));
    more->addAction([this] { searchMoreView(); }, phone::ControlEvents::TouchUpInside);
    searchToolBar_->addSubview(more);
  }
  if (searchSegment) searchSegment->setImage(phone::Image::named("search_icon_hidden"), 0);
  view()->addSubview(searchToolBar_);
  phone::RunLoop::main().performAfter(0, [this] { slideToolbar(); }, this);
}

void BaseBillListVC::slideToolbar() {
  if (!searchToolBar_) return;
  phone::Rect f = searchToolBar_->frame();
  f.origin.y = searchShown_ ? 0 : -50;
  bool hiding = !searchShown_;
  auto bar = searchToolBar_;
  phone::Animator::animate(this, 0.5, [bar, f] { bar->setFrame(f); },
                           [this, bar, hiding](bool) {
                             if (hiding && !searchShown_) bar->removeFromSuperview();
                           });
}

void BaseBillListVC::searchButtonPressed(phone::Button&) {
  if (billSearchBar_) doSearch(billSearchBar_->text());
}

void BaseBillListVC::searchBarSearchButtonClicked(phone::SearchBar& bar) {
  bar.resignFirstResponder();
  doSearch(bar.text());
}

void BaseBillListVC::searchBarCancelButtonClicked(phone::SearchBar& bar) { doSearch(bar.text()); }

std::optional<std::string> BaseBillListVC::billStatusNameForKey(const std::string& key) {
  if (statusNames_.empty()) {
    statusNames_ = {{"ACCEPT", "待接单"}, {"REVERT", "待销障"}, {"BILLDEAL", "工单处理中"},
                    {"DEFINE", "待定性"}, {"VERIFY", "待证实"}, {"HANGUP", "挂起"}};
  }
  auto it = statusNames_.find(key);
  if (it == statusNames_.end()) return std::nullopt;
  return it->second;
}

}  // namespace kiv
