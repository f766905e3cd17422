"""Sign-in, password change and feedback against the fixture users."""

import json
import os
import re
import shutil
import tempfile

from kivbo import accounts, app
from tests import support

PASSWORDS = {"zhangwei": "Zw#field2026", "lina": "Ln#field2026", "wangqiang": "Wq#field2026"}
APP_ID = "com.lorvane.kivclient"
MAKER_PRODUCT_ID = "com.lorvane.kiv"
MAKER_ID = "com.lorvane"
INTERNAL_VERSION = 1

SCREENS = {"BillMainVC", "CusfaultBillListVC", "NetfaultBillListVC", "BnetBillListVC",
           "BnetBillMonitoringVC", "OpenBillListVC", "BoardsVC", "KnowledgeBaseVC",
           "PhotoMainVC", "PaintMaskVC", "AudioMainVC", "SystemMainVC", "SettingMainVC",
           "DataUpdateVC", "SystemLocationVC", "SystemLogUploadVC", "SystemPasswordVC",
           "SystemTrafficVC", "FeedBackVC", "WebViewVC"}
RIGHTS = {"IDM_PDA_IPHONE_ZUR40_USERBILL_" + a for a in ("RECEIVE", "RECEIPT", "FEEDBACK",
                                                         "DISPATCH")} | \
         {"IDM_PDA_IPHONE_ZUR40_NETBILL_" + a for a in ("RECEIVE", "RECEIPT", "FEEDBACK")} | \
         {"IDM_PDA_IPHONE_BNETBILL_" + a for a in ("ACCEPT", "FEEDBACK", "REVERT", "REQUEST",
                                                   "RESPONSE", "CHANGE", "CAMERA")}
DETAIL_OPERATIONS = {"IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE": "acceptBill",
                     "IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIPT": "revertBill",
                     "IDM_PDA_IPHONE_ZUR40_USERBILL_FEEDBACK": "feedback",
                     "IDM_PDA_IPHONE_ZUR40_USERBILL_DISPATCH": "changeDispatch",
                     "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIVE": "acceptBill",
                     "IDM_PDA_IPHONE_ZUR40_NETBILL_RECEIPT": "revertBill",
                     "IDM_PDA_IPHONE_ZUR40_NETBILL_FEEDBACK": "feedback"}


def integer(text):
    """A text's leading decimal number, 0 without one."""
    match = re.match(r"\s*([+-]?\d+)", text or "")
    return int(match.group(1)) if match else 0


def client_version_outcome(reply):
    """(notified, forced) as the client decides them after a sign-in: the version entry of the
    application, else of the maker's product, else of the maker, else one made of the user's
    version fields."""
    entries = {e.findtext("softwareCode"): e for e in reply.findall(
        "Body/service/versionList/versionItem")}
    source = next((entries[k] for k in (APP_ID, MAKER_PRODUCT_ID, MAKER_ID) if k in entries), None)
    if source is None:
        source = reply.find("Body/service/user")
    if source is None or source.find("version") is None and \
            source.find("compatibleVersion") is None:
        return False, False
    return (integer(source.findtext("version")) > INTERNAL_VERSION,
            integer(source.findtext("compatibleVersion")) > INTERNAL_VERSION)


class AccountTest(support.ServerTest):
    def login(self, name, password=None):
        if password is None:
            password = PASSWORDS[name]
        answer = self.call("iphone_login", {"loginName": name, "password": password,
                                            "imsi": "A1B2", "phoneNum": "", "clientType": "IPHONE",
                                            "version": str(INTERNAL_VERSION),
                                            "lastLoginTime": ""}, operator=name)
        self.assertEqual(200, answer.status)
        return answer.reply()

    def menus(self, reply):
        return [{c.tag: c.text or "" for c in item}
                for item in reply.findall("Body/service/menuList/menuItem")]


class FixtureTest(AccountTest):
    def test_fixture_holds_no_password_in_clear(self):
        with open(os.path.join(app.DEFAULT_FIXTURES, "users.json"), encoding="utf-8") as f:
            text = f.read()
        users = json.loads(text)["users"]
        self.assertEqual(set(PASSWORDS), {u["user"]["loginName"] for u in users})
        for user in users:
            password = PASSWORDS[user["user"]["loginName"]]
            self.assertNotIn(password, text)
            self.assertNotIn("password", {k.lower() for k in user["user"]})
            self.assertRegex(user["passwordSha256"], r"^[0-9a-f]{64}$")
            self.assertEqual(user["passwordSha256"],
                             accounts.password_digest(user["salt"], password))
        self.assertEqual(len(users), len({u["salt"] for u in users}))


