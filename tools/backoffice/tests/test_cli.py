"""server.py as the integration tests run it: a subprocess on a free port."""

import http.client
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

from kivbo import protocol
from tests import support

SERVER = os.path.join(os.path.dirname(os.path.dirname(os.path.abspath(__file__))), "server.py")
SET_REQUEST = {"lastUpdateTime": "", "clientType": "IPHONE"}


class CommandLineTest(unittest.TestCase):
    def setUp(self):
        self.dir = tempfile.mkdtemp(prefix="kiv-bo-cli-")
        self.addCleanup(shutil.rmtree, self.dir, True)
        self.port_file = os.path.join(self.dir, "port")

    def start(self, *args):
        proc = subprocess.Popen([sys.executable, SERVER, "--port", "0", "--port-file",
                                 self.port_file, "--quiet", "--key", support.KEY,
                                 "--state-dir", os.path.join(self.dir, "state")] + list(args),
                                stdout=subprocess.DEVNULL, stderr=subprocess.PIPE)

        def cleanup():
            if proc.poll() is None:
                proc.kill()
            proc.wait()
            proc.stderr.close()
        self.addCleanup(cleanup)
        deadline = time.monotonic() + 10
        while not os.path.exists(self.port_file):
            if proc.poll() is not None or time.monotonic() > deadline:
                self.fail("server did not start: %s" % proc.stderr.read().decode())
            time.sleep(0.02)
        with open(self.port_file) as f:
            return proc, int(f.read())

    def post(self, port, path="/kiv/services/KivService", body=None, code="iphone_dictionary"):
        if body is None:
            body = protocol.request_envelope(protocol.encode_document(
                support.request_document(code, SET_REQUEST)))
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        try:
            conn.request("POST", path, body, {"Content-Type": "text/xml; charset=utf-8",
                                              "SOAPAction": ""})
            response = conn.getresponse()
            return response.status, response.read()
        finally:
            conn.close()

    def test_free_port_written_to_file_and_idle_stop(self):
        proc, port = self.start("--idle-timeout", "0.5")
        status, body = self.post(port)
        self.assertEqual(200, status)
        self.assertEqual(0, proc.wait(timeout=10))
        self.assertFalse(os.path.exists(self.port_file))
        self.assertTrue(os.path.isdir(os.path.join(self.dir, "state")))

    def test_path_and_start_rules_from_flags(self):
        rules = os.path.join(self.dir, "rules.json")
        with open(rules, "w") as f:
            json.dump([{"code": "iphone_dictionary", "mode": "http_error", "status": 502}], f)
        proc, port = self.start("--path", "/other/Service", "--misbehave", "@" + rules,
                                "--misbehave", '{"code": "iphone_outSystem", "mode": "empty"}')
        self.assertEqual(404, self.post(port)[0])
        self.assertEqual(502, self.post(port, "/other/Service")[0])
        self.assertEqual((200, b""), self.post(port, "/other/Service", code="iphone_outSystem"))
        self.assertEqual(200, self.post(port, "/other/Service", code="iphone_callbackItem")[0])

    def test_upload_path_from_flag(self):
        proc, port = self.start("--upload-path", "/up/load")
        body = (b"--b\r\nContent-Disposition: form-data; name=\"tag\"\r\n\r\nlog\r\n"
                b"--b\r\nContent-Disposition: form-data; name=\"file\";filename=\"a.log\"\r\n"
                b"\r\nline\r\n--b--\r\n")
        conn = http.client.HTTPConnection("127.0.0.1", port, timeout=10)
        conn.request("POST", "/up/load", body, {"Content-Type": "multipart/form-data; boundary=b"})
        self.assertEqual(200, conn.getresponse().status)
        conn.close()
        with open(os.path.join(self.dir, "state", "uploads", "1_a.log"), "rb") as f:
            self.assertEqual(b"line", f.read())

    def test_stops_on_sigterm_and_on_control_stop(self):
        proc, port = self.start()
        proc.send_signal(signal.SIGTERM)
        self.assertEqual(0, proc.wait(timeout=10))
        proc, port = self.start()
        self.assertEqual(200, self.post(port, "/control/stop", b"")[0])
        self.assertEqual(0, proc.wait(timeout=10))

    def test_bad_flags_are_refused(self):
        for args in (["--misbehave", '{"code": "x", "mode": "sideways"}'],
                     ["--misbehave", "not json"], ["--path", "no-slash"], ["--port", "70000"],
                     ["--upload-path", "/kiv/services/KivService"],
                     ["--upload-path", "/control/upload"], ["--upload-path", "up"],
                     ["--misbehave", '{"code": "upload", "mode": "huge"}']):
            with self.subTest(args):
                result = subprocess.run([sys.executable, SERVER, "--quiet"] + args,
                                        capture_output=True, timeout=10)
                self.assertEqual(2, result.returncode)


if __name__ == "__main__":
    unittest.main()
