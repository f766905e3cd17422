"""Versioned reference data: the sets the client synchronises by "lastUpdateTime".

Each set keeps its items in memory with the server-side time of each item's last change and of
the set's last change ("yyyy-MM-dd HH:mm:ss", local time). The fixtures (and, for
"iphone_interfaceItem", the request templates) are loaded at start and stamped with BASELINE;
the control endpoint changes them at run time and POST /control/reset loads them again.

Two kinds of set, as the client stores them:
- row sets ("iphone_versionItem", "iphone_interfaceItem"): the client adds, changes and (for
  the catalogue) removes rows one by one, so a request answers only the items changed at or
  after its "lastUpdateTime". A withdrawn item stays as a tombstone with isValid "0" and is
  answered like any other change;
- whole sets ("iphone_dictionary", "iphone_outSystem", "iphone_callbackItem"): the client
  replaces its whole table with a reply's items, so a request answers every current item when
  the set changed at or after its "lastUpdateTime", and no item otherwise.

An empty "lastUpdateTime" (the client never synchronised the set) answers everything current;
so does a text that is not a date of the system's form.
"""

import threading
import time

from . import protocol

BASELINE = "2000-01-01 00:00:00"


class DataError(ValueError):
    """A control request that cannot be applied (nothing was changed)."""


class SetKind:
    def __init__(self, code, key, whole, source="fixture"):
        self.code, self.key, self.whole, self.source = code, key, whole, source


SETS = {kind.code: kind for kind in (
    SetKind("iphone_versionItem", "itemId", whole=False),
    SetKind("iphone_interfaceItem", "interfaceCode", whole=False, source="templates"),
    SetKind("iphone_dictionary", "itemId", whole=True),
    SetKind("iphone_outSystem", "systemCode", whole=True),
    SetKind("iphone_callbackItem", "recordId", whole=True),
)}


def since_of(text):
    """The "lastUpdateTime" of a request as a comparable date text, or None for "never"."""
    text = (text or "").strip()
    if not text:
        return None
    try:
        return time.strftime(protocol.TIME_FORMAT, time.strptime(text, protocol.TIME_FORMAT))
    except ValueError:
        return None


class _Entry:
    __slots__ = ("item", "changed", "valid")

    def __init__(self, item, changed, valid=True):
        self.item, self.changed, self.valid = item, changed, valid


class RefSet:
    def __init__(self, kind, stamp):
        self.kind = kind
        self.entries = {}           # key -> _Entry, in first-insertion order
        self.changed = stamp

    # -- reading ---------------------------------------------------------------------------

    def current(self):
        return [dict(e.item) for e in self.entries.values() if e.valid]

    def withdrawn(self):
        return [dict(e.item) for e in self.entries.values() if not e.valid]

    def answer(self, since):
        """The items of a reply to a request of that "lastUpdateTime" (None: never), or None
        when a whole set has not changed since. A row set answers the items changed at or after
        the time, tombstones included; a first fetch gets the current items alone."""
        if self.kind.whole:
            if since is None or self.changed >= since:
                return self.current()
            return None
        if since is None:
            return self.current()
        return [dict(e.item) for e in self.entries.values() if e.changed >= since]

    def describe(self):
        return {"code": self.kind.code, "keyField": self.kind.key, "wholeSet": self.kind.whole,
                "changed": self.changed, "items": self.current(),
                "withdrawn": self.withdrawn(),
                "itemChanged": {k: e.changed for k, e in self.entries.items()}}

    # -- changing --------------------------------------------------------------------------

    def _key(self, item):
        return item[self.kind.key]

    def _put(self, item, stamp):
        valid = self.kind.whole or item.get("isValid") != "0"
        self.entries[self._key(item)] = _Entry(dict(item), stamp, valid)

    def _bury(self, key, stamp):
        entry = self.entries[key]
        if self.kind.whole:
            del self.entries[key]
        else:
            entry.item["isValid"] = "0"
            entry.valid, entry.changed = False, stamp

    def apply(self, replace, upsert, withdraw, stamp):
        """Replaces the whole set (when replace is not None), then adds or changes the upserted
        items, then withdraws the ids; the caller has checked them."""
        if replace is not None:
            keep = {self._key(i) for i in replace}
            for key in [k for k, e in self.entries.items() if e.valid and k not in keep]:
                self._bury(key, stamp)
            for item in replace:
                self._put(item, stamp)
        for item in upsert:
            self._put(item, stamp)
        for key in withdraw:
            self._bury(key, stamp)
        self.changed = stamp

    def check(self, replace, upsert, withdraw):
        for name, items in (("replace", replace), ("upsert", upsert)):
            if items is None:
                continue
            if not isinstance(items, list):
                raise DataError('"%s" must be a list of items' % name)
            for item in items:
                if not isinstance(item, dict) or \
                        not all(isinstance(k, str) and isinstance(v, str) for k, v in item.items()):
                    raise DataError('an item of "%s" must be an object of texts: %r' % (name, item))
                if not item.get(self.kind.key):
                    raise DataError('an item of "%s" needs its key "%s": %r'
                                    % (name, self.kind.key, item))
        if not isinstance(withdraw, list) or not all(isinstance(k, str) for k in withdraw):
            raise DataError('"withdraw" must be a list of %s texts' % self.kind.key)
        present = {self._key(i) for i in (replace if replace is not None else
                                          self.current())} | {self._key(i) for i in upsert}
        for key in withdraw:
            if key not in present:
                raise DataError("%s has no current item %s %r"
                                % (self.kind.code, self.kind.key, key))


