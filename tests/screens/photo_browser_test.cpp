// The photo browser over a data source of its own: the grid's geometry and
// recycling, the viewer's pages, title, buttons, bars and deletion.
#include <gtest/gtest.h>

#include <climits>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "KivSDK/Photo/PhotoVC/ZeltPhotoScrollViewController.h"
#include "KivSDK/Photo/PhotoVC/ZeltThumbsViewController.h"
#include "KivSDK/Photo/ZeltPhotoView.h"
#include "KivSDK/Photo/ZeltThumbView.h"
#include "KivSDK/Photo/ZeltThumbsView.h"
#include "platform/graphics/bitmap.h"
#include "platform/ui/application.h"
#include "platform/ui/ui.h"
#include "support/screen_fixture.h"

namespace {

using kiv::ZeltPhotoBrowserDataSource;
using kiv::ZeltPhotoScrollViewController;
using Op = ZeltPhotoBrowserDataSource::Operation;

// A picture of one colour with a white band whose width tells its index.
std::shared_ptr<phone::Bitmap> swatch(int index, int w, int h) {
  static const phone::Color colours[] = {phone::Color(0.85, 0.2, 0.2), phone::Color(0.2, 0.6, 0.25),
                                         phone::Color(0.2, 0.35, 0.85), phone::Color(0.9, 0.6, 0.1),
                                         phone::Color(0.55, 0.25, 0.7)};
  return phone::Bitmap::draw(w, h, 1, [&](phone::GraphicsContext& c) {
    c.setFillColor(colours[index % 5]);
    c.fillRect({0, 0, double(w), double(h)});
    c.setFillColor(phone::Color(1, 1, 1));
    c.fillRect({0, double(h) / 2 - 4, double(w) * (index + 1) / 12.0, 8});
  });
}

// Photos in memory: what the browser shows and deletes.
class MemorySource : public ZeltPhotoBrowserDataSource {
 public:
  explicit MemorySource(int count, bool canDelete = true, bool canExport = true)
      : canDelete_(canDelete), canExport_(canExport) {
    for (int i = 0; i < count; ++i) {
      photos.push_back(swatch(i, 640, 480));
      thumbs.push_back(swatch(i, 75, 75));
    }
  }
  bool respondsTo(Op op) const override {
    switch (op) {
      case Op::ImageAtIndex:
      case Op::ThumbImageAtIndex: return true;
      case Op::DeleteImageAtIndex: return canDelete_;
      case Op::ExportImageAtIndex: return canExport_;
      default: return false;
    }
  }
  int numberOfPhotos() override { return int(photos.size()); }
  std::shared_ptr<phone::Image> imageAtIndex(int i) override {
    EXPECT_TRUE(i >= 0 && i < numberOfPhotos()) << i;
    ++imageRequests;
    return i >= 0 && i < numberOfPhotos() ? photos[size_t(i)] : nullptr;
  }
  std::shared_ptr<phone::Image> thumbImageAtIndex(int i) override {
    EXPECT_TRUE(i >= 0 && i < numberOfPhotos()) << i;
    return i >= 0 && i < numberOfPhotos() ? thumbs[size_t(i)] : nullptr;
  }
  void deleteImageAtIndex(int i) override {
    ASSERT_TRUE(i >= 0 && i < numberOfPhotos()) << i;
    deleted.push_back(i);
    photos.erase(photos.begin() + i);
    thumbs.erase(thumbs.begin() + i);
  }
  void exportImageAtIndex(int i) override {
    EXPECT_TRUE(i >= 0 && i < numberOfPhotos()) << i;
    exported.push_back(i);
  }
  using ZeltPhotoBrowserDataSource::imageAtIndex;
  using ZeltPhotoBrowserDataSource::thumbImageAtIndex;

  std::vector<std::shared_ptr<phone::Image>> photos, thumbs;
  std::vector<int> deleted, exported;
  int imageRequests = 0;

