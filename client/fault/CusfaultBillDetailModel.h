// The detail of one customer-fault bill: the bill, its task, the customer
// line's resources and the line's identity. A detail record always holds all
// four parts, empty until the detail parser fills them.
#pragma once

#include <map>
#include <memory>
#include <string>
#include <vector>

#include "client/fault/CusfaultFields.h"

namespace kiv {

#define KIV_CUS_BILL_FIELDS(X)                                                                                    \
  X(billId) X(billSn) X(dealCode) X(customerName) X(createInfo) X(createCause) X(createCauseLabel) X(callPhone) \
  X(userLinkPhone) X(serviceLevel) X(serviceLevelLabel) X(testResult) X(billOvertimes) X(bookingBeginTime)     \
  X(declareRemark) X(specialtyId) X(specialtyIdLabel) X(createTime) X(billDeallineTime) X(billLimit)           \
  X(netAccount) X(isWirelessItv) X(isDepositE8b) X(netRate) X(cn2) X(userType) X(extInfo)

#define KIV_CUS_TASK_FIELDS(X) \
  X(taskId) X(taskSn) X(taskStatus) X(taskStatusLabel) X(subTaskStatus) X(subTaskStatusLabel) X(dealObjectGroup) \
  X(dealObjectId)

#define KIV_USER_INF_FIELDS(X) X(physicsCode) X(relateCode) X(identifyDn) X(contactAddr) X(installAddr) X(lineType) X(imsFlag)

#define KIV_LINE_INF_FIELDS(X)                                                                                    \
  X(equipment) X(termType) X(pcable) X(cabinet) X(panel) X(termCheck) X(equipmentType) X(scable1) X(scable2)    \
  X(mdfh) X(mdfv) X(accessType) X(oltName) X(oltDevCode) X(oltAddr) X(oltDevCd) X(oltPonCode) X(oltIp)         \
  X(onuName) X(onuDevCd) X(onuAddr) X(onuDevCode) X(onuMac) X(onuIp) X(onuSs) X(onuEid) X(onuPortSpeed)         \
  X(onuDevPortCode) X(onuLanb) X(onuSN) X(userSide_ODB_addr) X(userSide_ODB_code) X(userSide_ODB_down_port_code) \
  X(E8C_SN) X(E8C_VOIP) X(swtUnuseCap) X(swtCap) X(dslamCode) X(dslamAddr) X(dslamModel) X(dslamIP)            \
  X(dslamPortCode) X(dslamCap) X(dslamUnuseCap) X(broadbandType) X(trunkNbr) X(jjx_device_side_port)           \
  X(jJX_USER_SIDE_PORT) X(pX_DL) X(pX_DL_XX) X(fJJX_DEVICE_SIDE_PORT) X(fJJX_USER_SIDE_PORT) X(fJJX_DL)         \
  X(fJJX_DL_XX) X(fXH_DEVICE_SIDE_PORT) X(e8c_card_no) X(e8c_card_sn) X(voice_port) X(voip_account)            \
  X(voip_password) X(ims_flag) X(pri_proxy_server) X(pri_proxy_server_port) X(sec_proxy_server)                \
  X(sec_proxy_server_port) X(pSTN_SIDE_PORT) X(aDSL_SIDE_PORT) X(isHD) X(ip_num) X(ips) X(circuit_speed)       \
  X(cir_fiber_cd) X(terminal_type_name)

#define KIV_DECLARE_TEXT_FIELD(name) OptionalText name;

// The bill part. index2Proptry is a dictionary that nothing fills or reads.
class CusBillVO : public BaseModel {
 public:
  KIV_CUS_BILL_FIELDS(KIV_DECLARE_TEXT_FIELD)
  std::map<std::string, std::string> index2Proptry;
  static const std::vector<CusfaultField<CusBillVO>>& fields();
};

class CusTaskVO : public BaseModel {
 public:
  KIV_CUS_TASK_FIELDS(KIV_DECLARE_TEXT_FIELD)
  static const std::vector<CusfaultField<CusTaskVO>>& fields();
};

// installAddr comes from the bill's "faultAddress", the others from "saUserInfo".
class UserInfVO : public BaseModel {
 public:
  KIV_USER_INF_FIELDS(KIV_DECLARE_TEXT_FIELD)
  static const std::vector<CusfaultField<UserInfVO>>& fields();
};

// The line's resources; the field names are the reply's element names and the
// suffixes of the line page's string-table keys ("bill_line_" + name).
class LineInfVO : public BaseModel {
 public:
  KIV_LINE_INF_FIELDS(KIV_DECLARE_TEXT_FIELD)
  static const std::vector<CusfaultField<LineInfVO>>& fields();
};

#undef KIV_DECLARE_TEXT_FIELD

class CusfaultBillDetailModel : public BaseModel {
 public:
  std::shared_ptr<CusBillVO> cusBillVO = std::make_shared<CusBillVO>();
  std::shared_ptr<CusTaskVO> cusTaskVO = std::make_shared<CusTaskVO>();
  std::shared_ptr<LineInfVO> lineInfVO = std::make_shared<LineInfVO>();
  std::shared_ptr<UserInfVO> userInfVO = std::make_shared<UserInfVO>();
  int billVOCount = 0;
  int taskVOCount = 0;
  // The number of line fields holding a non-empty text, set by the parser.
  int lineInfVOCount = 0;
  int userInfVOCount = 0;
};

}  // namespace kiv