class Store:
    """Every reference set of the back office, behind one lock."""

    def __init__(self, ctx):
        self._ctx = ctx
        self._lock = threading.Lock()
        self._sets = {}
        self.load()

    def load(self):
        """(Re)loads every set from the fixtures and templates, stamped BASELINE. A set whose
        fixture file is missing is not served."""
        sets = {}
        for code, kind in SETS.items():
            if kind.source == "templates":
                items = [{"interfaceCode": name, "isValid": "1", "protocol": "SOAP",
                          "timeOut": "60", "parameterTmp": text}
                         for name, text in self._ctx.templates()]
            elif self._ctx.has_fixture(code):
                items = (self._ctx.fixture(code).get("service") or {}).get("item", [])
                items = items if isinstance(items, list) else [items]
            else:
                continue
            refset = RefSet(kind, BASELINE)
            refset.check(None, items, [])
            refset.apply(None, items, [], BASELINE)
            sets[code] = refset
        with self._lock:
            self._sets = sets

    def codes(self):
        with self._lock:
            return sorted(self._sets)

    def has(self, code):
        with self._lock:
            return code in self._sets

    def answer(self, code, last_update_time):
        """The items answering a request of the set (see the module's text); None: a whole set
        unchanged since that time. KeyError for a set that is not served."""
        since = since_of(last_update_time)
        with self._lock:
            return self._sets[code].answer(since)

    def describe(self, code=None):
        with self._lock:
            if code is not None:
                if code not in self._sets:
                    raise DataError("no reference set %r (served: %s)"
                                    % (code, ", ".join(sorted(self._sets))))
                return self._sets[code].describe()
            return {"sets": {c: {"keyField": s.kind.key, "wholeSet": s.kind.whole,
                                 "changed": s.changed, "count": len(s.current())}
                             for c, s in self._sets.items()}}

    def change(self, request):
        """Applies a control request {"code", "replace"?, "upsert"?, "withdraw"?}, all or
        nothing; answers the set's description."""
        if not isinstance(request, dict):
            raise DataError("a data change is a JSON object")
        unknown = set(request) - {"code", "replace", "upsert", "withdraw"}
        if unknown:
            raise DataError("unknown member(s): %s" % ", ".join(sorted(unknown)))
        code = request.get("code")
        replace = request.get("replace")
        upsert = request.get("upsert") or []
        withdraw = request.get("withdraw") or []
        if replace is None and not upsert and not withdraw:
            raise DataError('nothing to change: give "replace", "upsert" or "withdraw"')
        with self._lock:
            if code not in self._sets:
                raise DataError("no reference set %r (served: %s)"
                                % (code, ", ".join(sorted(self._sets))))
            refset = self._sets[code]
            refset.check(replace, upsert, withdraw)
            refset.apply(replace, upsert, withdraw, protocol.now_text())
            return refset.describe()