 private:
  bool canDelete_, canExport_;
};

// The grid screen over a source it owns.
class GridScreen : public kiv::ZeltThumbsViewController {
 public:
  explicit GridScreen(std::shared_ptr<MemorySource> s) : source(std::move(s)) {}
  void viewDidLoad() override {
    kiv::ZeltThumbsViewController::viewDidLoad();
    setTitle("照片");
    setDataSource(source);
  }
  std::shared_ptr<MemorySource> source;
};

class PhotoBrowser : public testsupport::ScreenTest {
 protected:
  void TearDown() override {
    phone::Application::shared().setStatusBarHidden(false);
    phone::Application::shared().setStatusBarStyle(phone::StatusBarStyle::Default);
    testsupport::ScreenTest::TearDown();
  }
  // A grid screen in a navigation controller, shown.
  std::shared_ptr<GridScreen> showGrid(int count, bool canDelete = true, bool canExport = true) {
    source = std::make_shared<MemorySource>(count, canDelete, canExport);
    auto grid = std::make_shared<GridScreen>(source);
    nav = std::make_shared<kiv::CommonNC>(grid);
    ui->show(nav);
    ui->settle();
    return grid;
  }
  // Opens the viewer by tapping the thumbnail of that index.
  ZeltPhotoScrollViewController* openViewer(GridScreen& grid, int index) {
    kiv::ZeltThumbView* thumb = nullptr;
    for (auto* t : grid.scrollView()->thumbViews())
      if (t->tag() == index) thumb = t;
    if (!thumb) {
      ADD_FAILURE() << "no thumbnail " << index;
      return nullptr;
    }
    EXPECT_TRUE(ui->tap(*thumb));
    ui->settle();
    return dynamic_cast<ZeltPhotoScrollViewController*>(nav->topViewController());
  }
  phone::NavigationBar* navBar() { return nav->navigationBar(); }
  std::shared_ptr<MemorySource> source;
  std::shared_ptr<kiv::CommonNC> nav;
};

// ----- the grid -----

// A grid of a given width over n thumbnails.
struct GridOnly : kiv::ZeltThumbsViewDataSource {
  int n = 0;
  int asked = 0;
  int thumbsViewNumberOfThumbs(kiv::ZeltThumbsView&) override { return n; }
  std::shared_ptr<kiv::ZeltThumbView> thumbsViewThumbForIndex(kiv::ZeltThumbsView& v, int) override {
    ++asked;
    auto t = v.dequeueReusableThumbView();
    return t ? t : std::make_shared<kiv::ZeltThumbView>();
  }
};

TEST_F(PhotoBrowser, TheGridsColumnsSpacingAndContentFollowItsWidth) {
  struct Case {
    double width;
    int n;
    int perRow;  // INT_MIN: by width
    int columns;
    double spacing, contentHeight, lastX;
  };
  const Case cases[] = {
      {320, 9, INT_MIN, 4, 4, 79 * 3 + 4, 4},      // 3 rows, the last holds one at x 4
      {320, 8, INT_MIN, 4, 4, 79 * 2 + 4, 241},    // two full rows
      {300, 6, INT_MIN, 3, 19, 94 * 2 + 19, 207},  // 300 - 4 x 75 < 5: three columns, 18.75 rounded
      {320, 0, INT_MIN, 4, 4, 4, -1},              // empty: the spacing alone
      {320, 5, 2, 2, 57, 132 * 3 + 57, 57},        // a fixed column count
      {60, 3, INT_MIN, 1, -8, 67 * 3 - 8, -8},     // narrower than a thumbnail: still one column
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(int(c.width)) + " wide, " + std::to_string(c.n));
    GridOnly data;
    data.n = c.n;
    auto grid = std::make_shared<kiv::ZeltThumbsView>(phone::Rect{0, 0, c.width, 2000});
    grid->setDataSource(&data);
    grid->setThumbsPerRow(c.perRow);
    grid->reloadData();
    auto thumbs = grid->thumbViews();
    ASSERT_EQ(int(thumbs.size()), c.n);
    EXPECT_DOUBLE_EQ(grid->contentSize().height, c.contentHeight);
    EXPECT_DOUBLE_EQ(grid->contentSize().width, c.width);
    if (c.n == 0) continue;
    kiv::ZeltThumbView* first = nullptr;
    kiv::ZeltThumbView* last = nullptr;
    for (auto* t : thumbs) {
      if (t->tag() == 0) first = t;
      if (t->tag() == c.n - 1) last = t;
      EXPECT_EQ(t->frame().size, (phone::Size{75, 75}));
      EXPECT_TRUE(t->hasBorder());
    }
    ASSERT_TRUE(first && last);
    EXPECT_EQ(first->frame().origin, (phone::Point{c.spacing, c.spacing}));
    EXPECT_DOUBLE_EQ(last->frame().x(), c.lastX);
    int rowOfLast = (c.n - 1) / c.columns;
    EXPECT_DOUBLE_EQ(last->frame().y(), c.spacing + rowOfLast * (75 + c.spacing));
  }
}

