"""The codec, reply documents and answer envelopes, without a server."""

import base64
import hashlib
import unittest
import xml.etree.ElementTree as ET
import zlib

from kivbo import protocol

ENV = "{%s}" % protocol.SOAP_ENV_NS


def _raw_deflate(data):
    packer = zlib.compressobj(wbits=-15)
    return packer.compress(data) + packer.flush()


class CodecTest(unittest.TestCase):
    def test_round_trip_is_zlib_then_base64_on_one_line(self):
        document = "<Root><Body><service><remark>维修 &amp; 更换</remark></service></Body></Root>"
        text = protocol.encode_document(document)
        self.assertNotIn("\n", text)
        self.assertEqual(document.encode("utf-8"), zlib.decompress(base64.b64decode(text)))
        self.assertEqual(document, protocol.decode_text(text))

    def test_decoding_is_strict(self):
        good = protocol.encode_document("<Root/>")
        cases = {
            "line break inside": good[:8] + "\n" + good[8:],
            "character outside the alphabet": "*" + good,
            "not zlib": base64.b64encode(b"plain bytes").decode(),
            "truncated zlib": base64.b64encode(zlib.compress(b"<Root/>")[:-3]).decode(),
            "raw deflate without zlib header": base64.b64encode(_raw_deflate(b"<Root/>")).decode(),
            "not UTF-8": base64.b64encode(zlib.compress("<Root>é</Root>".encode("latin-1"))).decode(),
            "not ASCII": "é" + good,
        }
        for name, text in cases.items():
            with self.subTest(name):
                with self.assertRaises(protocol.ProtocolError):
                    protocol.decode_text(text)

    def test_auth_code_is_lower_hex_md5_of_time_then_key(self):
        expected = hashlib.md5(b"2026-03-04 05:06:07kiv-dev-key-2026").hexdigest()
        self.assertEqual(expected, protocol.auth_code("2026-03-04 05:06:07", "kiv-dev-key-2026"))
        self.assertTrue(protocol.auth_matches("t", "k", protocol.auth_code("t", "k")))
        self.assertFalse(protocol.auth_matches("t", "k", protocol.auth_code("t", "k").upper()))
        self.assertFalse(protocol.auth_matches("t", "k", None))


class RequestEnvelopeTest(unittest.TestCase):
    def test_parameter_is_read_from_the_client_envelope(self):
        envelope = protocol.request_envelope("abc+/=")
        self.assertEqual("abc+/=", protocol.parameter_of_envelope(envelope))

    def test_unreadable_envelopes(self):
        cases = {
            "not XML": b"hello",
            "not SOAP": b"<Envelope><Body><invokeServer><xml>x</xml></invokeServer></Body></Envelope>",
            "other operation": protocol.request_envelope("x").replace(b"invokeServer", b"login"),
            "no xml element": protocol.request_envelope("x").replace(b"<xml>x</xml>", b""),
            "empty body": b'<s:Envelope xmlns:s="%s"><s:Body/></s:Envelope>'
                          % protocol.SOAP_ENV_NS.encode(),
        }
        for name, body in cases.items():
            with self.subTest(name):
                with self.assertRaises(protocol.ProtocolError):
                    protocol.parameter_of_envelope(body)

    def test_request_document_fields(self):
        doc = protocol.RequestDocument(
            "<Root><Header><Time>T</Time><ServCode>C</ServCode><AuthCode>A</AuthCode>"
            "<Operator></Operator></Header><Body><service><a>1</a><b/><a>2</a></service>"
            "</Body></Root>")
        self.assertEqual(("T", "C", "A", ""), (doc.time, doc.serv_code, doc.auth_code,
                                                doc.operator))
        self.assertEqual({"a": "2", "b": ""}, doc.params)

    def test_unreadable_request_documents(self):
        for text in ("", "<Root", "<Other/>", "<Root><Body/></Root>",
                     "<Root><Header><Time>T</Time></Header></Root>"):
            with self.subTest(text):
                with self.assertRaises(protocol.ProtocolError):
                    protocol.RequestDocument(text)


