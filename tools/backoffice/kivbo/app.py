"""The HTTP side of the back office: the SOAP endpoint, the control endpoint, the idle stop.

Control endpoint (JSON in and out):
  GET    /control            state: path, port, misbehaviour rules, served codes
  POST   /control            one rule or a list of rules (see misbehaviour.py)
  POST   /control/reset      removes every rule, forgets the received requests and reads the
                             fixtures again (reference data, users, passwords)
  POST   /control/stop       stops the server
  GET    /control/requests   the requests received at the SOAP path and the upload path, oldest
                             first (?code=CODE only that code, ?since=SEQ only later ones)
  DELETE /control/requests   forgets the received requests
  GET    /control/data       the reference sets (?code=CODE: that set's items and change times)
  POST   /control/data       changes a reference set: {"code", "replace", "upsert", "withdraw"}
  GET    /control/login      the fixture users and version profiles
  POST   /control/login      {"versionProfile": NAME or null}: the version entries of sign-ins
"""

import json
import os
import socket
import sys
import tempfile
import threading
import time
import traceback
import zlib
from http import HTTPStatus
from http.server import BaseHTTPRequestHandler, ThreadingHTTPServer
from urllib.parse import parse_qs, urlsplit

from . import accounts, bills, handlers, misbehaviour, protocol, refdata, upload
from . import webpages
from . import knowledge

HERE = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_PATH = "/kiv/services/KivService"
DEFAULT_UPLOAD_PATH = upload.DEFAULT_PATH
DEFAULT_KEY = "kiv-dev-key-2026"
DEFAULT_FIXTURES = os.path.join(HERE, "fixtures")
DEFAULT_TEMPLATES = os.path.normpath(os.path.join(HERE, "..", "..", "resources", "templates"))
HOST = "127.0.0.1"
MAX_REQUEST_BYTES = 64 * 1024 * 1024
KEPT_REQUESTS = 500
CHUNK = 1024 * 1024
NOT_XML = b"The service is out of order. Please try again later.\n"
PORTAL_PAGE = ("<html><head><title>Wi-Fi</title></head><body><p>Please sign in to use the network.</p>"
               "</body></html>\n").encode()
NOT_ZLIB = protocol.base64.b64encode(b"this is not zlib data").decode("ascii")


