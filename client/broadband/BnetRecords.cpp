#include "client/broadband/BnetRecords.h"

#include <cctype>
#include <climits>
#include <utility>

#include "KivSDK/Utility/Xml/XmlDocument.h"
#include "KivSDK/core/Global.h"
#include "KivSDK/user/UserModel.h"

namespace kiv {

namespace {

template <class M>
using FieldTable = std::vector<std::pair<const char*, OptionalText M::*>>;

template <class M>
std::shared_ptr<M> fill(xmlNodePtr element, const FieldTable<M>& table) {
  auto m = std::make_shared<M>();
  if (!element) return m;
  for (const auto& [node, field] : table) (*m).*field = billxml::firstChildText(element, node);
  return m;
}

}  // namespace

std::shared_ptr<BnetModel> BnetModel::fromElement(xmlNodePtr saBill) {
  using M = BnetModel;
  static const FieldTable<M> table = {
      {"dealCode", &M::mainSn},
      {"DISPSN", &M::dispSn},
      {"INCEPTFLAG", &M::inceptFlag},
      {"CLOGCODE", &M::clogCode},
      {"COMPLCAUSE", &M::complCause},
      {"COMPLCAUSENAME", &M::complCauseName},
      {"PROCESSFLAG", &M::processFlag},
      {"PROCESSNAME", &M::processName},
      {"ACCEPTTIME", &M::acceptTime},
      {"ENDTIME", &M::endTime},
      {"BILLLEFTTIMECONTENT", &M::billLeftTimeContent},
      {"CONTACTOR", &M::contactor},
      {"CONTACTPHONE", &M::contactPhone},
      {"COMPLAINTCAUSE", &M::complaintCause},
      {"SUBNAME", &M::subName},
      {"ALARMFLAG", &M::alarmFlag},
      {"HASTENNUM", &M::hastenNum},
      {"HASTENFLAG", &M::hastenFlag},
      {"REPEATNUM", &M::repeatNum},
      {"REPEATFLAG", &M::repeatFlag},
      {"HANGUPNUM", &M::hangupNum},
      {"specialtyName", &M::specialtyName},
      {"RESOURCESN", &M::resourceSn},
      {"PREDETAILINFO", &M::predetailInfo},
      {"FAULTADDR", &M::faultAddr},
      {"COMPLAINTSRC", &M::complaintSrc},
      {"QUERYFLAG", &M::queryFlag},
      {"ISHISTORY", &M::isHistory},
      {"HOSTCALL", &M::hostCall},
      {"bigSpecialty", &M::bigSpecialty},
      {"bigSpecialtyName", &M::bigSpecialtyName},
      {"specialty", &M::specialty},
      {"realFaultSpecialty", &M::realFaultSpecialty},
      {"realFaultSpecialtyName", &M::realFaultSpecialtyName},
      {"faultCause", &M::faultCause},
      {"faultCauseName", &M::faultCauseName},
      {"intercept", &M::intercept},
  };
  return fill(saBill, table);
}

std::shared_ptr<BnetDetailModel> BnetDetailModel::fromElement(xmlNodePtr billContent) {
  using M = BnetDetailModel;
  static const FieldTable<M> table = {
      {"MAINSN", &M::mainSn},
      {"DISPSN", &M::dispSn},
      {"CLOGCODE", &M::clogCode},
      {"COMPLCAUSE", &M::complCause},
      {"COMPLCAUSENAME", &M::complCauseName},
      {"BILLLEFTTIMECONTENT", &M::billLeftTimeContent},
      {"CONTACTOR", &M::contactor},
      {"CONTACTPHONE", &M::contactPhone},
      {"COMPLAINTCAUSE", &M::complaintCause},
      {"SUBNAME", &M::subName},
      {"specialtyName", &M::specialtyName},
      {"RESOURCESN", &M::resourceSn},
      {"PREDETAILINFO", &M::predetailInfo},
      {"FAULTADDR", &M::faultAddr},
      {"COMPLAINTSRC", &M::complaintSrc},
      {"bigSpecialty", &M::bigSpecialty},
      {"bigSpecialtyName", &M::bigSpecialtyName},
      {"specialty", &M::specialty},
      {"realFaultSpecialty", &M::realFaultSpecialty},
      {"realFaultSpecialtyName", &M::realFaultSpecialtyName},
      {"faultCause", &M::faultCause},
      {"faultCauseName", &M::faultCauseName},
      {"intercept", &M::intercept},
      {"PROCESSNAME", &M::processName},
  };
  return fill(billContent, table);
}

std::shared_ptr<BnetStepDetailsModel> BnetStepDetailsModel::fromElement(xmlNodePtr info) {
  using M = BnetStepDetailsModel;
  static const FieldTable<M> table = {
      {"PROCOPERNAME", &M::procOperName}, {"PROCTIME", &M::procTime}, {"STEPNAME", &M::stepName},
      {"PROCDESC", &M::procDesc},         {"STEPID", &M::stepId},
  };
  return fill(info, table);
}

std::shared_ptr<BnetMonModel> BnetMonModel::fromElement(xmlNodePtr info) {
  using M = BnetMonModel;
  static const FieldTable<M> table = {
      {"DATETYPE", &M::billType},     {"TOTALNUM", &M::totalNum},       {"ONEHOURNUM", &M::oneHourNum},
      {"TWOHOURNUM", &M::twoHourNum}, {"OVERTIMENUM", &M::overTimeNum},
  };
  return fill(info, table);
}

namespace bnet {

namespace {
long long digitsFrom(const std::string& s, size_t i) {
  long long n = 0;
  for (; i < s.size() && std::isdigit(static_cast<unsigned char>(s[i])); ++i) {
    if (n > (LLONG_MAX - 9) / 10) break;  // a count that long is nonsense: stop growing
    n = n * 10 + (s[i] - '0');
  }
  return n;
}
}  // namespace

long long leadingNumber(const std::optional<std::string>& text) { return text ? digitsFrom(*text, 0) : 0; }

long long signedLeadingNumber(const std::optional<std::string>& text) {
  if (!text || text->empty()) return 0;
  const std::string& s = *text;
  if (s[0] == '-') return -digitsFrom(s, 1);
  if (s[0] == '+') return digitsFrom(s, 1);
  return digitsFrom(s, 0);
}

long long countOf(xmlNodePtr node, const std::string& name) {
  return leadingNumber(billxml::lastChildText(node, name));
}

std::optional<std::string> userField(std::string UserModel::*field) {
  auto user = Global::user();
  if (!user || ((*user).*field).empty()) return std::nullopt;
  return (*user).*field;
}

std::string upper(const std::optional<std::string>& t) {
  std::string s = t.value_or(std::string());
  for (char& c : s)
    if (c >= 'a' && c <= 'z') c = static_cast<char>(c - 'a' + 'A');
  return s;
}

}  // namespace bnet

void BnetParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  for (xmlNodePtr task : xml::children(xml::lastChild(body, "data_info"), "saTask"))
    billList.push_back(BnetModel::fromElement(xml::lastChild(task, "saBill")));
  totalCount = bnet::countOf(body, "count");
}

void BnetDetailParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusLookupOK)) return;
  for (xmlNodePtr content : xml::children(body, "BILLCONTENT")) bnetDetailModel = BnetDetailModel::fromElement(content);
}

void BnetStepDetailsParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusLookupOK)) return;
  for (xmlNodePtr info : xml::children(xml::lastChild(body, "RESULTSET"), "PROCQUEUEINFO"))
    setpList.push_back(BnetStepDetailsModel::fromElement(info));
  totalCount = bnet::countOf(body, "TOTALCOUNT");
}

void BnetMonParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusLookupOK)) return;
  for (xmlNodePtr info : xml::children(xml::lastChild(body, "RESULT"), "MonBillNumInfo"))
    monList.push_back(BnetMonModel::fromElement(info));
  totalCount = bnet::countOf(body, "TOTALCOUNT");
}

}  // namespace kiv
