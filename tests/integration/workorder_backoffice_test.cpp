// The bill framework against the bill back office: an action changes the
// bill there, the dictionary and member queries, the fault causes fetched,
// stored and answered from the table, the synchronisation of the cause set,
// the organisation and dictionary-item lookups, the operation record of a
// call, and the pending counts, cause codes and circuits read by their parsers.
#include <gtest/gtest.h>

#include <set>

#include "KivSDK/core/SqlDataManager.h"
#include "KivSDK/data/DataManager.h"
#include "KivSDK/data/VersionModel.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/CoInterfaceBO.h"
#include "client/workorder/ComFormVC.h"
#include "client/workorder/CommonService.h"
#include "client/workorder/DictionaryItemBI.h"
#include "client/workorder/FaultCauseBO.h"
#include "client/workorder/LookupParsers.h"
#include "client/workorder/WorkOrderClasses.h"
#include "platform/ui/alert.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/window.h"
#include "support/backoffice_fixture.h"

using testsupport::Json;

namespace {

// Drives the work-order services against the bill back office and checks both what they report and
// what the server recorded. This listener implements the six callback interfaces involved, so one
// type can receive the outcome of all the services that report to a target or delegate. A test
// hands a listener to a service, starts the request, runs the main loop until calls rises, and
// then reads the stored result. The fixture supplies the signed-in user, the window and the
// database the services rely on, and reads the server's bills and requests through its control
// addresses.
struct Listener : kiv::CommonServiceTarget,
                  kiv::DictionaryItemTarget,
                  kiv::ComListTarget,
                  kiv::CoInterfaceDelegate,
                  kiv::FaultCauseDelegate,
                  kiv::DictionaryItemDelegate {
  // Counts callbacks of every kind, so a test can wait for the first one and also notice a second.
  int calls = 0;
  bool ok = false;
  kiv::Value::Map dataMap;
  std::optional<kiv::DictionaryItems> items;
  std::optional<std::vector<kiv::Row>> rows;
  kiv::Organisations organisations;
  kiv::FaultCauses causes;
  kiv::OptionTable table;
  // Holds the failure text, or for list queries the code that came with the answer.
  std::optional<std::string> message;

  void callback(bool success, const kiv::Value::Map& map) override { ++calls, ok = success, dataMap = map; }
  // This interface has no failure callback; a missing list is the only sign of one.
  void getDicArray(const std::optional<kiv::DictionaryItems>& i) override { ++calls, ok = bool(i), items = i; }
  void callback4List(const std::optional<std::vector<kiv::Row>>& r, const std::optional<std::string>& code) override {
    ++calls, ok = bool(r), rows = r, message = code;
  }
  void coInterfaceDidLoad(const kiv::Organisations& o) override { ++calls, ok = true, organisations = o; }
  void coInterfaceLoadFailed(const std::optional<std::string>& m) override { ++calls, ok = false, message = m; }
  void faultCaueDidLoad(const kiv::FaultCauses& c) override { ++calls, ok = true, causes = c; }
  void faultCaueLoadFailed(const std::optional<std::string>& m) override { ++calls, ok = false, message = m; }
  void dictionaryItemDidLoad(const kiv::OptionTable& t) override { ++calls, ok = true, table = t; }
  void dictionaryItemLoadFailed(const std::optional<std::string>& m) override { ++calls, ok = false, message = m; }
};

// Sets up what the work-order classes take from their surroundings and offers two views of the
// result: the server's state over HTTP and the local cause table.
class WorkorderBackOfficeTest : public testsupport::BackOfficeTest {
 protected:
  // The base must be set up before the user and the database are replaced. The window is there for
  // the message boxes and the overlay that some calls show.
  void SetUp() override {
    BackOfficeTest::SetUp();
    window = std::make_shared<phone::Window>();
    window->makeKeyAndVisible();
    auto user = std::make_shared<kiv::UserModel>();
    user->userId = "U1001";
    user->loginName = "zhangwei";
    user->mobilePhone = "13800000001";
    user->nativeNetId = "0571";
    kiv::Global::setUser(user);
    kiv::Global::setDB(kiv::SqlDataManager::create());
  }
  void TearDown() override {
    // Closes boxes a test left open, so they do not carry over into the next test.
    for (auto* box : phone::ModalBox::visibleBoxes()) box->pressButton(0);
    window.reset();
    BackOfficeTest::TearDown();
  }
  // Runs the loop a little longer once done is true, so that a second callback still arrives
  // before a test checks that there was exactly one. When the limit runs out it returns as usual,
  // and the caller's expectations have to catch it.
  void wait(const std::function<bool()>& done) {
    phone::RunLoop::main().runUntil(done, 30);
    phone::RunLoop::main().runFor(0.05);
  }
  // Reads the back office's bills, actions and operation records. The query includes its question
  // mark, as in "?module=cusfault".
  Json bills(const std::string& query = "") {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/bills" + query);
    return Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""));
  }
  // The server filters by interface code, so requests made for other purposes do not disturb the
  // counts.
  Json requests(const std::string& code) {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/requests?code=" + code);
    return Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""))["requests"];
  }
  // Gives each row as cause and specialty, such as "FC_LINE@SP_BNET". The fixed order by cause
  // lets a test compare the whole table with a literal list.
  std::vector<std::string> storedCauses() {
    auto db = kiv::Global::DB();
    db->open();
    auto rows = db->query("SELECT * FROM KIV_CL_ZUR_FAULTCAUSE ORDER BY faultCause");
    db->close();
    std::vector<std::string> out;
    for (const auto& r : *rows) out.push_back(r.at("faultCause") + "@" + r.at("specialtyId"));
    return out;
  }
  std::shared_ptr<phone::Window> window;
};