class BackOffice:
    def __init__(self, port=0, path=DEFAULT_PATH, key=DEFAULT_KEY, fixtures_dir=DEFAULT_FIXTURES,
                 templates_dir=DEFAULT_TEMPLATES, state_dir=None, idle_timeout=600,
                 misbehaviour_rules=None, port_file=None, quiet=False, registry=None,
                 upload_path=DEFAULT_UPLOAD_PATH):
        if upload_path == path:
            raise ValueError("the upload path must differ from the SOAP path")
        self.path = path
        self.upload_path = upload_path
        self.key = key
        self.idle_timeout = idle_timeout
        self.port_file = port_file
        self.quiet = quiet
        self.registry = registry or handlers.registry
        if state_dir is None:
            state_dir = tempfile.mkdtemp(prefix="kiv-backoffice-")
        os.makedirs(state_dir, exist_ok=True)
        self.context = handlers.Context(fixtures_dir, templates_dir, state_dir)
        self.uploads = upload.Uploads(state_dir)
        self.rules = misbehaviour.Table()
        if misbehaviour_rules:
            self.rules.set(misbehaviour_rules)
        # Routes other than the control endpoint: (method, path) -> fn(office, http, body).
        self.routes = {("POST", path): BackOffice._soap,
                       ("POST", upload_path): upload.serve}
        self.routes.update(webpages.routes())
        self.routes.update(bills.ROUTES)
        self.stopping = threading.Event()
        self._requests = []
        self._seq = 0
        self._lock = threading.Lock()
        self._inflight = 0
        self._last_activity = time.monotonic()
        self._thread = None
        self._serving = False
        self._stop_lock = threading.Lock()
        self.httpd = ThreadingHTTPServer((HOST, port), _make_handler(self))
        self.port = self.httpd.server_address[1]
        knowledge.attach(self)
        if port_file:
            tmp = port_file + ".tmp"
            with open(tmp, "w") as f:
                f.write("%d\n" % self.port)
            os.replace(tmp, port_file)

    @property
    def url(self):
        return "http://%s:%d%s" % (HOST, self.port, self.path)

    @property
    def base_url(self):
        return "http://%s:%d" % (HOST, self.port)

    # -- running ---------------------------------------------------------------------------

    def serve_forever(self):
        """Serves on the calling thread until stopped (by stop(), the control endpoint or the
        idle limit)."""
        with self._stop_lock:
            if self.stopping.is_set():
                self.httpd.server_close()
                return
            self._serving = True
        watchdog = threading.Thread(target=self._watch_idle, daemon=True)
        watchdog.start()
        try:
            self.httpd.serve_forever(poll_interval=0.1)
        finally:
            self.stopping.set()
            self.httpd.server_close()
            self._remove_port_file()

    def start(self):
        """Serves on a thread of its own; returns at once."""
        self._thread = threading.Thread(target=self.serve_forever, daemon=True)
        self._thread.start()
        return self

    def stop(self):
        """Stops serving (from any thread but the serving one) and waits for it."""
        with self._stop_lock:
            self.stopping.set()
            serving = self._serving
        if serving:
            self.httpd.shutdown()     # returns at once when serving has already ended
        else:
            self.httpd.server_close()
        if self._thread is not None and self._thread is not threading.current_thread():
            self._thread.join()

    def stop_soon(self):
        threading.Thread(target=self.stop, daemon=True).start()

    def _watch_idle(self):
        if not self.idle_timeout or self.idle_timeout <= 0:
            return
        poll = max(0.05, min(1.0, self.idle_timeout / 4.0))
        while not self.stopping.wait(poll):
            with self._lock:
                idle = self._inflight == 0 and \
                    time.monotonic() - self._last_activity >= self.idle_timeout
            if idle:
                self.log("no request for %gs: stopping" % self.idle_timeout)
                self.stop()
                return

    def _remove_port_file(self):
        if not self.port_file:
            return
        try:
            with open(self.port_file) as f:
                if f.read().strip() == str(self.port):
                    os.remove(self.port_file)
        except OSError:
            pass

    def activity(self, delta):
        with self._lock:
            self._inflight += delta
            self._last_activity = time.monotonic()

    def log(self, message):
        if not self.quiet:
            sys.stderr.write("backoffice: %s\n" % message)
            sys.stderr.flush()

    # -- the request log -------------------------------------------------------------------

    def _record(self, http, body):
        with self._lock:
            self._seq += 1
            entry = {"seq": self._seq, "received": time.strftime("%Y-%m-%dT%H:%M:%S"),
                     "method": http.command, "path": http.path,
                     "headers": [[k, v] for k, v in http.headers.items()],
                     "body": body.decode("utf-8", "replace"), "bodyLength": len(body),
                     "parameter": None, "document": None, "request": None, "code": None,
                     "authOk": None, "error": None, "answer": None, "status": None}
            self._requests.append(entry)
            del self._requests[:-KEPT_REQUESTS]
            return entry

    def requests(self, code=None, since=0):
        with self._lock:
            return [dict(e) for e in self._requests
                    if e["seq"] > since and (code is None or e["code"] == code)]

    def forget_requests(self):
        with self._lock:
            self._requests.clear()

    # -- the SOAP operation ----------------------------------------------------------------

    def _soap(self, http, body):
        entry = self._record(http, body)
        request, error = None, None
        try:
            entry["parameter"] = protocol.parameter_of_envelope(body)
            entry["document"] = protocol.decode_text(entry["parameter"])
            request = protocol.RequestDocument(entry["document"])
            entry["request"] = request.as_json()
            entry["code"] = request.serv_code
            entry["authOk"] = protocol.auth_matches(request.time or "", self.key,
                                                    request.auth_code)
        except protocol.ProtocolError as exc:
            error = str(exc)
            entry["error"] = error
        rule = self.rules.take(entry["code"])
        outcome = _Outcome(self, http, entry, request, error, rule or {})
        if rule is None:
            outcome.send_normal()
        else:
            self.log("%s: misbehaving (%s)" % (entry["code"], rule["mode"]))
            outcome.misbehave()


