"""The bill back office: the lookups and actions of the bill framework answer in their reply
style, and the bill store can be inspected, changed and reset from the control endpoint."""

from tests import support


class BillTest(support.ServerTest):
    def service(self, code, values=None):
        answer = self.call(code, values)
        self.assertEqual(200, answer.status, answer.body)
        reply = answer.reply()
        self.assertIsNone(reply.find("Header/Fault"))
        self.assertEqual(code, reply.findtext("Header/ServCode"))
        return reply.find("Body/service")

    def bills(self, query=""):
        status, value = self.control("GET", "/control/bills" + query)
        self.assertEqual(200, status, value)
        return value


class LookupTest(BillTest):
    def test_lookups_answer_status_zero_with_their_results(self):
        cases = [
            ("iphone_getFaultcause", {"SpecialtyId": "SP_BNET"}, "Results/FaultList/FaultInfo", "FaultCode",
             ["FC_LINE", "FC_LINE_CUT", "FC_DEVICE"]),
            ("iphone_bnetBill_changeDisPost", {"NATIVENETID": "0574"}, "Results/Row", "OrgId", ["ORG02"]),
            ("iphone_getOneTreeOrgList", {"OrgId": "ORG0101"}, "Results/Row", "OrgId", ["ORG0101", "ORG010101"]),
            ("iphone_getOneTreeOrgList", {"LoginName": "lina"}, "Results/Row", "OrgId", ["ORG0102"]),
            ("iphone_getDictionaryItems", {"LoginName": "zhangwei", "DictionaryCode": "BNET_RESPONSE_TYPE"},
             "Results/ItemList/ItemInfo", "ItemCode", ["R1", "R2"]),
            ("iphone_bnetBill_countBill", {"USERID": "U1001"}, "PendBillNumList/PendBillNumInfo", "PendBillType",
             ["IDB_SVR_BUSNAVIGATE_COMM", "IDB_SVR_BUSNAVIGATE_HANGUP"]),
            ("iphone_tools_bnet_getCircuitInfo", {"MAINSN": "BN20261201001", "CIRCUITID": "CIR-0571-0001"},
             "RESINOF/Circuitinfo", "Circuit_Id", ["CIR-0571-0001"]),
        ]
        for code, values, path, key, expected in cases:
            with self.subTest(code=code, values=values):
                service = self.service(code, values)
                self.assertEqual("0", service.findtext("status"))
                self.assertEqual(expected, [e.findtext(key) for e in service.findall(path)])

    def test_every_specialty_for_the_empty_one_and_refusals_with_status_one(self):
        everything = self.service("iphone_getFaultcause", {"SpecialtyId": ""})
        self.assertEqual(6, len(everything.findall("Results/FaultList/FaultInfo")))
        empty = self.service("iphone_getFaultcause", {"SpecialtyId": "SP_EMPTY"})
        self.assertEqual("0", empty.findtext("status"))
        self.assertEqual([], empty.findall("Results/FaultList/FaultInfo"))
        for code, values in [("iphone_getFaultcause", {"SpecialtyId": "SP_NONE"}),
                             ("iphone_bnetBill_changeDisPost", {"NATIVENETID": "9999"}),
                             ("iphone_getOneTreeOrgList", {"OrgId": "NOPE"}),
                             ("iphone_getDictionaryItems", {"DictionaryCode": "NOPE"}),
                             ("iphone_tools_bnet_getCircuitInfo", {"CIRCUITID": "NOPE"}),
                             ("iphone_insertOperateRecord", {"LOGINNAME": "zhangwei", "ACTIONTYPE": "ONE_CALL"})]:
            with self.subTest(code=code):
                self.assertEqual("1", self.service(code, values).findtext("status"))

    def test_server_object_codes_answer_200_ok_under_data_info(self):
        items = self.service("coInterfaceBO.dictionaryItem_iphone",
                             {"dictionaryCode": "IDD_SA_FEEDBACK_TYPE", "dictionaryItem": ""})
        self.assertEqual("200 OK", items.findtext("status"))
        found = items.findall("data_info/dictionaryItemList/dictionaryItem")
        self.assertEqual(["NO_CONTACT", "RESCHEDULE", "NEED_HELP"], [i.findtext("itmeCode") for i in found])
        self.assertEqual({"IDD_SA_FEEDBACK_TYPE"}, {i.findtext("dictionaryCode") for i in found})
        empty = self.service("coInterfaceBO.dictionaryItem_iphone", {"dictionaryCode": "IDD_EMPTY"})
        self.assertIsNotNone(empty.find("data_info/dictionaryItemList"))
        self.assertNotEqual("200 OK", self.service("coInterfaceBO.dictionaryItem_iphone",
                                                   {"dictionaryCode": "NOPE"}).findtext("status"))
        members = self.service("coInterfaceBO.selectAllUserByOrgId_iphone", {"orgId": "ORG0101"})
        self.assertEqual(["U1001", "U1003", "U1004"],
                         [u.findtext("userId") for u in members.findall("data_info/userVOs/userVO")])
        causes = self.service("codeExtensionWSBO.findCauses_iphone",
                              {"specialtyId": "SP_FTTH", "codeType": "FAULTCAUSE", "propertyCode": "ACCT_TYPE",
                               "value": "EPON-FTTH", "operateWay": "PDA"})
        self.assertEqual(["CC_ONU", "CC_DROP"], [c.findtext("code") for c in causes.findall("data_info/cause")])


