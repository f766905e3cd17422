"""The request templates of resources/templates: one per interface code, each key of the request
as one placeholder element of "service"."""

import os
import re
import unittest
import xml.etree.ElementTree as ET

from tests import support

SET_KEYS = ["lastUpdateTime", "clientType"]
EXPECTED = {
    "iphone_versionItem": SET_KEYS,
    "iphone_interfaceItem": SET_KEYS,
    "iphone_dictionary": SET_KEYS,
    "iphone_callbackItem": SET_KEYS,
    "iphone_outSystem": SET_KEYS,
    "iphone_login": ["loginName", "password", "imsi", "phoneNum", "clientType", "version",
                     "lastLoginTime"],
    "iphone_changePassword": ["loginName", "oldPassword", "newPassword"],
    "iphone_feedback": ["userId", "clientType", "feedbackDesc", "feedbackType", "feedbackTel"],
    "iphone_getFaultcause": ["SpecialtyId"],
    "iphone_bnetBill_changeDisPost": ["NATIVENETID"],
    "iphone_getOneTreeOrgList": ["LoginName", "OrgId", "UserId", "RightTag", "BusinessCode"],
    "iphone_getDictionaryItems": ["LoginName", "DictionaryCode"],
    "iphone_insertOperateRecord": ["LOGINNAME", "MAINSN", "Dispatchsn", "ACTIONTYPE", "ProcDesc"],
    "iphone_bnetBill_countBill": ["USERID"],
    "iphone_tools_bnet_getCircuitInfo": ["MAINSN", "DISPSN", "CIRCUITID"],
    "coInterfaceBO.dictionaryItem_iphone": ["dictionaryCode", "dictionaryItem"],
    "coInterfaceBO.selectAllUserByOrgId_iphone": ["orgId"],
    "codeExtensionWSBO.findCauses_iphone": ["specialtyId", "codeType", "propertyCode", "value",
                                            "operateWay"],
    "interfaceBO.saReceiveBill_iphone": ["operateSrc", "operateWay", "loginName", "taskId"],
    "iphone_bnetBill_getDetailsInfo": ["MAINSN", "DISPSN", "ISHISTORY"],
    "iphone_bnetBill_getBnetStepInfo": ["MAINSN", "DISPSN", "ISHISTORY", "ORDERFLAG", "PAGESIZE", "PAGE"],
    "iphone_bnetBill_monBillNum": ["USERID", "NATIVENETID"],
    "iphone_bnetBill_accept": ["DISPSN", "LOGINNAME", "MAINSN"],
    "iphone_bnetBill_feedBack": ["LOGINNAME", "MAINSN", "REMARK"],
    "iphone_bnetBill_revert": ["DISPSN", "LOGINNAME", "MAINSN", "REMARK"],
    "iphone_bnetBill_request": ["LOGINNAME", "MAINSN", "DISPSN", "REQUIRETYPE", "REQHUNGDOWNTIME", "FAULTCAUSE", "FAULTCAUSENAME", "REMARK"],
    "iphone_bnetBill_response": ["LOGINNAME", "MAINSN", "PROCDESC"],
    "iphone_bnetBill_changeDis": ["LOGINNAME", "MAINSN", "DISPSN", "REMARK", "CHANGEPOST"],
    # One list code for the customer-fault list ("scope", "dealCode") and the broadband list
    # ("PAGESIZE", "PAGE", "SUBNAME").
    "interfaceBO.saTaskInfoList_iphone": ["loginName", "scope", "PAGESIZE", "PAGE", "SUBNAME", "begin", "length",
                                          "dealCode", "billSn", "orderCode"],
    "interfaceBO.saBillDetailInfo_iphone": ["taskId"],
    "interfaceBO.saFeedback_iphone": ["operateSrc", "operateWay", "loginName", "taskId", "dialPhone",
                                      "controlCode", "controlInfo"],
    "interfaceBO.saReaction_iphone": ["loginName", "billId", "taskId", "actionType", "operateWay", "operateSrc",
                                      "operateMachineIp", "controlInfo"],
    "interfaceBO.saRevertBill_iphone": ["loginName", "operateWay", "operateSrc", "faultCause", "faultParagraph",
                                        "repairMode", "useMeter", "isModifyResource", "materialStr", "remark",
                                        "taskId", "isHdTv", "isTvHdmi", "isTvBreak", "tvVendor", "tvModel",
                                        "isDispAccurate", "isArrive", "dispInaccurateReason"],
    "matInfBO.getMatStockByOrgIdInfTrem_iphone": ["orgId", "businessId", "specialId", "termSerial"],
    "matInfBO.selectMatByOrgId_iphone": ["orgId", "businessId", "specialId", "userFlag", "deviceListStr"],
    "iphone_openInterfaceBO.queryBillList": ["loginName", "length", "begin", "serviceNo", "billStatus",
                                             "taskStatus", "billSn", "orderCode"],
    "openInterfaceBO.acceptBill_iphone": ["operateSrc", "operateWay", "loginName", "taskId", "taskSn",
                                          "serviceNo", "nativeNetId", "dialPhone", "remark"],
    "openInterfaceBO.feedBack_iphone": ["operateSrc", "operateWay", "loginName", "taskId", "taskSn",
                                        "serviceNo", "nativeNetId", "dialPhone", "feedbackCode", "remark"],
    "openInterfaceBO.saveBillActionAndLinkUserTime2": ["userId", "billId", "taskId", "actionType",
                                                       "operateWay", "operateMachineIp", "dealInfo"],
    "openInterfaceBO.revertBill_iphone": ["operateWay", "operateSrc", "loginName", "serviceNo",
                                          "isNormalRevert", "nativeNetId", "taskId", "taskSn", "remark",
                                          "revertCode", "accessType", "dialPhone", "materialStr", "isHdTv",
                                          "isTvHdmi", "isTvBreak", "tvVendor", "tvModel", "recycleChoice",
                                          "lightFailure"],
    "interfaceBO.changeDispatch_iphone": ["operateSrc", "operateWay", "loginName", "nextOperator", "remark",
                                          "taskId", "taskSn"],
    "monBillDealService.queryDealTask_iphone": ["loginName", "begin", "length", "billTitle", "billSn",
                                                "taskStatus", "alarmStatus"],
    "monBillDealService.queryTasksn_iphone": ["loginName", "taskSn"],
    "monBillDealService.acceptTask_iphone": ["operateSrc", "operateWay", "loginName", "taskId", "taskSn"],
    "monBillDealService.feedback_iphone": ["operateSrc", "operateWay", "loginName", "taskSn",
                                           "feedbackContent"],
    "monBillDealService.revertTask_iphone": ["loginName", "operateWay", "operateSrc", "taskSn", "taskId",
                                             "faultCause", "dealResult", "distance", "remark",
                                             "dispInaccurate", "dispInaccurateReason", "faultReason"],
}