class _Outcome:
    """Builds and sends the answer to one SOAP request."""

    def __init__(self, office, http, entry, request, error, rule):
        self.office, self.http, self.entry = office, http, entry
        self.request, self.error, self.rule = request, error, rule
        self.code = entry["code"] or "?"

    # The normal answer: (status, envelope bytes).
    def normal(self, reply_document=None):
        prefix = self.rule.get("prefix", "soapenv")
        pretty = bool(self.rule.get("pretty", False))
        if self.error is not None:
            return self.fault(self.error, "the request could not be read")
        if not self.entry["authOk"]:
            return self.fault("AuthCode check failed",
                              "ServCode %s: AuthCode is not the digest of Time and the key"
                              % self.code)
        if reply_document is None:
            try:
                reply_document = handlers.answer(self.office.registry, self.office.context,
                                                 self.request)
            except Exception as exc:      # a broken service answers as Java's would
                traceback.print_exc()
                return self.fault("%s: %s" % (type(exc).__name__, exc),
                                  "ServCode %s" % self.code)
        return 200, protocol.answer_envelope(protocol.encode_document(reply_document),
                                             prefix, pretty)

    def fault(self, faultstring, detail, prefixed=True):
        return 500, protocol.fault_envelope(
            faultstring, detail, self.rule.get("faultcode", protocol.DEFAULT_FAULT_CODE),
            self.rule.get("prefix", "soapenv"), prefixed, bool(self.rule.get("pretty", False)))

    def send_normal(self, reply_document=None):
        status, envelope = self.normal(reply_document)
        self.send(status, envelope, "reply" if status == 200 else "fault")

    def send(self, status, body, answer, content_type="text/xml;charset=utf-8", headers=()):
        self.entry["answer"], self.entry["status"] = answer, status
        self.http.respond(status, body, content_type, headers)

    def misbehave(self):
        rule, mode = self.rule, self.rule["mode"]
        self.entry["answer"] = mode
        if self.office.stopping.wait(rule.get("seconds", 0)):
            self.http.drop()
            return
        if mode == "delay":
            self.send_normal()
        elif mode == "close":
            self.entry["status"] = None
            self.http.drop()
        elif mode == "nonxml":
            self.send(200, NOT_XML, mode, "text/plain;charset=utf-8")
        elif mode == "html":
            self.send(200, PORTAL_PAGE, mode, "text/html;charset=utf-8")
        elif mode == "empty":
            self.send(200, b"", mode)
        elif mode in ("fault", "fault_noprefix"):
            status, body = self.fault(rule.get("faultstring", "Simulated failure of %s" % self.code),
                                      rule.get("detail", "misbehaviour %s" % mode),
                                      prefixed=(mode == "fault"))
            self.send(status, body, mode)
        elif mode == "http_error":
            status = rule.get("status", 503)
            if rule.get("body") == "reply":
                self.send(status, self.normal()[1], mode)
            else:
                try:
                    phrase = HTTPStatus(status).phrase
                except ValueError:
                    phrase = "Error"
                self.send(status, ("%d %s\n" % (status, phrase)).encode(), mode,
                          "text/plain;charset=utf-8")
        elif mode == "huge":
            self.send_huge(rule.get("bytes", misbehaviour.HUGE_BYTES))
        elif mode == "bomb":
            self.send_bomb(rule.get("bytes", misbehaviour.BOMB_BYTES))
        elif mode == "bad_payload":
            if self.normal()[0] != 200:
                return self.send_normal()
            self.send(200, protocol.answer_envelope(NOT_ZLIB, rule.get("prefix", "soapenv"),
                                                    bool(rule.get("pretty", False))), mode)
        elif mode == "reply_fault":
            document = protocol.reply_document(
                self.code, {}, {"faultCode": rule.get("faultCode", "9999"),
                                "faultDesc": rule.get("faultDesc",
                                                      "Simulated failure of %s" % self.code)})
            status, body = self.normal(document)
            self.send(status, body, mode if status == 200 else "fault")
        elif mode == "pretty":
            self.rule = dict(rule, pretty=True)
            self.send_normal()
        elif mode == "prefix":
            self.rule = dict(rule, prefix=rule.get("prefix", "S"))
            self.send_normal()
        elif mode == "auth":
            self.send(401, b"Authentication required\n", mode, "text/plain;charset=utf-8",
                      [("WWW-Authenticate", 'Basic realm="KivService"')])

    def send_huge(self, size):
        """The normal answer, blanks before its closing tag, the whole at least size bytes."""
        status, envelope = self.normal()
        cut = envelope.rindex(b"</")
        head, tail = envelope[:cut], envelope[cut:]
        padding = max(0, size - len(envelope))
        self.entry["status"] = status
        chunks = [head] + _blanks(padding) + [tail]
        self.http.respond_stream(status, "text/xml;charset=utf-8", len(envelope) + padding, chunks)

    def send_bomb(self, size):
        """The normal answer whose reply document is padded with blanks after its root element
        until it inflates to size bytes; the compressed text stays small."""
        if self.normal()[0] != 200:
            return self.send_normal()
        document = handlers.answer(self.office.registry, self.office.context,
                                   self.request).encode("utf-8")
        packer = zlib.compressobj()
        packed = [packer.compress(document)]
        packed += [packer.compress(b) for b in _blanks(max(0, size - len(document)))]
        packed.append(packer.flush())
        text = protocol.base64.b64encode(b"".join(packed)).decode("ascii")
        self.send(200, protocol.answer_envelope(text, self.rule.get("prefix", "soapenv"),
                                                bool(self.rule.get("pretty", False))), "bomb")


