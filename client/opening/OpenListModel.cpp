/*
 * Ties the element names of a bill to the text members of a record through a single table of
 * member pointers. Filling a record from XML, looking a field up by name and listing the names all
 * walk that table, so they agree on the names and their order.
 */
#include "client/opening/OpenListModel.h"

#include <utility>

#include "client/workorder/BaseParser.h"

namespace kiv {

namespace {
using Member = std::string OpenListModel::*;

// Built on the first call and shared from then on. A new field needs a line here besides its
// declaration; without it the field is neither filled by fromElement nor found by name.
const std::vector<std::pair<std::string, Member>>& members() {
// The member's name, turned into text, is also the element name looked up, so renaming a member
// changes which element fills it.
#define KIV_OPEN_FIELD(name) {#name, &OpenListModel::name}
  static const std::vector<std::pair<std::string, Member>> table = {
      KIV_OPEN_FIELD(billId),
      KIV_OPEN_FIELD(workType),
      KIV_OPEN_FIELD(taskId),
      KIV_OPEN_FIELD(serviceNo),
      KIV_OPEN_FIELD(billSn),
      KIV_OPEN_FIELD(custName),
      KIV_OPEN_FIELD(instAddr),
      KIV_OPEN_FIELD(dealLineTime),
      KIV_OPEN_FIELD(presentDevice),
      KIV_OPEN_FIELD(brandAccessType),
      KIV_OPEN_FIELD(taskStatus),
      KIV_OPEN_FIELD(billStatus),
      KIV_OPEN_FIELD(billWarnTime),
      KIV_OPEN_FIELD(hastenNum),
      KIV_OPEN_FIELD(isReleate),
      KIV_OPEN_FIELD(linkPhone),
      KIV_OPEN_FIELD(linkMan),
      KIV_OPEN_FIELD(bookStartTime),
      KIV_OPEN_FIELD(bookEndTime),
      KIV_OPEN_FIELD(taskStatusName),
      KIV_OPEN_FIELD(billStatusName),
      KIV_OPEN_FIELD(billType),
      KIV_OPEN_FIELD(billTypeName),
      KIV_OPEN_FIELD(applyDate),
      KIV_OPEN_FIELD(createTime),
      KIV_OPEN_FIELD(billLimit),
      KIV_OPEN_FIELD(workTypeName),
      KIV_OPEN_FIELD(workAction),
      KIV_OPEN_FIELD(workActionName),
      KIV_OPEN_FIELD(isTriggerOdm),
      KIV_OPEN_FIELD(isTriggerOdmName),
      KIV_OPEN_FIELD(specialtyId),
      KIV_OPEN_FIELD(specialtyName),
      KIV_OPEN_FIELD(hurryNum),
      KIV_OPEN_FIELD(dealObjectGroup),
      KIV_OPEN_FIELD(dealObjectGroupName),
      KIV_OPEN_FIELD(disFlowInfo),
      KIV_OPEN_FIELD(disFlowInfoName),
      KIV_OPEN_FIELD(disFlowStatus),
      KIV_OPEN_FIELD(disFlowStatusName),
      KIV_OPEN_FIELD(recycleDevice),
      KIV_OPEN_FIELD(isFtth48),
      KIV_OPEN_FIELD(groupId),
      KIV_OPEN_FIELD(isHd),
      KIV_OPEN_FIELD(accessMode),
      KIV_OPEN_FIELD(netAccount),
      KIV_OPEN_FIELD(dealObjectId),
      KIV_OPEN_FIELD(bandAccPwd),
  };
#undef KIV_OPEN_FIELD
  return table;
}

// The match is exact, including case, and a null member pointer stands for an unknown name.
Member memberOf(const std::string& name) {
  for (const auto& [n, m] : members())
    if (n == name) return m;
  return nullptr;
}
}  // namespace

const std::vector<std::string>& OpenListModel::fieldNames() {
  static const std::vector<std::string> names = [] {
    std::vector<std::string> out;
    for (const auto& entry : members()) out.push_back(entry.first);
    return out;
  }();
  return names;
}

std::string* OpenListModel::field(const std::string& elementName) {
  Member m = memberOf(elementName);
  // The pointer leads into this record, so it is good only as long as the record lives.
  return m ? &(this->*m) : nullptr;
}

const std::string* OpenListModel::field(const std::string& elementName) const {
  Member m = memberOf(elementName);
  return m ? &(this->*m) : nullptr;
}

std::shared_ptr<OpenListModel> OpenListModel::fromElement(xmlNodePtr opBill) {
  auto record = std::make_shared<OpenListModel>();
  // An element that is absent leaves its member as the new record has it, empty; the text of one
  // that is found is moved in, not copied.
  for (const auto& [name, member] : members())
    if (auto text = billxml::firstChildText(opBill, name)) record.get()->*member = std::move(*text);
  return record;
}

}  // namespace kiv