TEST_F(WorkorderBackOfficeTest, AcceptingABillChangesItInTheBackOfficeOnce) {
  kiv::Value::Map params = {{"operateSrc", kiv::Value("13800000001")},
                            {"operateWay", kiv::Value("PDA")},
                            {"loginName", kiv::Value("zhangwei")},
                            {"taskId", kiv::Value("CT20261201001")}};
  // Sends the same acceptance with a new service and a new listener each time, so each count and
  // result belongs to one request.
  auto accept = [&] {
    auto listener = std::make_shared<Listener>();
    auto service = std::make_shared<kiv::CommonService>();
    service->setClassName(listener);
    service->callService(params, "interfaceBO.saReceiveBill_iphone");
    wait([&] { return listener->calls > 0; });
    EXPECT_EQ(listener->calls, 1);
    return listener;
  };
  auto first = accept();
  EXPECT_TRUE(first->ok);
  ASSERT_TRUE(first->dataMap.count("taskStatus"));
  EXPECT_EQ(first->dataMap.at("taskStatus").text(), "s_repair_revert");
  // The bill already left its first state, so the back office refuses, and the listener gets a
  // failure with an empty map.
  auto second = accept();
  EXPECT_FALSE(second->ok);
  EXPECT_TRUE(second->dataMap.empty());

  Json state = bills("?module=cusfault");
  // Two requests went out but only one action is recorded: the refusal left no trace on the bill.
  ASSERT_EQ(state["actions"].size(), 1u);
  EXPECT_EQ(state["actions"][0]["action"].string, "accept");
  EXPECT_EQ(state["actions"][0]["billId"].string, "CT20261201001");
  EXPECT_EQ(state["actions"][0]["params"]["operateSrc"].string, "13800000001");
  EXPECT_EQ(state["bills"]["cusfault"][0]["taskStatus"].string, "s_repair_revert");
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 0u);  // a refused action is the screen's to tell
}

// Stands in for a screen built on the form base and overrides only its callback. The status stays
// empty if the answer carries no taskStatus.
struct AcceptForm : kiv::ComFormVC {
  int calls = 0;
  bool ok = false;
  std::string status;
  void callback(bool success, const kiv::Value::Map& map) override {
    ++calls, ok = success;
    if (auto it = map.find("taskStatus"); it != map.end()) status = it->second.text();
  }
};

