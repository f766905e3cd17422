"""Versioned reference data: what a request's "lastUpdateTime" gets back, and the control
operations that change the sets at run time."""

from kivbo import protocol, refdata
from tests import support

LATER = "2010-06-01 00:00:00"       # after the fixtures' baseline, before any run-time change
FUTURE = "2999-01-01 00:00:00"


class RefDataTest(support.ServerTest):
    def fetch(self, code, last_update_time=""):
        answer = self.call(code, support.set_request(last_update_time))
        self.assertEqual(200, answer.status)
        reply = answer.reply()
        self.assertIsNone(reply.find("Header/Fault"))
        return reply

    def keys(self, code, last_update_time=""):
        key = refdata.SETS[code].key
        return support.items_of(self.fetch(code, last_update_time), key)[1]

    def change(self, **request):
        status, value = self.control("POST", "/control/data", request)
        self.assertEqual(200, status, value)
        return value

    def refused(self, request):
        status, value = self.control("POST", "/control/data", request)
        self.assertEqual(400, status, value)
        return value["error"]


class RowSetTest(RefDataTest):
    CODE = "iphone_versionItem"

    def test_fixture_items_carry_the_baseline_time(self):
        everything = self.keys(self.CODE)
        self.assertEqual(5, len(everything))
        self.assertEqual(everything, self.keys(self.CODE, refdata.BASELINE))   # at or after
        self.assertEqual([], self.keys(self.CODE, LATER))
        reply = self.fetch(self.CODE, LATER)
        self.assertIsNotNone(reply.find("Body/service"))      # a body that lists no item

    def test_only_changes_since_the_time_are_answered_with_tombstones(self):
        before = protocol.now_text()
        self.change(code=self.CODE,
                    upsert=[{"itemId": "sys_faultCause", "itemCode": "iphone_getFaultcause",
                             "itemName": "故障原因", "isSystem": "1", "isPrivate": "0",
                             "className": "FaultCauseBO", "isValid": "1"},
                            {"itemId": "sys_dictionary", "itemCode": "iphone_dictionary",
                             "itemName": "字典", "isSystem": "1", "isPrivate": "0",
                             "className": "DictionaryBO", "isValid": "1"}],
                    withdraw=["sys_outSystem"])
        items, keys = support.items_of(self.fetch(self.CODE, LATER), "itemId")
        self.assertEqual(["sys_dictionary", "sys_outSystem", "sys_faultCause"], keys)
        by_id = {i["itemId"]: i for i in items}
        self.assertEqual("字典", by_id["sys_dictionary"]["itemName"])
        # The withdrawn set keeps its fields and says isValid "0".
        self.assertEqual({"itemCode": "iphone_outSystem", "className": "OutSystemBO",
                          "isValid": "0"},
                         {k: by_id["sys_outSystem"][k] for k in ("itemCode", "className",
                                                                  "isValid")})
        # Changed at or after a stamp taken just before the change.
        self.assertEqual(keys, self.keys(self.CODE, before))
        self.assertEqual([], self.keys(self.CODE, FUTURE))
        # A first synchronisation gets the current sets only.
        current = self.keys(self.CODE)
        self.assertNotIn("sys_outSystem", current)
        self.assertIn("sys_faultCause", current)

        state = self.control("GET", "/control/data?code=" + self.CODE)[1]
        self.assertEqual(["sys_outSystem"], [i["itemId"] for i in state["withdrawn"]])
        self.assertLessEqual(before, state["itemChanged"]["sys_faultCause"])
        self.assertEqual(refdata.BASELINE, state["itemChanged"]["sys_versionItem"])
        self.assertEqual(state["itemChanged"]["sys_faultCause"], state["changed"])

    def test_a_withdrawn_set_can_come_back(self):
        self.change(code=self.CODE, withdraw=["sys_outSystem"])
        self.change(code=self.CODE, upsert=[{"itemId": "sys_outSystem",
                                             "itemCode": "iphone_outSystem", "isValid": "1"}])
        items, keys = support.items_of(self.fetch(self.CODE, LATER), "itemId")
        self.assertEqual(["sys_outSystem"], keys)
        self.assertEqual("1", items[0]["isValid"])
        self.assertIn("sys_outSystem", self.keys(self.CODE))

    def test_replace_withdraws_what_the_new_list_leaves_out(self):
        self.change(code=self.CODE, replace=[
            {"itemId": "sys_versionItem", "itemCode": "iphone_versionItem", "isValid": "1"}])
        items, keys = support.items_of(self.fetch(self.CODE, LATER), "itemId")
        self.assertEqual(5, len(keys))
        self.assertEqual({"sys_versionItem": "1"},
                         {i["itemId"]: i["isValid"] for i in items if i["isValid"] != "0"})
        self.assertEqual(["sys_versionItem"], self.keys(self.CODE))

    def test_interface_templates_change_row_by_row(self):
        code = "iphone_interfaceItem"
        self.assertEqual([], self.keys(code, LATER))
        template = ("<Root><Header><Time>{{Time}}</Time><ServCode>iphone_getFaultcause</ServCode>"
                    "<AuthCode>{{AuthCode}}</AuthCode><Operator>{{Operator}}</Operator></Header>"
                    "<Body><service><specialtyId>{{specialtyId}}</specialtyId></service></Body>"
                    "</Root>")
        self.change(code=code, upsert=[{"interfaceCode": "iphone_getFaultcause",
                                        "isValid": "1", "protocol": "SOAP", "timeOut": "60",
                                        "parameterTmp": template}],
                    withdraw=["iphone_feedback"])
        items, keys = support.items_of(self.fetch(code, LATER), "interfaceCode")
        self.assertEqual(["iphone_feedback", "iphone_getFaultcause"], keys)
        self.assertEqual(["0", "1"], [i["isValid"] for i in items])
        self.assertEqual(template, items[1]["parameterTmp"])
        self.assertNotIn("iphone_feedback", self.keys(code))


