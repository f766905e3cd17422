"""The upload service: multipart/form-data posted to the upload path (default /kiv/upload).

The form is read by the small parser below (standard library only, byte-exact): a part's
content is everything between the blank line after its headers and the CR LF that precedes the
next delimiter line, as RFC 2046 delimits it. The client's form puts an extra empty line before
its closing delimiter, so the content of the last part ends with that extra CR LF; it is stored
as received.

Each part with a filename is stored under the state folder as uploads/<n>_<name>, n counting
the files this server has stored (from 1) and <name> the last component of the client's file
name with every character other than letters, digits, ".", "-" and "_" replaced by "_"; the
client's name never chooses the folder. The other parts are the form's text fields. Both are
recorded in the request log under "upload" (with code "upload").

Misbehaviour: a rule with the code "upload" (only that code: "*" does not reach uploads), modes
delay, close, empty, http_error and auth. With close, http_error and auth nothing is stored.
"""

import base64
import hashlib
import os
import re
import threading
from email.message import Message
from http import HTTPStatus

from .misbehaviour import UPLOAD_MODES  # noqa: F401  (the modes an upload rule takes)

DEFAULT_PATH = "/kiv/upload"
FOLDER = "uploads"
MAX_NAME = 100


class FormError(ValueError):
    pass


class Part:
    def __init__(self, headers, content):
        self.headers = headers          # [(name, value)] as sent
        self.content = content          # bytes
        message = Message()
        for name, value in headers:
            message[name] = value
        self.disposition = message.get("Content-Disposition")
        self.name = message.get_param("name", header="content-disposition")
        self.filename = message.get_param("filename", header="content-disposition")
        if isinstance(self.name, tuple):            # RFC 2231 form
            self.name = self.name[2]
        if isinstance(self.filename, tuple):
            self.filename = self.filename[2]


def boundary_of(content_type):
    message = Message()
    message["Content-Type"] = content_type or ""
    if message.get_content_type() != "multipart/form-data":
        raise FormError("the upload is not multipart/form-data (Content-Type %r)" % content_type)
    boundary = message.get_param("boundary")
    if not isinstance(boundary, str) or not boundary or len(boundary) > 200:
        raise FormError("the Content-Type names no usable boundary")
    return boundary.encode("latin-1", "replace")


def parse_form(content_type, body):
    """The parts of a multipart/form-data body, in order."""
    dash = b"--" + boundary_of(content_type)
    if body.startswith(dash):
        pos = len(dash)
    else:
        found = body.find(b"\r\n" + dash)
        if found < 0:
            raise FormError("the body holds no delimiter of its boundary")
        pos = found + 2 + len(dash)
    parts = []
    while True:
        if body.startswith(b"--", pos):
            return parts                                 # the closing delimiter
        eol = body.find(b"\r\n", pos)
        if eol < 0 or body[pos:eol].strip(b" \t"):
            raise FormError("a delimiter line is not followed by CR LF")
        start = eol + 2
        end = body.find(b"\r\n" + dash, start)
        if end < 0:
            raise FormError("the form has no closing delimiter")
        parts.append(_part(body[start:end]))
        pos = end + 2 + len(dash)


def _part(raw):
    if raw.startswith(b"\r\n"):
        head, content = b"", raw[2:]
    else:
        cut = raw.find(b"\r\n\r\n")
        if cut < 0:
            raise FormError("a part has no blank line after its headers")
        head, content = raw[:cut], raw[cut + 4:]
    headers = []
    for line in head.decode("utf-8", "replace").split("\r\n"):
        if not line:
            continue
        name, colon, value = line.partition(":")
        if not colon:
            raise FormError("a part header is not Name: value (%r)" % line)
        headers.append((name.strip(), value.strip()))
    return Part(headers, content)


def safe_name(filename):
    name = re.split(r"[/\\]", filename or "")[-1]
    name = "".join(c if c.isalnum() or c in ".-_" else "_" for c in name).lstrip(".")
    return name[:MAX_NAME] or "file"


class Uploads:
    """Stores the files of accepted uploads under the state folder."""

    def __init__(self, state_dir):
        self.folder = os.path.join(state_dir, FOLDER)
        self._count = 0
        self._lock = threading.Lock()

    def store(self, filename, content):
        with self._lock:
            self._count += 1
            number = self._count
        os.makedirs(self.folder, exist_ok=True)
        name = "%d_%s" % (number, safe_name(filename))
        path = os.path.join(self.folder, name)
        with open(path, "xb") as f:
            f.write(content)
        return FOLDER + "/" + name, path


def serve(office, http, body):
    """The route of the upload path."""
    entry = office._record(http, body)
    entry["code"] = "upload"
    record = {"fields": [], "files": [], "stored": False,
              "bodyBase64": base64.b64encode(body).decode("ascii")}
    entry["upload"] = record
    rule = office.rules.take("upload", wildcard=False) or {}
    mode = rule.get("mode")
    try:
        parts = parse_form(http.headers.get("Content-Type"), body)
    except FormError as exc:
        entry["error"] = str(exc)
        return _send(entry, http, 400, ("%s\n" % exc).encode("utf-8"), "bad_form")
    for part in parts:
        if part.filename is None:
            record["fields"].append({"name": part.name, "value": part.content.decode(
                "utf-8", "replace"), "headers": [list(h) for h in part.headers]})
        else:
            record["files"].append({"name": part.name, "filename": part.filename,
                                    "bytes": len(part.content),
                                    "sha256": hashlib.sha256(part.content).hexdigest(),
                                    "headers": [list(h) for h in part.headers]})
    if mode:
        entry["answer"] = mode
        office.log("upload: misbehaving (%s)" % mode)
        if office.stopping.wait(rule.get("seconds", 0)):
            return http.drop()
        if mode == "close":
            return http.drop()
        if mode == "http_error":
            status = rule.get("status", 503)
            try:
                phrase = HTTPStatus(status).phrase
            except ValueError:
                phrase = "Error"
            return _send(entry, http, status, ("%d %s\n" % (status, phrase)).encode(), mode)
        if mode == "auth":
            return _send(entry, http, 401, b"Authentication required\n", mode,
                         [("WWW-Authenticate", 'Basic realm="KivUpload"')])
    file_parts = [p for p in parts if p.filename is not None]
    for info, part in zip(record["files"], file_parts):
        info["storedAs"], info["path"] = office.uploads.store(part.filename, part.content)
    record["stored"] = True
    if mode == "empty":
        return _send(entry, http, 200, b"", mode)
    text = "received %d field(s) and %d file(s)\n" % (len(record["fields"]), len(file_parts))
    return _send(entry, http, 200, text.encode("utf-8"), entry["answer"] or "stored")


def _send(entry, http, status, body, answer, headers=()):
    entry["answer"], entry["status"] = answer, status
    http.respond(status, body, "text/plain;charset=utf-8", headers)