TEST_F(WorkorderBackOfficeTest, TheFormBaseHearsTheAnswerOfItsAction) {
  auto form = std::make_shared<AcceptForm>();
  auto service = std::make_shared<kiv::CommonService>();
  // The form is passed as the target itself, with no adapter between it and the service.
  service->setClassName(form);
  service->callService({{"loginName", kiv::Value("zhangwei")}, {"taskId", kiv::Value("CT20261201001")}},
                       "interfaceBO.saReceiveBill_iphone");
  wait([&] { return form->calls > 0; });
  EXPECT_EQ(form->calls, 1);
  EXPECT_TRUE(form->ok);
  EXPECT_EQ(form->status, "s_repair_revert");
}

TEST_F(WorkorderBackOfficeTest, DictionaryAndMemberQueries) {
  auto listener = std::make_shared<Listener>();
  auto dictionary = std::make_shared<kiv::DictionaryItemService>();
  dictionary->setClassName(listener);
  dictionary->callService({{"dictionaryCode", kiv::Value("IDD_SA_FEEDBACK_TYPE")}, {"dictionaryItem", kiv::Value("")}},
                          kiv::DictionaryItemService::kInterfaceCode);
  wait([&] { return listener->calls > 0; });
  ASSERT_TRUE(listener->items);
  ASSERT_EQ(listener->items->size(), 3u);
  EXPECT_EQ(listener->items->at(1)->itemName, "用户要求改约");
  EXPECT_EQ(listener->items->at(1)->itemValue, "02");
  EXPECT_EQ(listener->items->at(1)->itemCode, "RESCHEDULE");
  EXPECT_EQ(listener->items->at(1)->dictionaryCode, "IDD_SA_FEEDBACK_TYPE");

  auto members = std::make_shared<Listener>();
  auto list = std::make_shared<kiv::ComListService>();
  // Names the path to the repeated element, so each userVO under userVOs becomes one row.
  list->setListNodeName("userVOs/userVO");
  list->callService({{"orgId", kiv::Value("ORG0101")}}, "coInterfaceBO.selectAllUserByOrgId_iphone", members);
  wait([&] { return members->calls > 0; });
  ASSERT_TRUE(members->rows);
  ASSERT_EQ(members->rows->size(), 3u);
  // The comparison covers the whole row, so an extra or missing column fails as well.
  EXPECT_EQ(members->rows->at(0), (kiv::Row{{"userName", "张伟"}, {"userId", "U1001"}}));
  EXPECT_FALSE(members->message);

  // An organisation without members is answered once, with no list at all instead of an empty one
  // and with no message. Code using the service has to handle the missing list.
  auto nobody = std::make_shared<Listener>();
  auto empty = std::make_shared<kiv::ComListService>();
  empty->setListNodeName("userVOs/userVO");
  empty->callService({{"orgId", kiv::Value("ORG010101")}}, "coInterfaceBO.selectAllUserByOrgId_iphone", nobody);
  wait([&] { return nobody->calls > 0; });
  EXPECT_EQ(nobody->calls, 1);
  EXPECT_FALSE(nobody->rows);
  EXPECT_FALSE(nobody->message);
}