class WholeSetTest(RefDataTest):
    def test_unchanged_set_answers_no_item_and_a_changed_one_answers_all(self):
        for code in ("iphone_dictionary", "iphone_outSystem"):
            with self.subTest(code):
                everything = self.keys(code)
                self.assertTrue(everything)
                self.assertEqual(everything, self.keys(code, refdata.BASELINE))
                reply = self.fetch(code, LATER)
                self.assertEqual([], reply.findall("Body/service/item"))
                self.assertIsNotNone(reply.find("Body/service"))

        before = protocol.now_text()
        self.change(code="iphone_dictionary",
                    upsert=[{"itemId": "1002", "dictionaryCode": "faultLevel", "itemCode": "2",
                             "itemValue": "较严重", "sortorder": "2", "isLeaf": "1"},
                            {"itemId": "3001", "dictionaryCode": "lineType", "itemCode": "fiber",
                             "itemValue": "光缆", "sortorder": "2", "isLeaf": "1"}],
                    withdraw=["1003"])
        items, keys = support.items_of(self.fetch("iphone_dictionary", before), "itemId")
        self.assertEqual(["1001", "1002", "2001", "3001"], keys)      # the whole current set
        self.assertEqual("较严重", items[1]["itemValue"])
        self.assertEqual(keys, self.keys("iphone_dictionary", LATER))
        self.assertEqual([], self.keys("iphone_dictionary", FUTURE))
        # Another set is not touched by the change.
        self.assertEqual([], self.keys("iphone_outSystem", LATER))

    def test_replace_gives_exactly_the_new_items(self):
        self.change(code="iphone_outSystem",
                    replace=[{"systemCode": "crm", "systemName": "客户系统", "uri": "kivcrm://"}])
        items, keys = support.items_of(self.fetch("iphone_outSystem", LATER), "systemCode")
        self.assertEqual(["crm"], keys)
        self.assertEqual({"systemCode": "crm", "systemName": "客户系统", "uri": "kivcrm://"},
                         items[0])

    def test_unchanged_callback_registry_is_answered_without_a_body(self):
        code = "iphone_callbackItem"
        self.assertEqual(["cb-001", "cb-002", "cb-003"], self.keys(code))
        reply = self.fetch(code, LATER)
        self.assertEqual(code, reply.findtext("Header/ServCode"))
        self.assertIsNone(reply.find("Body"))

    def test_emptied_callback_registry_is_answered_as_an_empty_list(self):
        code = "iphone_callbackItem"
        self.change(code=code, withdraw=["cb-001", "cb-002", "cb-003"])
        for since in (LATER, ""):
            with self.subTest(since=since):
                reply = self.fetch(code, since)
                self.assertIsNotNone(reply.find("Body/service"))
                self.assertEqual([], reply.findall("Body/service/item"))
        self.assertIsNone(self.fetch(code, FUTURE).find("Body"))
        self.assertEqual([], self.control("GET", "/control/data?code=" + code)[1]["items"])

    def test_fixture_registers_the_sign_in_hooks(self):
        items, _ = support.items_of(self.fetch("iphone_callbackItem"), "recordId")
        hooks = {(i["targetId"], i["targetType"], i["className"]) for i in items}
        self.assertIn(("logoutAccount", "02", "LogoutAccountHook"), hooks)
        self.assertIn(("clearAccount", "02", "ClearAccountHook"), hooks)
        # A registration of another type, which the client must not run at logout.
        self.assertIn(("logoutAccount", "01", "LogoutAccountHook"), hooks)


