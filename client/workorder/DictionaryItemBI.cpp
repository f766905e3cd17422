/*
 * Sends dictionary lookups and operation records, opens dial prompts and builds generated names
 * from the clock and a drawn number. A lookup runs through getDictionaryItemValue, which shows the
 * busy overlay, sends the request and returns the table already held. The reply comes to
 * handlerCallback, which hides the overlay, parses the text and passes the outcome to the delegate
 * through loadComplete or loadFailed. Lookups call shared_from_this, so the object must be owned
 * by a shared_ptr. The record and dialling functions are static and need no instance from their
 * callers.
 */
#include "client/workorder/DictionaryItemBI.h"

#include <mutex>
#include <random>
#include <set>

#include "KivSDK/Utility/CommonUtil.h"
#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/user/UserModel.h"
#include "client/workorder/BaseParser.h"
#include "client/workorder/BillRequest.h"
#include "client/workorder/LookupParsers.h"
#include "platform/foundation/bundle.h"
#include "platform/foundation/date.h"
#include "platform/foundation/run_loop.h"
#include "platform/foundation/user_defaults.h"
#include "platform/ui/application.h"

namespace kiv {

namespace {
constexpr const char* kLoadFailed = "加载失败！";

// Only a missing value leaves its key out; a value that is present but empty is still sent, as
// empty text.
void putIfPresent(Value::Map& data, const std::optional<std::string>& value, const char* key) {
  if (value) data[key] = Value(*value);
}

// Spaces, hyphens, brackets and letters are not in the set, so a number typed as "123-456" is
// refused rather than stripped.
bool isDialCharacter(char c) { return (c >= '0' && c <= '9') || c == '+' || c == '*' || c == '#' || c == ','; }

// A stem and a number from 0 to 99 not given with that stem in this run.
std::string uniqueName(const std::string& stem, const char* separator) {
  static std::mutex lock;
  static std::map<std::string, std::set<int>> given;
  static std::mt19937 random{std::random_device{}()};
  std::lock_guard<std::mutex> guard(lock);
  // Only the current stem can repeat; older ones are forgotten.
  for (auto it = given.begin(); it != given.end();) it = it->first == stem ? std::next(it) : given.erase(it);
  auto& used = given[stem];
  int n;
  if (used.size() < 100) {
    // Drawing among the free numbers alone needs no retry. With 0 and 2 used the draw is 0 to 97;
    // k = 1 passes over 1 and stops at n = 3, the second free number.
    std::uniform_int_distribution<int> draw(0, 99 - static_cast<int>(used.size()));
    int k = draw(random);
    // The k-th number of 0..99 not used yet.
    for (n = 0;; ++n)
      if (!used.count(n) && k-- == 0) break;
  } else {
    // Reached when 0 to 99 are all taken: the set is ordered, so its last element is the highest
    // number and the next names get 100, 101 and so on.
    n = *used.rbegin() + 1;
  }
  used.insert(n);
  return stem + separator + std::to_string(n);
}

// The receiver is held by the callback alone, so it lives as long as the request keeps that
// callback. It has no delegate, and no screen hears of the outcome.
void sendRecord(Value::Map& data) {
  auto receiver = std::make_shared<DictionaryItemBI>();
  RequestReceiver::send(DictionaryItemBI::kRecordCode, data,
                        [receiver](const SoapResult& r) { receiver->handlerCallback_Record(r); });
}
}  // namespace

// An OptionTable is a std::map, so a loop over it meets the keys in byte order (firstrecepttime,
// hangupnum, hastenNum), not in the order written here.
OptionTable DictionaryItemBI::getStateList() {
  return {{"firstrecepttime", "按申告时间"}, {"hastenNum", "按催修次数"}, {"hangupnum", "按挂起次数"}};
}

OptionTable DictionaryItemBI::getrequestTypeList() {
  return {{"REQHANGUP", "请求挂起"}, {"REQDIFFICUTY", "请求疑难故障"}, {"REQCONFIRM", "请求恢复确认"}};
}

bool DictionaryItemBI::interfaceRecord(const std::optional<std::string>& loginName,
                                       const std::optional<std::string>& mainSn,
                                       const std::optional<std::string>& dispatchsn,
                                       const std::optional<std::string>& actionType,
                                       const std::optional<std::string>& procDesc) {
  // The comma operator shows the box and then yields false. The checks stop at the first missing
  // value, so the user sees one box at a time.
  if (CommonUtil::isEmpty(loginName)) return showSystemTip("传入操作帐号不能为空！"), false;
  if (CommonUtil::isEmpty(mainSn)) return showSystemTip("传入操作工单不能为空！"), false;
  if (CommonUtil::isEmpty(actionType)) return showSystemTip("传入记录动作类型不能为空！"), false;
  Value::Map data;
  putIfPresent(data, loginName, "LOGINNAME");
  putIfPresent(data, mainSn, "MAINSN");
  putIfPresent(data, dispatchsn, "Dispatchsn");
  putIfPresent(data, actionType, "ACTIONTYPE");
  putIfPresent(data, procDesc, "ProcDesc");
  sendRecord(data);
  return true;
}

// Does not forward to the longer overload: the box for a missing action type has its own wording
// here, and the keys "Dispatchsn" and "ProcDesc" are left out.
bool DictionaryItemBI::interfaceRecord(const std::optional<std::string>& loginName,
                                       const std::optional<std::string>& mainSn,
                                       const std::optional<std::string>& actionType) {
  if (CommonUtil::isEmpty(loginName)) return showSystemTip("传入操作帐号不能为空！"), false;
  if (CommonUtil::isEmpty(mainSn)) return showSystemTip("传入操作工单不能为空！"), false;
  if (CommonUtil::isEmpty(actionType)) return showSystemTip("传入操作类型不能为空！"), false;
  Value::Map data;
  putIfPresent(data, loginName, "LOGINNAME");
  putIfPresent(data, mainSn, "MAINSN");
  putIfPresent(data, actionType, "ACTIONTYPE");
  sendRecord(data);
  return true;
}

bool DictionaryItemBI::CallPhone(const std::string& number) {
  std::string dialled = dialPrefix() + number;
  // The number is tested for emptiness by itself, because a prefix alone would pass the character
  // test below. The prefix goes through that test too, so one bad character in the settings blocks
  // dialling.
  bool dialable = !number.empty();
  for (char c : dialled) dialable = dialable && isDialCharacter(c);
  if (!dialable) {
    showSystemTip("电话号码无效，不能拨打！");
    return false;
  }
  phone::Application::shared().openURL("telprompt://" + dialled);
  return true;
}

// An empty user default counts as unset and falls through to the bundled file. A missing file,
// root element or entry gives empty text. Nothing is cached here, so a changed default takes
// effect at the next call.
std::string DictionaryItemBI::dialSetting(const char* key) {
  if (auto own = phone::UserDefaults::standard().stringForKey(key); own && !own->empty()) return *own;
  auto path = phone::Bundle::main().pathForResource("sys_parameter", "xml");
  if (!path) return "";
  xml::Document doc = xml::Document::parseFile(path->string());
  xmlNodePtr parameters = doc.lastNode("/parameters");
  return parameters ? xml::childText(parameters, key).value_or("") : "";
}

std::string DictionaryItemBI::getGenerateFileName() {
  return uniqueName(phone::formatDate(phone::now(), "%Y-%m-%d-%H-%M-%S"), "_");
}

// The stem is ten digits and the number follows without a separator: N = 7 gives a name of 11
// digits, N = 42 one of 12.
std::string DictionaryItemBI::getGenerateSeqName() {
  return uniqueName(phone::formatDate(phone::now(), "%Y%m%d%H"), "");
}

// The returned table is the one set through setDicListMode, not the result of this request; the
// reply goes to the delegate and does not change dicListMode_.
OptionTable DictionaryItemBI::getDictionaryItemValue(const std::optional<std::string>& dictionaryCode) {
  if (CommonUtil::isEmpty(dictionaryCode)) {
    showSystemTip("请输入字典数据！");
    return dicListMode_;
  }
  // overlay_ holds a single overlay, so the one of an earlier lookup is hidden before its pointer
  // is replaced.
  removeOverlay();
  overlay_ = phone::ActivityOverlay::showBezel(operView_.get(), kLoadingText, 180);
  Value::Map data;
  auto user = Global::user();
  setItem(data, user ? std::optional<std::string>(user->loginName) : std::nullopt, "LoginName");
  setItem(data, dictionaryCode, "DictionaryCode");
  // The callback shares ownership, so the object outlives the screen that started the lookup if
  // the reply comes late.
  auto self = shared_from_this();
  RequestReceiver::send(kDictionaryCode, data, [self](const SoapResult& r) { self->handlerCallback(r); });
  return dicListMode_;
}

// With a table already set the delegate can be answered twice: first with that table on a later
// turn, then with the reply.
void DictionaryItemBI::loadDictionaryItem(const std::optional<std::string>& dictionaryCode) {
  OptionTable items = getDictionaryItemValue(dictionaryCode);
  if (items.empty()) return;
  auto self = shared_from_this();
  // The table is captured by value, so a setDicListMode call before the posted turn does not alter
  // this answer.
  phone::RunLoop::main().post([self, items] { self->loadComplete(items); });
}

void DictionaryItemBI::removeOverlay() {
  if (overlay_) overlay_->hide();
  overlay_.reset();
}

// The overlay goes first, since every path below ends the lookup. A transport failure carries a
// fixed message, a reply without text carries none.
void DictionaryItemBI::handlerCallback(const SoapResult& reply) {
  removeOverlay();
  if (logTransportFailure(reply)) {
    loadFailed(std::string(kLoadFailed));
    return;
  }
  const std::string* text = replyText(reply);
  if (!text) {
    loadFailed(std::nullopt);
    return;
  }
  auto parser = BaseParser::parse<DictionaryItemParser>(*text);
  // A status that DictionaryItemParser does not accept leaves the table empty, and the delegate
  // gets it as a load with no entries, not as a failure.
  loadComplete(parser->DicArray);
}

void DictionaryItemBI::handlerCallback_Record(const SoapResult& reply) {
  if (logTransportFailure(reply)) return;
  if (const std::string* text = replyText(reply)) BaseParser::parse<BaseParser>(*text);
}

// The delegate is held weakly; when none is there the answer is dropped.
void DictionaryItemBI::loadComplete(const OptionTable& items) {
  if (auto* d = dicDelegate_.get()) d->dictionaryItemDidLoad(items);
}

void DictionaryItemBI::loadFailed(const std::optional<std::string>& message) {
  if (auto* d = dicDelegate_.get()) d->dictionaryItemLoadFailed(message);
}

}  // namespace kiv