TEST_F(WorkorderBackOfficeTest, FaultCausesAreFetchedStoredAndThenAnsweredFromTheTable) {
  auto bo = std::make_shared<kiv::FaultCauseBO>();
  ASSERT_TRUE(bo->store({}, ""));  // an empty table
  // One bo serves all the loads while each load gets a listener of its own, so what an earlier
  // load stored is there for the next.
  auto load = [&](const std::string& specialty) {
    auto listener = std::make_shared<Listener>();
    bo->setDelegate(listener);
    bo->loadFaultCause(specialty);
    // Nothing may be reported before loadFaultCause() returns. This holds for causes answered from
    // the table too, so a caller sees the same order of events in both cases.
    EXPECT_EQ(listener->calls, 0);
    wait([&] { return listener->calls > 0; });
    EXPECT_EQ(listener->calls, 1);
    return listener;
  };
  auto fetched = load("SP_BNET");
  ASSERT_TRUE(fetched->ok);
  ASSERT_EQ(fetched->causes.size(), 3u);
  ASSERT_EQ(requests(kiv::FaultCauseBO::kInterfaceCode).size(), 1u);
  EXPECT_EQ(requests(kiv::FaultCauseBO::kInterfaceCode)[0]["request"]["service"]["SpecialtyId"].string, "SP_BNET");
  EXPECT_EQ(storedCauses(), (std::vector<std::string>{"FC_DEVICE@SP_BNET", "FC_LINE@SP_BNET", "FC_LINE_CUT@SP_BNET"}));
  // The set folds equal ids together, so three keys for three causes show that every record got an
  // id of its own.
  std::set<std::string> keys;
  for (const auto& c : fetched->causes) {
    EXPECT_EQ(c->recordId->size(), 36u);
    keys.insert(*c->recordId);
  }
  EXPECT_EQ(keys.size(), 3u);

  // The request count checked after this load is still one, which shows that the stored rows were
  // used.
  auto again = load("SP_BNET");
  EXPECT_EQ(again->causes.size(), 3u);
  EXPECT_EQ(requests(kiv::FaultCauseBO::kInterfaceCode).size(), 1u);  // from the table

  // Another specialty is fetched and stored beside the first one.
  auto ftth = load("SP_FTTH");
  ASSERT_EQ(ftth->causes.size(), 2u);
  // Three causes of SP_BNET plus two of SP_FTTH: storing one specialty must not clear the other.
  EXPECT_EQ(storedCauses().size(), 5u);
  auto db = kiv::Global::DB();
  db->open();
  auto drop = db->query("SELECT parentId FROM KIV_CL_ZUR_FAULTCAUSE WHERE faultCause='FC_DROP'");
  db->close();
  ASSERT_EQ(drop->size(), 1u);
  // A cause without a parent is stored with an empty text, and at() would throw if the column were
  // absent from the row.
  EXPECT_EQ(drop->at(0).at("parentId"), "");

  // Refusals report the status and leave the table as it was.
  auto refused = load("SP_NONE");
  // The message is the status as text, "1" for SP_NONE and "0" for SP_EMPTY. Both arrive as
  // failures, so a status of 0 that brings no causes does not count as a successful load.
  EXPECT_FALSE(refused->ok);
  EXPECT_EQ(refused->message, "1");
  auto none = load("SP_EMPTY");
  EXPECT_FALSE(none->ok);
  EXPECT_EQ(none->message, "0");
  EXPECT_EQ(storedCauses().size(), 5u);
}

TEST_F(WorkorderBackOfficeTest, TheSynchronisedCauseSetReportsItsRealOutcome) {
  // DataManager finds the class by the name in the version record, so the work-order classes must
  // be registered before upgradeData() is called.
  kiv::registerWorkOrderClasses();
  auto version = std::make_shared<kiv::VersionModel>();
  version->className = "FaultCauseBO";
  version->itemId = "sys_faultCause";
  kiv::DataManager manager;
  EXPECT_TRUE(manager.upgradeData(version));
  EXPECT_EQ(storedCauses().size(), 6u);
  // An empty SpecialtyId asks for the causes of all specialties in one request, which is why six
  // rows are stored here.
  EXPECT_EQ(requests(kiv::FaultCauseBO::kInterfaceCode)[0]["request"]["service"]["SpecialtyId"].string, "");

  kiv::FaultCauseBO bo;
  // Starts from an empty table, so any row found after a failed upgrade must have been written by
  // that upgrade.
  ASSERT_TRUE(bo.store({}, ""));
  for (std::string mode : {"fault", "nonxml", "reply_fault", "close"}) {
    // Ends the previous mode before the next one is set, so each failure is tested alone.
    server->reset();
    ASSERT_TRUE(server->control("{\"code\": \"iphone_getFaultcause\", \"mode\": \"" + mode + "\"}"));
    EXPECT_FALSE(bo.upgrade(nullptr, nullptr)) << mode;
    EXPECT_TRUE(storedCauses().empty()) << mode;
  }
  // A server that cannot be reached also has to give false, not only one that answers badly.
  kiv::Global::setServiceIP(std::string("http://127.0.0.1:1"));
  EXPECT_FALSE(bo.upgrade(nullptr, nullptr));
}

