// The reply of the service-opening list query:
//   service / status ("200 OK" on success)
//           / data_info (the last counts) / opBill (one per bill, the record's
//                                                   fields as children)
//                                       / pager / count (the bills matching on
//                                                        the server, the last counts)
// The caller deletes the runs of three blanks before handing the text over.
#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "client/opening/OpenListModel.h"
#include "client/workorder/BaseParser.h"

namespace kiv {

using OpenListRecords = std::vector<std::shared_ptr<OpenListModel>>;

class OpenListParser : public BaseParser {
 public:
  void parserBodyNode(xmlNodePtr body) override;

  // The bills of the reply in document order; nothing when the status was not
  // "200 OK" or the reply held no "data_info".
  std::optional<OpenListRecords> openListArray;
  // The leading integer of the last "pager/count" of that "data_info"; 0 when
  // missing, not a number, or below zero.
  int totalCount = 0;

  // The leading integer of a text as a count: blanks skipped, an optional
  // sign, the digits up to the first other character; 0 for none, capped at
  // the largest int, and 0 for a negative number.
  static int leadingCount(const std::string& text);
};

}  // namespace kiv
