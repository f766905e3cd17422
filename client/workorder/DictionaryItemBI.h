// Operations that several bill screens share: the fixed option tables of the
// broadband screens, the operation record of a call to a customer, dialling,
// generated file names, and (on an instance) a dictionary-item lookup.
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "client/workorder/BaseBI.h"
#include "platform/ui/facilities/activity_overlay.h"
#include "platform/ui/trackable.h"

namespace kiv {

using OptionTable = std::map<std::string, std::string>;

class DictionaryItemDelegate : public virtual phone::Trackable {
 public:
  virtual void dictionaryItemDidLoad(const OptionTable& items) {}
  virtual void dictionaryItemLoadFailed(const std::optional<std::string>& message) {}
};

class DictionaryItemBI : public BaseBI, public std::enable_shared_from_this<DictionaryItemBI> {
 public:
  static constexpr const char* kDictionaryCode = "iphone_getDictionaryItems";
  static constexpr const char* kRecordCode = "iphone_insertOperateRecord";
  // The dial settings: the prefix put before every dialled number, and the
  // call-relay number that the lists dial before a customer's number. Each is
  // an element of "sys_parameter.xml" of the same name, which a non-empty user
  // default of that name overrides.
  static constexpr const char* kDialPrefixKey = "dialPrefix";
  static constexpr const char* kCallRelayKey = "callRelayNumber";
  static constexpr const char* kLoadingText = "正在加载数据...";

  // ---- class-level
  // Sort orders of the broadband list, key to label.
  static OptionTable getStateList();
  // Request types of the broadband request form, code to label.
  static OptionTable getrequestTypeList();
  // Records an operation on a bill ("iphone_insertOperateRecord"), sent and
  // forgotten. A missing login name, bill number or action type is refused
  // with a box; a missing dispatch number or description leaves its key out.
  // Answers whether the record was sent.
  static bool interfaceRecord(const std::optional<std::string>& loginName, const std::optional<std::string>& mainSn,
                              const std::optional<std::string>& dispatchsn,
                              const std::optional<std::string>& actionType, const std::optional<std::string>& procDesc);
  static bool interfaceRecord(const std::optional<std::string>& loginName, const std::optional<std::string>& mainSn,
                              const std::optional<std::string>& actionType);
  // Asks the platform to dial the dial prefix and the number after asking the
  // user ("telprompt://"). Only dial characters (digits, "+", "*", "#", ",")
  // may be dialled; anything else is refused with a box. Answers whether the
  // platform was asked.
  static bool CallPhone(const std::string& number);
  // The dial settings as every screen that dials reads them (empty when
  // neither the user defaults nor "sys_parameter.xml" hold one).
  static std::string dialSetting(const char* key);
  static std::string dialPrefix() { return dialSetting(kDialPrefixKey); }
  static std::string callRelayNumber() { return dialSetting(kCallRelayKey); }
  // "yyyy-MM-dd-HH-mm-ss_N" and "yyyyMMddHHN" with N drawn from 0 to 99; a
  // name is never given twice in a run (past 100 names in one second or hour
  // N goes on above 99).
  static std::string getGenerateFileName();
  static std::string getGenerateSeqName();

  // ---- a dictionary-item lookup
  void setDicDelegate(phone::WeakRef<DictionaryItemDelegate> d) { dicDelegate_ = std::move(d); }
  DictionaryItemDelegate* dicDelegate() const { return dicDelegate_.get(); }
  // The busy overlay of a lookup covers operView (not owned).
  const OptionTable& dicListMode() const { return dicListMode_; }
  void setDicListMode(OptionTable map) { dicListMode_ = std::move(map); }

  // With a code: the overlay over operView, the lookup sent; without one a
  // box "请输入字典数据！". Answers the current dicListMode.
  OptionTable getDictionaryItemValue(const std::optional<std::string>& dictionaryCode);
  // getDictionaryItemValue(); a map with entries is answered on the next turn.
  void loadDictionaryItem(const std::optional<std::string>& dictionaryCode);
  void handlerCallback(const SoapResult& reply);
  // The reply of an operation record: logged when it failed, else read and ignored.
  void handlerCallback_Record(const SoapResult& reply);
  void loadComplete(const OptionTable& items);
  void loadFailed(const std::optional<std::string>& message);
  // The overlay shown while a lookup runs (null when none).
  phone::ActivityOverlay* overlay() const { return overlay_.get(); }

 private:
  void removeOverlay();
  phone::WeakRef<DictionaryItemDelegate> dicDelegate_;
  OptionTable dicListMode_;
  std::shared_ptr<phone::ActivityOverlay> overlay_;
};

}  // namespace kiv
