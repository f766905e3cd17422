/*
 * Builds a bill's close-out form, collects its choices and materials in cusRevertVO_ and sends
 * them after a confirmation. initRevertData has to run before the page is built, because the rows
 * depend on the causes and on the bill. Materials of kinds 1 to 4 are kept in matResultList_; the
 * material screens change those lists, and viewWillAppear rebuilds the table rows from them. On
 * submission the terminals are counted first, then the record is filled, confirmed and sent, and a
 * success is reported to the screen below before this one is popped.
 */
#include "client/fault/CusfaultRevertVC.h"

#include <cstdio>
#include <cstdlib>

#include "KivSDK/core/Global.h"
#include "KivSDK/user/UserModel.h"
#include "client/fault/CusfaultActions.h"
#include "client/fault/MatListParser.h"
#include "client/fault/MaterialDetailVC.h"
#include "client/fault/MaterialListVC.h"
#include "client/workorder/BillRequest.h"
#include "platform/foundation/run_loop.h"
#include "platform/ui/facilities/handler_alert.h"
#include "platform/ui/image.h"

namespace kiv {

using namespace cusfault;

namespace {

// Gives a dictionary query a target of its own, so the answer carries its kind with it. The form
// can have two queries under way at once, and a single shared target could not tell their answers
// apart.
class DictionaryAnswer : public DictionaryItemTarget {
 public:
  DictionaryAnswer(std::function<void(const std::optional<DictionaryItems>&)> fn) : fn_(std::move(fn)) {}
  void getDicArray(const std::optional<DictionaryItems>& items) override { fn_(items); }
  // The failure box is shown; the form goes on as with no items.
  void serviceFailed() override { fn_(std::nullopt); }

