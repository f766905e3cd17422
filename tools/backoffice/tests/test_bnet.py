"""The broadband bill codes: the user's paged, sorted and narrowed list in the "200 OK" style, the
detail, steps and monitoring in the "0" style, and the actions that change and record the bills."""

from tests.test_bills import BillTest


def bill_numbers(service):
    return [t.findtext("saBill/dealCode") for t in service.findall("data_info/saTask")]


class BnetListTest(BillTest):
    def page(self, **values):
        query = {"loginName": "zhangwei", "PAGESIZE": "15", "PAGE": "1", "SUBNAME": "", "billSn": "",
                 "begin": "0", "length": "15", "orderCode": "firstrecepttime"}
        query.update(values)
        return self.service("interfaceBO.saTaskInfoList_iphone", query)

    def test_the_users_bills_sorted_paged_and_narrowed(self):
        cases = [
            ({}, ["BN20261201003", "BN20261201005", "BN20261201001", "BN20261201006", "BN20261201002",
                  "BN20261201007"], "6"),
            ({"orderCode": "hangupnum"}, ["BN20261201003", "BN20261201005"], "6"),
            ({"PAGESIZE": "4", "PAGE": "2"}, ["BN20261201002", "BN20261201007"], "6"),
            ({"billSn": "1201005"}, ["BN20261201005"], "1"),
            ({"SUBNAME": "物流"}, ["BN20261201006", "BN20261201002"], "2"),
            ({"loginName": "lina"}, ["BN20261201004"], "1"),
        ]
        for values, first, count in cases:
            with self.subTest(values=values):
                service = self.page(**values)
                self.assertEqual("200 OK", service.findtext("status"))
                self.assertEqual(count, service.findtext("count"))
                self.assertEqual(first, bill_numbers(service)[:len(first)])
        self.assertNotEqual("200 OK", self.page(loginName="nobody").findtext("status"))

    def test_a_bill_carries_its_nodes(self):
        bill = self.page(billSn="1201005").find("data_info/saTask/saBill")
        self.assertEqual("BN20261201005-01", bill.findtext("DISPSN"))
        self.assertEqual("REVERT", bill.findtext("PROCESSFLAG"))
        self.assertEqual("钱经理", bill.findtext("CONTACTOR"))
        self.assertEqual("057188006600", bill.findtext("CONTACTPHONE"))
        self.assertEqual("y", bill.findtext("ALARMFLAG"))
        self.assertEqual("N", bill.findtext("ISHISTORY"))
        self.assertEqual("SP_BNET", bill.findtext("specialty"))
        self.assertEqual("数字电路", bill.findtext("specialtyName"))
        self.assertIsNone(bill.find("MAINSN"))
        first = self.page(billSn="1201001").find("data_info/saTask/saBill")
        self.assertEqual("ACCEPT", first.findtext("PROCESSFLAG"))
        self.assertEqual("Y", first.findtext("HASTENFLAG"))


