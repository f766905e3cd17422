"""The back office's accounts: sign-in ("iphone_login"), password change
("iphone_changePassword"), from fixtures/users.json.

A fixture user carries no password, only "salt" and "passwordSha256": the SHA-256 of the salt
text followed directly by the password (UTF-8), in lower-case hex. A password changed through
"iphone_changePassword" lives in memory until POST /control/reset.

The sign-in reply's "service" holds "user" (the user's fields, with the version fields of the
version profile), "menuList" with one "menuItem" per menu entry and "versionList" with one
"versionItem" per entry of the profile. A refused sign-in answers "failtCode" and "failtDesc"
in the body and no user.

Menu entries are written in the fixture as a tree ("children"); the reply lists them depth
first, each entry's "parentId" being its parent's "menuId" (the empty text at the top) and its
"sortOrder" its position among its siblings from 1, unless the fixture gives them. Every one of
the fourteen children of "menuItem" is written, an absent one as the empty text; "isShow"
defaults to "1" and "isLeaf" is "1" for an entry without children, else "0".

The version entries come from a named profile of "versionProfiles": the user's own
"versionProfile", else the fixture's "versionProfile"; POST /control/login
{"versionProfile": NAME} makes every sign-in use NAME until reset (null goes back to the
fixtures).
"""

import copy
import hashlib
import hmac
import os
import threading

USER_FIELDS = ("userId", "userName", "loginName", "postId", "unitId", "unitName", "nativeNetId",
               "mobilePhone", "userRDN", "version", "versionDesc", "compatibleVersion")
MENU_FIELDS = ("menuId", "menuCode", "menuName", "parentId", "sortOrder", "treeCode", "isLeaf",
               "linkUri", "parameter", "onlineMode", "isShow", "linkOut", "linkTarget", "iconName")
VERSION_FIELDS = ("softwareCode", "versionDesc", "compatibleVersion", "version")
FIXTURE = "users"


class AccountError(ValueError):
    """A control request that cannot be applied."""


def password_digest(salt, password):
    return hashlib.sha256((salt + password).encode("utf-8")).hexdigest()


def new_salt():
    return os.urandom(16).hex()


def flatten_menus(entries, parent_id=""):
    """The fixture's menu tree -> the reply's entries, depth first."""
    out = []
    for position, entry in enumerate(entries or [], 1):
        children = entry.get("children") or []
        row = {name: entry.get(name, "") for name in MENU_FIELDS}
        row["parentId"] = entry.get("parentId", parent_id)
        row["sortOrder"] = entry.get("sortOrder", str(position))
        row["isShow"] = entry.get("isShow", "1")
        row["isLeaf"] = entry.get("isLeaf", "0" if children else "1")
        out.append(row)
        out += flatten_menus(children, row["menuId"])
    return out


class Accounts:
    def __init__(self, ctx):
        self._ctx = ctx
        self._lock = threading.Lock()
        self.load()

    def load(self):
        """(Re)loads the fixture: changed passwords and the control's version profile go."""
        data = self._ctx.fixture(FIXTURE) if self._ctx.has_fixture(FIXTURE) else {}
        users = {}
        for user in data.get("users", []):
            users[user["user"]["loginName"]] = user
        with self._lock:
            self._data = data
            self._users = users
            self._passwords = {name: (u.get("salt", ""), u.get("passwordSha256", ""))
                               for name, u in users.items()}
            self._profile_override = None

    # -- control ---------------------------------------------------------------------------

    def describe(self):
        with self._lock:
            return {"users": sorted(self._users),
                    "versionProfiles": sorted(self._data.get("versionProfiles", {})),
                    "versionProfile": self._profile_override,
                    "fixtureVersionProfile": self._data.get("versionProfile")}

    def control(self, request):
        if not isinstance(request, dict) or set(request) - {"versionProfile"}:
            raise AccountError('a sign-in control request is {"versionProfile": NAME or null}')
        name = request.get("versionProfile")
        with self._lock:
            if name is not None and name not in self._data.get("versionProfiles", {}):
                raise AccountError("no version profile %r (known: %s)" % (
                    name, ", ".join(sorted(self._data.get("versionProfiles", {})))))
            self._profile_override = name
        return self.describe()

    # -- the services ----------------------------------------------------------------------

    def _password_ok(self, login_name, password):
        salt, digest = self._passwords.get(login_name, ("", ""))
        return bool(digest) and hmac.compare_digest(password_digest(salt, password), digest)

    def _fault(self, name):
        return dict(self._data.get("faults", {}).get(name) or {"failtCode": "1", "failtDesc": ""})

    def login(self, login_name, password):
        """The "service" content answering a sign-in."""
        with self._lock:
            user = self._users.get(login_name)
            if user is None:
                return self._fault("unknownUser")
            if not self._password_ok(login_name, password):
                return self._fault("wrongPassword")
            if user.get("refusal"):
                return dict(user["refusal"])
            profile_name = self._profile_override or user.get("versionProfile") or \
                self._data.get("versionProfile")
            profile = copy.deepcopy(self._data.get("versionProfiles", {}).get(profile_name, {}))
        fields = dict(user["user"])
        fields.update(profile.get("user", {}))
        return {
            "user": {name: fields[name] for name in USER_FIELDS if name in fields},
            "menuList": {"menuItem": flatten_menus(user.get("menus"))},
            "versionList": {"versionItem": [
                {name: entry[name] for name in VERSION_FIELDS if name in entry}
                for entry in profile.get("versionList", [])]},
        }

    def change_password(self, login_name, old_password, new_password):
        """The "service" content answering a password change ("state", "message")."""
        texts = self._data.get("passwordChange", {})
        with self._lock:
            if login_name not in self._users:
                outcome = "unknownUser"
            elif not self._password_ok(login_name, old_password):
                outcome = "wrongPassword"
            elif not new_password:
                outcome = "emptyPassword"
            else:
                salt = new_salt()
                self._passwords[login_name] = (salt, password_digest(salt, new_password))
                outcome = "changed"
        default = {"state": "1" if outcome == "changed" else "0", "message": ""}
        return dict(texts.get(outcome) or default)
