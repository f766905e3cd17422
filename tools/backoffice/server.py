#!/usr/bin/env python3
"""The test back office of the work-order client: the SOAP operation "invokeServer" on loopback.

    python3 tools/backoffice/server.py --port 0 --port-file /tmp/kiv-port

See README.md for the flags, the control endpoint and the fixtures.
"""

import argparse
import json
import os
import signal
import sys

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))

from kivbo import app, misbehaviour  # noqa: E402


def parse_args(argv):
    p = argparse.ArgumentParser(description=__doc__.splitlines()[0])
    p.add_argument("--port", type=int, default=8080,
                   help="TCP port on 127.0.0.1; 0 takes a free one (default 8080)")
    p.add_argument("--port-file", help="write the port taken to this file")
    p.add_argument("--idle-timeout", type=float, default=600,
                   help="stop after this many seconds without a request; 0 never (default 600)")
    p.add_argument("--key", default=os.environ.get("KIV_BACKOFFICE_KEY", app.DEFAULT_KEY),
                   help="authentication key of AuthCode (default $KIV_BACKOFFICE_KEY or the "
                        "development key)")
    p.add_argument("--path", default=app.DEFAULT_PATH,
                   help="path of the SOAP service (default %s)" % app.DEFAULT_PATH)
    p.add_argument("--upload-path", default=app.DEFAULT_UPLOAD_PATH,
                   help="path of the multipart upload service (default %s)"
                        % app.DEFAULT_UPLOAD_PATH)
    p.add_argument("--fixtures", default=app.DEFAULT_FIXTURES, help="folder of the JSON fixtures")
    p.add_argument("--templates", default=app.DEFAULT_TEMPLATES,
                   help="folder of the request templates served for iphone_interfaceItem")
    p.add_argument("--state-dir", help="folder of the server's own files (default: a new "
                                       "temporary folder)")
    p.add_argument("--misbehave", action="append", default=[], metavar="JSON|@FILE",
                   help="misbehaviour rule(s) at start, as for POST /control: a JSON object or "
                        "list, or @file holding one; may be repeated")
    p.add_argument("--quiet", action="store_true", help="no log lines on standard error")
    args = p.parse_args(argv)
    if not 0 <= args.port <= 65535:
        p.error("--port must be 0 to 65535")
    if not args.path.startswith("/"):
        p.error("--path must start with /")
    if not args.upload_path.startswith("/") or args.upload_path == args.path:
        p.error("--upload-path must start with / and differ from --path")
    for name, value in (("--path", args.path), ("--upload-path", args.upload_path)):
        if value == "/control" or value.startswith("/control/"):
            p.error("%s must not be under /control" % name)
    rules = []
    for text in args.misbehave:
        try:
            if text.startswith("@"):
                with open(text[1:], encoding="utf-8") as f:
                    text = f.read()
            value = json.loads(text)
            value = value if isinstance(value, list) else [value]
            for rule in value:
                misbehaviour.validate(rule)
            rules += value
        except (OSError, ValueError) as exc:
            p.error("--misbehave %s: %s" % (text, exc))
    args.rules = rules
    return args


def main(argv=None):
    args = parse_args(sys.argv[1:] if argv is None else argv)
    office = app.BackOffice(port=args.port, path=args.path, key=args.key,
                            fixtures_dir=args.fixtures, templates_dir=args.templates,
                            state_dir=args.state_dir, idle_timeout=args.idle_timeout,
                            misbehaviour_rules=args.rules, port_file=args.port_file,
                            quiet=args.quiet, upload_path=args.upload_path)
    for sig in (signal.SIGTERM, signal.SIGINT):
        signal.signal(sig, lambda *_: office.stop_soon())
    office.log("serving %s and uploads at %s (state in %s)"
               % (office.url, office.upload_path, office.context.state_dir))
    office.serve_forever()
    office.log("stopped")
    return 0


if __name__ == "__main__":
    sys.exit(main())
