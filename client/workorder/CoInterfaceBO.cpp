/*
 * Looks up organisations and passes them to a delegate. Each lookup checks its key argument, fills
 * a request map and goes through send(), whose reply comes back to handlerCallback(). From there
 * the delegate hears either the parsed rows or a failure. It is held weakly, so an outcome for a
 * delegate that has gone is dropped.
 */
#include "client/workorder/CoInterfaceBO.h"

#include "KivSDK/Utility/CommonUtil.h"
#include "client/workorder/BillRequest.h"

namespace kiv {

namespace {
constexpr const char* kLoadFailed = "加载失败！";
}

void CoInterfaceParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  // On any other status DicArray stays empty, and the delegate is told of a load without
  // organisations rather than of a failure.
  if (!returned(kStatusLookupOK)) return;
  for (xmlNodePtr row : xml::children(xml::lastChild(body, "Results"), "Row")) {
    auto m = std::make_shared<CoInterfaceModel>();
    m->orgId = billxml::lastChildText(row, "OrgId");
    m->orgName = billxml::lastChildText(row, "OrgName");
    m->orgType = billxml::lastChildText(row, "OrgType");
    m->parentOrgId = billxml::lastChildText(row, "ParentOrgId");
    m->treeCode = billxml::lastChildText(row, "TreeCode");
    DicArray.push_back(std::move(m));
  }
}

void CoInterfaceBO::send(const std::string& code, Value::Map data) {
  // The handler's copy keeps this object alive until the reply has come, so callers need not hold
  // it. The object must be owned by a shared_ptr, or shared_from_this() throws.
  auto self = shared_from_this();
  RequestReceiver::send(code, data, [self](const SoapResult& r) { self->handlerCallback(r); });
}

void CoInterfaceBO::getOrgInfoByNativeNetId(const std::optional<std::string>& nativeNetId) {
  // The delegate hears nothing in this case, so a caller should not start waiting for an outcome
  // with an empty id.
  if (CommonUtil::isEmpty(nativeNetId)) return;
  Value::Map data;
  setItem(data, nativeNetId, "NATIVENETID");
  send(kAreaNetworkCode, std::move(data));
}

void CoInterfaceBO::getOrgInfoByLoginName(const std::optional<std::string>& loginName) {
  if (CommonUtil::isEmpty(loginName)) return;
  Value::Map data;
  setItem(data, loginName, "LoginName");
  // The same interface code serves getOrgInfoByOrgId(); only the keys in the map tell the two
  // lookups apart.
  send(kOrgTreeCode, std::move(data));
}

void CoInterfaceBO::getOrgInfoByOrgId(const std::optional<std::string>& orgId, const std::optional<std::string>& userId,
                                      const std::optional<std::string>& rightTag,
                                      const std::optional<std::string>& businessCode) {
  // Only the organisation id is required; the other three values are not checked here.
  if (CommonUtil::isEmpty(orgId)) {
    showSystemTip("传入组织节点不能为空！");
    return;
  }
  Value::Map data;
  setItem(data, orgId, "OrgId");
  setItem(data, userId, "UserId");
  setItem(data, rightTag, "RightTag");
  setItem(data, businessCode, "BusinessCode");
  send(kOrgTreeCode, std::move(data));
}

void CoInterfaceBO::handlerCallback(const SoapResult& reply) {
  // A transport failure, logged by this call, reaches the delegate with a message text.
  if (logTransportFailure(reply)) {
    loadFailed(std::string(kLoadFailed));
    return;
  }
  const std::string* text = replyText(reply);
  // A delivery with neither failure nor text is reported without a message, leaving the wording to
  // the delegate.
  if (!text) {
    loadFailed(std::nullopt);
    return;
  }
  auto parser = BaseParser::parse<CoInterfaceParser>(*text);
  loadComplete(parser->DicArray);
}

void CoInterfaceBO::loadComplete(const Organisations& organisations) {
  if (auto* d = coDelegate_.get()) d->coInterfaceDidLoad(organisations);
}

void CoInterfaceBO::loadFailed(const std::optional<std::string>& message) {
  if (auto* d = coDelegate_.get()) d->coInterfaceLoadFailed(message);
}

}  // namespace kiv