def _blanks(count):
    block = b" " * CHUNK
    out = [block] * (count // CHUNK)
    if count % CHUNK:
        out.append(b" " * (count % CHUNK))
    return out


def _make_handler(office):
    class Handler(BaseHTTPRequestHandler):
        protocol_version = "HTTP/1.1"
        server_version = "KivBackOffice/1.0"
        timeout = 30        # an idle keep-alive connection is dropped after this
        # An answer goes out as two writes (the head, then the body). With Nagle's algorithm
        # the body would wait for the client's delayed ACK of the head (40 ms) on a kept-alive
        # connection; servers of the back office's kind (Tomcat) send with TCP_NODELAY too.
        disable_nagle_algorithm = True

        def log_message(self, fmt, *args):
            office.log("%s %s" % (self.address_string(), fmt % args))

        # -- answering -------------------------------------------------------------------

        def respond(self, status, body, content_type, headers=()):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(len(body)))
            for name, value in headers:
                self.send_header(name, value)
            self.end_headers()
            self._write(body)

        def respond_stream(self, status, content_type, length, chunks):
            self.send_response(status)
            self.send_header("Content-Type", content_type)
            self.send_header("Content-Length", str(length))
            self.end_headers()
            for chunk in chunks:
                if not self._write(chunk):
                    break

        def _write(self, data):
            try:
                self.wfile.write(data)
                self.wfile.flush()
                return True
            except (BrokenPipeError, ConnectionResetError):
                self.close_connection = True
                return False

        def drop(self):
            """Closes the connection without an answer."""
            self.close_connection = True
            try:
                self.connection.shutdown(socket.SHUT_RDWR)
            except OSError:
                pass

        def json(self, status, value):
            self.respond(status, json.dumps(value, ensure_ascii=False, indent=1).encode("utf-8"),
                         "application/json;charset=utf-8")

        # -- reading ---------------------------------------------------------------------

        def read_body(self):
            if "chunked" in self.headers.get("Transfer-Encoding", "").lower():
                parts, total = [], 0
                while True:
                    size = int(self.rfile.readline().split(b";")[0].strip() or b"0", 16)
                    if size == 0:
                        while self.rfile.readline() not in (b"\r\n", b"\n", b""):
                            pass
                        return b"".join(parts)
                    total += size
                    if total > MAX_REQUEST_BYTES:
                        raise ValueError("request body over %d bytes" % MAX_REQUEST_BYTES)
                    parts.append(self.rfile.read(size))
                    self.rfile.readline()
            length = int(self.headers.get("Content-Length") or 0)
            if length < 0 or length > MAX_REQUEST_BYTES:
                raise ValueError("request body of %d bytes refused" % length)
            return self.rfile.read(length)

        def _serve(self):
            office.activity(+1)
            try:
                try:
                    body = self.read_body() if self.command in ("POST", "PUT") else b""
                except ValueError as exc:
                    self.close_connection = True
                    return self.respond(413, (str(exc) + "\n").encode(), "text/plain")
                url = urlsplit(self.path)
                route = office.routes.get((self.command, url.path))
                if route is not None:
                    return route(office, self, body)
                if url.path == "/control" or url.path.startswith("/control/"):
                    return self._control(url, body)
                if url.path in (office.path, office.upload_path):
                    return self.respond(405, b"Only POST is served here.\n", "text/plain",
                                        [("Allow", "POST")])
                self.respond(404, b"Not found.\n", "text/plain")
            finally:
                office.activity(-1)

        do_GET = do_POST = do_DELETE = do_PUT = _serve

        # -- control ---------------------------------------------------------------------

        def _control(self, url, body):
            what = (self.command, url.path.rstrip("/") or "/")
            if what == ("GET", "/control"):
                return self.json(200, {"path": office.path, "port": office.port,
                                       "uploadPath": office.upload_path,
                                       "stateDir": office.context.state_dir,
                                       "codes": office.registry.codes(),
                                       "misbehaviour": office.rules.snapshot()})
            if what == ("POST", "/control"):
                try:
                    office.rules.set(json.loads(body.decode("utf-8")))
                except (ValueError, UnicodeDecodeError) as exc:
                    return self.json(400, {"error": str(exc)})
                return self.json(200, {"misbehaviour": office.rules.snapshot()})
            if what == ("POST", "/control/reset"):
                office.rules.clear()
                office.forget_requests()
                try:
                    office.context.reset()
                except (OSError, ValueError) as exc:
                    return self.json(500, {"error": "the fixtures cannot be read: %s" % exc})
                return self.json(200, {"misbehaviour": {}})
            if what == ("GET", "/control/data"):
                code = parse_qs(url.query).get("code", [None])[0]
                try:
                    return self.json(200, office.context.data.describe(code))
                except refdata.DataError as exc:
                    return self.json(404, {"error": str(exc)})
            if what == ("POST", "/control/data"):
                try:
                    return self.json(200, office.context.data.change(
                        json.loads(body.decode("utf-8"))))
                except (refdata.DataError, ValueError, UnicodeDecodeError) as exc:
                    return self.json(400, {"error": str(exc)})
            if what == ("GET", "/control/login"):
                return self.json(200, office.context.accounts.describe())
            if what == ("POST", "/control/login"):
                try:
                    return self.json(200, office.context.accounts.control(
                        json.loads(body.decode("utf-8"))))
                except (accounts.AccountError, ValueError, UnicodeDecodeError) as exc:
                    return self.json(400, {"error": str(exc)})
            if what == ("POST", "/control/stop"):
                self.close_connection = True
                self.json(200, {"stopping": True})
                office.stop_soon()
                return None
            if what == ("GET", "/control/requests"):
                query = parse_qs(url.query)
                try:
                    since = int(query.get("since", ["0"])[0])
                except ValueError:
                    return self.json(400, {"error": "since must be a number"})
                code = query.get("code", [None])[0]
                return self.json(200, {"requests": office.requests(code, since)})
            if what == ("DELETE", "/control/requests"):
                office.forget_requests()
                return self.json(200, {"requests": []})
            return self.json(404, {"error": "no control operation %s %s" % what})

    return Handler
