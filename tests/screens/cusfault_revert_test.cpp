// The customer-fault close-out form against the test back office as
// zhangwei: what a submission sends with the defaults and after changes, the
// TV section of an HD bill with its dictionaries, the reason of an
// inaccurate dispatch, and materials chosen through the material screens with
// the terminal-count check of his area network.
#include <gtest/gtest.h>

#include "client/fault/CusfaultRevertVC.h"
#include "client/fault/MaterialDetailVC.h"
#include "client/fault/MaterialListVC.h"
#include "client/workorder/LookupParsers.h"
#include "cusfault_support.h"
#include "platform/ui/controls.h"

using cusfaulttest::CusfaultScreenTest;

namespace {

// Drives the close-out form on its own: openForm builds a bill and two causes by hand and pushes
// the form from a bare host screen, so these tests need no bill list or detail. The helpers work
// on the rows by title, mostly through the shared form pointer, so openForm must be the first call
// of each test. What was submitted is then read back from the test back office.
class CusfaultRevert : public CusfaultScreenTest {
 protected:
  // The form gets its causes and bill before its content view is built. The isHd argument decides
  // whether the TV rows exist; with "Y" the wait also covers the model dictionary, which the
  // vendor and model choices need.
  kiv::CusfaultRevertVC* openForm(const std::string& taskId, const std::string& isHd) {
    signIn();
    auto host = std::make_shared<kiv::BaseVC>();
    host->setTitle("宿主");
    nav = std::make_shared<kiv::CommonNC>(host);
    ui->show(nav);
    bill = std::make_shared<kiv::CusfaultBillListModel>();
    bill->taskId = taskId;
    bill->isHd = isHd;
    bill->specialtyId = "SP_FTTH";
    kiv::CodeExtList causes;
    // The order matters: the first cause is the form's default, so a submission without a choice
    // sends "CC_ONU".
    for (auto [name, code] : {std::pair{"光猫损坏", "CC_ONU"}, std::pair{"入户光纤断", "CC_DROP"}}) {
      auto c = std::make_shared<kiv::CodeExtModel>();
      c->name = name;
      c->code = code;
      causes.push_back(c);
    }
    form = std::make_shared<kiv::CusfaultRevertVC>();
    form->initRevertData(causes, bill);
    form->initContentView(0);
    form->pushViewControllerFromSuperVC(*host, false);
    // The dictionary replies (vendors, then models; the material check).
    waitFor([&] { return form->checkMatFlag() && (isHd != "Y" || form->tvModelListMap()); }, 10);
    return form.get();
  }
  // Finds the row's present index path and scrolls it to the middle before asking for its cell.
  // The row must be in the form, because neither the pointer nor the path is checked here.
  phone::TableViewCell* cellOf(phone::FormRowItem* row) {
    auto path = form->manager()->indexPathOf(*row);
    auto* table = form->manager()->tableView();
    table->scrollToRow(*path, phone::TableViewScrollPosition::Middle, false);
    ui->settle();
    return table->cellForRow(*path);
  }
  // Taps the real switch in the cell instead of setting the row's value, so the form reacts as it
  // does to a finger, for example by filling or emptying the reason of an inaccurate dispatch.
  void toggle(const std::string& title) {
    auto* sw = ui->find<phone::Switch>(cellOf(form->row(title)));
    ASSERT_TRUE(sw) << title;
    ASSERT_TRUE(ui->tap(*sw)) << title;
  }
  // Opens the options screen of the row and picks by position: the label's offset in the options
  // is the index passed on, so the first label gives 0. An unknown label fails the test before
  // anything is chosen.
  void choose(const std::string& title, const std::string& label) {
    auto* table = form->manager()->tableView();
    table->userSelectRow(*form->manager()->indexPathOf(*form->row(title)));
    ui->settle();
    auto* options = ui->visible<phone::FormOptionsController>();
    ASSERT_TRUE(options) << title;
    auto it = std::find(options->options().begin(), options->options().end(), label);
    ASSERT_NE(it, options->options().end()) << label;
    options->choose(int(it - options->options().begin()));
    ui->settle();
  }
  // Presses "回单", confirms, and answers what the back office received.
  testsupport::Json submit() {
    // The count taken before the press tells a new request from earlier ones. The wait asks for an
    // alert as well, because a recorded request alone does not show that the form has reacted to
    // the reply.
    size_t before = requests().size();
    form->revertButtonPressed();
    EXPECT_TRUE(ui->alert());
    // Another alert here, such as a refused material count, must not be confirmed by mistake. The
    // empty answer then makes the caller's comparisons with non-empty values fail.
    if (!ui->alert() || ui->alert()->message() != "确认回单？") return {};
    ui->pressAlertButton("确定");
    waitFor([&] { return requests().size() > before && ui->alert() != nullptr; });
    auto all = requests();
    return all.size() ? all[all.size() - 1]["request"]["service"] : testsupport::Json();
  }
  // Taps the "+" of a row of the material list.
  void tapInsert(kiv::MaterialListVC& screen, phone::IndexPath row) {
    screen.tableView()->scrollToRow(row, phone::TableViewScrollPosition::Middle, false);
    ui->settle();
    auto* cell = screen.tableView()->cellForRow(row);
    ASSERT_TRUE(cell && cell->editingControl()) << row.toString();
    ASSERT_TRUE(ui->tap(*cell->editingControl())) << row.toString();
  }
  // Asks the test back office for the close-out requests it has received. Refused ones are listed
  // too, which lets the failed close-out be checked field by field.
  testsupport::Json requests() {
    phone::HttpRequest req;
    req.method = "GET";
    req.url = server->url("/control/requests?code=interfaceBO.saRevertBill_iphone");
    return testsupport::Json::parse(phone::HttpConnection::sendSynchronous(req).value_or(""))["requests"];
  }
  std::shared_ptr<kiv::CusfaultBillListModel> bill;
  // Null until openForm has run. The test shares ownership, so the form can still be read after a
  // successful close-out has taken it off the navigation stack.
  std::shared_ptr<kiv::CusfaultRevertVC> form;
};

TEST_F(CusfaultRevert, DefaultsOfAnHdBillAndAFailedCloseOut) {
  openForm("CT20261201004", "Y");  // waiting for acceptance: the back office refuses
  ASSERT_TRUE(form->row("是否高清电视"));
  EXPECT_TRUE(form->checkMatFlag());
  ASSERT_TRUE(form->venderList());
  EXPECT_EQ(form->venderList()->size(), 2u);
  snapshot("cusfault_revert_form_top");
  // Row 8 of the first section holds the free text. It ends up last in the remark, behind the
  // cause, the responsible party and the outside reason, each written as label, value and ";".
  dynamic_cast<phone::FormLongTextRow*>(form->manager()->section(0)->rowAt(8))->setValue("更换光猫");
  auto sent = submit();
  EXPECT_EQ(sent["repairMode"].string, "3");
  EXPECT_EQ(sent["faultParagraph"].string, "2");
  EXPECT_EQ(sent["useMeter"].string, "01");
  EXPECT_EQ(sent["isModifyResource"].string, "N");
  EXPECT_EQ(sent["isDispAccurate"].string, "Y");
  EXPECT_EQ(sent["isArrive"].string, "Y");
  EXPECT_EQ(sent["materialStr"].string, "");
  EXPECT_EQ(sent["faultCause"].string, "CC_ONU");
  EXPECT_EQ(sent["remark"].string, "故障原因：光猫损坏;故障责任方：用户;外部原因：自然障碍;更换光猫");
  // The TV switches start at off and are sent as "N" for an HD bill. A bill with isHd "N" has no
  // such rows and sends an empty isHdTv instead.
  EXPECT_EQ(sent["isHdTv"].string, "N");
  EXPECT_EQ(sent["isTvHdmi"].string, "N");
  EXPECT_EQ(sent["isTvBreak"].string, "N");
  EXPECT_EQ(sent["dispInaccurateReason"].string, "");
  EXPECT_EQ(sent["loginName"].string, "zhangwei");
  EXPECT_EQ(sent["operateSrc"].string, "13800000001");
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "回单失败！");
  ui->pressAlertButton("确定");
  EXPECT_EQ(ui->visible<kiv::CusfaultRevertVC>(), form.get());  // the form stays with its values
  EXPECT_FALSE(form->overlay());
}