TEST_F(PhotoBrowser, TheGridBuildsOnlyTheRowsInViewAndRecyclesTheRest) {
  GridOnly data;
  data.n = 100;
  auto grid = std::make_shared<kiv::ZeltThumbsView>(phone::Rect{0, 0, 320, 400});
  grid->setDataSource(&data);
  grid->reloadData();
  // 400 / 79: 5 rows per screen, and one more.
  EXPECT_EQ(grid->thumbViews().size(), 24u);
  EXPECT_EQ(grid->firstVisibleIndex(), 0);
  EXPECT_EQ(grid->lastVisibleIndex(), 24);
  EXPECT_DOUBLE_EQ(grid->contentSize().height, 79 * 25 + 4);
  int askedBefore = data.asked;
  // Down by three rows: the three top rows go to the reuse set and come back
  // as the rows below; the rows still in view are not asked for again.
  grid->setContentOffset({0, 79 * 3});
  grid->layoutIfNeeded();
  EXPECT_EQ(grid->firstVisibleIndex(), 12);
  EXPECT_EQ(grid->lastVisibleIndex(), 36);
  EXPECT_EQ(data.asked - askedBefore, 12);
  EXPECT_LE(grid->thumbViews().size(), 28u);
  for (auto* t : grid->thumbViews()) {
    EXPECT_GE(t->tag(), 8);
    EXPECT_LT(t->tag(), 36);
  }
  // A reload takes every button off and builds the visible ones again from
  // the reuse set.
  grid->reloadData();
  EXPECT_EQ(grid->firstVisibleIndex(), 12);
  EXPECT_EQ(grid->thumbViews().size(), 24u);
}

TEST_F(PhotoBrowser, TheGridScreenShowsTheThumbnailsAndOpensTheViewerOnATap) {
  auto grid = showGrid(9);
  ASSERT_EQ(grid->scrollView()->thumbViews().size(), 9u);
  EXPECT_TRUE(navBar()->isTranslucent());
  auto shot = snapshot("photo_browser_grid");
  ASSERT_TRUE(shot);
  auto* viewer = openViewer(*grid, 4);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->currentIndex(), 4);
  EXPECT_EQ(ui->navigationTitle(), "5 / 9");
  EXPECT_EQ(viewer->builtPages(), (std::vector<int>{3, 4, 5}));
  // Pages are the screen's width with 40 points between them.
  auto& page = viewer->photoViews()[4];
  EXPECT_EQ(page->frame(), (phone::Rect{360 * 4 + 20, 0, 320, 568}));
  EXPECT_EQ(page->imageView()->image(), source->photos[4]);
  EXPECT_EQ(viewer->scrollView()->frame(), (phone::Rect{-20, 0, 360, 568}));
  EXPECT_EQ(viewer->scrollView()->contentSize(), (phone::Size{360 * 9, 284}));
  EXPECT_EQ(viewer->scrollView()->contentOffset(), (phone::Point{360 * 4, 0}));
  EXPECT_EQ(viewer->toolbar()->frame(), (phone::Rect{0, 524, 320, 44}));
  EXPECT_TRUE(viewer->hidesBottomBarWhenPushed());
  snapshot("photo_browser_viewer");
}