class StoreTest(BillTest):
    def test_accept_changes_the_bill_once_and_is_recorded(self):
        values = {"operateSrc": "13800000001", "operateWay": "PDA", "loginName": "zhangwei",
                  "taskId": "CT20261201001"}
        accepted = self.service("interfaceBO.saReceiveBill_iphone", values)
        self.assertEqual("200 OK", accepted.findtext("status"))
        self.assertEqual("s_repair_revert", accepted.findtext("data_info/taskStatus"))
        again = self.service("interfaceBO.saReceiveBill_iphone", values)
        self.assertNotEqual("200 OK", again.findtext("status"))
        hung_up = self.service("interfaceBO.saReceiveBill_iphone", dict(values, taskId="CT20261201003"))
        self.assertNotEqual("200 OK", hung_up.findtext("status"))
        state = self.bills("?module=cusfault&action=accept")
        self.assertEqual([("CT20261201001", "s_repair_receive", "s_repair_revert")],
                         [(a["billId"], a["stateBefore"], a["stateAfter"]) for a in state["actions"]])
        self.assertEqual("zhangwei", state["actions"][0]["params"]["loginName"])
        by_id = {b["taskId"]: b for b in state["bills"]["cusfault"]}
        self.assertEqual("s_repair_revert", by_id["CT20261201001"]["taskStatus"])
        # A reset reads the fixtures again.
        self.assertEqual(200, self.control("POST", "/control/reset", {})[0])
        state = self.bills("?module=cusfault")
        self.assertEqual([], state["actions"])
        self.assertEqual("s_repair_receive", state["bills"]["cusfault"][0]["taskStatus"])

    def test_operation_records_are_kept(self):
        self.service("iphone_insertOperateRecord", {"LOGINNAME": "zhangwei", "MAINSN": "BN20261201001",
                                                    "Dispatchsn": "BN20261201001-01", "ACTIONTYPE": "ONE_CALL",
                                                    "ProcDesc": "IPHONE客户端记录"})
        records = self.bills()["records"]
        self.assertEqual(1, len(records))
        self.assertEqual(("BN20261201001", "ONE_CALL", "IPHONE客户端记录"),
                         (records[0]["MAINSN"], records[0]["ACTIONTYPE"], records[0]["ProcDesc"]))

    def pending_counts(self, user="U1001"):
        counts = self.service("iphone_bnetBill_countBill", {"USERID": user})
        return {i.findtext("PendBillType"): i.findtext("PendBillNum")
                for i in counts.findall("PendBillNumList/PendBillNumInfo")}

    def test_pending_counts_are_what_the_users_open_bills_hold(self):
        # zhangwei's six open broadband bills: five ordinary ones and one hung up; the
        # list answers the same six.
        self.assertEqual({"IDB_SVR_BUSNAVIGATE_COMM": "5", "IDB_SVR_BUSNAVIGATE_HANGUP": "1"},
                         self.pending_counts())
        listed = self.service("interfaceBO.saTaskInfoList_iphone", {"loginName": "zhangwei", "PAGESIZE": "15",
                                                                     "PAGE": "1", "orderCode": "firstrecepttime"})
        self.assertEqual("6", listed.findtext("count"))
        self.assertEqual({"IDB_SVR_BUSNAVIGATE_COMM": "1"}, self.pending_counts("U1002"))
        self.assertEqual({}, self.pending_counts("U9"))
        # A closed bill is no longer pending; a stored type is counted as stored.
        self.assertEqual(200, self.control("POST", "/control/bills", {
            "module": "bnet", "upsert": [{"mainSn": "BN20261201007", "billState": "CLOSED"},
                                         {"mainSn": "BN20261201001", "pendType": "IDB_SVR_BUSNAVIGATE_BLOC"}]})[0])
        self.assertEqual({"IDB_SVR_BUSNAVIGATE_BLOC": "1", "IDB_SVR_BUSNAVIGATE_COMM": "3",
                          "IDB_SVR_BUSNAVIGATE_HANGUP": "1"}, self.pending_counts())

    def test_the_tv_models_are_kept_under_their_vendors_value(self):
        def items(code):
            found = self.service("coInterfaceBO.dictionaryItem_iphone", {"dictionaryCode": code, "dictionaryItem": ""})
            return [(i.findtext("itemName"), i.findtext("itemValue"))
                    for i in found.findall("data_info/dictionaryItemList/dictionaryItem")]
        vendors = {value for _, value in items("IDD_SA_OPEN_TV_VENDOR")}
        models = items("IDD_SA_OPEN_TV_MODEL")
        self.assertEqual(vendors, {value for _, value in models})
        self.assertEqual(["EC6108V9", "EC6110T"], [name for name, value in models if value == "HW"])

    def test_the_paged_fixture_gives_every_list_three_pages(self):
        import json
        import os
        from kivbo import app
        with open(os.path.join(app.DEFAULT_FIXTURES, "paged_bills.json"), encoding="utf-8") as f:
            status, value = self.control("POST", "/control/bills", json.load(f))
        self.assertEqual(200, status, value)
        cases = [("interfaceBO.saTaskInfoList_iphone", {"loginName": "zhangwei", "scope": "all", "begin": "30",
                                                        "length": "15"}, "data_info/saTask", "data_info/pager/count"),
                 ("monBillDealService.queryDealTask_iphone", {"loginName": "zhangwei", "begin": "30", "length": "15"},
                  "data_info/taskInfo", "data_info/pager/count"),
                 ("interfaceBO.saTaskInfoList_iphone", {"loginName": "zhangwei", "PAGESIZE": "15", "PAGE": "3"},
                  "data_info/saTask", "count"),
                 ("iphone_openInterfaceBO.queryBillList", {"loginName": "zhangwei", "begin": "30", "length": "15"},
                  "data_info/opBill", "data_info/pager/count")]
        for code, values, rows, count in cases:
            with self.subTest(code=code):
                page = self.service(code, values)
                total = int(page.findtext(count))
                self.assertGreater(total, 30)
                self.assertEqual(total - 30, len(page.findall(rows)))

    def test_a_list_of_changes_is_applied_whole_or_not_at_all(self):
        bad = {"changes": [{"module": "bnet", "upsert": [{"mainSn": "BN8", "userId": "U1001"}]},
                           {"module": "nope", "upsert": []}]}
        self.assertEqual(400, self.control("POST", "/control/bills", bad)[0])
        self.assertNotIn("BN8", [b["mainSn"] for b in self.bills("?module=bnet")["bills"]["bnet"]])
        good = {"_about": "two modules", "changes": [bad["changes"][0],
                                                     {"module": "open", "upsert": [{"billId": "OP9", "userId": "U1001"}]}]}
        self.assertEqual(200, self.control("POST", "/control/bills", good)[0])
        state = self.bills()["bills"]
        self.assertIn("BN8", [b["mainSn"] for b in state["bnet"]])
        self.assertIn("OP9", [b["billId"] for b in state["open"]])

    def test_bills_can_be_changed_and_bad_changes_are_refused(self):
        status, value = self.control("POST", "/control/bills", {
            "module": "bnet", "upsert": [{"mainSn": "BN20261201002", "pendType": "DAICHULI"},
                                         {"mainSn": "BN9", "userId": "U1001", "pendType": "DAICHULI"}]})
        self.assertEqual(200, status, value)
        self.assertEqual({"IDB_SVR_BUSNAVIGATE_COMM": "4", "DAICHULI": "2", "IDB_SVR_BUSNAVIGATE_HANGUP": "1"},
                         self.pending_counts())
        for bad in [{"module": "nope", "upsert": []}, {"module": "bnet", "upsert": [{"userId": "x"}]},
                    {"module": "bnet", "upsert": [{"mainSn": "B", "n": 1}]}, {"module": "bnet", "other": 1}]:
            with self.subTest(bad=bad):
                self.assertEqual(400, self.control("POST", "/control/bills", bad)[0])
        self.assertEqual(404, self.control("GET", "/control/bills?module=nope")[0])
        self.assertEqual({"cusfault", "netfault", "bnet", "open"}, set(self.bills()["bills"]))
