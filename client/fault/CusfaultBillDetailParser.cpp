#include "client/fault/CusfaultBillDetailParser.h"

#include <utility>

#include "KivSDK/Utility/Xml/XmlDocument.h"

namespace kiv {

std::string CusfaultBillDetailParser::userTypeName(const std::string& code) {
  static const std::pair<const char*, const char*> kNames[] = {
      {"13", "局用客户"},    {"10005", "公话客户"}, {"10001", "大客户"},
      {"10003", "公众客户"}, {"10002", "商业客户"}, {"10004", "流动客户"},
  };
  for (const auto& [c, name] : kNames)
    if (code == c) return name;
  return code;
}

int CusfaultBillDetailParser::checkNotNilProperty(const LineInfVO& record) {
  notNullProperties = CusfaultFieldsOf<LineInfVO>::nonEmpty(record);
  return int(notNullProperties->size());
}

void CusfaultBillDetailParser::parserActionList(xmlNodePtr saBill) {
  auto actions = xml::children(saBill, "action");
  if (actions.empty()) return;
  actionListArray.emplace();
  for (xmlNodePtr action : actions) {
    auto vo = std::make_shared<ActionVO>();
    for (const std::string& name : ActionVO::fieldNames()) *vo->field(name) = xml::childText(action, name);
    actionListArray->push_back(vo);
  }
}

void CusfaultBillDetailParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  xmlNodePtr dataInfo = xml::lastChild(body, "data_info");
  xmlNodePtr saBill = dataInfo ? xml::lastChild(dataInfo, "saBill") : nullptr;
  if (!saBill) return;

  auto& bill = *billDetailModel->cusBillVO;
  for (const auto& f : CusBillVO::fields()) {
    const std::string name = f.name;
    if (name == "netRate" || name == "userType") continue;
    bill.*(f.member) = xml::childText(saBill, name);
  }
  if (auto userType = xml::childText(saBill, "userType")) bill.userType = userTypeName(*userType);

  auto& user = *billDetailModel->userInfVO;
  user.installAddr = xml::childText(saBill, "faultAddress");
  if (xmlNodePtr info = xml::lastChild(saBill, "saUserInfo")) {
    user.physicsCode = xml::childText(info, "physicsCode");
    user.relateCode = xml::childText(info, "relateCode");
    user.identifyDn = xml::childText(info, "identifyDn");
    user.contactAddr = xml::childText(info, "contactAddr");
    user.lineType = xml::childText(info, "lineType");
    user.imsFlag = xml::childText(info, "imsFlag");
  }

  if (xmlNodePtr line = xml::lastChild(saBill, "saLineInfo")) parserXmlLineInfo(line, billDetailModel->lineInfVO);
  billDetailModel->lineInfVOCount = checkNotNilProperty(*billDetailModel->lineInfVO);

  if (xmlNodePtr task = xml::lastChild(saBill, "saTask")) parserXmlLineInfo(task, billDetailModel->cusTaskVO);

  parserActionList(saBill);
}

}  // namespace kiv
