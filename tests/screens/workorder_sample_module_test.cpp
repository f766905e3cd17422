// A small bill module of the tests' own on the work-order framework, against
// the test back office: a paged list (paging to the end, a failed page
// retried, a refresh racing a late reply, search, rows that open), a detail
// whose menu holds the signed-in user's rights, and the transfer form.
#include <gtest/gtest.h>

#include "KivSDK/core/Global.h"
#include "KivSDK/data/InterfaceModel.h"
#include "KivSDK/user/LoginBO.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BaseBillListVC.h"
#include "client/workorder/BaseDetailVC.h"
#include "client/workorder/BaseParser.h"
#include "client/workorder/ChangeDispatchVC.h"
#include "client/workorder/CommonService.h"
#include "platform/foundation/credential_store.h"
#include "support/json.h"
#include "support/screen_fixture.h"

namespace {

// Names the interface in the stored template, in its ServCode and in the list's request. The
// tests' control messages spell the same text out, so a change here has to be made there too.
constexpr const char* kListCode = "test_billList";
// With the seven bills of the fixture this gives a page of 5 and a last page of 2.
constexpr int kPageSize = 5;

// Counts both outcomes, so that signIn can stop waiting on either one and then tell which it was.
struct SignInOutcome : kiv::BODelegate {
  int successes = 0, faults = 0;
  void handleCallback(const std::any&) override { ++successes; }
  void handleFault(const std::shared_ptr<kiv::ResponseFaultModel>&) override { ++faults; }
};

// The page reply: "totalCount" and one "bill" per record under "data_info".
class SampleListParser : public kiv::BaseParser {
 public:
  // The base parser runs first because returned() is asked about the reply's status straight
  // after. Each early return leaves rows unset, which reloadArrayFormXML treats as a failed page.
  void parserBodyNode(xmlNodePtr body) override {
    kiv::BaseParser::parserBodyNode(body);
    if (!returned(kiv::kStatusOK)) return;
    auto infos = kiv::billxml::select(body, "data_info");
    if (infos.empty()) return;
    // A missing totalCount reads as 0; text that is present has to start with a number, as
    // std::stoi throws otherwise.
    total = std::stoi(kiv::billxml::firstChildText(infos.back(), "totalCount").value_or("0"));
    // Set before the loop, so a good reply without bills gives an empty list and not "no rows".
    rows.emplace();
    for (xmlNodePtr bill : kiv::billxml::select(infos.back(), "bill")) {
      kiv::Row row;
      // Every key gets a value, "" when its node is missing, so the later at() calls on these six
      // keys cannot throw.
      for (const char* key : {"taskId", "billSn", "customerName", "taskStatus", "faultDesc", "dealObjectGroup"})
        row[key] = kiv::billxml::firstChildText(bill, key).value_or("");
      rows->push_back(row);
    }
  }
  int total = 0;
  std::optional<std::vector<kiv::Row>> rows;
};

class SampleDetail;

// A page goes round like this: loadDataWithPage sends the request, reloadArrayFormXML turns the
// reply into records, and the table callbacks read them back through row().
class SampleList : public kiv::BaseBillListVC {
 public:
  SampleList() { setTitle("样例工单"); }
  const char* className() const override { return "SampleList"; }
  std::string keyword;
  // Pages count from 1. The page is noted before the reply is known, so a failed page has to be
  // taken back, which AFailedPageKeepsTheRowsAndIsAskedAgain checks. The keys are the placeholder
  // names of the template stored in SetUp.
  void loadDataWithPage(int page) override {
    setCurrentPage(page);
    getListData({{"module", kiv::Value("cusfault")},
                 {"pageNo", kiv::Value(std::to_string(page))},
                 {"pageSize", kiv::Value(std::to_string(kPageSize))},
                 {"keyword", kiv::Value(keyword)}},
                kListCode);
  }
  // No text, an unreadable reply and a refused one all give nullopt, and the total is then left as
  // it was. Each record is wrapped as a kiv::Row, the exact type that row() casts back to.
  std::optional<std::vector<std::any>> reloadArrayFormXML(const std::optional<std::string>& xml) override {
    if (!xml) return std::nullopt;
    auto parser = kiv::BaseParser::parse<SampleListParser>(kiv::BaseParser::deleteThreeBlanks(*xml));
    if (!parser || !parser->rows) return std::nullopt;
    setTotalCount(parser->total);
    std::vector<std::any> out(parser->rows->begin(), parser->rows->end());
    return out;
  }
  // The pointer form of any_cast gives null for another type where the reference form would throw.
  // Callers test for null, since a row of the table need not have a record: the load-more row has
  // none.
  const kiv::Row* row(int index) const {
    const std::any* r = recordAt(index);
    return r ? std::any_cast<kiv::Row>(r) : nullptr;
  }
  std::shared_ptr<kiv::TierGroupCell> mainTableSetItem(phone::TableView&, std::shared_ptr<kiv::TierGroupCell> item,
                                                       phone::IndexPath p) override {
    if (const kiv::Row* r = row(p.row)) item->itemText()->setText(r->at("billSn") + " " + r->at("customerName"));
    return item;
  }
  // The two are the lines itemSetSubItem fills, status and fault, so both methods have to change
  // together.
  int mainTableNumberOfSubItemsforItem(phone::TableView&, kiv::TierGroupCell&, phone::IndexPath p) override {
    return row(p.row) ? 2 : 0;
  }
  // Two indexes are at work: the group's own row finds the bill, while p.row picks the line within
  // it, 0 for the status and otherwise the fault.
  std::shared_ptr<kiv::TierSubCell> itemSetSubItem(kiv::TierGroupCell& item, std::shared_ptr<kiv::TierSubCell> sub,
                                                   phone::IndexPath p) override {
    if (const kiv::Row* r = row(item.groupIndexPath().row)) {
      auto label = std::make_shared<phone::Label>(phone::Rect{40, 4, 260, 20});
      label->setFont(phone::Font::system(12));
      label->setText(p.row == 0 ? "状态: " + r->at("taskStatus") : r->at("faultDesc"));
      sub->contentView()->addSubview(label);
    }
    return sub;
  }
  void doSearch(const std::string& text) override {
    // Kept in the member because loadDataWithPage reads it each time: later pages and refreshes
    // then stay within the same search.
    keyword = text;
    startOverForSearch();
  }
  // Records and total are emptied before the reload, so the table shows nothing of the old query
  // while page 1 of the new one is on its way.
  void startOverForSearch() {
    setTotalCount(0);
    tableArray().clear();
    baseTableView()->reloadData();
    loadDataWithPage(1);
  }
  // Defined below SampleDetail, because creating the detail needs the complete type.
  void gotoNextWithIndexPath(phone::IndexPath p) override;
};

// The detail: two tabs and the actions of the bill's state that the user holds.
class SampleDetail : public kiv::BaseDetailVC, public kiv::ComListTarget {
 public:
  explicit SampleDetail(kiv::Row bill) : bill_(std::move(bill)) {
    setTitle("工单详情");
    setTotalPage(2);
    registerAction("acceptBill", [this](phone::Trackable*, const phone::Event*) {
      ran.push_back("acceptBill");
      if (menuBar()) menuBar()->dismiss();
    });
    // Closes the menu, then asks for the people of the bill's group. The form does not open here
    // but in callback4List, once the reply is in.
    registerAction("changeDispatch", [this](phone::Trackable*, const phone::Event*) {
      if (menuBar()) menuBar()->dismiss();
      auto list = std::make_shared<kiv::ComListService>();
      list->setListNodeName("userVOs/userVO");
      list->callService({{"orgId", kiv::Value(bill_.at("dealObjectGroup"))}},
                        "coInterfaceBO.selectAllUserByOrgId_iphone", this);
    });
  }
  const char* className() const override { return "SampleDetail"; }
  void viewDidLoad() override {
    // The base class sets itself up first; page 0 is built on top of that.
    kiv::BaseDetailVC::viewDidLoad();
    initContentView(0);
  }
  std::shared_ptr<phone::Label> labelFor(kiv::SlidingTabsControl&, unsigned index) override {
    auto label = std::make_shared<phone::Label>();
    label->setText(index == 0 ? "基本信息" : "处理过程");
    return label;
  }
  void getContentView(phone::View& page, int index) override {
    auto label = std::make_shared<phone::Label>(phone::Rect{20, 20, 280, 60});
    // The first page joins two texts with a line break, so the label must not be held to one line.
    label->setNumberOfLines(0);
    label->setText(index == 0 ? bill_.at("billSn") + "\n" + bill_.at("faultDesc") : "暂无处理过程");
    page.addSubview(label);
  }
  // The signed-in user of the tests holds the first two. The third is there to be left out, so the
  // menu shows two items and the transfer is at index 1.
  std::optional<std::vector<std::string>> getMenuItemCodes() override {
    return std::vector<std::string>{"IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE", "IDM_PDA_IPHONE_ZUR40_USERBILL_DISPATCH",
                                    "IDM_NOT_HELD_BY_ANYONE"};
  }
  void callback4List(const std::optional<std::vector<kiv::Row>>& rows, const std::optional<std::string>&) override {
    // Without people there is nobody to transfer to, so no form opens.
    if (!rows || rows->empty()) return;
    auto form = std::make_shared<kiv::ChangeDispatchVC>();
    // firstValue is a name, not an id: the first person of the reply is offered as the starting
    // choice.
    form->initData(kiv::Value::Map{{"firstValue", kiv::Value(rows->front().at("userName"))},
                                   {"taskId", kiv::Value(bill_.at("taskId"))},
                                   {"taskSn", kiv::Value("1")},
                                   {"billType", kiv::Value("2")}});
    // Ids travel with the names because names repeat: group ORG0103 has two people called 张伟.
    std::vector<kiv::Dealobject> people;
    for (const auto& r : *rows) people.push_back({r.at("userId"), r.at("userName")});
    form->setDealobjectMap(people);
    // Kept so that the test can wait for the form and then work on it.
    transfer = form;
    form->pushViewControllerFromSuperVC(*this, false);
  }
  // The detail's own copy, so a refresh that empties the list's records does not reach it.
  kiv::Row bill_;
  std::vector<std::string> ran;
  std::shared_ptr<kiv::ChangeDispatchVC> transfer;
};

void SampleList::gotoNextWithIndexPath(phone::IndexPath p) {
  const kiv::Row* r = row(p.row);
  // A row without a record opens nothing.
  if (!r) return;
  auto detail = std::make_shared<SampleDetail>(*r);
  detail->pushViewControllerFromSuperVC(*this, false);
}

// Gives each test a back office with seven customer-fault bills and the request template of the
// list. The helpers work on list and nav, which are null until showList has run.
class SampleModule : public testsupport::BackOfficeScreenTest {
 protected:
  void SetUp() override {
    // The base class goes first, as addBills below already talks to the server.
    testsupport::BackOfficeScreenTest::SetUp();
    phone::CredentialStore::resetShared(phone::CredentialStore::Backend::File);
    // The sample list's request template.
    kiv::InterfaceModel tmpl;
    tmpl.interfaceCode = kListCode;
    // SampleList passes the values for the four placeholders in the body. Time, AuthCode and
    // Operator are not among what it passes.
    tmpl.parameterTmp = std::string("<Root><Header><Time>{{Time}}</Time><ServCode>") + kListCode +
                        "</ServCode><AuthCode>{{AuthCode}}</AuthCode><Operator>{{Operator}}</Operator></Header>"
                        "<Body><service><module>{{module}}</module><pageNo>{{pageNo}}</pageNo>"
                        "<pageSize>{{pageSize}}</pageSize><keyword>{{keyword}}</keyword></service></Body></Root>";
    // A fatal failure in SetUp keeps googletest from running the test body, so no test starts
    // without its template.
    ASSERT_TRUE(kiv::InterfaceBO().add(tmpl));
    addBills(4);
  }
  void TearDown() override {
    // A test that stops halfway can leave a box open; it is closed here, before the base class
    // takes the rest down.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    ui->settle();
    phone::CredentialStore::resetShared();
    testsupport::BackOfficeScreenTest::TearDown();
  }
  // Four more customer-fault bills besides the fixture's three: seven in all.
  void addBills(int n) {
    std::string upsert;
    for (int i = 0; i < n; ++i) {
      if (i) upsert += ",";
      // The index makes each record distinct: i = 2 gives CT-S2 and KF-SAMPLE-2, the one bill that
      // the search test finds.
      upsert += R"({"taskId":"CT-S)" + std::to_string(i) + R"(","billSn":"KF-SAMPLE-)" + std::to_string(i) +
                R"(","taskStatus":"s_repair_receive","customerName":"样例客户","faultDesc":"样例故障","dealObjectGroup":"ORG0103"})";
    }
    ASSERT_TRUE(post("/control/bills", R"({"module":"cusfault","upsert":[)" + upsert + "]}"));
  }
  // True only when the request went through and the status is in the 200s: 204 / 100 is 2, 302 /
  // 100 is 3.
  bool post(const std::string& path, const std::string& json) {
    phone::HttpRequest req;
    req.url = server->url(path);
    req.headers = {{"Content-Type", "application/json"}};
    req.body = json;
    phone::HttpResponse response;
    return phone::HttpConnection::sendSynchronous(req, &response) && response.status / 100 == 2;
  }
  // Reads the state as the server holds it, including the "actions" it recorded. A request that
  // fails is parsed as empty text.
  testsupport::Json bills() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/bills?module=cusfault");
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  // Counts the logged requests of every interface, not just list pages, which is why tests compare
  // with an earlier count. Control posts are not in it: PagesLoadToTheEnd expects exactly 2
  // although addBills has posted before.
  size_t listRequests() {
    return testsupport::Json::parse(server->requests())["requests"].size();
  }
  void signIn() {
    auto outcome = std::make_shared<SignInOutcome>();
    auto bo = std::make_shared<kiv::LoginBO>();
    bo->setDelegate(outcome);
    bo->login("zhangwei", "Zw#field2026", kiv::LoginBO::deviceIdentifier(), "");
    // Lets go of the login object before the reply is in; the outcome has to arrive all the same.
    bo.reset();
    // Either outcome ends the wait, so a refused sign-in fails at the next line at once and not
    // after 30 seconds.
    ASSERT_TRUE(phone::RunLoop::main().runUntil([&] { return outcome->successes + outcome->faults > 0; }, 30));
    ASSERT_EQ(outcome->successes, 1);
  }
  // Returns whether the condition came true in time; the extra wait runs in both cases. With a
  // condition that is never true it serves as a plain pause of the given length.
  bool waitFor(const std::function<bool()>& done, double seconds = 20) {
    bool ok = phone::RunLoop::main().runUntil(done, seconds);
    ui->wait(0.2);  // the busy overlay goes 0.1 s after a reply
    return ok;
  }
  std::shared_ptr<SampleList> showList() {
    list = std::make_shared<SampleList>();
    nav = std::make_shared<kiv::CommonNC>(list);
    ui->show(nav);
    // Waits for the first page to be in and settled. EXPECT is used because ASSERT only works in
    // functions that return void.
    EXPECT_TRUE(waitFor([&] { return list->loadedCount() > 0 && !list->isPagePending(); }));
    return list;
  }
  // Counts table rows, including the load-more row: 6 when 5 of the 7 bills are loaded.
  // loadedCount() counts the records alone.
  int rows() { return list->baseTableView()->numberOfRows(0); }
  // Records fill rows 0 to loadedCount() - 1, so the load-more row is the one right after them.
  // Null when the table has no cell there, as on the last page.
  phone::Button* loadMoreButton() {
    auto* cell = list->baseTableView()->cellForRow({0, list->loadedCount()});
    return cell ? cell->viewWithTag<phone::Button>(998) : nullptr;
  }
  std::shared_ptr<SampleList> list;
  std::shared_ptr<kiv::CommonNC> nav;
};