TEST_F(PhotoBrowser, OpeningOnTheLastPhotoDisablesNextAndBuildsTwoPages) {
  auto grid = showGrid(5);
  auto* viewer = openViewer(*grid, 4);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(ui->navigationTitle(), "5 / 5");
  EXPECT_FALSE(viewer->nextButton()->isEnabled());
  EXPECT_TRUE(viewer->previousButton()->isEnabled());
  EXPECT_EQ(viewer->builtPages(), (std::vector<int>{3, 4}));
  // The toolbar: action, space, previous, space, next, space, trash.
  const auto& items = viewer->toolbar()->items();
  ASSERT_EQ(items.size(), 7u);
  EXPECT_EQ(items.front(), viewer->actionButton());
  EXPECT_EQ(items[2], viewer->previousButton());
  EXPECT_EQ(items[4], viewer->nextButton());
  EXPECT_EQ(items.back(), viewer->trashButton());
  ASSERT_TRUE(ui->tapBarItem(*viewer->previousButton()));
  EXPECT_EQ(viewer->currentIndex(), 3);
  EXPECT_TRUE(viewer->nextButton()->isEnabled());
  snapshot("photo_browser_viewer_last");
}

TEST_F(PhotoBrowser, ASourceThatCannotDeleteOrExportGetsNeitherItem) {
  auto grid = showGrid(2, false, false);
  auto* viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  EXPECT_FALSE(viewer->trashButton());
  EXPECT_FALSE(viewer->actionButton());
  EXPECT_EQ(viewer->toolbar()->items().size(), 5u);
  EXPECT_FALSE(viewer->previousButton()->isEnabled());
}

TEST_F(PhotoBrowser, SwipingPageByPageKeepsOnlyTheNeighboursBuilt) {
  auto grid = showGrid(6);
  auto* viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  EXPECT_EQ(viewer->builtPages(), (std::vector<int>{0, 1}));
  auto& pager = *viewer->scrollView();
  for (int i = 1; i <= 3; ++i) {
    ui->scrollBy(pager, 360, 0);
    EXPECT_EQ(viewer->currentIndex(), i);
  }
  EXPECT_EQ(viewer->builtPages(), (std::vector<int>{2, 3, 4}));
  EXPECT_EQ(ui->navigationTitle(), "4 / 6");
  // Swiping hides the bars.
  EXPECT_TRUE(viewer->isChromeHidden());
  EXPECT_DOUBLE_EQ(navBar()->alpha(), 0);
  snapshot("photo_browser_swiped");
}

TEST_F(PhotoBrowser, BouncingPastTheFirstPageMovesTheIndexToMinusOneForAMoment) {
  auto grid = showGrid(5);
  auto* viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  int requests = source->imageRequests;
  auto& pager = *viewer->scrollView();
  pager.beginDrag();
  pager.moveDrag(80, 0);
  EXPECT_EQ(viewer->currentIndex(), -1);
  EXPECT_EQ(ui->navigationTitle(), "0 / 5");
  EXPECT_FALSE(viewer->previousButton()->isEnabled());
  // Nothing is built for -1 and nothing can be deleted or exported then.
  for (int i : viewer->builtPages()) EXPECT_GE(i, 0);
  viewer->deleteCurrentPhoto();
  viewer->exportPhoto();
  EXPECT_TRUE(source->deleted.empty());
  EXPECT_TRUE(source->exported.empty());
  pager.endDrag();
  EXPECT_EQ(viewer->currentIndex(), 0);
  EXPECT_EQ(ui->navigationTitle(), "1 / 5");
  EXPECT_EQ(viewer->builtPages(), (std::vector<int>{0, 1}));
  // Page 1 went with the jump to -1 and was built again; page 0 stayed.
  EXPECT_EQ(source->imageRequests - requests, 1);
}

