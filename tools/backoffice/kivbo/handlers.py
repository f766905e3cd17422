"""Services of the back office, one handler per interface code ("ServCode").

A handler is a function handler(ctx, req) -> Reply | dict:
- ctx is the Context (fixtures, templates, state folder, a lock for shared state);
- req is the decoded RequestDocument (req.params: the "service" children as texts);
- a dict is the content of "service" (see protocol.to_xml); a Reply says more (a header Fault,
  no Body, ready markup);
- raising HandlerFault answers a reply whose header carries that Fault; any other exception
  becomes a SOAP fault, as a Java service's uncaught exception does.

Register with @registry.handler("code"). A code without a handler but with a fixture file
fixtures/<code>.json is answered from that file as it stands (see fixture_reply), so a new code
with static data needs only its fixture.
"""

import copy
import json
import os
import threading

from . import protocol


class HandlerFault(Exception):
    """The service refuses or fails: the reply header carries a Fault."""

    def __init__(self, fault_code, fault_desc, service=None):
        super().__init__("%s: %s" % (fault_code, fault_desc))
        self.fault_code = fault_code
        self.fault_desc = fault_desc
        self.service = service


class Reply:
    def __init__(self, service=None, fault=None, body=True):
        self.service = service      # JSON-like content or ready markup
        self.fault = fault          # {"faultCode": ..., "faultDesc": ...} or None
        self.body = body            # False: no Body element at all


class Registry:
    def __init__(self):
        self._handlers = {}

    def handler(self, code):
        def register(fn):
            self._handlers[code] = fn
            return fn
        return register

    def add(self, code, fn):
        self._handlers[code] = fn

    def get(self, code):
        return self._handlers.get(code)

    def codes(self):
        return sorted(self._handlers)


class Context:
    def __init__(self, fixtures_dir, templates_dir, state_dir):
        self.fixtures_dir = fixtures_dir
        self.templates_dir = templates_dir
        self.state_dir = state_dir
        self.lock = threading.RLock()   # for handlers that change shared state
        self._fixture_cache = {}

    def fixture_path(self, name):
        return os.path.join(self.fixtures_dir, name + ".json")

    def has_fixture(self, name):
        return os.path.isfile(self.fixture_path(name))

    def fixture(self, name):
        """The parsed fixture file <name>.json (a private copy: handlers may change it)."""
        with self.lock:
            if name not in self._fixture_cache:
                with open(self.fixture_path(name), encoding="utf-8") as f:
                    self._fixture_cache[name] = json.load(f)
            return copy.deepcopy(self._fixture_cache[name])

    def templates(self):
        """(interface code, template text) of every request template, by code."""
        out = []
        if self.templates_dir and os.path.isdir(self.templates_dir):
            for name in sorted(os.listdir(self.templates_dir)):
                if name.endswith(".xml"):
                    with open(os.path.join(self.templates_dir, name), encoding="utf-8") as f:
                        out.append((name[:-len(".xml")], f.read()))
        return out


def fixture_reply(data):
    """A fixture file's reply: {"service": content} answers that content; {"fault": {...}} adds a
    header Fault; {"body": false} leaves out the Body."""
    return Reply(service=data.get("service", {}), fault=data.get("fault"),
                 body=data.get("body", True))


def answer(registry, ctx, req):
    """The reply document for a decoded request (exceptions other than HandlerFault propagate)."""
    code = req.serv_code
    fn = registry.get(code)
    try:
        if fn is not None:
            result = fn(ctx, req)
        elif ctx.has_fixture(code):
            result = fixture_reply(ctx.fixture(code))
        else:
            raise HandlerFault("noService", "no service for ServCode %s" % code)
    except HandlerFault as fault:
        return protocol.reply_document(
            code, fault.service, {"faultCode": fault.fault_code, "faultDesc": fault.fault_desc})
    if not isinstance(result, Reply):
        result = Reply(service=result)
    return protocol.reply_document(code, result.service, result.fault, result.body)


# ----------------------------------------------------------------------------------------------
# The services

registry = Registry()

# Reference-data sets answered from their fixtures: the catalogue of sets, the dictionaries,
# the outside systems and the callback registry. Each request carries "lastUpdateTime" and
# "clientType"; the answer lists the set's "item" elements.
REFERENCE_SETS = ("iphone_versionItem", "iphone_dictionary", "iphone_outSystem",
                  "iphone_callbackItem")

for _code in REFERENCE_SETS:
    registry.add(_code, lambda ctx, req, _code=_code: fixture_reply(ctx.fixture(_code)))


@registry.handler("iphone_interfaceItem")
def interface_items(ctx, req):
    """The request templates, one "item" per file of the templates folder; the template travels
    as the (escaped) text of "parameterTmp"."""
    items = [{"interfaceCode": code, "isValid": "1", "protocol": "SOAP", "timeOut": "60",
              "parameterTmp": text}
             for code, text in ctx.templates()]
    return {"item": items}