class ReplyDocumentTest(unittest.TestCase):
    def test_content_maps_lists_and_escaping(self):
        doc = protocol.reply_document("iphone_login", {
            "user": {"userId": "u1", "userName": "A & <B>"},
            "menuList": {"menuItem": [{"menuId": "m1"}, {"menuId": "m2"}]},
            "empty": {}, "none": None, "count": 3})
        root = ET.fromstring(doc)
        service = root.find("Body/service")
        self.assertEqual("A & <B>", service.findtext("user/userName"))
        self.assertEqual(["m1", "m2"], [e.text for e in service.findall("menuList/menuItem/menuId")])
        self.assertEqual("3", service.findtext("count"))
        self.assertEqual(0, len(service.find("empty")))
        self.assertEqual("iphone_login", root.findtext("Header/ServCode"))
        self.assertRegex(root.findtext("Header/Time"), r"^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d$")
        self.assertIsNone(root.find("Header/Fault"))

    def test_fault_in_header_and_no_body(self):
        root = ET.fromstring(protocol.reply_document(
            "c", fault={"faultCode": "0", "faultDesc": "密码错误"}, body=False))
        self.assertEqual("0", root.findtext("Header/Fault/faultCode"))
        self.assertEqual("密码错误", root.findtext("Header/Fault/faultDesc"))
        self.assertIsNone(root.find("Body"))
        root = ET.fromstring(protocol.reply_document("c", fault={"faultCode": "1"}))
        self.assertIsNone(root.find("Header/Fault/faultDesc"))


class AnswerEnvelopeTest(unittest.TestCase):
    def test_answer_is_one_line_with_the_return_text_three_levels_down(self):
        env = protocol.answer_envelope("QUJD").decode()
        self.assertNotIn("\n", env)
        self.assertTrue(env.startswith('<?xml version="1.0" encoding="utf-8"?><soapenv:Envelope '
                                       'xmlns:soapenv="http://schemas.xmlsoap.org/soap/envelope/"'))
        self.assertIn('<soapenv:Body><invokeServerResponse soapenv:encodingStyle="http://schemas.'
                      'xmlsoap.org/soap/encoding/"><invokeServerReturn xsi:type="xsd:string">QUJD'
                      '</invokeServerReturn></invokeServerResponse></soapenv:Body>', env)
        self.assertTrue(env.endswith("</soapenv:Envelope>"))

    def test_pretty_and_prefixed_answers_carry_the_same_return_text(self):
        for prefix, pretty in (("soapenv", True), ("S", False), ("S", True)):
            with self.subTest(prefix=prefix, pretty=pretty):
                env = protocol.answer_envelope("QUJD", prefix, pretty)
                self.assertEqual(pretty, b"\n" in env)
                self.assertIn(b"<%s:Body>" % prefix.encode(), env)
                root = ET.fromstring(env)
                self.assertEqual("QUJD", root.findtext(ENV + "Body/invokeServerResponse/"
                                                              "invokeServerReturn"))

    def test_faults_prefixed_and_not_are_soap_faults_with_unqualified_children(self):
        for prefixed, marker in ((True, b"<soapenv:Fault>"), (False, b"<Fault xmlns=")):
            with self.subTest(prefixed=prefixed):
                env = protocol.fault_envelope("boom & bust", "why", fault_prefixed=prefixed)
                self.assertIn(marker, env)
                self.assertIn(b'<faultcode xmlns:ns1="http://xml.apache.org/axis/">'
                              if prefixed else b'xmlns:ns1="http://xml.apache.org/axis/">', env)
                fault = ET.fromstring(env).find(ENV + "Body/" + ENV + "Fault")
                self.assertIsNotNone(fault)
                self.assertEqual("ns1:Server.userException", fault.findtext("faultcode"))
                self.assertEqual("boom & bust", fault.findtext("faultstring"))
                self.assertEqual("why", fault.findtext("detail"))


if __name__ == "__main__":
    unittest.main()
