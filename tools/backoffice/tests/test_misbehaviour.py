"""Each misbehaviour, set at run time through the control endpoint or at start."""

import http.client
import socket
import time
import xml.etree.ElementTree as ET
import zlib

from kivbo import app, misbehaviour, protocol
from tests import support

SET_REQUEST = {"lastUpdateTime": "", "clientType": "IPHONE"}
CODE = "iphone_dictionary"


class ModeTest(support.ServerTest):
    def answer(self, **rule):
        self.misbehave(code=CODE, **rule)
        return self.call(CODE, SET_REQUEST)

    def assert_normal(self, answer):
        self.assertEqual(200, answer.status)
        self.assertEqual(CODE, answer.reply().findtext("Header/ServCode"))

    def test_misbehaviour_touches_only_its_code_and_normal_clears_it(self):
        self.misbehave(code=CODE, mode="empty")
        other = self.call("iphone_outSystem", SET_REQUEST)
        self.assertEqual("iphone_outSystem", other.reply().findtext("Header/ServCode"))
        self.assertEqual(b"", self.call(CODE, SET_REQUEST).body)
        self.assertEqual(b"", self.call(CODE, SET_REQUEST).body)     # stays until cleared
        self.misbehave(code=CODE, mode="normal")
        self.assert_normal(self.call(CODE, SET_REQUEST))

    def test_times_and_wildcard(self):
        self.misbehave(code=CODE, mode="nonxml", times=2)
        self.misbehave(code="*", mode="empty")
        self.assertEqual(app.NOT_XML, self.call(CODE, SET_REQUEST).body)
        self.assertEqual(app.NOT_XML, self.call(CODE, SET_REQUEST).body)
        self.assertEqual(b"", self.call(CODE, SET_REQUEST).body)          # now the wildcard
        self.assertEqual(b"", self.call("iphone_outSystem", SET_REQUEST).body)
        self.control("POST", "/control/reset")
        self.assert_normal(self.call(CODE, SET_REQUEST))
        self.assertEqual({}, self.control("GET", "/control")[1]["misbehaviour"])

    def test_delay_answers_normally_after_waiting(self):
        started = time.monotonic()
        answer = self.answer(mode="delay", seconds=0.3)
        self.assertGreaterEqual(time.monotonic() - started, 0.3)
        self.assert_normal(answer)

    def test_delay_does_not_hold_other_requests_or_the_control_endpoint(self):
        self.misbehave(code=CODE, mode="delay", seconds=30, times=1)
        with self.assertRaises(socket.timeout):
            self.post_raw(protocol.request_envelope(protocol.encode_document(
                support.request_document(CODE, SET_REQUEST))), timeout=0.3)
        self.assertEqual(200, self.control("GET", "/control")[0])
        self.assert_normal(self.call(CODE, SET_REQUEST))

    def test_close_drops_the_connection_without_an_answer(self):
        self.misbehave(code=CODE, mode="close")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError)):
            self.call(CODE, SET_REQUEST)
        self.assertEqual("close", self.control("GET", "/control/requests")[1]
                         ["requests"][-1]["answer"])

    def test_non_xml_and_empty_answers(self):
        answer = self.answer(mode="nonxml")
        self.assertEqual(200, answer.status)
        self.assertNotIn(b"<", answer.body)
        answer = self.answer(mode="html")
        self.assertEqual(200, answer.status)
        self.assertTrue(answer.body.startswith(b"<html>"))
        self.assertIn(("Content-Type", "text/html;charset=utf-8"), answer.headers)
        answer = self.answer(mode="empty")
        self.assertEqual((200, b""), (answer.status, answer.body))
        self.assertIn(("Content-Length", "0"), answer.headers)

    def test_soap_faults_prefixed_and_not(self):
        for mode, marker in (("fault", b"<soapenv:Fault>"), ("fault_noprefix", b"<Fault ")):
            with self.subTest(mode):
                answer = self.answer(mode=mode, faultstring="down for <maintenance>")
                self.assertEqual(500, answer.status)
                self.assertIn(marker, answer.body)
                self.assertEqual("down for <maintenance>", answer.fault()["faultstring"])
                self.assertEqual("ns1:Server.userException", answer.fault()["faultcode"])

    def test_http_errors(self):
        answer = self.answer(mode="http_error")
        self.assertEqual((503, b"503 Service Unavailable\n"), (answer.status, answer.body))
        answer = self.answer(mode="http_error", status=500, body="reply")
        self.assertEqual(500, answer.status)
        self.assertEqual(CODE, answer.reply().findtext("Header/ServCode"))

    def test_huge_answer_is_over_the_cap_and_still_a_valid_answer(self):
        answer = self.answer(mode="huge")
        self.assertEqual(200, answer.status)
        self.assertGreaterEqual(len(answer.body), 32 * 1024 * 1024 + 1)
        self.assertEqual(misbehaviour.HUGE_BYTES, len(answer.body))
        self.assertEqual(CODE, answer.reply().findtext("Header/ServCode"))

    def test_bomb_inflates_past_the_cap_to_a_valid_reply(self):
        answer = self.answer(mode="bomb")
        self.assertLess(len(answer.body), 1024 * 1024)
        inflated = zlib.decompress(protocol.base64.b64decode(answer.return_text()))
        self.assertEqual(misbehaviour.BOMB_BYTES, len(inflated))
        self.assertGreater(len(inflated), 64 * 1024 * 1024)
        document = inflated.rstrip(b" ")
        self.assertTrue(document.endswith(b"</Root>"))
        self.assertEqual(CODE, ET.fromstring(document).findtext("Header/ServCode"))

    def test_bad_payload_is_a_well_formed_answer_that_does_not_inflate(self):
        answer = self.answer(mode="bad_payload")
        self.assertEqual(200, answer.status)
        with self.assertRaises(protocol.ProtocolError):
            protocol.decode_text(answer.return_text())

    def test_reply_fault_puts_a_fault_in_the_reply_header(self):
        reply = self.answer(mode="reply_fault", faultCode="E9", faultDesc="数据库忙").reply()
        self.assertEqual("E9", reply.findtext("Header/Fault/faultCode"))
        self.assertEqual("数据库忙", reply.findtext("Header/Fault/faultDesc"))
        self.assertEqual([], reply.findall("Body/service/item"))

    def test_pretty_and_prefixed_answers(self):
        answer = self.answer(mode="pretty")
        self.assertIn(b">\n  <soapenv:Body>\n    <invokeServerResponse", answer.body)
        self.assert_normal(answer)
        answer = self.answer(mode="prefix")
        self.assertIn(b"<S:Envelope xmlns:S=", answer.body)
        self.assert_normal(answer)
        answer = self.answer(mode="fault", prefix="env", pretty=True)
        self.assertIn(b"\n    <env:Fault>", answer.body)

    def test_auth_challenges_every_time(self):
        for headers in ({}, {"Authorization": "Basic Og=="}):
            with self.subTest(headers):
                self.misbehave(code=CODE, mode="auth")
                document = support.request_document(CODE, SET_REQUEST)
                answer = self.post_raw(protocol.request_envelope(
                    protocol.encode_document(document)), headers=dict(headers, SOAPAction=""))
                self.assertEqual(401, answer.status)
                self.assertIn(("WWW-Authenticate", 'Basic realm="KivService"'), answer.headers)

    def test_seconds_delays_any_mode(self):
        started = time.monotonic()
        self.assertEqual(b"", self.answer(mode="empty", seconds=0.2).body)
        self.assertGreaterEqual(time.monotonic() - started, 0.2)

    def test_misbehaviour_comes_before_the_auth_check_and_faults_are_kept(self):
        # A transforming mode keeps the real fault of a request with the wrong key.
        self.misbehave(code=CODE, mode="pretty")
        answer = self.call(CODE, SET_REQUEST, key="wrong")
        self.assertEqual(500, answer.status)
        self.assertEqual("AuthCode check failed", answer.fault()["faultstring"])


class StartRulesTest(support.ServerTest):
    office_options = {"misbehaviour_rules": [{"code": CODE, "mode": "http_error", "status": 502,
                                              "times": 1}]}

    def test_rules_given_at_start_apply(self):
        self.assertEqual(502, self.call(CODE, SET_REQUEST).status)
        self.assertEqual(200, self.call(CODE, SET_REQUEST).status)


class RuleValidationTest(support.ServerTest):
    def test_a_bad_list_changes_nothing(self):
        status, _ = self.control("POST", "/control", [{"code": CODE, "mode": "empty"},
                                                      {"code": CODE, "mode": "sideways"}])
        self.assertEqual(400, status)
        self.assertEqual({}, self.control("GET", "/control")[1]["misbehaviour"])
        for bad in ({"code": CODE, "mode": "empty", "colour": "red"},
                    {"code": CODE, "mode": "http_error", "status": 99},
                    {"code": CODE, "mode": "huge", "bytes": 0},
                    {"code": CODE, "mode": "prefix", "prefix": "a b"},
                    {"code": "", "mode": "empty"}):
            with self.subTest(bad):
                self.assertEqual(400, self.control("POST", "/control", bad)[0])