TEST_F(CusfaultRevert, ChangedChoicesAreSentAsTheirCodes) {
  openForm("CT20261201002", "N");
  EXPECT_FALSE(form->row("是否高清电视"));
  // Switching accuracy off fills the reason by itself with "可预处理"; no choice is made in this test,
  // yet "01" is sent for it below.
  toggle("派单是否准确");
  EXPECT_EQ(form->row("派单不准确原因")->value(), "可预处理");
  choose("故障级别", "骨干网");
  choose("故障原因", "入户光纤断");
  choose("故障责任方", "其它运营商");
  choose("外部原因", "雷击");
  toggle("是否上门");
  toggle("是否修改资源");
  snapshot("cusfault_revert_form_changed");
  auto sent = submit();
  // Each changed code differs from its default, so a choice that was not taken over would show:
  // repairMode goes from "3" to "1", faultParagraph from "2" to "3" and useMeter from "01" to
  // "04".
  EXPECT_EQ(sent["repairMode"].string, "1");
  EXPECT_EQ(sent["faultCause"].string, "CC_DROP");
  EXPECT_EQ(sent["faultParagraph"].string, "3");
  EXPECT_EQ(sent["useMeter"].string, "04");
  EXPECT_EQ(sent["isArrive"].string, "N");
  EXPECT_EQ(sent["isModifyResource"].string, "Y");
  EXPECT_EQ(sent["isDispAccurate"].string, "N");
  EXPECT_EQ(sent["dispInaccurateReason"].string, "01");
  EXPECT_EQ(sent["isHdTv"].string, "");  // not an HD bill
  // A successful close-out: the form goes and the host is shown again.
  EXPECT_EQ(ui->navigationStack().size(), 1u);
  ASSERT_EQ(actions("close").size(), 1u);
}