TEST_F(WorkorderBackOfficeTest, OrganisationLookups) {
  // Runs one lookup with a fresh object and listener. The lookup is passed in as a function, so
  // the three kinds of query share the waiting.
  auto run = [&](const std::function<void(kiv::CoInterfaceBO&)>& ask) {
    auto listener = std::make_shared<Listener>();
    auto bo = std::make_shared<kiv::CoInterfaceBO>();
    bo->setCoDelegate(listener);
    ask(*bo);
    wait([&] { return listener->calls > 0; });
    return listener;
  };
  auto area = run([](auto& bo) { bo.getOrgInfoByNativeNetId(std::string("0571")); });
  ASSERT_EQ(area->calls, 1);
  ASSERT_EQ(area->organisations.size(), 4u);
  EXPECT_EQ(area->organisations[1]->orgId, "ORG0101");
  EXPECT_EQ(area->organisations[1]->orgName, "城东维护中心");
  EXPECT_EQ(area->organisations[1]->orgType, "2");
  EXPECT_EQ(area->organisations[1]->parentOrgId, "ORG01");
  EXPECT_EQ(area->organisations[1]->treeCode, "0101");

  // An unknown area counts as a success with an empty list, unlike the member query, where no
  // members means no list.
  auto other = run([](auto& bo) { bo.getOrgInfoByNativeNetId(std::string("9999")); });
  EXPECT_EQ(other->calls, 1);
  EXPECT_TRUE(other->ok);
  EXPECT_TRUE(other->organisations.empty());

  // Remembers the number of requests so far, since the lookups above used the same interface code.
  size_t sent = requests(kiv::CoInterfaceBO::kAreaNetworkCode).size();
  auto nothing = std::make_shared<Listener>();
  auto bo = std::make_shared<kiv::CoInterfaceBO>();
  bo->setCoDelegate(nothing);
  // An empty or missing area id sends nothing and calls nobody. There is no callback to wait for,
  // so the loop simply runs for a short while before the counts are compared.
  bo->getOrgInfoByNativeNetId(std::string(""));
  bo->getOrgInfoByNativeNetId(std::nullopt);
  phone::RunLoop::main().runFor(0.1);
  EXPECT_EQ(nothing->calls, 0);
  EXPECT_EQ(requests(kiv::CoInterfaceBO::kAreaNetworkCode).size(), sent);

  auto tree = run([](auto& bo) {
    // The four texts all differ, so swapped arguments would show in the request fields checked
    // below.
    bo.getOrgInfoByOrgId(std::string("ORG0101"), std::string("U1001"), std::string("R"), std::string("B"));
  });
  ASSERT_EQ(tree->organisations.size(), 2u);
  Json service = requests(kiv::CoInterfaceBO::kOrgTreeCode)[0]["request"]["service"];
  EXPECT_EQ(service["UserId"].string, "U1001");
  EXPECT_EQ(service["RightTag"].string, "R");
  EXPECT_EQ(service["BusinessCode"].string, "B");
  auto mine = run([](auto& bo) { bo.getOrgInfoByLoginName(std::string("lina")); });
  ASSERT_EQ(mine->organisations.size(), 1u);
  EXPECT_EQ(mine->organisations[0]->orgId, "ORG0102");
}

