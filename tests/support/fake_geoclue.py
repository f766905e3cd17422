"""A stand-in GeoClue2 service for the location tests, in Python's standard library alone.

    python3 fake_geoclue.py BUS_ADDRESS LOG_FILE

It joins the message bus at BUS_ADDRESS ("unix:path=..." or "unix:abstract=..."), takes the name
org.freedesktop.GeoClue2 and answers what a client asks: Manager.GetClient, the client's
Properties.Set, Start (then one LocationUpdated signal), Stop, and Properties.GetAll of the
location object. Each call is written to LOG_FILE as one JSON line; the first line is
{"ready": true} once the name is owned. It ends when the bus goes away.
"""

import json
import os
import socket
import struct
import sys

SERVICE = "org.freedesktop.GeoClue2"
CLIENT_PATH = "/org/freedesktop/GeoClue2/Client/1"
LOCATION_PATH = "/org/freedesktop/GeoClue2/Location/1"
LOCATION = {"Latitude": ("d", 31.2304), "Longitude": ("d", 121.4737), "Accuracy": ("d", 12.5),
            "Altitude": ("d", 8.25), "Speed": ("d", 0.75), "Heading": ("d", 90.0),
            "Description": ("s", "scripted"), "Timestamp": ("(tt)", (1766146509, 250000))}

ALIGN = {"y": 1, "b": 4, "n": 2, "q": 2, "i": 4, "u": 4, "x": 8, "t": 8, "d": 8, "s": 4, "o": 4,
         "g": 1, "v": 1, "a": 4, "(": 8, "{": 8, "h": 4}
FIXED = {"y": "B", "b": "I", "n": "h", "q": "H", "i": "i", "u": "I", "x": "q", "t": "Q", "d": "d",
         "h": "I"}


def one_type(sig, i=0):
    """The end of the complete type that starts at sig[i]."""
    c = sig[i]
    if c == "a":
        return one_type(sig, i + 1)
    if c in "({":
        close = ")" if c == "(" else "}"
        i += 1
        while sig[i] != close:
            i = one_type(sig, i)
        return i + 1
    return i + 1


def types(sig):
    out, i = [], 0
    while i < len(sig):
        j = one_type(sig, i)
        out.append(sig[i:j])
        i = j
    return out


class Writer:
    def __init__(self):
        self.b = bytearray()

    def pad(self, n):
        while len(self.b) % n:
            self.b.append(0)

    def put(self, t, v):
        c = t[0]
        self.pad(ALIGN[c])
        if c in FIXED:
            self.b += struct.pack("<" + FIXED[c], v)
        elif c in "so":
            data = v.encode("utf-8")
            self.b += struct.pack("<I", len(data)) + data + b"\0"
        elif c == "g":
            data = v.encode("ascii")
            self.b += struct.pack("<B", len(data)) + data + b"\0"
        elif c == "v":
            self.put("g", v[0])
            self.put(v[0], v[1])
        elif c == "a":
            at = len(self.b)
            self.b += b"\0\0\0\0"
            self.pad(ALIGN[t[1]])
            start = len(self.b)
            items = v.items() if isinstance(v, dict) else v
            for item in items:
                self.put(t[1:], item)
            struct.pack_into("<I", self.b, at, len(self.b) - start)
        elif c in "({":
            for sub, value in zip(types(t[1:-1]), v):
                self.put(sub, value)


class Reader:
    def __init__(self, data, at=0):
        self.d, self.at = data, at

    def pad(self, n):
        self.at = (self.at + n - 1) // n * n

    def get(self, t):
        c = t[0]
        self.pad(ALIGN[c])
        if c in FIXED:
            fmt = "<" + FIXED[c]
            v, = struct.unpack_from(fmt, self.d, self.at)
            self.at += struct.calcsize(fmt)
            return v
        if c in "so":
            n, = struct.unpack_from("<I", self.d, self.at)
            v = self.d[self.at + 4:self.at + 4 + n].decode("utf-8")
            self.at += 5 + n
            return v
        if c == "g":
            n = self.d[self.at]
            v = self.d[self.at + 1:self.at + 1 + n].decode("ascii")
            self.at += 2 + n
            return v
        if c == "v":
            sig = self.get("g")
            return (sig, self.get(sig))
        if c == "a":
            n = self.get("u")
            self.pad(ALIGN[t[1]])
            end, out = self.at + n, []
            while self.at < end:
                out.append(self.get(t[1:]))
            return out
        if c in "({":
            return tuple(self.get(sub) for sub in types(t[1:-1]))
        raise ValueError("type %r" % t)