TEST_F(CusfaultRevert, InaccurateReasonsAndTheCancelledConfirmation) {
  openForm("CT20261201004", "Y");
  toggle("派单是否准确");
  choose("派单不准确原因", "业务号码错");
  size_t before = requests().size();
  form->revertButtonPressed();
  ui->pressAlertButton("取消");
  ui->settle();
  EXPECT_EQ(requests().size(), before);  // nothing sent
  // Cancelling stops only the sending. The chosen reason is already in the form's record and stays
  // there as "04".
  EXPECT_EQ(form->cusRevertVO().dispInaccurateReason, "04");
  toggle("派单是否准确");  // accurate again: the reason goes
  // The reason row itself remains in the form; only its value is emptied, and an empty code is
  // sent with it.
  EXPECT_FALSE(form->row("派单不准确原因")->value());
  auto sent = submit();
  EXPECT_EQ(sent["dispInaccurateReason"].string, "");
  EXPECT_EQ(sent["isDispAccurate"].string, "Y");
  // This bill is refused by the back office, so the alert about the failure is still open after
  // the submission.
  ui->pressAlertButton("确定");
}

TEST_F(CusfaultRevert, TvVendorAndModels) {
  openForm("CT20261201002", "Y");  // accepted: the back office takes the close-out
  auto modelOptions = [&] {
    form->manager()->tableView()->userSelectRow(*form->manager()->indexPathOf(*form->row("电视机型号")));
    ui->settle();
    auto* options = ui->visible<phone::FormOptionsController>();
    // The names are copied before the back button takes the options screen away. If that screen
    // does not open, the list is empty and the comparison in the test fails.
    std::vector<std::string> names = options ? options->options() : std::vector<std::string>{};
    if (options) ui->tapBackButton();
    ui->settle();
    return names;
  };
  choose("电视厂商", "华为");
  EXPECT_EQ(form->cusRevertVO().tvVendor, "HW");
  // Choosing a vendor does not preselect one of its models; the model stays empty until it is
  // chosen.
  EXPECT_FALSE(form->row("电视机型号")->value());
  // The models are kept by their vendor's value.
  EXPECT_EQ(modelOptions(), (std::vector<std::string>{"EC6108V9", "EC6110T"}));
  choose("电视机型号", "EC6110T");
  EXPECT_EQ(form->row("电视机型号")->value(), "EC6110T");
  snapshot("cusfault_revert_form_tv");
  // Another vendor drops the model and offers its own.
  choose("电视厂商", "中兴");
  EXPECT_FALSE(form->row("电视机型号")->value());
  EXPECT_EQ(modelOptions(), (std::vector<std::string>{"B860AV2.1"}));
  choose("电视机型号", "B860AV2.1");
  auto sent = submit();
  EXPECT_EQ(sent["tvVendor"].string, "ZTE");
  EXPECT_EQ(sent["tvModel"].string, "B860AV2.1");
  auto closed = actions("close");
  ASSERT_EQ(closed.size(), 1u);
  EXPECT_EQ(closed[0]["params"]["tvModel"].string, "B860AV2.1");
  EXPECT_EQ(closed[0]["params"]["operateWay"].string, "PDA");
}

