// Readers of the bill lookups' replies: dictionary items, pending counts,
// cause codes and the circuits of a broadband bill. They take the reply text
// as it comes (no deletion of blanks).
#pragma once

#include <map>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "client/workorder/BaseParser.h"

namespace kiv {

// "ItemInfo" under "ItemList" of the last "Results", on status "0": item code
// to item value (an item without a code has no place and is skipped).
class DictionaryItemParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::map<std::string, std::string> DicArray;
};

// "PendBillNumInfo" under the last "PendBillNumList", whatever the status:
// pending-bill type to count. A row without a type or a count is left out.
class BillCountParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::map<std::string, std::string> DicArray;
};

// "cause" elements of the last "data_info" on "200 OK" (an empty list when it
// holds none); absent for another status, without "data_info", or no reply.
class CodeExtParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::optional<std::vector<std::shared_ptr<CodeExtModel>>> codeExtList;
};

// One circuit of a broadband bill: the children of the first "Circuitinfo" of
// a "RESINOF", and the routes and optical codes beside it.
class ToolsBnetQueryCircuitinfoModel : public BaseModel {
 public:
  OptionalText circuitId, stateName, circuitName, serviceNumber, rmsCirId, circuitRoute, cUserLinkmanA, cUserLinkmanZ,
      cUserLinkmanPhoneA, cUserLinkmanPhoneZ, stationA, stationB, longServiceNo, circuitType, nRate, cipsegment;
  // The non-empty routes ("circuitroutes/cricutroute") and optical codes
  // ("opticalcodes/opticalcode") joined by ","; the empty text for none.
  OptionalText cirText, opticalText;
  // Declared beside the joined texts; never filled.
  std::optional<std::vector<std::string>> circuitroutes, opticalcodes;
};

// One circuit per "RESINOF" on status "0"; empty otherwise.
class ToolsBnetQueryCircuitinfoParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;
  std::vector<std::shared_ptr<ToolsBnetQueryCircuitinfoModel>> circuitInfoList;
  // The circuit of one "RESINOF" element.
  static std::shared_ptr<ToolsBnetQueryCircuitinfoModel> readCircuit(xmlNodePtr resinof);
};

}  // namespace kiv
