// What every reference-data set does alike: fetch itself with its last
// stamp, read the answer, and store a reply's items in one transaction.
#pragma once

#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "KivSDK/Utility/Soap/SoapTypes.h"
#include "KivSDK/core/BaseDAO.h"
#include "KivSDK/core/ResponseParser.h"

namespace kiv {

class VersionModel;

// Sends the set's request {"lastUpdateTime": the set's last stamp or "",
// "clientType": "IPHONE"} and waits; the reply text or nothing.
std::optional<std::string> fetchReferenceSet(const std::string& interfaceCode,
                                             const std::shared_ptr<VersionModel>& version);

// The text of a set's answer. An error object or a fault is written to the
// console ("NSError:...", "SoapFault:...") and gives nothing, as does nothing.
const std::string* referenceSetReply(const SoapResult& reply);

// Replaces every row of the table with the items in one transaction; the
// table stays as it was when the database does not open or any statement
// fails. Answers whether the items are now stored.
template <class Model>
bool replaceTable(BaseDAO& dao, const std::vector<std::shared_ptr<Model>>& items) {
  if (!dao.open()) return false;
  bool ok = dao.beginTransaction() && dao.deleteAll();
  for (const auto& item : items) {
    if (!ok) break;
    ok = dao.add(*item);
  }
  // The commit itself refuses a transaction in which any statement failed.
  ok = ok && dao.commit();
  if (!ok) dao.rollback();
  dao.close();
  return ok;
}

// Stores a set's reply text as replaceTable stores its parsed items, reading
// the text as a stream so that neither the document nor the items are held
// whole: the items are written as they are read, inside the transaction,
// which commits only when the text turned out to be an answered reply whose
// last service held items and every statement succeeded. Nothing when the
// text is not a well-formed document (nothing was changed; the caller reads
// it whole, recovering, as before).
std::optional<bool> streamReplyIntoTable(BaseDAO& dao, const std::string& text, const char* itemName,
                                         const std::function<std::shared_ptr<BaseModel>(xmlNodePtr)>& readItem);

// A set whose reply is Root / Header / Body / service / item..., one row an
// item, the table replaced by them: Parser names the item element
// (kItemName), reads one (readItem) and, reading a whole document, collects
// them in `array`. A header Fault or a text without a reply document fails;
// a reply without items succeeds and changes nothing.
template <class Parser>
bool storeSetReply(BaseDAO& dao, const std::string& text) {
  auto streamed = streamReplyIntoTable(dao, text, Parser::kItemName,
                                       [](xmlNodePtr item) -> std::shared_ptr<BaseModel> { return Parser::readItem(item); });
  if (streamed) return *streamed;
  auto parser = ResponseParser::parse<Parser>(text);
  if (!parser->isAnsweredReply()) return false;
  if (parser->array.empty()) return true;
  return replaceTable(dao, parser->array);
}

}  // namespace kiv