TEST_F(CusfaultRevert, MaterialsAreChosenCountedAndSent) {
  openForm("CT20261201002", "N");
  auto* table = form->manager()->tableView();
  auto tapRow = [&](int section, int row) {
    table->userSelectRow({section, row});
    ui->settle();
  };
  // Without a serial nothing is asked.
  tapRow(1, 2);
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "请输入串号！");
  ui->pressAlertButton("确定");

  // Runs one search up to the first "+". The serial goes into row 1 of the section, so the query
  // row is 2 for kinds with a serial and 1 for those without. Leaving out the amount keeps the
  // quantity the list offers. The screen is returned still open and unsaved, so the caller can
  // look at it or try again.
  auto chooseFound = [&](int section, int queryRow, const std::optional<std::string>& serial,
                         const std::optional<std::string>& amount) {
    if (serial) form->manager()->section(section)->rowAt(1)->setValue(*serial);
    tapRow(section, queryRow);
    EXPECT_TRUE(waitFor([&] { return ui->visible<kiv::MaterialListVC>() != nullptr; }));
    auto* screen = ui->visible<kiv::MaterialListVC>();
    EXPECT_TRUE(screen && screen->isEditing());
    if (!screen) return screen;
    // The quantity must be in its row before the "+" is tapped, since it is checked at that
    // moment.
    if (amount) screen->manager()->section(2)->rows().back()->setValue(*amount);
    // The insert control ("+") of the first found material's "材料ID" row.
    int idRow = screen->type() == 4 ? 1 : 0;
    // The type 4 list has the use way as the first row of a found material, which moves the row
    // with the "+" down by one.
    tapInsert(*screen, {2, idRow});
    return screen;
  };
  auto* consumed = chooseFound(1, 2, std::string("ZTEG00000001"), std::nullopt);
  ASSERT_TRUE(consumed);
  EXPECT_EQ(consumed->manager()->section(0)->rowCount(), 1);
  snapshot("cusfault_material_list");
  ui->tapBarItem(*consumed->editItem());  // "保存": handed back
  ui->tapBackButton();
  ui->settle();
  ASSERT_TRUE(form->matResultList(1));
  // Chosen materials follow the fixed rows of their section. Section 1 has three of those, so the
  // first material is row 3.
  EXPECT_EQ(form->manager()->section(1)->rowAt(3)->title(), "光猫 F663N[数量:1]");

  auto* reclaimed = chooseFound(3, 2, std::string("ZTEG00000002"), std::nullopt);
  ASSERT_TRUE(reclaimed);
  ui->tapBarItem(*reclaimed->editItem());
  ui->tapBackButton();
  ui->settle();
  snapshot("cusfault_revert_form_materials");

  // Too many, then none, then a good quantity of a consumed material without serial.
  auto* list2 = chooseFound(2, 1, std::nullopt, std::string("5"));
  ASSERT_TRUE(list2);
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "使用数量不能大于库存数量！");
  ui->pressAlertButton("确定");
  // A refused quantity adds nothing and leaves the list open, so the same screen serves for the
  // next two tries, with "0" and "3".
  EXPECT_EQ(list2->manager()->section(0)->rowCount(), 0);
  list2->manager()->section(2)->rows().back()->setValue(std::string("0"));
  tapInsert(*list2, {2, 0});
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "请输入使用数量！");
  ui->pressAlertButton("确定");
  list2->manager()->section(2)->rows().back()->setValue(std::string("3"));
  tapInsert(*list2, {2, 0});
  EXPECT_EQ(list2->manager()->section(0)->rowCount(), 1);
  ui->tapBarItem(*list2->editItem());
  ui->tapBackButton();
  ui->settle();

  // 皮线光缆 is no terminal: one consumed and one reclaimed terminal pass.
  ASSERT_TRUE(form->dealWithMat());
  // Entries follow the kinds, not the order of choosing: the fibre of kind 2 was picked last but
  // stands before the reclaimed terminal of kind 3. Its entry carries the quantity 3 and "N" in
  // place of a serial.
  EXPECT_EQ(form->cusRevertVO().materialStr,
            "1,01,M-ONU-01,1,ZTEG00000001,ST-1001,新品,1;1,01,M-FIB-01,3,N,ST-2001,,1;"
            "2,null,M-ONU-02,1,ZTEG00000002,ST-1002,回收,1;");
  auto sent = submit();
  EXPECT_EQ(sent["materialStr"].string, form->cusRevertVO().materialStr);
  ASSERT_EQ(actions("close").size(), 1u);
}