TEST_F(PhotoBrowser, TheBarsHideAfterFiveSecondsAndTapsToggleThemAfterHalfASecond) {
  auto grid = showGrid(3);
  auto* viewer = openViewer(*grid, 1);
  ASSERT_TRUE(viewer);
  auto& app = phone::Application::shared();
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_EQ(app.statusBarStyle(), phone::StatusBarStyle::BlackTranslucent);
  ui->wait(4.9);
  EXPECT_FALSE(viewer->isChromeHidden());
  ui->wait(0.2);
  EXPECT_TRUE(viewer->isChromeHidden());
  EXPECT_TRUE(app.isStatusBarHidden());
  EXPECT_DOUBLE_EQ(viewer->toolbar()->alpha(), 0);
  EXPECT_FALSE(viewer->hasChromeTimer());
  snapshot("photo_browser_bars_hidden");

  // A single tap brings them back half a second later, with a new timer.
  phone::Point middle{160, 300};
  ui->tapAt(middle);
  EXPECT_TRUE(viewer->isChromeHidden());
  ui->wait(0.6);
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_FALSE(app.isStatusBarHidden());
  EXPECT_DOUBLE_EQ(navBar()->alpha(), 1);
  EXPECT_TRUE(viewer->hasChromeTimer());

  // A double tap zooms five times around the point and leaves the bars.
  auto& page = *viewer->photoViews()[1];
  ASSERT_TRUE(ui->doubleTapAt(middle));
  ui->wait(0.6);
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_DOUBLE_EQ(page.zoomScale(), 5);
  EXPECT_TRUE(page.isZoomed());
  // The tapped point of the photo stays in the middle of the zoomed page.
  phone::Point p = page.imageView()->convertPointTo({160, 300}, &page);
  EXPECT_NEAR(p.x - page.contentOffset().x, 160, 1e-6);
  EXPECT_NEAR(p.y - page.contentOffset().y, 284, 1e-6);
  snapshot("photo_browser_zoomed");
  ui->wait(1);
  ASSERT_TRUE(ui->doubleTapAt(middle));
  ui->wait(0.6);
  EXPECT_DOUBLE_EQ(page.zoomScale(), 1);
  EXPECT_FALSE(viewer->isChromeHidden());
}

TEST_F(PhotoBrowser, AStatusBarHiddenBeforeTheViewerIsNeverTouched) {
  auto grid = showGrid(2);
  phone::Application::shared().setStatusBarHidden(true);
  auto* viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  EXPECT_TRUE(viewer->statusbarHidden());
  viewer->hideChrome();
  viewer->showChrome();
  EXPECT_TRUE(phone::Application::shared().isStatusBarHidden());
}

