"""The multipart upload service: the form as the client writes it, the stored files, the request
log and the misbehaviour of the code "upload"."""

import base64
import hashlib
import http.client
import os
import socket

from tests import support

BOUNDARY = "5A1D2E7C-0B3F-4C5D-9E8F-102030405060"


def client_form(fields, files, boundary=BOUNDARY, field_name="file"):
    """The body the client's upload builds: text parts, file parts, then an empty line and the
    closing delimiter."""
    out = b""
    for name, value in fields:
        out += ("--%s\r\nContent-Disposition: form-data; name=\"%s\"\r\n"
                "Content-Type: text/plain;charset=UTF-8\r\nContent-Transfer-Encoding: 8bit\r\n"
                "\r\n%s\r\n" % (boundary, name, value)).encode("utf-8")
    for filename, content in files:
        out += ("--%s\r\nContent-Disposition: form-data; name=\"%s\";filename=\"%s\"\r\n"
                "Content-Type: application/octet-stream\r\n\r\n"
                % (boundary, field_name, filename)).encode("utf-8") + content + b"\r\n"
    return out + ("\r\n--%s--\r\n" % boundary).encode("utf-8")


HEADERS = {"connection": "keep-alive", "Charsert": "UTF-8",
           "Content-Type": "multipart/form-data; boundary=" + BOUNDARY}
FIELDS = [("tag", "log"), ("loginName", "zhangwei"), ("userName", "张伟"),
          ("clientType", "IPHONE")]
LOG = b"2026-03-04 05:06:07 [INFO] started\r\n\x00\xff binary tail \r\n--not-a-boundary"