class TimeAndControlTest(RefDataTest):
    def test_a_time_that_is_not_a_date_counts_as_never(self):
        self.assertEqual(self.keys("iphone_versionItem"),
                         self.keys("iphone_versionItem", "yesterday"))
        self.assertEqual(self.keys("iphone_dictionary"),
                         self.keys("iphone_dictionary", "2010-06-01"))

    def test_bad_changes_are_refused_and_change_nothing(self):
        before = self.control("GET", "/control/data?code=iphone_dictionary")[1]
        good = {"itemId": "9", "dictionaryCode": "x", "itemValue": "y"}
        cases = {
            "unknown set": {"code": "iphone_nothing", "upsert": [good]},
            "no key": {"code": "iphone_dictionary", "upsert": [{"itemValue": "y"}]},
            "value not a text": {"code": "iphone_dictionary", "upsert": [dict(good, sortorder=3)]},
            "unknown id, with a good upsert": {"code": "iphone_dictionary", "upsert": [good],
                                               "withdraw": ["no-such-item"]},
            "unknown member": {"code": "iphone_dictionary", "delete": ["1001"]},
            "nothing to do": {"code": "iphone_dictionary"},
            "not a list": {"code": "iphone_dictionary", "upsert": good},
        }
        for name, request in cases.items():
            with self.subTest(name):
                self.refused(request)
        self.assertEqual(before, self.control("GET", "/control/data?code=iphone_dictionary")[1])
        self.assertEqual([], self.keys("iphone_dictionary", LATER))

    def test_state_of_every_set_and_reset_restores_the_fixtures(self):
        sets = self.control("GET", "/control/data")[1]["sets"]
        self.assertEqual(set(refdata.SETS), set(sets))
        self.assertEqual({"keyField": "recordId", "wholeSet": True, "changed": refdata.BASELINE,
                          "count": 3}, sets["iphone_callbackItem"])
        self.assertEqual(404, self.control("GET", "/control/data?code=iphone_none")[0])

        self.change(code="iphone_dictionary", replace=[])
        self.change(code="iphone_versionItem", withdraw=["sys_dictionary"])
        self.assertEqual(200, self.control("POST", "/control/reset")[0])
        self.assertEqual([], self.keys("iphone_dictionary", LATER))
        self.assertEqual([], self.keys("iphone_versionItem", LATER))
        self.assertEqual(4, len(self.keys("iphone_dictionary")))
        self.assertIn("sys_dictionary", self.keys("iphone_versionItem"))
        state = self.control("GET", "/control/data?code=iphone_versionItem")[1]
        self.assertEqual([], state["withdrawn"])
        self.assertEqual(refdata.BASELINE, state["changed"])
