"""The customer-fault codes: the paged list of a user's open bills, the detail inside "saBill",
feedback, the call trace, the close-out (kept with every key as sent) and the material
queries; each refuses with a status other than "200 OK"."""

import json
import os

from kivbo import app
from tests import support

USER = {"operateSrc": "13800000001", "operateWay": "PDA", "loginName": "zhangwei"}


class CusfaultTest(support.ServerTest):
    def setUp(self):
        super().setUp()
        with open(os.path.join(app.DEFAULT_FIXTURES, "cusfault_bills.json"), encoding="utf-8") as f:
            status, value = self.control("POST", "/control/bills", json.load(f))
        self.assertEqual(200, status, value)

    def service(self, code, values=None):
        answer = self.call(code, values)
        self.assertEqual(200, answer.status, answer.body)
        reply = answer.reply()
        self.assertIsNone(reply.find("Header/Fault"))
        return reply.find("Body/service")

    def page(self, begin, length="15", login="zhangwei"):
        return self.service("interfaceBO.saTaskInfoList_iphone",
                            {"loginName": login, "scope": "all", "begin": str(begin), "length": length,
                             "dealCode": "", "billSn": "", "orderCode": ""})

    def actions(self, action=None):
        query = "?module=cusfault" + ("&action=" + action if action else "")
        status, value = self.control("GET", "/control/bills" + query)
        self.assertEqual(200, status, value)
        return value

    def test_list_pages_the_users_open_bills(self):
        first = self.page(0)
        self.assertEqual("200 OK", first.findtext("status"))
        tasks = first.findall("data_info/saTask")
        self.assertEqual(["CT20261201001", "CT20261201002", "CT20261201004", "CT20261201005"],
                         [t.findtext("taskId") for t in tasks])
        self.assertEqual("4", first.findtext("data_info/pager/count"))
        rich = tasks[2]
        self.assertEqual("待接单", rich.findtext("taskStatusLabel"))
        bill = rich.find("saBill")
        self.assertEqual("Y", bill.findtext("is_hd"))
        self.assertEqual("ZD-571-1204", bill.findtext("dealCode"))
        self.assertIsNone(bill.find("taskId"))
        # The fixture's short names are read as the record's.
        short = tasks[0].find("saBill")
        self.assertEqual(("13900001111", "文三路 88 号 3 单元 502", "KF-2026-1201-001"),
                         (short.findtext("userLinkPhone"), short.findtext("faultAddress"),
                          short.findtext("dealCode")))
        upsert = [{"taskId": "X%02d" % i, "taskStatus": "s_repair_receive", "dealObject": "U1001"}
                  for i in range(36)]
        self.assertEqual(200, self.control("POST", "/control/bills", {"module": "cusfault", "upsert": upsert})[0])
        pages = [[t.findtext("taskId") for t in self.page(b).findall("data_info/saTask")] for b in (0, 15, 30)]
        self.assertEqual([15, 15, 10], [len(p) for p in pages])
        self.assertEqual("40", self.page(30).findtext("data_info/pager/count"))
        self.assertEqual("X35", pages[2][-1])
        self.assertEqual(["CT20261201003"],
                         [t.findtext("taskId") for t in self.page(0, login="lina").findall("data_info/saTask")])
        self.assertNotEqual("200 OK", self.page(0, login="nobody").findtext("status"))

    def test_detail_holds_user_line_task_and_steps_inside_the_bill(self):
        self.service("interfaceBO.saReceiveBill_iphone", dict(USER, taskId="CT20261201004"))
        service = self.service("interfaceBO.saBillDetailInfo_iphone", {"taskId": "CT20261201004"})
        self.assertEqual("200 OK", service.findtext("status"))
        bill = service.find("data_info/saBill")
        self.assertEqual("10001", bill.findtext("userType"))
        self.assertEqual("西湖区文一西路 998 号海创园 5 号楼 1203 室", bill.findtext("faultAddress"))
        self.assertEqual("PHY-0571-778", bill.findtext("saUserInfo/physicsCode"))
        self.assertEqual("P-07", bill.findtext("saLineInfo/jJX_USER_SIDE_PORT"))
        self.assertEqual("", bill.findtext("saLineInfo/aDSL_SIDE_PORT"))
        self.assertEqual(("s_repair_revert", "ORG0101"),
                         (bill.findtext("saTask/taskStatus"), bill.findtext("saTask/dealObjectGroup")))
        self.assertEqual(["派单", "接单"], [a.findtext("actionType") for a in bill.findall("action")])
        self.assertNotEqual("200 OK", self.service("interfaceBO.saBillDetailInfo_iphone",
                                                   {"taskId": "NOPE"}).findtext("status"))

    def test_feedback_and_call_trace_are_recorded(self):
        fb = dict(USER, taskId="CT20261201001", dialPhone="", controlCode="02",
                  controlInfo="反馈原因：用户要求改约;备注：明早")
        self.assertEqual("200 OK", self.service("interfaceBO.saFeedback_iphone", fb).findtext("status"))
        for bad in [dict(fb, controlInfo="  "), dict(fb, taskId="NOPE"), dict(fb, controlCode="")]:
            with self.subTest(bad=bad):
                self.assertNotEqual("200 OK", self.service("interfaceBO.saFeedback_iphone", bad).findtext("status"))
        trace = {"loginName": "zhangwei", "billId": "CB20261201004", "taskId": "CT20261201004",
                 "actionType": "op_dial_up", "operateWay": "PDA", "operateSrc": "13800000001",
                 "operateMachineIp": "13800000001", "controlInfo": "(IPHONE)通过10000拨过电话13600003333"}
        self.assertEqual("200 OK", self.service("interfaceBO.saReaction_iphone", trace).findtext("status"))
        self.assertNotEqual("200 OK", self.service("interfaceBO.saReaction_iphone",
                                                   dict(trace, actionType="x")).findtext("status"))
        done = self.actions()["actions"]
        self.assertEqual([("feedback", "CT20261201001", "02"), ("trace", "CT20261201004", "")],
                         [(a["action"], a["billId"], a["params"].get("controlCode", "")) for a in done])

    def test_close_out_only_of_an_accepted_bill(self):
        values = dict(USER, faultCause="CC_WET", faultParagraph="2", repairMode="3", useMeter="01",
                      isModifyResource="N", materialStr="", remark="故障原因：线路受潮;", taskId="CT20261201002",
                      isDispAccurate="Y", isArrive="Y")
        closed = self.service("interfaceBO.saRevertBill_iphone", values)
        self.assertEqual("200 OK", closed.findtext("status"))
        again = self.service("interfaceBO.saRevertBill_iphone", values)
        self.assertNotEqual("200 OK", again.findtext("status"))
        for task in ("CT20261201001", "CT20261201005", "NOPE"):  # waiting, hung up, unknown
            with self.subTest(task=task):
                self.assertNotEqual("200 OK", self.service("interfaceBO.saRevertBill_iphone",
                                                           dict(values, taskId=task)).findtext("status"))
        state = self.actions("close")
        entry = state["actions"][0]
        self.assertEqual(("s_repair_revert", "s_repair_close"), (entry["stateBefore"], entry["stateAfter"]))
        self.assertEqual("", entry["params"]["materialStr"])
        self.assertEqual("", entry["params"]["isHdTv"])  # a key left out reads as empty
        self.assertNotIn("CT20261201002", [t.findtext("taskId") for t in self.page(0).findall("data_info/saTask")])

    def test_material_queries(self):
        base = {"orgId": "U1001", "businessId": "0001024", "specialId": "SP_FTTH"}
        stock = self.service("matInfBO.getMatStockByOrgIdInfTrem_iphone", dict(base, termSerial="ZTEG00000001"))
        self.assertEqual(["M-ONU-01"], [m.findtext("materialId") for m in stock.findall("data_info/material")])
        none = self.service("matInfBO.getMatStockByOrgIdInfTrem_iphone", dict(base, termSerial="NOPE"))
        self.assertIsNotNone(none.find("data_info"))
        self.assertEqual([], none.findall("data_info/material"))
        for flag, expected in (("1", ["M-FIB-01", "M-STB-01"]), ("2", ["M-RTR-09"])):
            rows = self.service("matInfBO.selectMatByOrgId_iphone", dict(base, userFlag=flag))
            self.assertEqual(expected, [m.findtext("materialId") for m in rows.findall("data_info/material")])
        self.assertNotEqual("200 OK", self.service("matInfBO.selectMatByOrgId_iphone",
                                                   dict(base, orgId="", userFlag="1")).findtext("status"))


if __name__ == "__main__":
    import unittest
    unittest.main()