// Hands material sets straight to the form, without the list screen, so that the counts can be set
// freely. Kinds 1 and 2 are the consumed side, 3 and 4 the reclaimed one.
TEST_F(CusfaultRevert, UnequalTerminalCountsStopTheCloseOut) {
  openForm("CT20261201002", "N");
  auto set = std::make_shared<kiv::MaterialList>();
  auto box = std::make_shared<kiv::MaterialVO>();
  box->materialId = "M-STB-01";
  box->classId = "2";
  // The consumed side comes to two terminals, which the single reclaimed record below does not
  // match.
  box->usedMatNum = "2";
  box->stockType = "01";
  set->push_back(box);
  form->choseSlhMat(set, "2");
  auto back = std::make_shared<kiv::MaterialList>();
  auto old = std::make_shared<kiv::MaterialVO>();
  old->materialId = "M-ONU-02";
  old->termSerial = "ZTEG00000002";
  back->push_back(old);
  form->choseSlhMat(back, "3");
  size_t before = requests().size();
  // The counts are compared before the question "确认回单？" is asked, so the first alert is already
  // the refusal and no request goes out.
  form->revertButtonPressed();
  ASSERT_TRUE(ui->alert());
  EXPECT_EQ(ui->alert()->message(), "障碍单回单时，消耗和回收的终端数量必须相同！");
  ui->pressAlertButton("确定");
  EXPECT_EQ(requests().size(), before);
  // The reclaimed side with two: equal, and the entries carry "N" for what is missing.
  old->termSerial.reset();
  old->classId = "2";
  old->usedMatNum = "2";
  old->useWay = "2";
  // The same record moves from kind 3 to kind 4. Kind 3 must be cleared with the null set, or the
  // record would stand on the reclaimed side twice and give four against two.
  form->choseSlhMat(back, "4");
  form->choseSlhMat(nullptr, "3");
  ASSERT_TRUE(form->dealWithMat());
  // The second field is the stock type "01" for the consumed entry and the use way "2" for the
  // reclaimed one. Both quantities are 2, so the check passes.
  EXPECT_EQ(form->cusRevertVO().materialStr, "1,01,M-STB-01,2,N,N,,1;2,2,M-ONU-02,2,N,N,,1;");
}

}  // namespace