TEST_F(SampleModule, PagesLoadToTheEnd) {
  showList();
  EXPECT_EQ(list->loadedCount(), kPageSize);
  EXPECT_EQ(list->totalCount(), 7);
  EXPECT_EQ(rows(), kPageSize + 1);  // the load-more row
  snapshot("workorder_sample_list_first_page");
  // Brings the load-more row into view, so that it has a cell whose button can be tapped.
  list->baseTableView()->scrollToRow({0, kPageSize}, phone::TableViewScrollPosition::Bottom, false);
  ui->settle();
  ASSERT_TRUE(loadMoreButton());
  EXPECT_TRUE(ui->tap(*loadMoreButton())) << ui->dump();
  // A second tap while the page is on its way asks for nothing more.
  if (auto* again = loadMoreButton()) ui->tap(*again);
  ASSERT_TRUE(waitFor([&] { return !list->isPagePending(); }));
  EXPECT_EQ(list->loadedCount(), 7);
  EXPECT_EQ(rows(), 7);
  EXPECT_EQ(list->currentPage(), 2);
  // One request for each page; a third would come from the second tap.
  EXPECT_EQ(testsupport::Json::parse(server->requests())["requests"].size(), 2u);
  snapshot("workorder_sample_list_last_page");
}

TEST_F(SampleModule, AFailedPageKeepsTheRowsAndIsAskedAgain) {
  showList();
  // Only the next list request fails, so the second try further down gets its page.
  ASSERT_TRUE(server->control(R"({"code":"test_billList","mode":"fault","times":1})"));
  // Calls the handler directly, with no scrolling needed. The button is a temporary that lives
  // only until this statement ends.
  list->loadMore(*phone::Button::make(phone::ButtonType::Custom));
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), kiv::Global::lang("loadFailed"));
  // The failure is reported once, not by a pile of boxes.
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  EXPECT_EQ(list->loadedCount(), kPageSize);
  // The request had moved the page to 2. It has to be back at 1, or the next loadMore would ask
  // for page 3 and skip two bills.
  EXPECT_EQ(list->currentPage(), 1);
  snapshot("workorder_sample_list_failed_page");
  ui->pressAlertButton("确定");
  waitFor([&] { return false; }, 0.3);
  list->loadMore(*phone::Button::make(phone::ButtonType::Custom));
  ASSERT_TRUE(waitFor([&] { return list->loadedCount() == 7; }));
  EXPECT_EQ(list->currentPage(), 2);
  EXPECT_FALSE(ui->alert());
}