class BnetDetailTest(BillTest):
    def test_detail_steps_and_monitoring(self):
        detail = self.service("iphone_bnetBill_getDetailsInfo",
                              {"MAINSN": "BN20261201005", "DISPSN": "BN20261201005-01", "ISHISTORY": "N"})
        self.assertEqual("0", detail.findtext("status"))
        self.assertEqual("BN20261201005", detail.findtext("BILLCONTENT/MAINSN"))
        self.assertEqual("城东路 88 号", detail.findtext("BILLCONTENT/FAULTADDR"))
        self.assertNotEqual("0", self.service("iphone_bnetBill_getDetailsInfo",
                                              {"MAINSN": "NOPE"}).findtext("status"))

        self.service("iphone_bnetBill_feedBack", {"LOGINNAME": "zhangwei", "MAINSN": "BN20261201005",
                                                  "REMARK": "已到场"})
        step_query = {"MAINSN": "BN20261201005", "DISPSN": "BN20261201005-01", "ISHISTORY": "N",
                      "ORDERFLAG": "ASC", "PAGESIZE": "10", "PAGE": "1"}
        steps = self.service("iphone_bnetBill_getBnetStepInfo", step_query)
        self.assertEqual("2", steps.findtext("TOTALCOUNT"))
        infos = steps.findall("RESULTSET/PROCQUEUEINFO")
        self.assertEqual(["0", "1"], [i.findtext("STEPID") for i in infos])
        self.assertEqual(["派单", "反馈"], [i.findtext("STEPNAME") for i in infos])
        self.assertEqual("已到场", infos[1].findtext("PROCDESC"))
        self.assertEqual("zhangwei", infos[1].findtext("PROCOPERNAME"))
        step_query["ORDERFLAG"] = "DESC"
        down = self.service("iphone_bnetBill_getBnetStepInfo", step_query)
        self.assertEqual(["1", "0"], [i.findtext("STEPID") for i in down.findall("RESULTSET/PROCQUEUEINFO")])

        mon = self.service("iphone_bnetBill_monBillNum", {"USERID": "U1001", "NATIVENETID": "0571"})
        self.assertEqual("0", mon.findtext("status"))
        rows = {i.findtext("DATETYPE"): [i.findtext(k) for k in ("TOTALNUM", "ONEHOURNUM", "TWOHOURNUM",
                                                                 "OVERTIMENUM")]
                for i in mon.findall("RESULT/MonBillNumInfo")}
        self.assertEqual({"1": ["1", "1", "0", "0"], "2": ["2", "0", "1", "1"]}, rows)
        self.assertEqual("1", self.service("iphone_bnetBill_monBillNum", {"USERID": ""}).findtext("status"))


class BnetActionTest(BillTest):
    def test_actions_change_and_record_the_bills(self):
        base = {"LOGINNAME": "zhangwei", "MAINSN": "BN20261201001", "DISPSN": "BN20261201001-01"}
        self.assertEqual("0", self.service("iphone_bnetBill_accept", base).findtext("status"))
        # Accepted once: a second accept is refused with the reason as its status.
        again = self.service("iphone_bnetBill_accept", base).findtext("status")
        self.assertNotEqual("0", again)
        self.assertIn("接单", again)
        self.assertEqual("0", self.service("iphone_bnetBill_changeDis",
                                           dict(base, REMARK="转城西", CHANGEPOST="")).findtext("status"))
        self.assertEqual("0", self.service("iphone_bnetBill_request",
                                           dict(base, REQUIRETYPE="REQHANGUP",
                                                REQHUNGDOWNTIME="2026-12-20 10:00:00",
                                                REMARK="客户不在")).findtext("status"))
        self.assertEqual("0", self.service("iphone_bnetBill_revert", dict(base, REMARK="已恢复")).findtext("status"))
        for code, values in [("iphone_bnetBill_feedBack", dict(base, REMARK=" ")),
                             ("iphone_bnetBill_response", {"LOGINNAME": "zhangwei", "MAINSN": "BN20261201001"}),
                             ("iphone_bnetBill_accept", {"LOGINNAME": "zhangwei", "MAINSN": "NOPE"}),
                             ("iphone_bnetBill_revert", dict(base, REMARK="again"))]:
            with self.subTest(code=code, values=values):
                self.assertNotEqual("0", self.service(code, values).findtext("status"))
        state = self.bills("?module=bnet")
        self.assertEqual(["accept", "transfer", "request", "close"], [a["action"] for a in state["actions"]])
        self.assertEqual({"DISPSN": "BN20261201001-01", "LOGINNAME": "zhangwei", "MAINSN": "BN20261201001"},
                         state["actions"][0]["params"])
        self.assertEqual("REQHANGUP", state["actions"][2]["params"]["REQUIRETYPE"])
        bill = [b for b in state["bills"]["bnet"] if b["mainSn"] == "BN20261201001"][0]
        self.assertEqual("CLOSED", bill["billState"])
        # A closed bill leaves the list.
        listed = self.service("interfaceBO.saTaskInfoList_iphone", {"loginName": "zhangwei", "PAGE": "1"})
        self.assertNotIn("BN20261201001", bill_numbers(listed))

