// Paging through the four bill lists as zhangwei with the back office's paged
// fixture (tools/backoffice/fixtures/paged_bills.json, more than thirty bills
// in every module): the load-more row after the first and the second page
// only, each tap on it asking for the next fifteen bills.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "KivSDK/core/ScreenRegistry.h"
#include "client/workorder/BaseBillListVC.h"
#include "platform/ui/navigation_controller.h"
#include "screens/bnet_support.h"
#include "support/cusfault_support.h"

namespace {

// Filled by position in the tests, so the order of the members is part of their calls.
struct Module {
  const char* name;  // of the pictures
  const char* screen;
  const char* listCode;
  // The key that tells the pages apart, and its value for pages 1 to 3.
  const char* pageKey;
  std::vector<std::string> pageValues;
  // Has to lie between 31 and 45, as pageThrough expects two full pages and a third that ends the
  // list.
  int total;
};

class BillPaging : public bnetsupport::BnetScreenTest {
 protected:
  // A file that cannot be opened gives an empty string, not a failure at this point.
  static std::string pagedFixture() {
    std::ifstream file(std::string(KIV_SOURCE_DIR) + "/tools/backoffice/fixtures/paged_bills.json");
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
  }
  testsupport::Json requestsOf(const std::string& code) {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/requests?code=" + code);
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or("{}"))["requests"];
  }
  // Scrolls to the last row first, because the button may not exist while its cell is off screen;
  // gives null if there is none. The table needs at least one row, or the row index would be -1.
  phone::Button* loadMoreButton(kiv::BaseBillListVC& list) {
    auto* table = list.baseTableView().get();
    table->scrollToRow({0, table->numberOfRows(0) - 1}, phone::TableViewScrollPosition::Bottom, false);
    ui->settle();
    return ui->findButton(kiv::Global::lang("loadMore"));
  }

  void pageThrough(const Module& m) {
    ASSERT_TRUE(testsupport::postControl(*server, "/control/bills", pagedFixture()));
    // Requests already logged are counted first, so that the comparison at the end covers this
    // screen's own.
    size_t before = requestsOf(m.listCode).size();
    auto list = std::dynamic_pointer_cast<kiv::BaseBillListVC>(kiv::createScreen(m.screen));
    ASSERT_TRUE(list) << m.screen;
    ui->show(std::make_shared<kiv::CommonNC>(list));
    for (int page = 1; page <= 3; ++page) {
      // For 35 bills this gives 15, 30 and 35.
      int expected = std::min(15 * page, m.total);
      // Count and pending flag are both awaited, so the tap does not come while a page is still on
      // its way.
      ASSERT_TRUE(waitFor([&] { return list->loadedCount() == expected && !list->isPagePending(); }))
          << m.screen << " page " << page << ": " << list->loadedCount() << " rows";
      ui->wait(1.6);
      EXPECT_EQ(list->totalCount(), m.total);
      EXPECT_EQ(list->currentPage(), page);
      auto* table = list->baseTableView().get();
      auto* more = loadMoreButton(*list);
      if (page < 3) {
        // With 15 bills loaded the table has 16 rows, and row 15 is the load-more row.
        EXPECT_EQ(table->numberOfRows(0), expected + 1) << m.screen << " page " << page;
        EXPECT_TRUE(list->isLoadMoreRow({0, expected}));
        ASSERT_TRUE(more) << m.screen << " page " << page;
        if (page == 1) snapshot(std::string("paging_") + m.name + "_load_more");
        // This tap starts the page that the next round waits for.
        ASSERT_TRUE(ui->tap(*more));
      } else {
        EXPECT_EQ(table->numberOfRows(0), m.total) << m.screen;
        EXPECT_FALSE(more) << m.screen << ": a load-more row after the last page";
        snapshot(std::string("paging_") + m.name + "_last_page");
      }
    }
    auto sent = requestsOf(m.listCode);
    std::vector<std::string> values;
    for (size_t i = before; i < sent.size(); ++i) values.push_back(sent[i]["request"]["service"][m.pageKey].string);
    // One value for each page in order; a page asked twice or skipped would change the list.
    EXPECT_EQ(values, m.pageValues) << m.screen;
    EXPECT_FALSE(ui->alert()) << m.screen << ": " << alertMessage();
  }
};

TEST_F(BillPaging, CustomerFaults) {
  pageThrough({"cusfault", "CusfaultBillListVC", "interfaceBO.saTaskInfoList_iphone", "begin", {"0", "15", "30"}, 35});
}

TEST_F(BillPaging, NetworkFaults) {
  // The third page brings the last 8 of 38 bills.
  pageThrough({"netfault", "NetfaultBillListVC", "monBillDealService.queryDealTask_iphone", "begin",
               {"0", "15", "30"}, 38});
}

TEST_F(BillPaging, Broadband) {
  // The broadband list counts its pages ("begin" stays "0").
  pageThrough({"bnet", "BnetBillListVC", "interfaceBO.saTaskInfoList_iphone", "PAGE", {"1", "2", "3"}, 39});
}

TEST_F(BillPaging, ServiceOpening) {
  pageThrough({"opening", "OpenBillListVC", "iphone_openInterfaceBO.queryBillList", "begin", {"0", "15", "30"}, 38});
}

}  // namespace