def read(code):
    with open(os.path.join(support.TEMPLATES, code + ".xml"), encoding="utf-8") as f:
        return f.read()


class TemplateTest(unittest.TestCase):
    def test_every_code_has_its_template(self):
        present = {n[:-4] for n in os.listdir(support.TEMPLATES) if n.endswith(".xml")}
        self.assertLessEqual(set(EXPECTED), present)

    def test_shape_and_keys(self):
        for code in sorted(os.listdir(support.TEMPLATES)):
            code = code[:-4]
            with self.subTest(code):
                text = read(code)
                root = ET.fromstring(text)
                self.assertEqual("Root", root.tag)
                self.assertEqual(["Header", "Body"], [e.tag for e in root])
                header = root.find("Header")
                self.assertEqual(["Time", "ServCode", "AuthCode", "Operator"],
                                 [e.tag for e in header])
                self.assertEqual(code, header.findtext("ServCode"))
                for name in ("Time", "AuthCode", "Operator"):
                    self.assertEqual("{{%s}}" % name, header.findtext(name))
                service = root.find("Body/service")
                keys = [e.tag for e in service]
                if code in EXPECTED:
                    self.assertEqual(EXPECTED[code], keys)
                for element in service:
                    self.assertEqual("{{%s}}" % element.tag, element.text)
                    self.assertEqual(0, len(element))
                # Every placeholder is a simple one on a single line.
                self.assertEqual(len(keys) + 3, len(re.findall(r"\{\{\w+\}\}", text)))

    def test_filled_template_is_well_formed_with_markup_in_values(self):
        doc = support.request_document("iphone_feedback", {
            "feedbackDesc": 'pole <3> & "cable" \'down\'', "userId": "u1"})
        root = ET.fromstring(doc)
        self.assertEqual('pole <3> & "cable" \'down\'', root.findtext("Body/service/feedbackDesc"))
        self.assertEqual("", root.findtext("Body/service/feedbackTel"))


if __name__ == "__main__":
    unittest.main()