TEST_F(WorkorderBackOfficeTest, TheOperationRecordOfACallIsSentAndForgotten) {
  // An empty bill number is refused on the spot: the call returns false and puts up a message box.
  EXPECT_FALSE(kiv::DictionaryItemBI::interfaceRecord(std::string("zhangwei"), std::string(""), std::string("D"),
                                                      std::string("ONE_CALL"), std::nullopt));
  ASSERT_EQ(phone::ModalBox::visibleBoxes().size(), 1u);
  // The box is closed here so that the check at the end, that no box is open, speaks for the later
  // calls alone.
  phone::ModalBox::topBox()->pressButton(0);
  // The return value only says that the record was accepted for sending. The outcome is not
  // reported to the caller, so the test looks at the back office instead.
  EXPECT_TRUE(kiv::DictionaryItemBI::interfaceRecord(std::string("zhangwei"), std::string("BN20261201001"),
                                                     std::string("BN20261201001-01"), std::string("ONE_CALL"),
                                                     std::string("IPHONE客户端记录")));
  // A missing dispatch number or description is sent as empty text.
  EXPECT_TRUE(kiv::DictionaryItemBI::interfaceRecord(std::string("zhangwei"), std::string("BN20261201002"),
                                                     std::nullopt, std::string("ONE_CALL"), std::nullopt));
  wait([&] { return bills()["records"].size() >= 2; });
  Json records = bills()["records"];
  ASSERT_EQ(records.size(), 2u);
  // Both went out at once: they may arrive in either order.
  std::map<std::string, Json> byBill;
  // Keyed by bill number, so the checks do not depend on the order of arrival.
  for (const auto& r : records.array) byBill[r["MAINSN"].string] = r;
  ASSERT_EQ(byBill.size(), 2u);
  EXPECT_EQ(byBill["BN20261201001"]["LOGINNAME"].string, "zhangwei");
  EXPECT_EQ(byBill["BN20261201001"]["ACTIONTYPE"].string, "ONE_CALL");
  EXPECT_EQ(byBill["BN20261201001"]["Dispatchsn"].string, "BN20261201001-01");
  EXPECT_EQ(byBill["BN20261201001"]["ProcDesc"].string, "IPHONE客户端记录");
  EXPECT_EQ(byBill["BN20261201002"]["Dispatchsn"].string, "");
  EXPECT_EQ(byBill["BN20261201002"]["ProcDesc"].string, "");
  // A failed record is only logged.
  ASSERT_TRUE(server->control("{\"code\": \"iphone_insertOperateRecord\", \"mode\": \"fault\"}"));
  // Still returns true although the server answers with a fault, because the fault comes only
  // after the call has returned.
  EXPECT_TRUE(kiv::DictionaryItemBI::interfaceRecord(std::string("zhangwei"), std::string("B3"), std::nullopt,
                                                     std::string("ONE_CALL"), std::nullopt));
  // There is no callback for a record, so the log entry is the only sign that the failure has been
  // handled.
  wait([&] { return logText().find("※SoapFault※") != std::string::npos; });
  EXPECT_NE(logText().find("※SoapFault※"), std::string::npos);
  // The refused record (no bill number) was never sent.
  EXPECT_EQ(requests(kiv::DictionaryItemBI::kRecordCode).size(), 3u);
  EXPECT_EQ(phone::ModalBox::visibleBoxes().size(), 0u);
}

TEST_F(WorkorderBackOfficeTest, ADictionaryItemLookupCoversTheViewWhileItRuns) {
  auto listener = std::make_shared<Listener>();
  auto bi = std::make_shared<kiv::DictionaryItemBI>();
  bi->setDicDelegate(listener);
  // The overlay is placed over this view, so it has to be set before the lookup starts.
  bi->setOperView(window.get());
  // The direct return value is empty because the answer is still on its way; the options arrive
  // through the delegate.
  EXPECT_TRUE(bi->getDictionaryItemValue(std::string("BNET_RESPONSE_TYPE")).empty());
  // Must be checked before the loop runs, since the overlay goes away once the answer is in.
  auto* overlay = phone::ActivityOverlay::shownOver(window.get());
  ASSERT_TRUE(overlay);
  EXPECT_EQ(overlay->labelText(), "正在加载数据...");
  EXPECT_EQ(overlay->style(), phone::ActivityOverlayStyle::Bezel);
  EXPECT_EQ(overlay->bezelWidth(), 180);
  wait([&] { return listener->calls > 0; });
  EXPECT_EQ(listener->calls, 1);
  EXPECT_EQ(listener->table, (kiv::OptionTable{{"R1", "电话响应"}, {"R2", "现场响应"}}));
  EXPECT_FALSE(bi->overlay());
  // The window may still know the overlay for a moment after it is hidden, so both no overlay and
  // one that is no longer shown are accepted.
  EXPECT_FALSE(phone::ActivityOverlay::shownOver(window.get()) &&
               phone::ActivityOverlay::shownOver(window.get())->isShown());
  Json service = requests(kiv::DictionaryItemBI::kDictionaryCode)[0]["request"]["service"];
  EXPECT_EQ(service["LoginName"].string, "zhangwei");
  EXPECT_EQ(service["DictionaryCode"].string, "BNET_RESPONSE_TYPE");
}