class LoginTest(AccountTest):
    def test_rich_user_gets_every_screen_and_right(self):
        reply = self.login("zhangwei")
        self.assertIsNone(reply.find("Header/Fault"))
        self.assertIsNone(reply.find("Body/service/failtCode"))
        user = reply.find("Body/service/user")
        self.assertEqual(list(accounts.USER_FIELDS), [e.tag for e in user])
        self.assertEqual(("U1001", "zhangwei"), (user.findtext("userId"),
                                                 user.findtext("loginName")))
        self.assertNotIn(PASSWORDS["zhangwei"], reply.findtext("Body/service/user") or "")
        menus = self.menus(reply)
        for item in reply.findall("Body/service/menuList/menuItem"):
            self.assertEqual(list(accounts.MENU_FIELDS), [e.tag for e in item])
        by_id = {m["menuId"]: m for m in menus}
        self.assertEqual(len(menus), len(by_id))
        shown = [m for m in menus if m["isShow"] == "1"]
        self.assertLessEqual(SCREENS, {m["linkUri"] for m in shown})
        self.assertLessEqual(RIGHTS, {m["menuCode"] for m in shown})
        top = [m for m in menus if m["parentId"] == ""]
        self.assertGreaterEqual(len(top), 6)            # a tab bar needs its "more" tab
        for menu in menus:
            self.assertTrue(menu["parentId"] == "" or menu["parentId"] in by_id, menu)
            has_children = any(m["parentId"] == menu["menuId"] for m in menus)
            self.assertEqual("0" if has_children else "1", menu["isLeaf"])
        for menu in menus:
            if menu["menuCode"] in RIGHTS:
                # A right hangs under its bill list, so no grid shows it as a square.
                self.assertTrue(by_id[menu["parentId"]]["linkUri"].endswith("BillListVC"), menu)
            if menu["menuCode"] in DETAIL_OPERATIONS:
                self.assertEqual(DETAIL_OPERATIONS[menu["menuCode"]], menu["linkUri"])
        siblings = [m["sortOrder"] for m in menus if m["parentId"] == top[0]["menuId"]]
        self.assertEqual([str(i) for i in range(1, len(siblings) + 1)], siblings)
        web = [m for m in menus if m["linkUri"] == "WebViewVC"]
        self.assertTrue(web and all(m["parameter"].startswith("http") for m in web))

    def test_few_rights_user(self):
        menus = self.menus(self.login("lina"))
        shown = {m["menuCode"] for m in menus if m["isShow"] == "1"}
        # The customer-fault feedback and the broadband close-out, nothing else.
        held = {"IDM_PDA_IPHONE_ZUR40_USERBILL_FEEDBACK", "IDM_PDA_IPHONE_BNETBILL_REVERT"}
        self.assertEqual(held, RIGHTS & shown)
        hidden = [m for m in menus if m["isShow"] != "1"]
        self.assertEqual(["IDM_PDA_IPHONE_ZUR40_USERBILL_RECEIVE"],
                         [m["menuCode"] for m in hidden])
        rich = {m["menuId"] for m in self.menus(self.login("zhangwei"))}
        self.assertFalse(rich & {m["menuId"] for m in menus})

    def test_refusals_carry_codes_in_the_body_and_no_user(self):
        cases = {"wrong password": ("zhangwei", "zw#field2026", "1"),
                 "empty password": ("lina", "", "1"),
                 "unknown user": ("nobody", "x", "1"),
                 "account closed": ("wangqiang", PASSWORDS["wangqiang"], "0"),
                 "closed account, wrong password": ("wangqiang", "nope", "1")}
        for name, (login, password, code) in cases.items():
            with self.subTest(name):
                reply = self.login(login, password)
                self.assertIsNone(reply.find("Body/service/user"))
                self.assertIsNone(reply.find("Body/service/menuList"))
                self.assertEqual(code, reply.findtext("Body/service/failtCode"))
                self.assertTrue(reply.findtext("Body/service/failtDesc"))

    def test_version_profiles_give_the_intended_outcomes(self):
        expected = {"current": (False, False), "newer": (True, False), "forced": (True, True),
                    "fallback": (True, False), "none": (False, False),
                    "product": (True, False), "maker": (True, False), "makerKeys": (True, False),
                    "allKeys": (False, False)}
        self.assertEqual((False, False), client_version_outcome(self.login("zhangwei")))
        for profile, outcome in expected.items():
            with self.subTest(profile):
                status, state = self.control("POST", "/control/login",
                                             {"versionProfile": profile})
                self.assertEqual((200, profile), (status, state["versionProfile"]))
                reply = self.login("zhangwei")
                self.assertEqual(outcome, client_version_outcome(reply))
                self.assertIsNotNone(reply.find("Body/service/versionList"))
        # The fallback profile has entries, none of them the application's.
        self.control("POST", "/control/login", {"versionProfile": "fallback"})
        codes = [e.findtext("softwareCode") for e in
                 self.login("lina").findall("Body/service/versionList/versionItem")]
        self.assertTrue(codes)
        self.assertNotIn(APP_ID, codes)
        self.control("POST", "/control/login", {"versionProfile": None})
        self.assertEqual((False, False), client_version_outcome(self.login("zhangwei")))

        self.assertEqual(400, self.control("POST", "/control/login",
                                           {"versionProfile": "sideways"})[0])
        self.assertEqual(400, self.control("POST", "/control/login", {"profile": "forced"})[0])
        self.control("POST", "/control/login", {"versionProfile": "forced"})
        self.control("POST", "/control/reset")
        state = self.control("GET", "/control/login")[1]
        self.assertIsNone(state["versionProfile"])
        self.assertEqual(sorted(expected), state["versionProfiles"])
        self.assertEqual((False, False), client_version_outcome(self.login("zhangwei")))