TEST_F(SampleModule, ARefreshDropsTheLateReplyOfTheQueryItReplaced) {
  showList();
  // Holds back the reply of page 2 for 1.5 seconds, long enough for the refresh to overtake it.
  ASSERT_TRUE(server->control(R"({"code":"test_billList","mode":"delay","seconds":1.5,"times":1})"));
  list->loadMore(*phone::Button::make(phone::ButtonType::Custom));
  ASSERT_TRUE(list->isPagePending());
  list->rightControl()->tapSegment(1);  // refresh: page 1 again
  // The three are the first page, the delayed page 2 and the refreshed page 1.
  ASSERT_TRUE(waitFor([&] { return listRequests() >= 3; }));
  // Wait past the late reply of page 2.
  waitFor([&] { return false; }, 2.5);
  // Had the late rows been added, the count would be 7.
  EXPECT_EQ(list->loadedCount(), kPageSize) << "page 2's late rows were dropped";
  EXPECT_EQ(list->currentPage(), 1);
  EXPECT_EQ(rows(), kPageSize + 1);
}

TEST_F(SampleModule, SearchAndRowsThatOpen) {
  showList();
  list->rightControl()->tapSegment(0);
  ui->settle();
  ASSERT_TRUE(list->searchToolBar());
  EXPECT_EQ(list->searchToolBar()->frame().y(), 0);
  ui->typeInto(*list->billSearchBar()->textField(), "SAMPLE-2");
  list->searchBarSearchButtonClicked(*list->billSearchBar());
  // The search empties the list first, so a count of 1 can only come from the new reply.
  ASSERT_TRUE(waitFor([&] { return list->loadedCount() == 1 && !list->isPagePending(); }));
  EXPECT_EQ(list->row(0)->at("billSn"), "KF-SAMPLE-2");
  // One row and no load-more row, since the total is now 1.
  EXPECT_EQ(rows(), 1);
  snapshot("workorder_sample_list_search");
  list->showSearchButtonPressed(nullptr);  // the toolbar goes
  ui->settle();
  EXPECT_FALSE(list->searchToolBar()->superview());

  list->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  // Open, the row is 80 for the bill, 28 for each of its two lines and 1 more: 137. The second
  // selection below closes it to 80 again.
  EXPECT_EQ(list->baseTableView()->rectForRow({0, 0}).height(), 80 + 28 * 2 + 1);
  auto* cell = dynamic_cast<kiv::TierGroupCell*>(list->baseTableView()->cellForRow({0, 0}));
  ASSERT_TRUE(cell);
  EXPECT_EQ(cell->selectableCellState(), 1);
  snapshot("workorder_sample_list_open_row");
  list->baseTableView()->userSelectRow({0, 0});
  ui->settle();
  EXPECT_EQ(list->baseTableView()->rectForRow({0, 0}).height(), 80);
}