 private:
  std::function<void(const std::optional<DictionaryItems>&)> fn_;
};

// Section indices of the four material kinds and their fixed rows.
constexpr int kMaterialSection[5] = {0, 1, 2, 3, 4};
// Number of rows ahead of the materials in a kind's section: an info row, a serial row and a
// button for kinds 1 and 3, an info row and a button for 2 and 4. Entry 0 is filler, as kinds
// start at 1. Must change together with addMaterialSections.
constexpr int kFixedRows[5] = {0, 3, 2, 3, 2};

// Absent text and text that doesn't start with a number both count as 0.
int toInt(const std::optional<std::string>& text) { return text ? std::atoi(text->c_str()) : 0; }

}  // namespace

// Pairs of label and code. The labels are the options the row shows and also the keys codeOf
// searches, so a label changed here must be changed where it is preset in addBasicControls too.
const std::vector<std::pair<std::string, std::string>>& CusfaultRevertVC::faultLevels() {
  static const std::vector<std::pair<std::string, std::string>> t = {{"本地网", "3"}, {"省网", "2"}, {"骨干网", "1"}};
  return t;
}

// The duty row presets "用户", which has to remain one of these labels to yield a code.
const std::vector<std::pair<std::string, std::string>>& CusfaultRevertVC::dutyParties() {
  static const std::vector<std::pair<std::string, std::string>> t = {
      {"星桥网络", "1"}, {"用户", "2"}, {"其它运营商", "3"}, {"不明原因", "4"}};
  return t;
}

// Codes are text with a leading zero, so they must not pass through a number on the way to the
// request.
const std::vector<std::pair<std::string, std::string>>& CusfaultRevertVC::externalCauses() {
  static const std::vector<std::pair<std::string, std::string>> t = {
      {"自然障碍", "01"},       {"市政工程", "02"},   {"偷盗及人为破坏", "03"},       {"雷击", "04"},
      {"市电停", "05"},         {"外力施工", "06"},   {"高温及火烧", "07"},           {"低温、冰冻", "08"},
      {"鼠害或鸟啄", "09"},     {"自然灾害", "10"},   {"星桥工程、割接", "11"},       {"车辆撞、刮、拉断（坏）", "12"},
      {"船舶撞、刮、拉断（坏）", "13"}, {"水浸", "14"}, {"用户机房施工", "15"},
  };
  return t;
}

// "可预处理" is set by name when the accuracy switch goes off, and code "04" is the fallback in
// fillRevertVO.
const std::vector<std::pair<std::string, std::string>>& CusfaultRevertVC::inaccurateReasons() {
  static const std::vector<std::pair<std::string, std::string>> t = {
      {"可预处理", "01"}, {"现象不准确", "02"}, {"问题描述不清", "03"}, {"业务号码错", "04"}};
  return t;
}

// Exact match on the label, first hit wins: "省网" in faultLevels() gives "2". A label not in the
// table, such as the text of an unset row, gives the fallback.
std::string CusfaultRevertVC::codeOf(const std::vector<std::pair<std::string, std::string>>& table,
                                     const std::string& label, const std::string& fallback) {
  for (const auto& [l, code] : table)
    if (l == label) return code;
  return fallback;
}

// Name X with quantity 3 reads "X[数量:3]"; an absent quantity leaves the place after the colon
// blank.
std::string CusfaultRevertVC::materialTitle(const MaterialVO& m) {
  return m.name.value_or("") + "[数量:" + m.usedMatNum.value_or("") + "]";
}

CusfaultRevertVC::CusfaultRevertVC() {
  tabMenus_ = {"障碍回单"};
  totalPage_ = int(tabMenus_.size());
}

void CusfaultRevertVC::initRevertData(const CodeExtList& causes, std::shared_ptr<CusfaultBillListModel> bill) {
  codeExtList_ = causes;
  listbBill_ = std::move(bill);
  // Only the vendor query starts here; its answer starts the one for models. A bill not marked "Y"
  // needs neither, as its form has no TV section.
  if (listbBill_ && listbBill_->isHd && *listbBill_->isHd == "Y") getHdTvDic("IDD_SA_OPEN_TV_VENDOR", 1);
  // Stays false until the dictionary answers with the user's net, so an empty or failed answer
  // leaves the terminal comparison in dealWithMat switched off.
  checkMatFlag_ = false;
  getHdTvDic("IDD_MAT_CHECK_SA_NATIVENET", 3);
  for (const auto& [label, code] : dutyParties()) dutyMap_[label] = code;
  for (const auto& [label, code] : faultLevels()) faultLevelMap_[label] = code;
  for (const auto& [label, code] : externalCauses()) faulteExtMap_[label] = code;
}

void CusfaultRevertVC::getHdTvDic(const char* code, int kind) {
  dicType_ = kind;
  phone::WeakRef<CusfaultRevertVC> self(this);
  // The kind is captured because dicType_ holds just the latest query: for an HD bill
  // initRevertData sends kind 1 and then kind 3, and dicType_ is 3 when the first answer comes.
  auto answer = std::make_shared<DictionaryAnswer>([self, kind](const std::optional<DictionaryItems>& items) {
    if (auto* s = self.get()) s->dictionaryAnswered(kind, items);
  });
  // The service is given a weak reference, so the form must own the target; otherwise it would be
  // destroyed when this method returns and the answer would be lost.
  dicAnswers_.push_back(answer);
  auto service = std::make_shared<DictionaryItemService>();
  service->setClassName(phone::WeakRef<DictionaryItemTarget>(answer));
  service->callService({{"dictionaryCode", Value(code)}, {"dictionaryItem", Value("")}},
                       DictionaryItemService::kInterfaceCode);
}

// An answer addressed to the form itself carries no kind, so the kind of the latest query is
// assumed.
void CusfaultRevertVC::getDicArray(const std::optional<DictionaryItems>& items) { dictionaryAnswered(dicType_, items); }

void CusfaultRevertVC::dictionaryAnswered(int kind, const std::optional<DictionaryItems>& items) {
  if (kind == 1) {
    // A failed vendor query becomes an empty list, and the model query is still sent.
    venderList_ = items.value_or(DictionaryItems{});
    getHdTvDic("IDD_SA_OPEN_TV_MODEL", 2);
  } else if (kind == 2) {
    if (!items || items->empty()) return;
    // Starts from an empty map, then groups the models by itemValue. That value is compared with
    // the chosen vendor's itemValue later, so several models can share one key.
    tvModelListMap_.emplace();
    for (const auto& item : *items) {
      if (!item || isNull(item->itemValue)) continue;
      (*tvModelListMap_)[*item->itemValue].push_back(item);
    }
  } else if (kind == 3) {
    if (!items || items->empty()) return;
    auto user = Global::user();
    // Without a user there is no net to compare, so nothing matches and the check stays off.
    std::optional<std::string> net = user ? std::optional<std::string>(user->nativeNetId) : std::nullopt;
    bool found = false;
    for (const auto& item : *items)
      if (item && item->itemValue && net && *item->itemValue == *net) found = true;
    checkMatFlag_ = found;
  }
}

void CusfaultRevertVC::viewDidLoad() {
  BaseRevertVC::viewDidLoad();
  setTitle("障碍回单");
}

void CusfaultRevertVC::viewWillAppear(bool animated) {
  BaseRevertVC::viewWillAppear(animated);
  // Also runs on return from a material screen, which is when lists changed there reach the table.
  refreshMatData();
}

std::shared_ptr<phone::Label> CusfaultRevertVC::labelFor(SlidingTabsControl&, unsigned index) {
  auto label = std::make_shared<phone::Label>();
  label->setText(index < tabMenus_.size() ? tabMenus_[index] : "");
  label->setFont(phone::Font::system(12));
  label->setNumberOfLines(3);
  label->setLineBreakMode(phone::LineBreakMode::TruncateMiddle);
  return label;
}

// Returns the first row of that title in section order. Titles can repeat: "添加实例化" stands in the
// sections of kinds 1 and 3, and the one of kind 1 is found. Null before the page is built.
phone::FormRowItem* CusfaultRevertVC::row(const std::string& title) const {
  if (!manager_) return nullptr;
  for (const auto& section : manager_->sections())
    for (const auto& r : section->rows())
      if (r->title() == title) return r.get();
  return nullptr;
}

void CusfaultRevertVC::getContentView(phone::View& page, int) {
  phone::Rect b = page.bounds();
  table_ = std::make_shared<phone::TableView>(phone::Rect{0, 5, b.width(), b.height() - 10},
                                              phone::TableViewStyle::Grouped);
  table_->setTag(0);
  // Laid out at the base's starting size, the form follows the page's height.
  table_->setAutoresizingMask(phone::Autoresizing::FlexibleSize);
  page.addSubview(table_);
  manager_ = std::make_shared<phone::FormTableManager>(table_, this);
  // The order of these calls fixes the section numbers: the basic options are 0 and the materials
  // 1 to 4, as kMaterialSection expects. Further sections must go after them.
  addBasicControls();
  addMaterialSections();
  // For other bills the TV rows are never created and their pointers stay unset, which
  // fillRevertVO relies on.
  if (listbBill_ && listbBill_->isHd && *listbBill_->isHd == "Y") addGqITV();
  auto last = manager_->addSection();
  auto revert = last->add(std::make_shared<phone::FormRowItem>("回单"));
  revert->setTextAlignment(phone::TextAlignment::Center);
  // The form owns the manager, which holds the row and its handler; a strong reference here would
  // keep the form alive through its own table.
  phone::WeakRef<CusfaultRevertVC> self(this);
  revert->setSelectionHandler([self](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) {
    m.deselectRow(item);
    if (auto* s = self.get()) s->revertButtonPressed();
  });
  manager_->reloadData();
}

void CusfaultRevertVC::addBasicControls() {
  auto section = manager_->addSection("回单选项");
  auto labels = [](const std::vector<std::pair<std::string, std::string>>& t) {
    std::vector<std::string> out;
    for (const auto& [label, code] : t) out.push_back(label);
    return out;
  };
  faultLevel_ = section->add(std::make_shared<phone::FormOptionRow>("故障级别", "本地网", labels(faultLevels())));
  std::vector<std::string> causeNames;
  // A null or nameless cause gives a blank option, so the option positions still match
  // codeExtList_.
  for (const auto& c : codeExtList_) causeNames.push_back(c ? c->name.value_or("") : "");
  // The first cause is preset; with no causes the row starts without a value.
  faultCaues_ = section->add(std::make_shared<phone::FormOptionRow>(
      "故障原因", causeNames.empty() ? std::nullopt : std::optional<std::string>(causeNames.front()), causeNames));
  faultDuty_ = section->add(std::make_shared<phone::FormOptionRow>("故障责任方", "用户", labels(dutyParties())));
  faulteExt_ = section->add(std::make_shared<phone::FormOptionRow>("外部原因", "自然障碍", labels(externalCauses())));
  phone::WeakRef<CusfaultRevertVC> self(this);
  isTrue_ = section->add(std::make_shared<phone::FormSwitchRow>("派单是否准确", true, [self](phone::FormSwitchRow&, bool on) {
    auto* s = self.get();
    if (!s) return;
    s->cusRevertVO_.isDispAccurate = on ? "Y" : "N";
    // Switching to inaccurate presets a reason, and switching back clears it, so the row doesn't
    // show a reason that will not be sent.
    s->cause2_->setValue(on ? std::nullopt : std::optional<std::string>("可预处理"));
    s->manager_->reloadRow(*s->cause2_);
  }));
  cause2_ = section->add(std::make_shared<phone::FormOptionRow>("派单不准确原因", std::nullopt, labels(inaccurateReasons())));
  auto logValue = [](phone::FormSwitchRow&, bool on) { std::fprintf(stderr, "Value: %s\n", on ? "YES" : "NO"); };
  // Like the switch below, its handler merely logs; the state is read from the row when the form
  // is submitted.
  isHome_ = section->add(std::make_shared<phone::FormSwitchRow>("是否上门", true, logValue));
  ischange_ = section->add(std::make_shared<phone::FormSwitchRow>("是否修改资源", false, logValue));
  longTextItem_ = section->add(std::make_shared<phone::FormLongTextRow>(std::nullopt, "备注", 80));
}

// Makes the table row for one material. The row keeps the material itself as its remark, and its
// position below the fixed rows gives the index in the kind's list.
std::shared_ptr<phone::FormRowItem> CusfaultRevertVC::materialRow(const std::shared_ptr<MaterialVO>& material, int kind) {
  auto r = std::make_shared<phone::FormRowItem>(materialTitle(*material));
  r->setEditingStyle(phone::TableViewCellEditingStyle::Delete);
  r->setRemark(material);
  phone::WeakRef<CusfaultRevertVC> self(this);
  int fixed = kFixedRows[kind];
  r->setDeletionHandler([self, kind, fixed](phone::FormTableManager&, phone::FormRowItem&, phone::IndexPath at) {
    auto* s = self.get();
    if (!s) return;
    auto& list = s->matResultList_[kind - 1];
    // In kind 1, with 3 fixed rows, deleting table row 4 erases list entry 1. Without the erase
    // the material would return at the next refresh and still be sent.
    int pos = at.row - fixed;
    if (list && pos >= 0 && pos < int(list->size())) list->erase(list->begin() + pos);
  });
  r->setSelectionHandler([self, kind](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath at) {
    m.deselectRow(item);
    auto* s = self.get();
    // Taken from the row at the time of the tap, because refreshMatVO may have put a different
    // material there since the handler was set.
    auto* held = item.remarkAs<std::shared_ptr<MaterialVO>>();
    if (!s || !held) return;
    auto detail = std::make_shared<MaterialDetailVC>();
    detail->setLastVC(s);
    detail->setMaterialVO(*held);
    detail->setType(std::to_string(kind));
    // This is the row in the table, not the index in the list; refreshMatVO counts the same way
    // and subtracts the fixed rows.
    detail->setIndex(std::to_string(at.row));
    s->matDetailVC_ = detail;
    if (auto* nav = s->navigationController()) nav->pushViewController(detail, true);
  });
  return r;
}

// Adds the four sections in the order of their kinds. What is added here are the fixed rows;
// refreshMatData appends the materials below them.
void CusfaultRevertVC::addMaterialSections() {
  phone::WeakRef<CusfaultRevertVC> self(this);
  auto info = [](const std::string& title, const std::string& image) {
    auto r = std::make_shared<phone::FormRowItem>(title);
    r->setImage(phone::Image::named(image));
    r->setHighlightedImage(phone::Image::named(image));
    r->setHeight(60);
    r->setSelectionHandler([](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) { m.deselectRow(item); });
    return r;
  };
  auto query = [self](const std::string& title, int kind) {
    auto r = std::make_shared<phone::FormRowItem>(title);
    r->setTextAlignment(phone::TextAlignment::Center);
    r->setAccessory(phone::TableViewCellAccessory::DetailDisclosureButton);
    r->setSelectionHandler([self, kind](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) {
      m.deselectRow(item);
      auto* s = self.get();
      if (!s) return;
      // Kinds 1 and 3 look up a single item by serial number, so an empty entry stops with a tip.
      // Kinds 2 and 4 fetch a list and need no entry.
      if (kind == 1 || kind == 3) {
        auto& serial = kind == 1 ? s->serialRow1_ : s->serialRow3_;
        if (isNull(serial->value())) {
          showSystemTip("请输入串号！");
          return;
        }
        s->queryMatByOrgId(serial->value(), kind);
      } else {
        s->queryMatByOrgId(std::nullopt, kind);
      }
    });
    return r;
  };
  auto s1 = manager_->addSection("材料消耗");
  s1->add(info("消耗实例化", "material_slh"));
  // Kept as a member because the button's handler reads the entered serial from it; kind 3 has its
  // own, so the two entries don't mix.
  serialRow1_ = s1->add(std::make_shared<phone::FormTextRow>("", std::nullopt, "请输入串号"));
  s1->add(query("添加实例化", 1));
  auto s2 = manager_->addSection("");
  s2->add(info("消耗非实例化", "material_noshl"));
  s2->add(query("查询非实例化", 2));
  auto s3 = manager_->addSection("材料回收");
  s3->add(info("回收实例化", "material_slh"));
  serialRow3_ = s3->add(std::make_shared<phone::FormTextRow>("", std::nullopt, "请输入串号"));
  s3->add(query("添加实例化", 3));
  auto s4 = manager_->addSection("");
  s4->add(info("回收非实例化", "material_noshl"));
  s4->add(query("查询非实例化", 4));
}

void CusfaultRevertVC::addGqITV() {
  auto section = manager_->addSection("高清ITV");
  phone::WeakRef<CusfaultRevertVC> self(this);
  isHdTV_ = section->add(std::make_shared<phone::FormSwitchRow>("是否高清电视", false, [self](phone::FormSwitchRow&, bool on) {
    if (auto* s = self.get()) s->cusRevertVO_.isHdTv = on ? "Y" : "N";
  }));
  tvVender_ = section->add(std::make_shared<phone::FormOptionRow>("电视厂商", std::nullopt));
  // The options are set at the tap, not when the row is built, since the vendor answer may come
  // after the form is on screen.
  tvVender_->setSelectionHandler([self](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) {
    m.deselectRow(item);
    auto* s = self.get();
    if (!s) return;
    std::vector<std::string> names;
    if (s->venderList_)
      for (const auto& v : *s->venderList_) names.push_back(v ? v->itemName.value_or("") : "");
    s->tvVender_->setOptions(names);
    m.pushOptions(*s->tvVender_);
  });
  tvVender_->setChoiceHandler([self](phone::FormOptionRow&, int, const std::string& label) {
    auto* s = self.get();
    if (!s) return;
    // Reset before the search, so a label that matches no vendor doesn't leave the previous
    // vendor's code in the record.
    s->cusRevertVO_.tvVendor.reset();
    if (s->venderList_)
      for (const auto& v : *s->venderList_)
        if (v && v->itemName && *v->itemName == label) {
          s->cusRevertVO_.tvVendor = v->itemValue;
          break;
        }
    // A model belongs to a vendor, so a new vendor choice clears it in both the record and the
    // row.
    s->cusRevertVO_.tvModel.reset();
    s->tvModel_->setValue(std::nullopt);
    s->manager_->reloadRow(*s->tvModel_);
  });
  tvModel_ = section->add(std::make_shared<phone::FormOptionRow>("电视机型号", std::nullopt));
  tvModel_->setSelectionHandler([self](phone::FormTableManager& m, phone::FormRowItem& item, phone::IndexPath) {
    m.deselectRow(item);
    auto* s = self.get();
    if (!s) return;
    std::vector<std::string> names;
    // With no vendor chosen, or none of its models loaded, the option list opens empty.
    if (s->tvModelListMap_ && s->cusRevertVO_.tvVendor) {
      auto it = s->tvModelListMap_->find(*s->cusRevertVO_.tvVendor);
      if (it != s->tvModelListMap_->end())
        for (const auto& model : it->second) names.push_back(model->itemName.value_or(""));
    }
    s->tvModel_->setOptions(names);
    m.pushOptions(*s->tvModel_);
  });
  // The model sent is the name chosen, as the row shows it.
  tvModel_->setChoiceHandler([self](phone::FormOptionRow&, int, const std::string& label) {
    if (auto* s = self.get()) s->cusRevertVO_.tvModel = label;
  });
  ishdmi_ = section->add(std::make_shared<phone::FormSwitchRow>("HDMI接入", false, [self](phone::FormSwitchRow&, bool on) {
    if (auto* s = self.get()) s->cusRevertVO_.isTvHdmi = on ? "Y" : "N";
  }));
  // Has no handler: fillRevertVO reads its state into isTvBreak.
  haveKd_ = section->add(std::make_shared<phone::FormSwitchRow>("是否有卡顿", false));
}

// ----- the submission

bool CusfaultRevertVC::dealWithMat() {
  // Writes the materials into one string, fields parted by commas and entries ended by semicolons,
  // and counts terminals on the way. A kind 1 entry with stockType S, materialId 77, serial SN1
  // and neither stockId nor remark becomes "1,S,77,1,SN1,N,,1;".
  std::string text;
  int consumed = 0, reclaimed = 0;
  // Serial and stock id are written as "N" when absent, whereas other absent fields leave an empty
  // place. The places themselves must stay, as the fields have no names.
  auto orN = [](const OptionalText& v) { return isNull(v) ? std::string("N") : *v; };
  auto t = [](const OptionalText& v) { return v.value_or(""); };
  for (int kind = 1; kind <= 4; ++kind) {
    const auto& list = matResultList_[kind - 1];
    // A null list means nothing was chosen for that kind.
    if (!list) continue;
    for (const auto& m : *list) {
      std::string serial = orN(m->termSerial), stock = orN(m->stockId);
      switch (kind) {
        case 1:
          // Kinds 1 and 3 write a fixed quantity of 1, as an entry stands for a single item; kinds
          // 2 and 4 write usedMatNum.
          text += "1," + t(m->stockType) + "," + t(m->materialId) + ",1," + serial + "," + stock + "," + t(m->remark) + ",1;";
          break;
        case 2:
          text += "1," + t(m->stockType) + "," + t(m->materialId) + "," + t(m->usedMatNum) + "," + serial + "," + stock +
                  "," + t(m->remark) + ",1;";
          break;
        case 3:
          // The second place holds the literal word null here. Kinds 1 and 2 put stockType there
          // and kind 4 puts useWay.
          text += "2,null," + t(m->materialId) + ",1," + serial + "," + stock + "," + t(m->remark) + ",1;";
          break;
        case 4:
          text += "2," + t(m->useWay) + "," + t(m->materialId) + "," + t(m->usedMatNum) + "," + serial + "," + stock +
                  "," + t(m->remark) + ",1;";
          break;
      }
      // A material counts as a terminal if its classId is "2" or it has a serial. Others go into
      // the string but not into the comparison.
      bool terminal = (m->classId && *m->classId == "2") || serial != "N";
      if (!terminal) continue;
      // One consumed terminal of kind 1 is balanced by a kind 4 terminal with quantity 1; with
      // quantity 2 the totals are 1 and 2 and the check fails.
      int count = (kind == 1 || kind == 3) ? 1 : toInt(m->usedMatNum);
      (kind <= 2 ? consumed : reclaimed) += count;
    }
  }
  // Stored even if the check fails; the next press builds it afresh.
  cusRevertVO_.materialStr = text;
  return !checkMatFlag_ || consumed == reclaimed;
}

// Copies the rows into the record at the moment of submission, so what the switches' handlers
// wrote earlier is overwritten. The TV vendor and model are left as their choice handlers set
// them, and materialStr as dealWithMat built it.
void CusfaultRevertVC::fillRevertVO() {
  auto user = Global::user();
  CusRevertVO& vo = cusRevertVO_;
  vo.operateWay = "PDA";
  vo.operateSrc = user ? std::optional<std::string>(user->mobilePhone) : std::nullopt;
  vo.loginName = user ? std::optional<std::string>(user->loginName) : std::nullopt;
  std::string cause = faultCaues_->valueText(), duty = faultDuty_->valueText(), ext = faulteExt_->valueText();
  // Cleared first, so an unset row or an unknown name sends no code. Where two causes share a
  // name, the first one's code is taken.
  vo.faultCause.reset();
  for (const auto& c : codeExtList_)
    if (c && c->name && *c->name == cause && faultCaues_->value()) {
      vo.faultCause = c->code;
      break;
    }
  vo.faultParagraph = codeOf(dutyParties(), duty, "");
  // The fault level's code travels in repairMode, and the external cause's code in useMeter below.
  vo.repairMode = codeOf(faultLevels(), faultLevel_->valueText(), "");
  vo.useMeter = codeOf(externalCauses(), ext, "");
  vo.isModifyResource = ischange_->isOn() ? "Y" : "N";
  // Puts the chosen labels, not their codes, ahead of the user's own note, so the remark can be
  // read by itself.
  vo.remark = "故障原因：" + cause + ";故障责任方：" + duty + ";外部原因：" + ext + ";" + longTextItem_->valueText();
  vo.taskId = listbBill_ ? listbBill_->taskId : std::nullopt;
  // The TV rows exist only if addGqITV ran. Otherwise the three fields are cleared, so the record
  // makes no statement about a TV.
  if (listbBill_ && listbBill_->isHd && *listbBill_->isHd == "Y" && isHdTV_) {
    vo.isHdTv = isHdTV_->isOn() ? "Y" : "N";
    vo.isTvHdmi = ishdmi_->isOn() ? "Y" : "N";
    vo.isTvBreak = haveKd_->isOn() ? "Y" : "N";
  } else {
    vo.isHdTv.reset();
    vo.isTvHdmi.reset();
    vo.isTvBreak.reset();
  }
  vo.isDispAccurate = isTrue_->isOn() ? "Y" : "N";
  vo.isArrive = isHome_->isOn() ? "Y" : "N";
  // A reason is sent only with an inaccurate dispatch. If the row's text isn't in the table, the
  // code falls back to "04".
  if (!isTrue_->isOn())
    vo.dispInaccurateReason = codeOf(inaccurateReasons(), cause2_->valueText(), "04");
  else
    vo.dispInaccurateReason.reset();
}

void CusfaultRevertVC::revertButtonPressed() {
  // Comes first because it also builds materialStr, and an imbalance ends the submission before
  // anything is confirmed.
  if (!dealWithMat()) {
    showSystemTip("障碍单回单时，消耗和回收的终端数量必须相同！");
    return;
  }
  // The record is filled before the question is shown, and confirming sends it just as it stands;
  // cancelling sends nothing.
  fillRevertVO();
  phone::WeakRef<CusfaultRevertVC> self(this);
  phone::HandlerAlert::show("系统提示", "确认回单？", phone::AlertItem{"取消", {}},
                            {phone::AlertItem{"确定", [self] {
                                                if (auto* s = self.get()) s->sendRevert();
                                              }}});
}

void CusfaultRevertVC::sendRevert() {
  showOverlay(overlay_, view(), Global::lang("loadingData"));
  auto service = std::make_shared<CommonService>();
  // Makes the form the receiver of the answer, which arrives in callback or serviceFailed.
  service->setClassName(this);
  service->callService(cusRevertVO_.requestValues(), kRevertCode);
}

void CusfaultRevertVC::removeActivityView() {
  // Cancelling the queued calls keeps an older delayed removal from firing after this one.
  hideOverlay(overlay_);
  phone::RunLoop::main().cancelPerforms(this);
}

void CusfaultRevertVC::serviceFailed() { removeActivityView(); }

void CusfaultRevertVC::callback(bool success, const Value::Map&) {
  phone::WeakRef<CusfaultRevertVC> self(this);
  // The overlay stays for another 1.5 seconds whether the close-out succeeded or not.
  phone::RunLoop::main().performAfter(
      1.5,
      [self] {
        if (auto* s = self.get()) s->removeActivityView();
      },
      this);
  if (!success) {
    showSystemTip("回单失败！");
    return;
  }
  auto* nav = navigationController();
  if (!nav) return;
  auto stack = nav->viewControllers();
  // Starts at 1 because the root has no screen beneath it. In a stack of list, detail and form,
  // the form is at 2 and the detail at 1 gets the action.
  for (size_t i = 1; i < stack.size(); ++i)
    if (stack[i].get() == this) {
      stack[i - 1]->performAction("revertSuccess", nullptr, nullptr);
      break;
    }
  // Queued after the report, so the detail screen has its success flag before it appears again and
  // closes itself. The top test skips the pop if another screen has come in front.
  phone::RunLoop::main().post([self] {
    if (auto* s = self.get())
      if (auto* n = s->navigationController(); n && n->topViewController() == s) n->popViewController(true);
  });
}

// ----- materials

void CusfaultRevertVC::queryMatByOrgId(const std::optional<std::string>& serial, int kind) {
  // Asks for materials of one kind and opens the list screen with the answer. The kind decides
  // both the interface code and the extra value sent.
  showOverlay(overlay_, view(), Global::lang("loadingData"));
  auto user = Global::user();
  Value::Map values;
  if (user) values["orgId"] = Value(user->userId);
  values["businessId"] = Value("0001024");
  if (listbBill_ && listbBill_->specialtyId) values["specialId"] = Value(*listbBill_->specialtyId);
  const char* code = kMaterialsCode;
  if (kind == 1 || kind == 3) {
    code = kStockCode;
    if (serial) values["termSerial"] = Value(*serial);
  } else {
    // Kinds 2 and 4 use the same interface; this value is what tells consuming from reclaiming.
    values["userFlag"] = Value(kind == 2 ? "1" : "2");
  }
  std::string kindText = std::to_string(kind);
  BillOutcome<CusfaultRevertVC> outcome;
  outcome.endBusy = [](CusfaultRevertVC& s) {
    phone::WeakRef<CusfaultRevertVC> self(&s);
    phone::RunLoop::main().performAfter(
        1.5,
        [self] {
          if (auto* form = self.get()) form->removeActivityView();
        },
        &s);
  };
  // The kind is captured with the handler, as the reply is otherwise not tied to the section it
  // was asked for.
  outcome.answered = [kindText](CusfaultRevertVC& s, const std::string& reply) {
    s.goMatListVC(s.callResult(reply), kindText);
  };
  sendBillRequest(*this, code, std::move(values), std::move(outcome));
}

std::optional<MaterialList> CusfaultRevertVC::callResult(const std::string& reply) {
  return BaseParser::parse<MatListParser>(reply)->matListArray;
}

void CusfaultRevertVC::goMatListVC(const std::optional<MaterialList>& materials, const std::string& kind) {
  if (!materials || materials->empty()) {
    showSystemTip("没有查询到相应数据！");
    return;
  }
  // The text becomes an array index below, so a value outside 1 to 4 is turned into 4, the same
  // fallback as in choseSlhMat.
  int k = std::atoi(kind.c_str());
  if (k < 1 || k > 4) k = 4;
  matListVC_ = std::make_shared<MaterialListVC>();
  // Hands over what is already chosen for this kind, so the list screen can start from it; the
  // pointer is null if nothing was chosen.
  matListVC_->setResultList(matResultList_[k - 1]);
  // The cast is needed because shared_from_this yields a base type. It requires the form to be
  // owned by a shared_ptr, as it is when created with make_shared.
  matListVC_->initLastVC(std::static_pointer_cast<CusfaultRevertVC>(shared_from_this()), *materials, k);
  if (auto* nav = navigationController()) nav->pushViewController(matListVC_, true);
}

// Replaces the kind's whole list and doesn't touch the table; the rows follow at the next
// refreshMatData. A null list clears the kind.
void CusfaultRevertVC::choseSlhMat(std::shared_ptr<MaterialList> list, const std::string& kind) {
  int k = kind == "1" ? 1 : kind == "2" ? 2 : kind == "3" ? 3 : 4;
  matResultList_[k - 1] = std::move(list);
}

void CusfaultRevertVC::refreshMatData() {
  // The screen can appear before its page is built, and then there are no sections to fill.
  if (!manager_) return;
  for (int kind = 1; kind <= 4; ++kind)
    refreshMatData2(matResultList_[kind - 1], kMaterialSection[kind], kFixedRows[kind], std::to_string(kind));
  // Rows of one section changed in number: the sections below move too.
  manager_->reloadData();
}

void CusfaultRevertVC::refreshMatData2(const std::shared_ptr<MaterialList>& list, int sectionIndex, int fixedRows,
                                       const std::string& kind) {
  auto* section = manager_->section(sectionIndex);
  if (!section) return;
  // Keeps the fixed rows and drops the old material rows, so repeated refreshes don't pile up
  // duplicates. With a null list just the fixed rows remain.
  section->removeFrom(fixedRows);
  if (list)
    for (const auto& m : *list) section->add(materialRow(m, std::atoi(kind.c_str())));
  manager_->reloadSection(sectionIndex, phone::TableViewRowAnimation::Top);
}

// Swaps in an edited material without rebuilding the section. Kinds 1 and 3 are ignored. The
// material must not be null, as its title is read below.
void CusfaultRevertVC::refreshMatVO(std::shared_ptr<MaterialVO> material, const std::string& row, const std::string& kind) {
  if (kind != "2" && kind != "4") return;
  int k = kind == "2" ? 2 : 4;
  int number = std::atoi(row.c_str());
  auto* section = manager_ ? manager_->section(kMaterialSection[k]) : nullptr;
  auto& list = matResultList_[k - 1];
  // The 2 is the number of fixed rows for kinds 2 and 4: table row 3 is list entry 1. Text that
  // isn't a number gives 0, hence -2, and is turned away. The list and the section are both
  // checked, as they can differ in length until a refresh.
  if (!section || !list || number - 2 < 0 || number - 2 >= int(list->size()) || number >= section->rowCount()) return;
  (*list)[size_t(number - 2)] = material;
  auto* item = section->rowAt(number);
  // The list, the row's remark and its title must change together: the list is what gets sent, the
  // remark is what a tap opens and the title is what the user sees.
  item->setRemark(material);
  item->setTitle(materialTitle(*material));
  manager_->reloadRow(*item);
}

}  // namespace kiv