TEST_F(PhotoBrowser, DeletingMovesToTheRightPhotoAndRebuildsThePages) {
  auto grid = showGrid(4);
  auto* viewer = openViewer(*grid, 1);
  ASSERT_TRUE(viewer);
  auto photo2 = source->photos[2];
  // The sheet: "删除照片" and "取消".
  ASSERT_TRUE(ui->tapBarItem(*viewer->trashButton()));
  ASSERT_TRUE(ui->actionSheet());
  EXPECT_EQ(ui->actionSheet()->buttonTitles(), (std::vector<std::string>{"删除照片", "取消"}));
  snapshot("photo_browser_delete_sheet");
  ASSERT_TRUE(ui->pressSheetButton("取消"));
  EXPECT_TRUE(source->deleted.empty());

  // Deleting a middle photo keeps the index, which now shows the next one.
  ASSERT_TRUE(ui->tapBarItem(*viewer->trashButton()));
  ASSERT_TRUE(ui->pressSheetButton("删除照片"));
  EXPECT_EQ(source->deleted, std::vector<int>{1});
  EXPECT_EQ(viewer->photoCount(), 3);
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_EQ(ui->navigationTitle(), "2 / 3");
  EXPECT_EQ(viewer->photoViews()[1]->imageView()->image(), photo2);
  // Every built page shows the photo now at its index.
  for (int i : viewer->builtPages()) EXPECT_EQ(viewer->photoViews()[size_t(i)]->imageView()->image(), source->photos[size_t(i)]);
  EXPECT_EQ(viewer->scrollView()->contentSize().width, 360 * 3);

  // Deleting the last photo moves back by one.
  ui->scrollBy(*viewer->scrollView(), 360, 0);
  ASSERT_EQ(viewer->currentIndex(), 2);
  viewer->deleteCurrentPhoto();
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_EQ(viewer->scrollView()->contentOffset().x, 360);
  EXPECT_FALSE(viewer->nextButton()->isEnabled());
  EXPECT_EQ(viewer->builtPages(), (std::vector<int>{0, 1}));
  snapshot("photo_browser_after_delete");

  // The viewer was opened on index 1; after these deletions coming back on
  // screen shows a photo that exists.
  viewer->deleteCurrentPhoto();
  EXPECT_EQ(viewer->photoCount(), 1);
  EXPECT_EQ(viewer->startWithIndex(), 0u);
}

TEST_F(PhotoBrowser, DeletingTheOnlyPhotoShowsTheBarsAndLeavesTheViewer) {
  auto grid = showGrid(1);
  auto* viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  viewer->hideChrome();
  viewer->deleteCurrentPhoto();
  ui->settle();
  EXPECT_EQ(source->deleted, std::vector<int>{0});
  EXPECT_EQ(nav->topViewController(), grid.get());
  EXPECT_DOUBLE_EQ(navBar()->alpha(), 1);
  EXPECT_FALSE(phone::Application::shared().isStatusBarHidden());
  grid->reloadThumbs();
  EXPECT_TRUE(grid->scrollView()->thumbViews().empty());
  snapshot("photo_browser_grid_empty");
}

TEST_F(PhotoBrowser, ExportTellsTheSourceAndAModalScreenReturnsToTheOpeningPhoto) {
  auto grid = showGrid(5);
  auto* viewer = openViewer(*grid, 2);
  ASSERT_TRUE(viewer);
  ui->scrollBy(*viewer->scrollView(), 360, 0);
  ASSERT_EQ(viewer->currentIndex(), 3);
  // The swipe hid the bars; a tap brings them back.
  EXPECT_FALSE(ui->tapBarItem(*viewer->actionButton()));
  ui->tapAt({160, 300});
  ui->wait(0.6);
  ASSERT_TRUE(ui->tapBarItem(*viewer->actionButton()));
  EXPECT_EQ(source->exported, std::vector<int>{3});
  // A screen presented over the viewer and dismissed again.
  auto modal = std::make_shared<phone::ViewController>();
  nav->presentViewController(modal, false);
  ui->settle();
  modal->dismissViewController(false);
  ui->settle();
  EXPECT_EQ(viewer->currentIndex(), 2);
  EXPECT_EQ(viewer->scrollView()->contentOffset().x, 720);
  EXPECT_EQ(ui->navigationTitle(), "3 / 5");
}

TEST_F(PhotoBrowser, TheCounterTextIsFilledByPositionNeverUsedAsAFormat) {
  auto folder = ownResources();
  std::ofstream(folder / "zh-Hans.lproj" / "Localizable.strings", std::ios::app)
      << "\n\"%1$i of %2$i\" = \"%n%s%@ %2$i/%1$i %3$i\";\n";
  phone::Bundle::main().setResourcesFolder(folder);
  EXPECT_EQ(ZeltPhotoScrollViewController::titleText(2, 7), "%n%s%@ 7/2 %3$i");
}

}  // namespace

