"""What the tests share: a back office on a free port and a client that talks to it as the
handheld does (fill a template, deflate, Base64, envelope, POST; decode the answer)."""

import http.client
import json
import os
import re
import shutil
import tempfile
import unittest
import xml.etree.ElementTree as ET
from xml.sax.saxutils import escape

from kivbo import app, protocol

KEY = "test-key"
TIME = "2026-03-04 05:06:07"
TEMPLATES = app.DEFAULT_TEMPLATES


def fill(template, values):
    """One-pass filling of a request template; unfilled placeholders vanish."""
    return re.sub(r"\{\{(.*?)\}\}",
                  lambda m: escape(values[m.group(1)], {'"': "&quot;", "'": "&apos;"})
                  if m.group(1) in values else "", template)


def request_document(code, service_values=None, time_text=TIME, key=KEY, operator="tech01",
                     auth=None):
    with open(os.path.join(TEMPLATES, code + ".xml"), encoding="utf-8") as f:
        template = f.read()
    values = dict(service_values or {})
    values.update(Time=time_text, Operator=operator,
                  AuthCode=auth if auth is not None else protocol.auth_code(time_text, key))
    return fill(template, values)


class Answer:
    def __init__(self, status, headers, body):
        self.status, self.headers, self.body = status, headers, body

    def envelope(self):
        return ET.fromstring(self.body)

    def return_text(self):
        body = self.envelope().find("{%s}Body" % protocol.SOAP_ENV_NS)
        return body[0][0].text

    def reply(self):
        """The decoded reply document as an element tree."""
        return ET.fromstring(protocol.decode_text(self.return_text()))

    def fault(self):
        body = self.envelope().find("{%s}Body" % protocol.SOAP_ENV_NS)
        fault = body.find("{%s}Fault" % protocol.SOAP_ENV_NS)
        return {child.tag: child.text for child in fault} if fault is not None else None


class ServerTest(unittest.TestCase):
    """Each test gets a fresh back office in this process."""

    office_options = {}

    def setUp(self):
        self.state = tempfile.mkdtemp(prefix="kiv-bo-test-")
        self.addCleanup(shutil.rmtree, self.state, True)
        options = dict(key=KEY, state_dir=self.state, quiet=True, idle_timeout=0)
        options.update(self.office_options)
        self.office = app.BackOffice(**options).start()
        self.addCleanup(self.office.stop)

    def connection(self, timeout=10):
        return http.client.HTTPConnection("127.0.0.1", self.office.port, timeout=timeout)

    def post_raw(self, body, path=None, headers=None, timeout=10):
        conn = self.connection(timeout)
        try:
            conn.request("POST", path or self.office.path, body,
                         headers if headers is not None else
                         {"SOAPAction": "", "Content-Type": "text/xml; charset=utf-8"})
            response = conn.getresponse()
            return Answer(response.status, response.getheaders(), response.read())
        finally:
            conn.close()

    def call(self, code, values=None, **kwargs):
        document = request_document(code, values, **kwargs)
        return self.post_raw(protocol.request_envelope(protocol.encode_document(document)))

    def control(self, method, path, value=None):
        conn = self.connection()
        try:
            body = json.dumps(value).encode() if value is not None else None
            conn.request(method, path, body, {"Content-Type": "application/json"})
            response = conn.getresponse()
            return response.status, json.loads(response.read() or b"null")
        finally:
            conn.close()

    def misbehave(self, **rule):
        status, value = self.control("POST", "/control", rule)
        self.assertEqual(200, status, value)


def set_request(last_update_time=""):
    return {"lastUpdateTime": last_update_time, "clientType": "IPHONE"}


def items_of(reply, key):
    """The "item" elements of a reply as maps of their children's texts, and their keys."""
    items = [{child.tag: child.text or "" for child in item}
             for item in reply.findall("Body/service/item")]
    return items, [item.get(key) for item in items]