namespace {

// The two materials have neither class nor serial and do not count as terminals. That is why the
// close-out string can be built at the end although nothing is reclaimed.
TEST_F(CusfaultRevert, TheMaterialDetailChecksAndSavesTheQuantity) {
  openForm("CT20261201002", "N");
  auto chosen = std::make_shared<kiv::MaterialList>();
  for (const char* id : {"M-FIB-01", "M-STB-01"}) {
    auto m = std::make_shared<kiv::MaterialVO>();
    m->materialId = id;
    m->name = id;
    m->matAmount = "3";
    m->unit = "米";
    m->usedMatNum = "1";
    chosen->push_back(m);
  }
  form->choseSlhMat(chosen, "2");
  form->refreshMatData();
  ui->settle();
  // The second material of kind 2 is row 3 of its section.
  auto* table = form->manager()->tableView();
  table->scrollToRow({2, 3}, phone::TableViewScrollPosition::Middle, false);
  table->userSelectRow({2, 3});
  ui->settle();
  auto* detail = ui->visible<kiv::MaterialDetailVC>();
  ASSERT_TRUE(detail);
  // The detail works on the very record in the chosen set, not on a copy, so a saved quantity is
  // visible through the set at once.
  EXPECT_EQ(detail->materialVO(), (*chosen)[1]);
  EXPECT_EQ(ui->navigationTitle(), "材料详情");
  snapshot("cusfault_material_detail");
  phone::FormRowItem* amount = nullptr;
  for (const auto& r : detail->manager()->section(0)->rows())
    if (r->title() == "使用数量") amount = r.get();
  ASSERT_TRUE(amount);
  struct Case {
    std::string value, message;
  } refused[] = {{"0", "请输入使用数量！"}, {"", "请输入使用数量！"}, {"4", "使用数量不能大于库存数量！"}};
  // An empty text is treated like zero, and 4 is more than the stock of 3. After each refusal the
  // record must still hold 1; the alert is closed so that the next round sees its own.
  for (const auto& c : refused) {
    amount->setValue(c.value);
    detail->saveData();
    ASSERT_TRUE(ui->alert()) << c.value;
    EXPECT_EQ(ui->alert()->message(), c.message) << c.value;
    ui->pressAlertButton("确定");
    EXPECT_EQ((*chosen)[1]->usedMatNum, "1") << c.value;
  }
  // The whole stock may be used: 3 of 3 is accepted.
  amount->setValue(std::string("3"));
  detail->saveData();
  EXPECT_EQ((*chosen)[1]->usedMatNum, "3");  // the shared record at once
  ui->tapBackButton();  // the form hears of it 1.5 s later, also after going back
  ui->wait(1.6);
  EXPECT_EQ(form->manager()->section(2)->rowAt(3)->title(), "M-STB-01[数量:3]");
  EXPECT_EQ(form->matResultList(2)->at(1), (*chosen)[1]);
  ASSERT_TRUE(form->dealWithMat());
  // With no stock type set, the second field stays empty, unlike the missing serial and stock id,
  // which are written as "N".
  EXPECT_EQ(form->cusRevertVO().materialStr, "1,,M-FIB-01,1,N,N,,1;1,,M-STB-01,3,N,N,,1;");
}

}  // namespace
