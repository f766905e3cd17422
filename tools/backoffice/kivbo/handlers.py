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

from . import accounts, protocol, refdata


class HandlerFault(Exception):
    """The service refuses or fails: the reply header carries a Fault."""

    def __init__(self, fault_code, fault_desc, service=None):
        super().__init__("%s: %s" % (fault_code, fault_desc))
        self.fault_code = fault_code
        self.fault_desc = fault_desc
        self.service = service


class Reply:
    def __init__(self, service=None, fault=None, body=True, service_tag="service"):
        self.service = service      # JSON-like content or ready markup
        self.fault = fault          # {"faultCode": ..., "faultDesc": ...} or None
        self.body = body            # False: no Body element at all
        self.service_tag = service_tag  # the payload element's name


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
        self.data = refdata.Store(self)             # the versioned reference sets
        self.accounts = accounts.Accounts(self)     # users, passwords, menus, versions
        self.extensions = {}    # state of other service modules, made again after a reset

    def reset(self):
        """Reads the fixtures and templates again: run-time changes of data and passwords go."""
        with self.lock:
            self._fixture_cache.clear()
            self.extensions.clear()
        self.data.load()
        self.accounts.load()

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
    return protocol.reply_document(code, result.service, result.fault, result.body,
                                   service_tag=result.service_tag)


# ----------------------------------------------------------------------------------------------
# The services

registry = Registry()

# Reference-data sets, versioned in memory (refdata.py). Each request carries "lastUpdateTime"
# and "clientType"; the answer lists the set's "item" elements changed since that time (row
# sets) or all of them when the set changed since (whole sets).
REFERENCE_SETS = tuple(refdata.SETS)


def reference_set(code):
    whole = refdata.SETS[code].whole

    def serve(ctx, req):
        if not ctx.data.has(code):
            raise HandlerFault("noService", "no service for ServCode %s" % code)
        items = ctx.data.answer(code, req.param("lastUpdateTime"))
        if items is None and code == "iphone_callbackItem":
            # Unchanged. The client empties its registry for a body that lists no item, so
            # "nothing changed" is the reply without a Body, which leaves the registry as it is.
            return Reply(body=False)
        return {"item": items or []}
    serve.__doc__ = "The %s set (%s)." % (code, "whole" if whole else "row by row")
    return serve


for _code in REFERENCE_SETS:
    registry.add(_code, reference_set(_code))


@registry.handler("iphone_login")
def login(ctx, req):
    """Sign-in: the user, the menus and the version entries, or "failtCode"/"failtDesc"."""
    return ctx.accounts.login(req.param("loginName"), req.param("password"))


@registry.handler("iphone_changePassword")
def change_password(ctx, req):
    """Password change: "state" ("1" changed) and "message"."""
    return ctx.accounts.change_password(req.param("loginName"), req.param("oldPassword"),
                                        req.param("newPassword"))


FEEDBACK_TYPES = ("0", "1", "2")


@registry.handler("iphone_feedback")
def feedback(ctx, req):
    """A remark about the client: the fixture's "service" ("state" "1") for a remark with text
    and a known type, its "refused" reply otherwise."""
    data = ctx.fixture("iphone_feedback") if ctx.has_fixture("iphone_feedback") else {}
    accepted = req.param("feedbackDesc").strip() and req.param("feedbackType") in FEEDBACK_TYPES
    if accepted:
        return fixture_reply(data) if data else {"state": "1", "message": ""}
    refused = data.get("refused")
    return fixture_reply(refused) if refused else {"state": "0", "message": ""}


# The bill services (bills.py).
from . import bills  # noqa: E402

bills.install(registry)

# The broadband bill codes (bnet.py); installed before the customer-fault list, which hands
# it the list requests without "scope".
from . import bnet  # noqa: E402

bnet.install(registry)

# The customer-fault bills (cusfault.py).
from . import cusfault  # noqa: E402

cusfault.install(registry)

# The service-opening bills (opening.py).
from . import opening  # noqa: E402

opening.install(registry)

# The network-fault bill codes (netfault.py).
from . import netfault  # noqa: E402

netfault.install(registry)