class UploadTest(support.ServerTest):
    def upload(self, body, headers=HEADERS, path="/kiv/upload", timeout=10):
        return self.post_raw(body, path=path, headers=headers, timeout=timeout)

    def uploads_folder(self):
        return os.path.join(self.state, "uploads")

    def stored_names(self):
        folder = self.uploads_folder()
        return sorted(os.listdir(folder)) if os.path.isdir(folder) else []

    def last_entry(self):
        entries = self.control("GET", "/control/requests?code=upload")[1]["requests"]
        self.assertTrue(entries)
        return entries[-1]

    def test_client_form_is_stored_and_logged(self):
        answer = self.upload(client_form(FIELDS, [("20260304.log", LOG)]))
        self.assertEqual(200, answer.status)
        self.assertIn(("Content-Type", "text/plain;charset=utf-8"), answer.headers)
        self.assertTrue(answer.body.strip())

        self.assertEqual(["1_20260304.log"], self.stored_names())
        with open(os.path.join(self.uploads_folder(), "1_20260304.log"), "rb") as f:
            stored = f.read()
        # The last part ends before the CR LF of the closing delimiter, so it keeps the
        # extra empty line the client writes before that delimiter.
        self.assertEqual(LOG + b"\r\n", stored)

        entry = self.last_entry()
        self.assertEqual(("upload", "stored", 200), (entry["code"], entry["answer"],
                                                   entry["status"]))
        record = entry["upload"]
        self.assertTrue(record["stored"])
        self.assertEqual(FIELDS, [(f["name"], f["value"]) for f in record["fields"]])
        self.assertEqual([["Content-Disposition", 'form-data; name="tag"'],
                          ["Content-Type", "text/plain;charset=UTF-8"],
                          ["Content-Transfer-Encoding", "8bit"]], record["fields"][0]["headers"])
        (info,) = record["files"]
        self.assertEqual({"name": "file", "filename": "20260304.log",
                          "storedAs": "uploads/1_20260304.log", "bytes": len(stored),
                          "sha256": hashlib.sha256(stored).hexdigest()},
                         {k: info[k] for k in ("name", "filename", "storedAs", "bytes",
                                               "sha256")})
        headers = {k.lower(): v for k, v in entry["headers"]}
        self.assertEqual("UTF-8", headers["charsert"])
        body = client_form(FIELDS, [("20260304.log", LOG)])
        self.assertEqual(body, base64.b64decode(record["bodyBase64"]))

    def test_two_files_in_order_and_names_that_cannot_leave_the_folder(self):
        files = [("../../etc/passwd", b"first"), ("..\\日志 2026.log", b"second"),
                 ("...", b"third")]
        self.assertEqual(200, self.upload(client_form([("tag", "log")], files)).status)
        self.assertEqual(["1_passwd", "2_日志_2026.log", "3_file"], self.stored_names())
        contents = []
        for name in ("1_passwd", "2_日志_2026.log", "3_file"):
            with open(os.path.join(self.uploads_folder(), name), "rb") as f:
                contents.append(f.read())
        self.assertEqual([b"first", b"second", b"third\r\n"], contents)
        record = self.last_entry()["upload"]
        self.assertEqual([f for f, _ in files], [i["filename"] for i in record["files"]])
        self.assertEqual(["file"] * 3, [i["name"] for i in record["files"]])
        for info in record["files"]:
            self.assertEqual(os.path.realpath(self.uploads_folder()),
                             os.path.dirname(os.path.realpath(info["path"])))
        # A later upload does not overwrite earlier files.
        self.upload(client_form([], [("passwd", b"fourth")]))
        self.assertIn("4_passwd", self.stored_names())

    def test_form_without_files_is_accepted(self):
        self.assertEqual(200, self.upload(client_form(FIELDS, [])).status)
        record = self.last_entry()["upload"]
        self.assertEqual(([], 4), (record["files"], len(record["fields"])))
        self.assertEqual([], self.stored_names())

    def test_http_error_stores_nothing_and_the_next_upload_goes_through(self):
        self.misbehave(code="upload", mode="http_error", status=500, times=1)
        answer = self.upload(client_form(FIELDS, [("a.log", b"x")]))
        self.assertEqual(500, answer.status)
        self.assertEqual([], self.stored_names())
        entry = self.last_entry()
        self.assertEqual(("http_error", 500, False),
                         (entry["answer"], entry["status"], entry["upload"]["stored"]))
        self.assertEqual(["a.log"], [i["filename"] for i in entry["upload"]["files"]])
        self.assertEqual(200, self.upload(client_form(FIELDS, [("a.log", b"x")])).status)
        self.assertEqual(["1_a.log"], self.stored_names())

    def test_empty_answer_keeps_the_file_and_auth_refuses_it(self):
        self.misbehave(code="upload", mode="empty", times=1)
        answer = self.upload(client_form(FIELDS, [("a.log", b"x")]))
        self.assertEqual((200, b""), (answer.status, answer.body))
        self.assertEqual(["1_a.log"], self.stored_names())
        self.misbehave(code="upload", mode="auth", times=1)
        answer = self.upload(client_form(FIELDS, [("b.log", b"y")]))
        self.assertEqual(401, answer.status)
        self.assertEqual(["1_a.log"], self.stored_names())

    def test_close_drops_the_connection(self):
        self.misbehave(code="upload", mode="close")
        with self.assertRaises((http.client.RemoteDisconnected, ConnectionResetError,
                                socket.timeout)):
            self.upload(client_form(FIELDS, [("a.log", b"x")]), timeout=5)
        self.assertEqual([], self.stored_names())

    def test_rules_of_other_codes_do_not_reach_uploads(self):
        self.misbehave(code="*", mode="http_error")
        self.assertEqual(200, self.upload(client_form(FIELDS, [("a.log", b"x")])).status)
        status, value = self.control("POST", "/control", {"code": "upload", "mode": "bomb"})
        self.assertEqual(400, status, value)

    def test_unreadable_forms_and_other_methods(self):
        body = client_form(FIELDS, [("a.log", b"x")])
        cases = {
            "not multipart": (body, dict(HEADERS, **{"Content-Type": "text/plain"})),
            "no boundary": (body, dict(HEADERS, **{"Content-Type": "multipart/form-data"})),
            "other boundary": (body, dict(HEADERS, **{
                "Content-Type": "multipart/form-data; boundary=other"})),
            "cut short": (body[:-40], HEADERS),
        }
        for name, (payload, headers) in cases.items():
            with self.subTest(name):
                self.assertEqual(400, self.upload(payload, headers).status)
                self.assertTrue(self.last_entry()["error"])
        self.assertEqual([], self.stored_names())
        conn = self.connection()
        conn.request("GET", "/kiv/upload")
        self.assertEqual(405, conn.getresponse().status)
        conn.close()


class UploadPathTest(support.ServerTest):
    office_options = {"upload_path": "/elsewhere/up"}

    def test_configured_path(self):
        body = client_form(FIELDS, [("a.log", b"x")])
        self.assertEqual(404, self.post_raw(body, path="/kiv/upload", headers=HEADERS).status)
        self.assertEqual(200, self.post_raw(body, path="/elsewhere/up", headers=HEADERS).status)
        self.assertEqual("/elsewhere/up", self.control("GET", "/control")[1]["uploadPath"])
