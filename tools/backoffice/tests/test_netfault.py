"""The network-fault codes: the technician's task list with its pages and filters, the task
detail with the steps the client caused, and accept, feedback and close-out with the states
they allow and what they record."""

from tests import support

LIST = "monBillDealService.queryDealTask_iphone"
DETAIL = "monBillDealService.queryTasksn_iphone"
ACCEPT = "monBillDealService.acceptTask_iphone"
FEEDBACK = "monBillDealService.feedback_iphone"
REVERT = "monBillDealService.revertTask_iphone"

WHO = {"operateSrc": "13800000001", "operateWay": "PDA", "loginName": "zhangwei"}
QUERY = {"loginName": "zhangwei", "begin": "0", "length": "15", "billTitle": "", "billSn": "",
         "taskStatus": "", "alarmStatus": ""}
CLOSE = dict(WHO, taskSn="NFT-002", taskId="", faultCause="NC_MAINS", dealResult="IDI_MON_DEALRESULT_01",
             distance="0", remark="已发电恢复", dispInaccurate="Y", dispInaccurateReason="", faultReason="01")


class NetfaultTest(support.ServerTest):
    def service(self, code, values):
        answer = self.call(code, values)
        self.assertEqual(200, answer.status, answer.body)
        reply = answer.reply()
        self.assertIsNone(reply.find("Header/Fault"))
        return reply.find("Body/service")

    def tasks(self, **values):
        service = self.service(LIST, dict(QUERY, **values))
        self.assertEqual("200 OK", service.findtext("status"))
        return ([t.findtext("taskSn") for t in service.findall("data_info/taskInfo")],
                service.findtext("data_info/pager/count"))

    def actions(self):
        status, value = self.control("GET", "/control/bills?module=netfault")
        self.assertEqual(200, status, value)
        return value["actions"]

    def test_list_pages_and_filters(self):
        everything = ["NFT-001", "NFT-002", "NFT-003", "NFT-004", "NFT-005"]
        cases = [
            ({}, everything, "5"),
            ({"begin": "2", "length": "2"}, ["NFT-003", "NFT-004"], "5"),
            ({"begin": "15"}, [], "5"),
            ({"length": ""}, everything, "5"),
            ({"taskStatus": "revert"}, ["NFT-002", "NFT-005"], "2"),
            ({"billSn": "1219-004"}, ["NFT-004"], "1"),
            ({"billTitle": "OLT"}, ["NFT-001"], "1"),
            ({"alarmStatus": "已清除"}, ["NFT-003"], "1"),
            ({"loginName": "lina"}, [], "0"),
            ({"loginName": ""}, [], "0"),
        ]
        for values, expected, count in cases:
            with self.subTest(values=values):
                self.assertEqual((expected, count), self.tasks(**values))

    def test_list_row_carries_the_list_fields(self):
        service = self.service(LIST, QUERY)
        row = service.find("data_info/taskInfo")
        self.assertEqual("设备告警", row.findtext("complaintCausecomplaintcause"))
        self.assertIsNone(row.find("complaintcause"))
        self.assertIsNone(row.find("faultInfo"))
        self.assertEqual(("WL-2026-1219-001", "ACCEPT", "NET_TRANS"),
                         (row.findtext("billSn"), row.findtext("taskStatus"), row.findtext("specialty")))

    def test_accept_feedback_and_close_follow_the_task_states(self):
        steps = [
            (ACCEPT, dict(WHO, taskId="", taskSn="NFT-001"), "200 OK"),
            (ACCEPT, dict(WHO, taskId="", taskSn="NFT-001"), "工单当前状态不能接单"),  # already accepted
            (ACCEPT, dict(WHO, taskId="", taskSn="NFT-003"), "工单当前状态不能接单"),  # hung up
            (ACCEPT, dict(WHO, taskId="", taskSn="NOPE"), "工单不存在"),
            (FEEDBACK, dict(WHO, taskSn="NFT-003", feedbackContent="等待割接"), "200 OK"),
            (FEEDBACK, dict(WHO, taskSn="NFT-003", feedbackContent="  "), "反馈内容不能为空"),
            (REVERT, dict(CLOSE, taskSn="NFT-004"), "工单当前状态不能回单"),  # not accepted
            (REVERT, CLOSE, "200 OK"),
            (REVERT, CLOSE, "工单当前状态不能回单"),  # closed
            (FEEDBACK, dict(WHO, taskSn="NFT-002", feedbackContent="x"), "工单不存在"),
        ]
        for code, values, status in steps:
            with self.subTest(code=code, taskSn=values["taskSn"]):
                self.assertEqual(status, self.service(code, values).findtext("status"))
        got = [(a["action"], a["billId"], a["stateBefore"], a["stateAfter"]) for a in self.actions()]
        self.assertEqual([("accept", "NT20261219001", "ACCEPT", "REVERT"),
                          ("feedback", "NT20261219003", "HANGUP", "HANGUP"),
                          ("close", "NT20261219002", "REVERT", "FINISH")], got)
        self.assertEqual("已发电恢复", self.actions()[2]["params"]["remark"])
        # A closed task leaves the list.
        self.assertNotIn("NFT-002", self.tasks()[0])

    def test_close_out_values_are_checked(self):
        bad = [
            {"remark": " "}, {"faultCause": "NC_BOARD"}, {"faultCause": ""},
            {"dealResult": "IDI_MON_DEALRESULT_09"}, {"faultReason": "03"}, {"distance": ""},
            {"distance": "1.5"}, {"dispInaccurate": "N", "dispInaccurateReason": ""},
            {"dispInaccurate": "N", "dispInaccurateReason": "6"}, {"dispInaccurateReason": "4"},
            {"dispInaccurate": ""},
        ]
        for change in bad:
            with self.subTest(change=change):
                self.assertNotEqual("200 OK", self.service(REVERT, dict(CLOSE, **change)).findtext("status"))
        self.assertEqual([], self.actions())
        ok = self.service(REVERT, dict(CLOSE, dispInaccurate="N", dispInaccurateReason="4", distance="123"))
        self.assertEqual("200 OK", ok.findtext("status"))

    def test_detail_lists_the_task_and_the_steps_the_client_caused(self):
        self.service(ACCEPT, dict(WHO, taskId="", taskSn="NFT-001"))
        self.service(FEEDBACK, dict(WHO, taskSn="NFT-001", feedbackContent="已到站"))
        service = self.service(DETAIL, {"loginName": "zhangwei", "taskSn": "NFT-001"})
        self.assertEqual("200 OK", service.findtext("status"))
        info = service.find("data_info/taskInfo")
        self.assertEqual(("WL-2026-1219-001", "NT20261219001", "OLT-03 槽位 5 板卡离线，下挂 32 个 PON 口中断"),
                         (info.findtext("billSn"), info.findtext("taskId"), info.findtext("faultInfo")))
        self.assertIsNone(info.find("dealLoginName"))
        steps = service.findall("data_info/action")
        self.assertEqual(["派单", "接单", "反馈"], [s.findtext("actionType") for s in steps])
        self.assertEqual("已到站", steps[2].findtext("dealInfo"))
        for values in ({"loginName": "lina", "taskSn": "NFT-001"}, {"loginName": "zhangwei", "taskSn": ""}):
            with self.subTest(values=values):
                self.assertNotEqual("200 OK", self.service(DETAIL, values).findtext("status"))

    def test_causes_of_the_task_specialties(self):
        causes = self.service("codeExtensionWSBO.findCauses_iphone",
                              {"specialtyId": "NET_TRANS", "codeType": "FAULTCAUSE", "propertyCode": "WAP",
                               "value": "Y", "operateWay": "PDA"})
        self.assertEqual(["NC_BOARD", "NC_FIBER", "NC_BOARD_2"],
                         [c.findtext("code") for c in causes.findall("data_info/cause")])
        none = self.service("codeExtensionWSBO.findCauses_iphone", {"specialtyId": "NET_NONE", "value": "Y"})
        self.assertEqual("200 OK", none.findtext("status"))
        self.assertEqual([], none.findall("data_info/cause"))
