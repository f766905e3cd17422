"""The service-opening bills: the list with its paging, search and order, and the actions that
change a bill (accept, close-out) or are recorded on it (feedback, call trace)."""

from tests import support

LIST = "iphone_openInterfaceBO.queryBillList"


def list_values(**values):
    base = {"loginName": "zhangwei", "length": "15", "begin": "0", "serviceNo": "", "billStatus": "",
            "taskStatus": "", "billSn": "", "orderCode": "hastenNum"}
    base.update(values)
    return base


class OpeningTest(support.ServerTest):
    def service(self, code, values):
        answer = self.call(code, values)
        self.assertEqual(200, answer.status, answer.body)
        return answer.reply().find("Body/service")

    def listed(self, **values):
        service = self.service(LIST, list_values(**values))
        self.assertEqual("200 OK", service.findtext("status"))
        bills = service.findall("data_info/opBill")
        return [b.findtext("billId") for b in bills], service.findtext("data_info/pager/count"), bills

    def actions(self):
        status, value = self.control("GET", "/control/bills?module=open")
        self.assertEqual(200, status, value)
        return value["actions"], {b["billId"]: b for b in value["bills"]["open"]}

    def test_the_list_of_a_user_most_reminded_first_with_paging_and_search(self):
        ids, count, bills = self.listed()
        self.assertEqual("OP20261201003", ids[0])  # three reminders
        self.assertEqual({"OP20261201001", "OP20261201002", "OP20261201003", "OP20261201004",
                          "OP20261201005"}, set(ids))
        self.assertEqual("5", count)
        cases = [
            (dict(begin="0", length="2"), 2, "5"),
            (dict(begin="4", length="2"), 1, "5"),
            (dict(begin="15"), 0, "5"),
            (dict(serviceNo="0571880010"), 3, "3"),
            (dict(serviceNo="057188001004"), 1, "1"),
            (dict(billSn="1205"), 1, "1"),
            (dict(serviceNo="057188001004", billSn="1205"), 0, "0"),
            (dict(loginName="lina"), 1, "1"),
        ]
        for values, rows, total in cases:
            with self.subTest(values=values):
                ids, count, _ = self.listed(**values)
                self.assertEqual(rows, len(ids))
                self.assertEqual(total, count)
        refused = self.service(LIST, list_values(loginName="nobody"))
        self.assertNotEqual("200 OK", refused.findtext("status"))

    def test_a_row_carries_the_fields_under_their_names(self):
        _, _, bills = self.listed()
        by_id = {b.findtext("billId"): b for b in bills}
        full = by_id["OP20261201003"]
        for name, value in [("taskStatus", "accept"), ("serviceNo", "057188001003"), ("workType", "7"),
                            ("hastenNum", "3"), ("brandAccessType", "GPON"), ("bandAccPwd", "Op#2026x3")]:
            self.assertEqual(value, full.findtext(name), name)
        older = by_id["OP20261201002"]
        self.assertEqual("revert", older.findtext("taskStatus"))
        self.assertEqual("天目山路 20 号", older.findtext("instAddr"))
        self.assertEqual("hz-wu-0002", older.findtext("serviceNo"))

    def test_accept_then_close_out_and_the_bill_leaves_the_list(self):
        accept = {"operateSrc": "13800000001", "operateWay": "PDA", "loginName": "zhangwei",
                  "taskId": "OPT001", "taskSn": "", "serviceNo": "hz-zhou-0001", "nativeNetId": "0571",
                  "dialPhone": "", "remark": ""}
        self.assertEqual("200 OK", self.service("openInterfaceBO.acceptBill_iphone", accept).findtext("status"))
        # Accepting twice, a suspended bill or an unknown task is refused.
        for task in ("OPT001", "OPT004", "NOPE"):
            with self.subTest(task=task):
                self.assertNotEqual("200 OK", self.service("openInterfaceBO.acceptBill_iphone",
                                                           dict(accept, taskId=task)).findtext("status"))
        revert = {k: "" for k in ("revertCode", "accessType", "dialPhone", "materialStr", "isHdTv", "isTvHdmi",
                                  "isTvBreak", "tvVendor", "tvModel", "recycleChoice", "lightFailure")}
        revert.update(operateWay="PDA", operateSrc="13800000001", loginName="zhangwei", serviceNo="hz-zhou-0001",
                      isNormalRevert="Y", nativeNetId="0571", taskId="OPT001", taskSn="", remark="已开通")
        self.assertNotEqual("200 OK", self.service("openInterfaceBO.revertBill_iphone",
                                                   dict(revert, serviceNo="x")).findtext("status"))
        self.assertEqual("200 OK", self.service("openInterfaceBO.revertBill_iphone", revert).findtext("status"))
        self.assertNotEqual("200 OK", self.service("openInterfaceBO.revertBill_iphone", revert).findtext("status"))
        actions, bills = self.actions()
        self.assertEqual(["accept", "close"], [a["action"] for a in actions])
        self.assertEqual("DONE", bills["OP20261201001"]["billState"])
        self.assertEqual("已开通", actions[1]["params"]["remark"])
        self.assertNotIn("OP20261201001", self.listed()[0])

    def test_feedback_needs_a_known_reason_and_a_remark_and_the_call_trace_is_recorded(self):
        base = {"operateSrc": "13800000001", "operateWay": "PDA", "loginName": "zhangwei", "taskId": "OPT004",
                "taskSn": "", "serviceNo": "", "nativeNetId": "0571", "dialPhone": ""}
        cases = [("R02", "反馈原因：用户不在家;备注：改约", "200 OK"), ("R99", "x", None), ("R01", "  ", None)]
        for code, remark, status in cases:
            with self.subTest(code=code):
                got = self.service("openInterfaceBO.feedBack_iphone",
                                   dict(base, feedbackCode=code, remark=remark)).findtext("status")
                self.assertEqual(status, got) if status else self.assertNotEqual("200 OK", got)
        trace = {"userId": "U1001", "billId": "OP20261201003", "taskId": "OPT003", "actionType": "DIAL_UP",
                 "operateWay": "PDA", "operateMachineIp": "13800000001", "dealInfo": "通过950001拨过电话13500008888"}
        code = "openInterfaceBO.saveBillActionAndLinkUserTime2"
        self.assertEqual("200 OK", self.service(code, trace).findtext("status"))
        self.assertNotEqual("200 OK", self.service(code, dict(trace, taskId="OPT001")).findtext("status"))
        actions, bills = self.actions()
        self.assertEqual(["feedback", "call"], [a["action"] for a in actions])
        self.assertEqual("WAITACCEPT", bills["OP20261201004"]["billState"])
        self.assertEqual("通过950001拨过电话13500008888", actions[1]["params"]["dealInfo"])


if __name__ == "__main__":
    import unittest
    unittest.main()