class VersionFlagFixtureTest(AccountTest):
    """A user's own "versionProfile" in the fixture."""

    def setUp(self):
        self.fixtures = tempfile.mkdtemp(prefix="kiv-bo-users-")
        self.addCleanup(shutil.rmtree, self.fixtures, True)
        with open(os.path.join(app.DEFAULT_FIXTURES, "users.json"), encoding="utf-8") as f:
            data = json.load(f)
        data["users"][1]["versionProfile"] = "forced"
        with open(os.path.join(self.fixtures, "users.json"), "w", encoding="utf-8") as f:
            json.dump(data, f, ensure_ascii=False)
        self.office_options = {"fixtures_dir": self.fixtures}
        super().setUp()

    def test_user_flag_applies_to_that_user(self):
        self.assertEqual((True, True), client_version_outcome(self.login("lina")))
        self.assertEqual((False, False), client_version_outcome(self.login("zhangwei")))


class PasswordAndFeedbackTest(AccountTest):
    def change(self, login, old, new):
        reply = self.call("iphone_changePassword", {"loginName": login, "oldPassword": old,
                                                    "newPassword": new}).reply()
        return reply.findtext("Body/service/state"), reply.findtext("Body/service/message")

    def test_password_change_until_reset(self):
        self.assertEqual("0", self.change("lina", "wrong", "New#2026")[0])
        self.assertEqual(("0", ""), self.change("nobody", "x", "y"))
        self.assertEqual("0", self.change("lina", PASSWORDS["lina"], "")[0])
        state, message = self.change("lina", PASSWORDS["lina"], "New#2026")
        self.assertEqual("1", state)
        self.assertTrue(message)
        self.assertEqual("1", self.login("lina", PASSWORDS["lina"]).findtext(
            "Body/service/failtCode"))
        self.assertEqual("lina", self.login("lina", "New#2026").findtext(
            "Body/service/user/loginName"))
        self.control("POST", "/control/reset")
        self.assertIsNotNone(self.login("lina").find("Body/service/user"))
        self.assertIsNone(self.login("lina", "New#2026").find("Body/service/user"))

    def feedback(self, desc, kind="0"):
        reply = self.call("iphone_feedback", {"userId": "U1001", "clientType": "IPHONE",
                                              "feedbackDesc": desc, "feedbackType": kind,
                                              "feedbackTel": "13800000001"}).reply()
        return reply.findtext("Body/service/state"), reply.findtext("Body/service/message")

    def test_feedback(self):
        for kind in ("0", "1", "2"):
            state, message = self.feedback("杆路倾斜 <3> & 线缆", kind)
            self.assertEqual("1", state)
            self.assertTrue(message)
        self.assertEqual("0", self.feedback("   ")[0])
        self.assertEqual("0", self.feedback("text", "7")[0])
        entry = self.control("GET", "/control/requests?code=iphone_feedback")[1]["requests"][0]
        self.assertEqual("杆路倾斜 <3> & 线缆", entry["request"]["service"]["feedbackDesc"])
