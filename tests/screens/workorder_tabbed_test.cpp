// The tabbed bill screens: one page or a tab strip over paged views, data
// asked per touched tab, rebuilds that replace what the last build made, the
// page indicator's arithmetic.
#include <gtest/gtest.h>

#include "client/workorder/BaseDetailVC.h"
#include "client/workorder/BaseRevertVC.h"
#include "client/workorder/ComFormVC.h"
#include "support/screen_fixture.h"

namespace {

// Records what the base class asks of it: asked holds the tabs whose data was wanted, filled the
// pages that were built. badges is what a test sets for numberFor to answer with.
class SampleDetail : public kiv::BaseDetailVC {
 public:
  explicit SampleDetail(int pages) { setTotalPage(pages); }
  const char* className() const override { return "SampleDetail"; }
  std::vector<unsigned> asked;
  std::vector<int> filled;
  std::map<unsigned, int> badges;
  void getContentView(phone::View& page, int index) override {
    filled.push_back(index);
    auto label = std::make_shared<phone::Label>(phone::Rect{20, 20, 280, 30});
    label->setText("第" + std::to_string(index + 1) + "页");
    page.addSubview(label);
  }
  std::shared_ptr<phone::Label> labelFor(kiv::SlidingTabsControl&, unsigned index) override {
    static const char* names[] = {"基本信息", "处理过程", "资源"};
    auto label = std::make_shared<phone::Label>();
    // Only three names exist, so the index is checked before the array is read.
    label->setText(index < 3 ? names[index] : "更多");
    return label;
  }
  int numberFor(kiv::SlidingTabsControl&, unsigned index) override {
    // find() is used because operator[] would add an entry for each tab asked about. A tab without
    // one counts as 0.
    auto it = badges.find(index);
    return it == badges.end() ? 0 : it->second;
  }
  void initloadData(unsigned index) override { asked.push_back(index); }
};

class Tabbed : public testsupport::ScreenTest {
 protected:
  // Shows the screen but leaves initContentView to the test, which can set badges first and choose
  // the page to build.
  std::shared_ptr<SampleDetail> show(int pages) {
    auto detail = std::make_shared<SampleDetail>(pages);
    detail->setTitle("工单详情");
    ui->show(std::make_shared<kiv::CommonNC>(detail));
    ui->settle();
    return detail;
  }
};

TEST_F(Tabbed, OnePageFillsTheScreenWithoutATabStrip) {
  auto detail = show(1);
  detail->initContentView(0);
  ASSERT_TRUE(detail->contentSuperView());
  EXPECT_FALSE(detail->tabs());
  EXPECT_EQ(detail->contentSuperView()->frame(), detail->view()->bounds());
  EXPECT_EQ(detail->filled, (std::vector<int>{0}));
  EXPECT_EQ(detail->contentSuperView()->tag(), 100);
  // Building a page does not ask for its data; in these tests only a tap on a tab does.
  EXPECT_TRUE(detail->asked.empty());
  EXPECT_EQ(detail->rightButton()->currentTitle(), "菜单");
}

TEST_F(Tabbed, ThreeTabsShareTheWidthAndTheMarkerFollows) {
  auto detail = show(3);
  detail->badges = {{1, 12}, {2, 0}};
  detail->initContentView(0);
  ui->settle();
  auto* tabs = detail->tabs();
  ASSERT_TRUE(tabs);
  ASSERT_EQ(tabs->labels().size(), 3u);
  // A third of 320 is 106.67 and two thirds are 213.33; the labels start at the whole number
  // below.
  EXPECT_NEAR(tabs->labels()[1]->frame().x(), 106, 1e-6);
  EXPECT_NEAR(tabs->labels()[2]->frame().x(), 213, 1e-6);
  // Below the strip, as high as the screen's view less 40.
  double pageHeight = detail->view()->frame().height() - 40;
  EXPECT_EQ(detail->contentSuperView()->frame(), (phone::Rect{0, 40, 320, pageHeight}));
  // Three pages side by side, 3 * 320 = 960 wide.
  EXPECT_EQ(detail->contentSuperView()->contentSize(), (phone::Size{960, pageHeight}));
  // The badge of 12 shows, a count of 0 shows none.
  EXPECT_EQ(tabs->labels()[1]->subviews().size(), 1u);
  EXPECT_TRUE(tabs->labels()[2]->subviews().empty());
  snapshot("workorder_tabbed_three");

  ui->tap(*tabs->buttons()[1]);
  ui->settle();
  // The marker reaches 5 beyond its tab on both sides: 106.67 - 5 = 101.67, and 106.67 + 10 =
  // 116.67 wide.
  EXPECT_NEAR(tabs->tab()->frame().x(), 101.67, 0.01);
  EXPECT_NEAR(tabs->tab()->frame().width(), 116.67, 0.01);
  EXPECT_EQ(detail->asked, (std::vector<unsigned>{1}));
  EXPECT_EQ(detail->pageControl()->currentPage(), 1);
  EXPECT_EQ(detail->contentSuperView()->contentOffset().x, 320);
  snapshot("workorder_tabbed_second_tab");
}

TEST_F(Tabbed, DataIsAskedPerTouchUntilThePageIsBuilt) {
  auto detail = show(3);
  detail->initContentView(0);
  auto* tabs = detail->tabs();
  ui->tap(*tabs->buttons()[2]);
  ui->tap(*tabs->buttons()[2]);
  // Page 2 has not been built yet, so the second tap on the same tab asks again.
  EXPECT_EQ(detail->asked, (std::vector<unsigned>{2, 2}));
  // The data of page 2 arrived: the rebuild keeps the strip and asks nothing.
  detail->initContentView(2);
  ui->settle();
  EXPECT_EQ(detail->tabs(), tabs);
  // Page 2 starts at 2 * 320.
  EXPECT_EQ(detail->contentSuperView()->contentOffset().x, 640);
  ui->tap(*tabs->buttons()[2]);
  EXPECT_EQ(detail->asked, (std::vector<unsigned>{2, 2}));
  // The rebuild replaced the paged view and the indicator instead of stacking.
  int pagedViews = 0, indicators = 0;
  for (auto& v : detail->view()->subviews()) {
    // The paged view is recognised by the tag 100 that it carries.
    if (v->tag() == 100) ++pagedViews;
    if (dynamic_cast<kiv::BasePageControl*>(v.get())) ++indicators;
  }
  EXPECT_EQ(pagedViews, 1);
  EXPECT_EQ(indicators, 1);
}

TEST_F(Tabbed, AFirstBuildOnAnotherPageHasNoStrip) {
  auto detail = show(2);
  detail->initContentView(1);
  // There are two pages, yet a first build on page 1 makes no strip; the page indicator is there
  // and shows page 1.
  EXPECT_FALSE(detail->tabs());
  EXPECT_EQ(detail->pageControl()->currentPage(), 1);
}

TEST_F(Tabbed, DraggingMovesTheMarkerAndAsksNothing) {
  auto detail = show(3);
  detail->initContentView(0);
  ui->settle();
  auto* pages = detail->contentSuperView();
  // The drag takes its target in window coordinates, so the point is converted from the paged view
  // first.
  phone::Point centre = pages->convertPointTo({160, 100}, nullptr);
  // 200 to the left is more than half of the 320 wide page, so it comes to rest on page 1.
  ui->drag(*pages, {centre.x - 200, centre.y}, 8);
  ui->settle();
  EXPECT_EQ(detail->pageControl()->currentPage(), 1);
  EXPECT_NEAR(detail->tabs()->tab()->frame().x(), 101.67, 0.01);
  // A tap on a tab asks for data, while a drag to the same page does not.
  EXPECT_TRUE(detail->asked.empty());
}

// Neither sets a page count nor calls initContentView: the form builds its single page by itself
// when shown.
class SampleForm : public kiv::ComFormVC {
 public:
  const char* className() const override { return "SampleForm"; }
  int saves = 0;
  void getContentView(phone::View& page, int) override {
    auto label = std::make_shared<phone::Label>(phone::Rect{20, 20, 280, 30});
    label->setText("备注");
    page.addSubview(label);
  }
  void saveBtnPress() override { ++saves; }
};

TEST_F(Tabbed, AFormIsOnePageWithItsConfirmButton) {
  auto form = std::make_shared<SampleForm>();
  ui->show(std::make_shared<kiv::CommonNC>(form));
  ui->settle();
  ASSERT_TRUE(form->contentSuperView());
  EXPECT_FALSE(form->tabs());
  EXPECT_TRUE(ui->findLabel("备注"));
  EXPECT_EQ(form->rightButton()->currentTitle(), "确定");
  ui->tap(*form->rightButton());
  EXPECT_EQ(form->saves, 1);
  snapshot("workorder_form_one_page");

  auto revert = std::make_shared<kiv::BaseRevertVC>();
  revert->createRightBarItemView();
  // This right button is made without showing the screen, and its title is empty where the form's
  // reads 确定.
  EXPECT_EQ(revert->rightButton()->currentTitle(), "");
}

TEST(BasePageControlMaths, PagesSizesAndTouches) {
  kiv::BasePageControl pc;
  pc.setNumberOfPages(3);
  // Out-of-range pages are pulled to the nearest end: with three pages, 5 becomes 2 and -1 becomes
  // 0.
  pc.setCurrentPage(5);
  EXPECT_EQ(pc.currentPage(), 2);
  pc.setCurrentPage(-1);
  EXPECT_EQ(pc.currentPage(), 0);
  EXPECT_EQ(pc.sizeForNumberOfPages(3), (phone::Size{80, 44}));
  pc.setIndicatorDiameter(50);
  // The expected widths agree with dots of 4, gaps of 12 and 44 around them: 3 * 4 + 2 * 12 + 44 =
  // 80 before, 3 * 50 + 24 + 44 = 218 now.
  EXPECT_EQ(pc.sizeForNumberOfPages(3), (phone::Size{218, 54}));
  pc.setFrame({10, 10, 100, 100});
  // The frame that was set is not kept; it reads as empty.
  EXPECT_EQ(pc.frame(), phone::Rect{});

  kiv::BasePageControl none;
  none.setNumberOfPages(0);
  // With no pages there is no current one, which reads as -1 and not 0.
  EXPECT_EQ(none.currentPage(), -1);

  // A touch in the right half on the last page keeps the page and still
  // reports the change.
  kiv::BasePageControl last;
  last.setNumberOfPages(2);
  last.setCurrentPage(1);
  last.setBounds({0, 0, 1, 1});
  // The 1x1 size is not kept: the control takes what two pages need, 2 * 4 + 12 + 44 = 64 wide.
  EXPECT_EQ(last.bounds().size, (phone::Size{64, 44}));
  int changes = 0;
  last.addAction([&] { ++changes; }, phone::ControlEvents::ValueChanged);
  phone::Touch t;
  // One short of the right edge, x = 63 of 64, and so in the right half.
  t.locationInWindow = {last.bounds().width() - 1, 1};
  last.touchesEnded({t}, phone::Event{});
  EXPECT_EQ(last.currentPage(), 1);
  EXPECT_EQ(changes, 1);
}

TEST(BillStatusNames, KnownCodesAndNothingElse) {
  kiv::BaseDetailVC detail;
  EXPECT_EQ(detail.billStatusNameForKey("HANGUP"), "挂起");
  EXPECT_EQ(detail.billStatusNameForKey("ACCEPT"), "待接单");
  // Case counts: "accept" is not "ACCEPT", and an unknown code gives no name at all.
  EXPECT_FALSE(detail.billStatusNameForKey("accept"));
}

}  // namespace