TEST_F(SampleModule, TheDetailOffersTheUsersRightsAndTransfersToTheRightPerson) {
  signIn();
  showList();
  // Taken after the first page, so it is the base for the requests that the rest of the test
  // causes.
  size_t before = listRequests();
  // The detail of the fourth bill (group ORG0103: two people named 张伟).
  list->gotoNextWithIndexPath({0, 3});
  ui->settle();
  auto* detail = dynamic_cast<SampleDetail*>(nav->topViewController());
  ASSERT_TRUE(detail);
  ASSERT_TRUE(detail->tabs());
  ui->tap(*detail->tabs()->buttons()[1]);
  ui->settle();
  snapshot("workorder_sample_detail_second_tab");
  ui->tap(*detail->rightButton());
  ui->settle();
  ASSERT_TRUE(detail->menuBar());
  std::vector<std::string> titles;
  for (const auto& item : detail->menuBar()->items()) titles.push_back(item->title());
  EXPECT_EQ(titles.size(), 2u) << "the code nobody holds is left out";
  snapshot("workorder_sample_detail_menu");
  // Runs changeDispatch. The wait that follows spans the request for the people and the push of
  // the form in callback4List.
  ui->tap(*detail->menuBar()->items()[1]->containView());
  ASSERT_TRUE(waitFor([&] { return detail->transfer && nav->topViewController() == detail->transfer.get(); }));
  auto form = detail->transfer;
  ASSERT_EQ(form->dealobjectMap().size(), 2u);
  // Choose the second 张伟 and send.
  auto* row = form->radioItem();
  ASSERT_TRUE(row);
  form->manager()->tableView()->userSelectRow({0, 0});
  ui->settle();
  auto* options = dynamic_cast<phone::FormOptionsController*>(nav->topViewController());
  ASSERT_TRUE(options);
  // The two options read the same, so only the index can tell them apart from here on.
  EXPECT_EQ(options->options(), (std::vector<std::string>{"张伟", "张伟"}));
  options->choose(1);
  ui->settle();
  EXPECT_EQ(form->chosen(), 1u);
  form->remarkTextItem()->setValue(std::string("请协助处理"));
  snapshot("workorder_sample_transfer_form");
  ui->tap(*form->rightButton());
  ASSERT_TRUE(waitFor([&] { return ui->alert() != nullptr; }));
  EXPECT_EQ(ui->alert()->message(), "转派成功！");
  snapshot("workorder_sample_transfer_done");
  auto state = bills();
  const auto& actions = state["actions"];
  ASSERT_GE(actions.size(), 1u);
  // The newest action is the last one recorded.
  EXPECT_EQ(actions[actions.size() - 1]["action"].string, "dispatch");
  // The id of the second 张伟. This shows that the chosen index reached the server, as looking the
  // person up by name could have found the other one.
  EXPECT_EQ(actions[actions.size() - 1]["params"]["nextOperator"].string, "U1005");
  EXPECT_EQ(actions[actions.size() - 1]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(actions[actions.size() - 1]["params"]["operateWay"].string, "PDA");
  EXPECT_EQ(actions[actions.size() - 1]["params"]["loginName"].string, "zhangwei");
  EXPECT_EQ(actions[actions.size() - 1]["params"]["remark"].string, "请协助处理");
  // Comes from the data that callback4List put into the form, not from anything entered here.
  EXPECT_EQ(actions[actions.size() - 1]["params"]["taskSn"].string, "1");
  ui->pressAlertButton("确定");
  ui->settle();
  EXPECT_EQ(nav->topViewController(), detail);
  // Back to the list: page 1 is asked again.
  nav->popViewController(false);
  // The transfer itself makes two requests, one for the people and one for the dispatch. Only a
  // third, more than before + 2, is the list asking again.
  ASSERT_TRUE(waitFor([&] { return listRequests() > before + 2 && !list->isPagePending(); }));
  EXPECT_EQ(list->loadedCount(), kPageSize);
}

TEST_F(SampleModule, TheTransferFormChecksItsInput) {
  signIn();
  // Each case has one thing wrong and the rest in order, so the message can be traced to a single
  // check. The third differs from a good form only in its kind, "5" in place of "2".
  struct Case {
    const char* name;
    std::string remark, billType, firstValue;
    std::string message;
  } cases[] = {
      {"no remark", "", "2", "张伟", "请填写备注！"},
      {"nobody chosen", "备注", "2", "不在组内", "请选择转派人员！"},
      {"a kind not served", "备注", "5", "张伟", "该类工单不能转派！"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    auto form = std::make_shared<kiv::ChangeDispatchVC>();
    ui->show(std::make_shared<kiv::CommonNC>(form));
    form->initData(kiv::Value::Map{{"firstValue", kiv::Value(c.firstValue)},
                                   {"taskId", kiv::Value("CT-S0")},
                                   {"billType", kiv::Value(c.billType)}});
    // Both people carry the name 张伟, so the first value 不在组内 matches nobody and leaves the choice
    // open.
    form->setDealobjectMap({{"U1001", "张伟"}, {"U1005", "张伟"}});
    form->remarkTextItem()->setValue(c.remark);
    // Counted after the form is filled, so that only the tap on the right button is measured.
    size_t before = listRequests();
    ui->tap(*form->rightButton());
    ui->settle();
    ASSERT_TRUE(ui->alert());
    EXPECT_EQ(ui->alert()->message(), c.message);
    // Closes this case's message, or the next round could find it and take it for its own.
    ui->pressAlertButton("确定");
    ui->settle();
    EXPECT_EQ(listRequests(), before) << "nothing was sent";
  }
}

}  // namespace
