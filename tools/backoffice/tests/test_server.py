"""The SOAP endpoint end to end: dispatch, the AuthCode check, unreadable requests, the request
log and the control endpoint."""

import json
import os
import re
import shutil
import tempfile

from kivbo import handlers, protocol
from tests import support

SET_REQUEST = {"lastUpdateTime": "", "clientType": "IPHONE"}


class DispatchTest(support.ServerTest):
    def test_reference_sets_answer_their_items(self):
        fields = {
            "iphone_versionItem": ["itemId", "itemCode", "itemName", "isSystem", "isPrivate",
                                   "className", "isValid"],
            "iphone_dictionary": ["itemId", "dictionaryCode", "itemCode", "itemValue",
                                  "parentItemId", "sortorder", "isLeaf"],
            "iphone_outSystem": ["systemCode", "systemName", "uri", "parameter", "downloadUrl"],
            "iphone_callbackItem": ["recordId", "targetId", "targetType", "className"],
        }
        for code, names in fields.items():
            with self.subTest(code):
                answer = self.call(code, SET_REQUEST)
                self.assertEqual(200, answer.status)
                self.assertIn(("Content-Type", "text/xml;charset=utf-8"), answer.headers)
                reply = answer.reply()
                self.assertEqual(code, reply.findtext("Header/ServCode"))
                self.assertRegex(reply.findtext("Header/Time"),
                                 r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
                self.assertIsNone(reply.find("Header/Fault"))
                items = reply.findall("Body/service/item")
                self.assertTrue(items)
                for item in items:
                    self.assertLessEqual({e.tag for e in item}, set(names))
                    self.assertIn(names[0], {e.tag for e in item})

    def test_catalogue_lists_every_reference_set_code(self):
        reply = self.call("iphone_versionItem", SET_REQUEST).reply()
        codes = {i.findtext("itemCode") for i in reply.findall("Body/service/item")}
        self.assertEqual({"iphone_versionItem", "iphone_interfaceItem", "iphone_dictionary",
                          "iphone_outSystem", "iphone_callbackItem"}, codes)

    def test_interface_set_serves_every_template_file_unchanged(self):
        reply = self.call("iphone_interfaceItem", SET_REQUEST).reply()
        served = {i.findtext("interfaceCode"): i for i in reply.findall("Body/service/item")}
        files = sorted(n[:-4] for n in os.listdir(support.TEMPLATES) if n.endswith(".xml"))
        self.assertEqual(files, sorted(served))
        for code, item in served.items():
            with open(os.path.join(support.TEMPLATES, code + ".xml"), encoding="utf-8") as f:
                self.assertEqual(f.read(), item.findtext("parameterTmp"))
            self.assertEqual("1", item.findtext("isValid"))
        # The template's markup travels escaped as the text of parameterTmp.
        raw = protocol.decode_text(self.call("iphone_interfaceItem", SET_REQUEST).return_text())
        self.assertIn("<parameterTmp>&lt;Root&gt;&lt;Header&gt;", raw)

    def test_answer_is_the_one_line_envelope_with_nothing_between_tags(self):
        answer = self.call("iphone_dictionary", SET_REQUEST)
        self.assertRegex(answer.body.decode(), (
            r'^<\?xml version="1.0" encoding="utf-8"\?><soapenv:Envelope xmlns:soapenv="http://'
            r'schemas.xmlsoap.org/soap/envelope/" xmlns:xsd="http://www.w3.org/2001/XMLSchema" '
            r'xmlns:xsi="http://www.w3.org/2001/XMLSchema-instance"><soapenv:Body>'
            r'<invokeServerResponse soapenv:encodingStyle="http://schemas.xmlsoap.org/soap/'
            r'encoding/"><invokeServerReturn xsi:type="xsd:string">[A-Za-z0-9+/]+=*'
            r'</invokeServerReturn></invokeServerResponse></soapenv:Body></soapenv:Envelope>$'))

    def test_unknown_code_answers_a_header_fault(self):
        doc = support.request_document("iphone_dictionary", SET_REQUEST).replace(
            "<ServCode>iphone_dictionary<", "<ServCode>iphone_noSuchThing<")
        answer = self.post_raw(protocol.request_envelope(protocol.encode_document(doc)))
        reply = answer.reply()
        self.assertEqual(200, answer.status)
        self.assertEqual("iphone_noSuchThing", reply.findtext("Header/ServCode"))
        self.assertEqual("noService", reply.findtext("Header/Fault/faultCode"))


class FixtureAndHandlerTest(support.ServerTest):
    """Codes added as a fixture file or as a handler, as later services are."""

    def setUp(self):
        self.fixtures = tempfile.mkdtemp(prefix="kiv-bo-fixtures-")
        self.addCleanup(shutil.rmtree, self.fixtures, True)
        with open(os.path.join(self.fixtures, "iphone_feedback.json"), "w") as f:
            json.dump({"service": {"state": "1", "message": "收到"}}, f)
        with open(os.path.join(self.fixtures, "iphone_changePassword.json"), "w") as f:
            json.dump({"fault": {"faultCode": "E1", "faultDesc": "locked"}, "body": False}, f)
        self.registry = handlers.Registry()

        @self.registry.handler("iphone_login")
        def login(ctx, req):
            if req.param("password") != "secret":
                raise handlers.HandlerFault("1", "wrong password for " + req.param("loginName"))
            return {"user": {"loginName": req.param("loginName"), "userId": "u-1"}}

        @self.registry.handler("iphone_dictionary")
        def broken(ctx, req):
            raise KeyError("no such row")

        self.office_options = {"fixtures_dir": self.fixtures, "registry": self.registry}
        super().setUp()

    def test_fixture_file_alone_serves_a_code(self):
        reply = self.call("iphone_feedback", {"feedbackDesc": "x"}).reply()
        self.assertEqual("1", reply.findtext("Body/service/state"))
        self.assertEqual("收到", reply.findtext("Body/service/message"))
        reply = self.call("iphone_changePassword", {}).reply()
        self.assertEqual("locked", reply.findtext("Header/Fault/faultDesc"))
        self.assertIsNone(reply.find("Body"))

    def test_handler_reads_the_request_and_may_refuse(self):
        reply = self.call("iphone_login", {"loginName": "li & wang", "password": "secret"}).reply()
        self.assertEqual("li & wang", reply.findtext("Body/service/user/loginName"))
        self.assertIsNone(reply.find("Header/Fault"))
        reply = self.call("iphone_login", {"loginName": "li", "password": "nope"}).reply()
        self.assertEqual("1", reply.findtext("Header/Fault/faultCode"))
        self.assertEqual("wrong password for li", reply.findtext("Header/Fault/faultDesc"))
        self.assertIsNotNone(reply.find("Body/service"))

    def test_a_failing_handler_answers_a_soap_fault(self):
        import contextlib
        import io
        with contextlib.redirect_stderr(io.StringIO()):
            answer = self.call("iphone_dictionary", SET_REQUEST)
        self.assertEqual(500, answer.status)
        self.assertIn("KeyError", answer.fault()["faultstring"])


class AuthAndUnreadableRequestTest(support.ServerTest):
    def test_auth_code_mismatch_is_a_soap_fault(self):
        cases = {"other key": dict(key="wrong"),
                 "upper-case digest": dict(auth=protocol.auth_code(support.TIME, support.KEY)
                                           .upper()),
                 "empty digest": dict(auth="")}
        for name, kwargs in cases.items():
            with self.subTest(name):
                answer = self.call("iphone_dictionary", SET_REQUEST, **kwargs)
                self.assertEqual(500, answer.status)
                self.assertIn(b'<soapenv:Fault><faultcode xmlns:ns1="http://xml.apache.org/axis/">'
                              b'ns1:Server.userException</faultcode><faultstring>AuthCode check '
                              b'failed</faultstring><detail>', answer.body)
        self.assertEqual(200, self.call("iphone_dictionary", SET_REQUEST).status)

    def test_unreadable_requests_are_soap_faults(self):
        good = support.request_document("iphone_dictionary", SET_REQUEST)
        text = protocol.encode_document(good)
        cases = {
            "not XML": b"<<<",
            "Base64 broken into lines": protocol.request_envelope(text[:10] + "\n" + text[10:]),
            "not zlib": protocol.request_envelope("bm90IHpsaWI="),
            "empty document": protocol.request_envelope(""),
            "document without ServCode": protocol.request_envelope(
                protocol.encode_document(re.sub("<ServCode>.*</ServCode>", "", good))),
        }
        for name, body in cases.items():
            with self.subTest(name):
                answer = self.post_raw(body)
                self.assertEqual(500, answer.status)
                self.assertIsNotNone(answer.fault())

    def test_other_paths_and_methods(self):
        self.assertEqual(404, self.post_raw(b"", path="/elsewhere").status)
        conn = self.connection()
        conn.request("GET", self.office.path)
        self.assertEqual(405, conn.getresponse().status)
        conn.close()


class RequestLogTest(support.ServerTest):
    def test_log_keeps_raw_envelope_headers_and_decoded_document(self):
        self.control("DELETE", "/control/requests")
        values = {"lastUpdateTime": "2026-01-01 00:00:00", "clientType": "IPHONE"}
        document = support.request_document("iphone_outSystem", values)
        envelope = protocol.request_envelope(protocol.encode_document(document))
        self.post_raw(envelope)
        self.call("iphone_dictionary", SET_REQUEST, key="wrong")
        status, value = self.control("GET", "/control/requests")
        self.assertEqual(200, status)
        first, second = value["requests"]
        self.assertEqual(envelope.decode(), first["body"])
        self.assertEqual(len(envelope), first["bodyLength"])
        headers = {k.lower(): v for k, v in first["headers"]}
        self.assertEqual("", headers["soapaction"])
        self.assertEqual("text/xml; charset=utf-8", headers["content-type"])
        self.assertEqual(document, first["document"])
        self.assertEqual("iphone_outSystem", first["code"])
        self.assertEqual(values, first["request"]["service"])
        self.assertEqual("tech01", first["request"]["Operator"])
        self.assertTrue(first["authOk"])
        self.assertEqual(("reply", 200), (first["answer"], first["status"]))
        self.assertFalse(second["authOk"])
        self.assertEqual(("fault", 500), (second["answer"], second["status"]))

        only = self.control("GET", "/control/requests?code=iphone_dictionary")[1]["requests"]
        self.assertEqual([second["seq"]], [r["seq"] for r in only])
        later = self.control("GET", "/control/requests?since=%d" % first["seq"])[1]["requests"]
        self.assertEqual([second["seq"]], [r["seq"] for r in later])
        self.control("DELETE", "/control/requests")
        self.assertEqual([], self.control("GET", "/control/requests")[1]["requests"])

    def test_unreadable_request_is_logged_with_its_error(self):
        self.post_raw(protocol.request_envelope("%%%"))
        entry = self.control("GET", "/control/requests")[1]["requests"][-1]
        self.assertIsNone(entry["code"])
        self.assertIn("Base64", entry["error"])
        self.assertEqual("%%%", entry["parameter"])

    def test_chunked_request_body_is_read(self):
        document = support.request_document("iphone_dictionary", SET_REQUEST)
        envelope = protocol.request_envelope(protocol.encode_document(document))
        conn = self.connection()
        conn.request("POST", self.office.path, iter([envelope[:50], envelope[50:]]),
                     {"Content-Type": "text/xml; charset=utf-8", "SOAPAction": ""},
                     encode_chunked=True)
        response = conn.getresponse()
        body = response.read()
        conn.close()
        self.assertEqual(200, response.status)
        self.assertEqual("iphone_dictionary", support.Answer(200, [], body).reply()
                         .findtext("Header/ServCode"))

    def test_control_state_and_bad_control_requests(self):
        status, state = self.control("GET", "/control")
        self.assertEqual((200, self.office.path, self.office.port),
                         (status, state["path"], state["port"]))
        self.assertIn("iphone_interfaceItem", state["codes"])
        self.assertEqual(400, self.control("POST", "/control", {"code": "x", "mode": "odd"})[0])
        self.assertEqual(400, self.control("POST", "/control", {"mode": "fault"})[0])
        self.assertEqual(400, self.control("POST", "/control", {"code": "x", "mode": "delay",
                                                                "seconds": -1})[0])
        self.assertEqual(404, self.control("GET", "/control/nothing")[0])
        conn = self.connection()
        conn.request("POST", "/control", b"{not json")
        self.assertEqual(400, conn.getresponse().status)
        conn.close()