TEST_F(WorkorderBackOfficeTest, CountsCauseCodesAndCircuitsAsTheModulesReadThem) {
  // Sends a request without any service class and returns the raw reply text, so that the parsers
  // can be tested on real answers. A reply without text still sets done, which ends the wait and
  // gives an empty result.
  auto fetch = [&](const std::string& code, kiv::Value::Map data) {
    std::optional<std::string> text;
    bool done = false;
    kiv::RequestReceiver::send(code, data, [&](const kiv::SoapResult& r) {
      done = true;
      if (auto t = kiv::replyText(r)) text = *t;
    });
    wait([&] { return done; });
    return text;
  };
  // The counts come back as a table of menu code and number, with the numbers kept as text: "5"
  // and "1".
  auto counts = kiv::BaseParser::parse<kiv::BillCountParser>(
      fetch("iphone_bnetBill_countBill", {{"USERID", kiv::Value("U1001")}}));
  EXPECT_EQ(counts->DicArray,
            (kiv::OptionTable{{"IDB_SVR_BUSNAVIGATE_COMM", "5"}, {"IDB_SVR_BUSNAVIGATE_HANGUP", "1"}}));

  auto causes = kiv::BaseParser::parse<kiv::CodeExtParser>(
      fetch("codeExtensionWSBO.findCauses_iphone", {{"specialtyId", kiv::Value("SP_FTTH")},
                                                    {"codeType", kiv::Value("FAULTCAUSE")},
                                                    {"propertyCode", kiv::Value("WAP")},
                                                    {"value", kiv::Value("Y")},
                                                    {"operateWay", kiv::Value("PDA")}}));
  // The list is optional in this parser, so it is checked for presence before its size is read.
  ASSERT_TRUE(causes->codeExtList);
  ASSERT_EQ(causes->codeExtList->size(), 1u);
  EXPECT_EQ(causes->codeExtList->at(0)->code, "CC_TERM");
  EXPECT_EQ(causes->codeExtList->at(0)->name, "用户终端问题");

  auto circuits = kiv::BaseParser::parse<kiv::ToolsBnetQueryCircuitinfoParser>(
      fetch("iphone_tools_bnet_getCircuitInfo", {{"MAINSN", kiv::Value("BN20261201001")},
                                                 {"DISPSN", kiv::Value("BN20261201001-01")},
                                                 {"CIRCUITID", kiv::Value("CIR-0571-0001")}}));
  ASSERT_EQ(circuits->circuitInfoList.size(), 1u);
  // The fields below come from different parts of the reply, so each is checked by its own value.
  const auto& c = *circuits->circuitInfoList[0];
  EXPECT_EQ(c.circuitName, "杭州某银行城东支行-数据专线");
  EXPECT_EQ(c.rmsCirId, "RMS-88001");
  EXPECT_EQ(c.cUserLinkmanPhoneZ, "057188009999");
  EXPECT_EQ(c.circuitRoute, "城东汇聚-支行机房");
  // Several entries are joined with commas into one text, here two rooms; opticalText on the next
  // line is built the same way.
  EXPECT_EQ(c.cirText, "城东汇聚机房,城东支行机房");
  EXPECT_EQ(c.opticalText, "GL-001-12,GL-001-13");
  // An unknown circuit still gives a parser object, with an empty list, so callers can go through
  // the list without a special case.
  auto unknown = kiv::BaseParser::parse<kiv::ToolsBnetQueryCircuitinfoParser>(
      fetch("iphone_tools_bnet_getCircuitInfo", {{"CIRCUITID", kiv::Value("NOPE")}}));
  EXPECT_TRUE(unknown->circuitInfoList.empty());
}

}  // namespace
