"""Misbehaviour per interface code, set at start and changed at run time.

A rule is a map {"code": CODE or "*", "mode": MODE, ...options}. "*" applies to every code that
has no rule of its own (and to requests whose code cannot be read). Mode "normal" removes the
code's rule.

Modes:
  delay           wait "seconds", then answer normally
  close           close the connection without answering
  nonxml          HTTP 200 with a body that is not XML
  html            HTTP 200 with a well-formed HTML page (a captive portal's sign-in page)
  empty           HTTP 200 with an empty body
  fault           HTTP 500, SOAP fault written soapenv:Fault
  fault_noprefix  HTTP 500, SOAP fault written Fault (envelope namespace by default declaration)
  http_error      HTTP "status" (503) with a short text body, or with the normal answer when
                  "body" is "reply"
  huge            HTTP 200, the normal answer padded with blanks to "bytes" (33 MiB)
  bomb            the normal answer whose reply document inflates to "bytes" (65 MiB)
  bad_payload     a well-formed answer whose return text is not Base64 of zlib data
  reply_fault     the normal answer, its reply header carrying a Fault ("faultCode",
                  "faultDesc"), its service empty
  pretty          the normal answer pretty-printed (line breaks and indentation between tags)
  prefix          the normal answer with the envelope prefix "prefix" ("S") instead of soapenv
  auth            HTTP 401 with a Basic challenge, whatever credentials came

Options valid for every mode: "seconds" (wait that long first), "times" (the rule applies to
that many requests, then goes).

The code "upload" names the upload service (see upload.py); its rule takes only the modes
delay, close, empty, http_error and auth, and a "*" rule does not apply to it. The fault modes take "faultstring", "detail" and "faultcode";
every mode that writes an envelope takes "prefix" and "pretty".
"""

import threading

MODES = ("delay", "close", "nonxml", "html", "empty", "fault", "fault_noprefix", "http_error", "huge",
         "bomb", "bad_payload", "reply_fault", "pretty", "prefix", "auth")
OPTIONS = {"code", "mode", "seconds", "times", "status", "body", "bytes", "faultstring",
           "detail", "faultcode", "faultCode", "faultDesc", "prefix", "pretty"}

UPLOAD_CODE = "upload"
UPLOAD_MODES = ("delay", "close", "empty", "http_error", "auth")

HUGE_BYTES = 33 * 1024 * 1024       # over the client's 32 MiB cap on answers
BOMB_BYTES = 65 * 1024 * 1024       # over the client's 64 MiB cap on inflating


class RuleError(ValueError):
    pass


def validate(rule):
    if not isinstance(rule, dict):
        raise RuleError("a rule is a JSON object")
    unknown = set(rule) - OPTIONS
    if unknown:
        raise RuleError("unknown option(s): %s" % ", ".join(sorted(unknown)))
    code, mode = rule.get("code"), rule.get("mode")
    if not isinstance(code, str) or not code:
        raise RuleError('a rule needs "code" (an interface code or "*")')
    if mode != "normal" and mode not in MODES:
        raise RuleError('"mode" must be "normal" or one of: %s' % ", ".join(MODES))
    if code == UPLOAD_CODE and mode != "normal" and mode not in UPLOAD_MODES:
        raise RuleError('the upload service takes "normal" or one of: %s'
                        % ", ".join(UPLOAD_MODES))
    for name in ("seconds",):
        if name in rule and (not isinstance(rule[name], (int, float)) or rule[name] < 0):
            raise RuleError('"%s" must be a number >= 0' % name)
    for name in ("times", "bytes"):
        if name in rule and (not isinstance(rule[name], int) or rule[name] < 1):
            raise RuleError('"%s" must be a whole number >= 1' % name)
    if "status" in rule and (not isinstance(rule["status"], int)
                             or not 100 <= rule["status"] <= 599):
        raise RuleError('"status" must be an HTTP status')
    if "body" in rule and rule["body"] not in ("text", "reply"):
        raise RuleError('"body" must be "text" or "reply"')
    if "prefix" in rule and (not isinstance(rule["prefix"], str)
                             or not rule["prefix"].isidentifier()):
        raise RuleError('"prefix" must be an XML name')
    return dict(rule)


class Table:
    def __init__(self):
        self._rules = {}
        self._lock = threading.Lock()

    def set(self, rules):
        """Validates every rule first, then applies them all (a bad list changes nothing)."""
        checked = [validate(r) for r in (rules if isinstance(rules, list) else [rules])]
        with self._lock:
            for rule in checked:
                if rule["mode"] == "normal":
                    self._rules.pop(rule["code"], None)
                else:
                    self._rules[rule["code"]] = rule

    def clear(self):
        with self._lock:
            self._rules.clear()

    def take(self, code, wildcard=True):
        """The rule for a request of this code (None: behave), counting down "times"; without
        wildcard only the code's own rule counts."""
        with self._lock:
            key = code if code in self._rules or not wildcard else "*"
            rule = self._rules.get(key)
            if rule is None:
                return None
            if "times" in rule:
                rule["times"] -= 1
                if rule["times"] <= 0:
                    del self._rules[key]
            return dict(rule)

    def snapshot(self):
        with self._lock:
            return {code: dict(rule) for code, rule in self._rules.items()}