class Bus:
    def __init__(self, address):
        self.sock = self.connect(address)
        self.serial = 0
        self.buffer = b""
        self.auth()
        self.name = self.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                              "Hello")[0]

    @staticmethod
    def connect(address):
        sock = socket.socket(socket.AF_UNIX, socket.SOCK_STREAM)
        for part in address.split(";"):
            kind, _, rest = part.partition(":")
            params = dict(p.split("=", 1) for p in rest.split(",") if "=" in p)
            if kind != "unix":
                continue
            if "path" in params:
                sock.connect(params["path"])
                return sock
            if "abstract" in params:
                sock.connect("\0" + params["abstract"])
                return sock
        raise SystemExit("no unix address in %r" % address)

    def auth(self):
        uid = str(os.getuid()).encode().hex()
        self.sock.sendall(b"\0AUTH EXTERNAL " + uid.encode() + b"\r\n")
        line = b""
        while not line.endswith(b"\r\n"):
            line += self.sock.recv(1)
        if not line.startswith(b"OK"):
            raise SystemExit("bus refused us: %r" % line)
        self.sock.sendall(b"BEGIN\r\n")

    def send(self, kind, fields, sig="", args=(), flags=0):
        self.serial += 1
        body = Writer()
        for t, v in zip(types(sig), args):
            body.put(t, v)
        if sig:
            fields = fields + [(8, ("g", sig))]
        head = Writer()
        head.b += struct.pack("<cBBBII", b"l", kind, flags, 1, len(body.b), self.serial)
        head.put("a(yv)", fields)
        head.pad(8)
        self.sock.sendall(bytes(head.b + body.b))
        return self.serial

    def receive(self):
        while True:
            if len(self.buffer) >= 16:
                body_len, = struct.unpack_from("<I", self.buffer, 4)
                fields_len, = struct.unpack_from("<I", self.buffer, 12)
                head_len = (16 + fields_len + 7) // 8 * 8
                if len(self.buffer) >= head_len + body_len:
                    data = self.buffer[:head_len + body_len]
                    self.buffer = self.buffer[head_len + body_len:]
                    r = Reader(data, 12)
                    fields = dict(r.get("a(yv)"))
                    message = {"type": data[1], "serial": struct.unpack_from("<I", data, 8)[0],
                               "fields": {k: v[1] for k, v in fields.items()}}
                    sig = message["fields"].get(8, "")
                    body = Reader(data, head_len)
                    message["args"] = [body.get(t) for t in types(sig)]
                    return message
            chunk = self.sock.recv(65536)
            if not chunk:
                raise SystemExit(0)
            self.buffer += chunk

    def call(self, dest, path, iface, member, sig="", args=()):
        serial = self.send(1, [(1, ("o", path)), (2, ("s", iface)), (3, ("s", member)),
                               (6, ("s", dest))], sig, args)
        while True:
            m = self.receive()
            if m["type"] in (2, 3) and m["fields"].get(5) == serial:
                if m["type"] == 3:
                    raise SystemExit("%s failed: %r" % (member, m["args"]))
                return m["args"]

    def reply(self, to, sig="", args=()):
        fields = [(5, ("u", to["serial"]))]
        if 7 in to["fields"]:
            fields.append((6, ("s", to["fields"][7])))
        self.send(2, fields, sig, args, flags=1)

    def error(self, to, name, text):
        fields = [(5, ("u", to["serial"])), (4, ("s", name))]
        if 7 in to["fields"]:
            fields.append((6, ("s", to["fields"][7])))
        self.send(3, fields, "s", [text], flags=1)

    def signal(self, path, iface, member, sig, args):
        self.send(4, [(1, ("o", path)), (2, ("s", iface)), (3, ("s", member))], sig, args, flags=1)


def main():
    address, log_path = sys.argv[1], sys.argv[2]
    bus = Bus(address)
    if bus.call("org.freedesktop.DBus", "/org/freedesktop/DBus", "org.freedesktop.DBus",
                "RequestName", "su", [SERVICE, 4])[0] != 1:
        raise SystemExit("the name is taken")
    log = open(log_path, "a", buffering=1)
    log.write(json.dumps({"ready": True}) + "\n")
    while True:
        m = bus.receive()
        if m["type"] != 1:
            continue
        f = m["fields"]
        path, iface, member = f.get(1), f.get(2), f.get(3)
        args = [a if not isinstance(a, tuple) else list(a) for a in m["args"]]
        log.write(json.dumps({"path": path, "member": member, "args": args}) + "\n")
        if member == "GetClient":
            bus.reply(m, "o", [CLIENT_PATH])
        elif member == "Set" and path == CLIENT_PATH:
            bus.reply(m)
        elif member == "Start" and path == CLIENT_PATH:
            bus.reply(m)
            bus.signal(CLIENT_PATH, "org.freedesktop.GeoClue2.Client", "LocationUpdated", "oo",
                       ["/", LOCATION_PATH])
        elif member == "Stop" and path == CLIENT_PATH:
            bus.reply(m)
        elif member == "GetAll" and path == LOCATION_PATH:
            bus.reply(m, "a{sv}", [list(LOCATION.items())])
        else:
            bus.error(m, "org.freedesktop.DBus.Error.UnknownMethod", "no such method: %s" % member)


if __name__ == "__main__":
    main()