namespace {

// The window point at the middle of a toolbar item, where a click lands.
phone::Point itemCentre(phone::BarButtonItem& item) {
  auto v = item.view();
  return v->convertPointTo(v->bounds().center(), nullptr);
}

TEST_F(PhotoBrowser, ToolbarTapsActAtOnceAndKeepTheBarsUp) {
  auto grid = showGrid(3);
  auto* viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  // A click on the shown next item turns the page with the first touch.
  ui->wait(1);
  ASSERT_TRUE(ui->tapAt(itemCentre(*viewer->nextButton())));
  EXPECT_EQ(viewer->currentIndex(), 1);
  EXPECT_EQ(ui->navigationTitle(), "2 / 3");
  ASSERT_TRUE(ui->tapAt(itemCentre(*viewer->previousButton())));
  EXPECT_EQ(viewer->currentIndex(), 0);

  // On the first photo previous is disabled: a tap on it goes nowhere else
  // (not to the page behind, which would hide the bars) and counts as use.
  ASSERT_FALSE(viewer->previousButton()->isEnabled());
  ui->wait(4.5);
  ASSERT_TRUE(ui->tapAt(itemCentre(*viewer->previousButton())));
  ui->wait(4.5);
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_DOUBLE_EQ(viewer->toolbar()->alpha(), 1);
  EXPECT_EQ(viewer->currentIndex(), 0);
  snapshot("photo_browser_previous_on_first");
  // Unused, the bars go a full delay after that tap.
  ui->wait(0.6);
  EXPECT_TRUE(viewer->isChromeHidden());

  // Once they have faded, the buttons are not there to be hit: a tap where
  // one was brings the bars back and turns no page.
  ASSERT_TRUE(ui->tapAt(itemCentre(*viewer->nextButton())));
  ui->wait(0.6);
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_EQ(viewer->currentIndex(), 0);
}

TEST_F(PhotoBrowser, TheBarsStayWhileTheDeleteSheetIsUpAndComeBackAfterDeleting) {
  auto grid = showGrid(3);
  auto* viewer = openViewer(*grid, 1);
  ASSERT_TRUE(viewer);
  ui->wait(4);
  ASSERT_TRUE(ui->tapAt(itemCentre(*viewer->trashButton())));
  ASSERT_TRUE(ui->actionSheet());
  // The user takes their time: the bars do not fade behind the sheet.
  ui->wait(8);
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_DOUBLE_EQ(navBar()->alpha(), 1);
  ASSERT_TRUE(ui->pressSheetButton("删除照片"));
  EXPECT_EQ(source->deleted, std::vector<int>{1});
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_DOUBLE_EQ(navBar()->alpha(), 1);
  EXPECT_DOUBLE_EQ(viewer->toolbar()->alpha(), 1);
  EXPECT_TRUE(viewer->hasChromeTimer());
  EXPECT_EQ(ui->navigationTitle(), "2 / 2");
  snapshot("photo_browser_after_sheet_delete");
  // The way back is there.
  ASSERT_TRUE(ui->tapBackButton());
  ui->settle();
  EXPECT_EQ(nav->topViewController(), grid.get());

  // Cancelling keeps the bars too.
  viewer = openViewer(*grid, 0);
  ASSERT_TRUE(viewer);
  ASSERT_TRUE(ui->tapBarItem(*viewer->trashButton()));
  ui->wait(6);
  ASSERT_TRUE(ui->pressSheetButton("取消"));
  EXPECT_FALSE(viewer->isChromeHidden());
  EXPECT_TRUE(viewer->hasChromeTimer());
  ui->wait(5.1);
  EXPECT_TRUE(viewer->isChromeHidden());
}

}  // namespace
