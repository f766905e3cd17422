/*
 * Turns the bodies of lookup replies into tables and lists of models. Each parserBodyNode runs the
 * base class first and then walks its own elements, leaving the results in public members for the
 * caller to read after parsing. Except for the bill counts, nothing is collected unless the reply
 * has the expected status.
 */
#include "client/workorder/LookupParsers.h"

namespace kiv {

void DictionaryItemParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusLookupOK)) return;
  for (xmlNodePtr list : xml::children(xml::lastChild(body, "Results"), "ItemList"))
    for (xmlNodePtr info : xml::children(list, "ItemInfo")) {
      // An item without a code has no key and is skipped, while one without a value is kept with
      // empty text. When a code repeats, the later item wins.
      auto code = billxml::lastChildText(info, "ItemCode");
      if (!code) continue;
      DicArray[*code] = billxml::lastChildText(info, "ItemValue").value_or("");
    }
}

// The status is not tested here: counts are read wherever the list is found.
void BillCountParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  for (xmlNodePtr info : xml::children(xml::lastChild(body, "PendBillNumList"), "PendBillNumInfo")) {
    BillCountModel m;
    m.pendBillType = billxml::lastChildText(info, "PendBillType");
    m.pendBillNum = billxml::lastChildText(info, "PendBillNum");
    // An entry needs both its type and its number; the number stays text, as received.
    if (m.pendBillType && m.pendBillNum) DicArray[*m.pendBillType] = *m.pendBillNum;
  }
}

void CodeExtParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusOK)) return;
  xmlNodePtr info = xml::lastChild(body, "data_info");
  if (!info) return;
  // Set before the loop so that a reply with "data_info" but no causes gives an empty list, while
  // a refused status or a missing "data_info" leaves the list unset.
  codeExtList.emplace();
  for (xmlNodePtr cause : xml::children(info, "cause")) {
    auto m = std::make_shared<CodeExtModel>();
    m->idStr = billxml::firstChildText(cause, "id");
    m->name = billxml::firstChildText(cause, "name");
    m->code = billxml::firstChildText(cause, "code");
    m->specialtyId = billxml::firstChildText(cause, "specialtyId");
    m->fullPyCode = billxml::firstChildText(cause, "fullPyCode");
    codeExtList->push_back(std::move(m));
  }
}

namespace {
// The non-empty texts of list/item elements, each followed by ",", the last
// "," then removed.
std::string joined(xmlNodePtr resinof, const char* list, const char* item) {
  std::string out;
  for (xmlNodePtr l : xml::children(resinof, list))
    for (xmlNodePtr i : xml::children(l, item)) {
      std::string text = xml::textOf(i);
      // Empty items add no comma: the texts "A", "" and "B" give "A,B".
      if (!text.empty()) out += text + ",";
    }
  // pop_back on an empty string is undefined, hence the test.
  if (!out.empty()) out.pop_back();
  return out;
}
}  // namespace

std::shared_ptr<ToolsBnetQueryCircuitinfoModel> ToolsBnetQueryCircuitinfoParser::readCircuit(xmlNodePtr resinof) {
  auto m = std::make_shared<ToolsBnetQueryCircuitinfoModel>();
  xmlNodePtr info = billxml::firstChild(resinof, "Circuitinfo");
  // Reads the last child of that name under "Circuitinfo"; the names must match the reply's
  // spelling and case exactly.
  auto field = [info](const char* name) { return billxml::lastChildText(info, name); };
  m->circuitId = field("Circuit_Id");
  m->stateName = field("State_Name");
  m->circuitName = field("Circuit_Name");
  m->serviceNumber = field("Service_Number");
  m->rmsCirId = field("RMS_Cir_Id");
  // The route element of the circuit itself, else the single route beside it.
  m->circuitRoute = field("Circuit_Route");
  // Used only when "Circuit_Route" gave no value at all; a present value is kept even if it is
  // empty.
  if (!m->circuitRoute) m->circuitRoute = field("cricutroute");
  m->cUserLinkmanA = field("cUserLinkmanA");
  m->cUserLinkmanZ = field("cUserLinkmanZ");
  m->cUserLinkmanPhoneA = field("cUserLinkmanPhoneA");
  m->cUserLinkmanPhoneZ = field("cUserLinkmanPhoneZ");
  m->stationA = field("Station_A");
  m->stationB = field("Station_B");
  m->longServiceNo = field("Long_ServiceNo");
  m->circuitType = field("circuit_type");
  m->nRate = field("nRate");
  m->cipsegment = field("cipsegment");
  // These two lists are children of the "RESINOF" element, beside "Circuitinfo", so they are read
  // from resinof and not through field.
  m->cirText = joined(resinof, "circuitroutes", "cricutroute");
  m->opticalText = joined(resinof, "opticalcodes", "opticalcode");
  return m;
}

void ToolsBnetQueryCircuitinfoParser::parserBodyNode(xmlNodePtr body) {
  BaseParser::parserBodyNode(body);
  if (!returned(kStatusLookupOK)) return;
  // The "RESINOF" elements are taken directly from the body, not from a "Results" element as in
  // the dictionary lookup. Each one adds an entry, in document order.
  for (xmlNodePtr resinof : xml::children(body, "RESINOF")) circuitInfoList.push_back(readCircuit(resinof));
}

}  // namespace kiv
