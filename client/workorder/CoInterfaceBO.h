// The organisation lookups of the bill screens: the organisations of an area
// network ("iphone_bnetBill_changeDisPost"), and the organisation tree below a
// user or an organisation ("iphone_getOneTreeOrgList").
#pragma once

#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/Utility/Value.h"
#include "KivSDK/core/BaseBO.h"
#include "client/workorder/BaseParser.h"
#include "platform/ui/trackable.h"

namespace kiv {

using Organisations = std::vector<std::shared_ptr<CoInterfaceModel>>;

class CoInterfaceDelegate : public virtual phone::Trackable {
 public:
  virtual void coInterfaceDidLoad(const Organisations& organisations) {}
  virtual void coInterfaceLoadFailed(const std::optional<std::string>& message) {}
};

// "Row" elements of the last "Results" on status "0"; empty otherwise.
class CoInterfaceParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  Organisations DicArray;
};

class CoInterfaceBO : public BaseBO, public std::enable_shared_from_this<CoInterfaceBO> {
 public:
  static constexpr const char* kAreaNetworkCode = "iphone_bnetBill_changeDisPost";
  static constexpr const char* kOrgTreeCode = "iphone_getOneTreeOrgList";

  void setCoDelegate(phone::WeakRef<CoInterfaceDelegate> delegate) { coDelegate_ = std::move(delegate); }
  CoInterfaceDelegate* coDelegate() const { return coDelegate_.get(); }

  // Nothing happens for an absent or empty id.
  void getOrgInfoByNativeNetId(const std::optional<std::string>& nativeNetId);
  void getOrgInfoByLoginName(const std::optional<std::string>& loginName);
  // Without an organisation id a box says "传入组织节点不能为空！" and nothing is sent.
  void getOrgInfoByOrgId(const std::optional<std::string>& orgId, const std::optional<std::string>& userId,
                         const std::optional<std::string>& rightTag, const std::optional<std::string>& businessCode);
  // One delivery of a lookup.
  void handlerCallback(const SoapResult& reply);

  void loadComplete(const Organisations& organisations);
  void loadFailed(const std::optional<std::string>& message);

 private:
  void send(const std::string& code, Value::Map data);
  phone::WeakRef<CoInterfaceDelegate> coDelegate_;
};

}  // namespace kiv
