"""The bill back office: a store of the bills of the four modules (customer fault "cusfault",
network fault "netfault", broadband "bnet", service opening "open") with their states and
details, and what the bill lookups answer (organisations, members, fault causes, cause codes,
dictionaries, pending counts, circuits), loaded from fixtures/bills.json and
fixtures/bills_reference.json.

The store lives in the Context and is read again from the fixtures on /control/reset. What the
client did to the bills is kept as a list of actions ("accept", "feedback", "dispatch",
"close", ...) and the operation records it sent; tests read both, and the bills' states, at
GET /control/bills, and may change bills with POST /control/bills.

Reply styles: the server-object codes ("interfaceBO...", "coInterfaceBO...",
"codeExtensionWSBO...") answer "status" "200 OK" and their data under "data_info"; the
"iphone_" lookups answer "status" "0" and their data under "Results" (or their own
upper-case nodes). A refusal answers another status.
"""

import copy
import json
import threading
from urllib.parse import parse_qs, urlsplit

from . import protocol, upload

STORE_KEY = "bills"
STATUS_OK = "200 OK"
LOOKUP_OK = "0"
LOOKUP_REFUSED = "1"


class BillError(ValueError):
    pass


class BillStore:
    """The bills by module (in fixture order), the actions taken on them and the operation
    records received."""

    def __init__(self, ctx):
        data = ctx.fixture("bills")
        self.ref = ctx.fixture("bills_reference")
        self.modules = data["modules"]
        self.bills = {}
        for module, layout in self.modules.items():
            id_field = layout["idField"]
            self.bills[module] = {b[id_field]: b for b in data["bills"].get(module, [])}
        self.actions = []
        self.records = []
        self.lock = threading.RLock()

    # -- bills ---------------------------------------------------------------------------

    def _module(self, module):
        if module not in self.modules:
            raise BillError("no bill module %r (modules: %s)" % (module, ", ".join(self.modules)))
        return self.bills[module]

    def bill(self, module, bill_id):
        """The bill (the stored map itself) or None."""
        with self.lock:
            return self._module(module).get(bill_id)

    def state_of(self, module, bill):
        return bill.get(self.modules[module]["stateField"], "")

    def act(self, action, module, bill_id, params, state=None, **changes):
        """Records an action the client took on a bill; with state (and any other field
        changes) the bill changes too. Answers the action entry."""
        with self.lock:
            bill = self.bill(module, bill_id)
            if bill is None:
                raise BillError("no %s bill %r" % (module, bill_id))
            state_field = self.modules[module]["stateField"]
            entry = {"seq": len(self.actions) + 1, "action": action, "module": module,
                     "billId": bill_id, "params": dict(params), "time": protocol.now_text(),
                     "stateBefore": bill.get(state_field, "")}
            if state is not None:
                bill[state_field] = state
            bill.update(changes)
            entry["stateAfter"] = bill.get(state_field, "")
            self.actions.append(entry)
            return entry

    def record(self, params):
        with self.lock:
            entry = dict(params, seq=len(self.records) + 1, time=protocol.now_text())
            self.records.append(entry)
            return entry

    def describe(self, module=None, action=None):
        with self.lock:
            modules = [module] if module else list(self.modules)
            for m in modules:
                self._module(m)
            return {"bills": {m: copy.deepcopy(list(self.bills[m].values())) for m in modules},
                    "actions": [copy.deepcopy(a) for a in self.actions
                                if (not module or a["module"] == module)
                                and (not action or a["action"] == action)],
                    "records": copy.deepcopy(self.records)}

    def _checked(self, request):
        if not isinstance(request, dict) or set(request) - {"module", "upsert"}:
            raise BillError('a change is {"module": M, "upsert": [bills]}')
        module = request.get("module")
        upsert = request.get("upsert", [])
        self._module(module)
        id_field = self.modules[module]["idField"]
        if not isinstance(upsert, list) or not all(
                isinstance(b, dict) and isinstance(b.get(id_field), str) and b[id_field]
                and all(isinstance(v, str) for v in b.values()) for b in upsert):
            raise BillError("upsert is a list of bills of texts, each with its %s" % id_field)
        return module, id_field, upsert

    def change(self, request):
        """{"module": M, "upsert": [bills]}: adds or replaces bills by their id field. Or
        {"changes": [such changes]} (an "_about" text beside it is ignored): every change is
        checked first, then all are applied in order, or none."""
        with self.lock:
            if isinstance(request, dict) and "changes" in request:
                if set(request) - {"changes", "_about"} or not isinstance(request["changes"], list):
                    raise BillError('a list of changes is {"changes": [changes]}')
                checked = [self._checked(c) for c in request["changes"]]
            else:
                checked = [self._checked(request)]
            for module, id_field, upsert in checked:
                bills = self.bills[module]
                for b in upsert:
                    bills[b[id_field]] = dict(bills.get(b[id_field], {}), **b)
            return self.describe(checked[0][0] if len(checked) == 1 else None)


def store(ctx):
    """The context's bill store, made from the fixtures on first use after a start or a reset."""
    with ctx.lock:
        found = ctx.extensions.get(STORE_KEY)
        if found is None:
            found = ctx.extensions[STORE_KEY] = BillStore(ctx)
        return found


# ----------------------------------------------------------------------------------------------
# Reply helpers

def lookup_ok(results):
    return {"status": LOOKUP_OK, "Results": results}


def lookup_refused(message):
    return {"status": LOOKUP_REFUSED, "message": message}


def object_ok(data_info):
    return {"status": STATUS_OK, "data_info": data_info}


def _fields(item, names):
    return {n: item[n] for n in names if n in item}


ORG_FIELDS = ("OrgId", "OrgName", "OrgType", "ParentOrgId", "TreeCode")


def _org_subtree(orgs, root_id):
    """The organisation, then everything below it, level by level."""
    out = []
    for org in orgs:
        if org["OrgId"] == root_id:
            out.append(org)
    frontier = [root_id]
    while frontier:
        parent = frontier.pop(0)
        for org in orgs:
            if org.get("ParentOrgId") == parent:
                out.append(org)
                frontier.append(org["OrgId"])
    return out


# ----------------------------------------------------------------------------------------------
# The services

def fault_causes(ctx, req):
    """The fault causes of a specialty (every specialty for an empty "SpecialtyId"): "FaultInfo"
    under "Results/FaultList"; an unknown specialty is refused with status "1"."""
    ref = store(ctx).ref
    specialty = req.param("SpecialtyId")
    if specialty and specialty not in ref["specialties"]:
        return lookup_refused("专业不存在")
    causes = [_fields(c, ("FaultCode", "FaultName", "SpecialtyId", "ParentId", "NodeType"))
              for c in ref["faultCauses"] if not specialty or c["SpecialtyId"] == specialty]
    return lookup_ok({"FaultList": {"FaultInfo": causes}})


def area_organisations(ctx, req):
    """The organisations of an area network ("NATIVENETID"): "Row" under "Results"."""
    net = req.param("NATIVENETID")
    rows = [_fields(o, ORG_FIELDS) for o in store(ctx).ref["organisations"]
            if net and o.get("NativeNetId") == net]
    if not rows:
        return lookup_refused("本地网下没有组织")
    return lookup_ok({"Row": rows})


def org_tree(ctx, req):
    """The organisation tree below an organisation ("OrgId") or below a user's organisation
    ("LoginName")."""
    ref = store(ctx).ref
    root = req.param("OrgId") or ref["loginOrgs"].get(req.param("LoginName"), "")
    rows = [_fields(o, ORG_FIELDS) for o in _org_subtree(ref["organisations"], root)] if root else []
    if not rows:
        return lookup_refused("组织不存在")
    return lookup_ok({"Row": rows})


def lookup_dictionary(ctx, req):
    """The items of a dictionary code: "ItemInfo" under "Results/ItemList"."""
    items = store(ctx).ref["lookupDictionaries"].get(req.param("DictionaryCode"))
    if items is None:
        return lookup_refused("字典不存在")
    return lookup_ok({"ItemList": {"ItemInfo": items}})


def operate_record(ctx, req):
    """An operation on a bill (a call to a customer): kept in the store's records."""
    params = {k: req.param(k) for k in ("LOGINNAME", "MAINSN", "Dispatchsn", "ACTIONTYPE", "ProcDesc")}
    if not (params["LOGINNAME"] and params["MAINSN"] and params["ACTIONTYPE"]):
        return lookup_refused("参数不完整")
    store(ctx).record(params)
    return {"status": LOOKUP_OK}


# The pending types the broadband list's tabs show, by the tab's count key.
PEND_COMM = "IDB_SVR_BUSNAVIGATE_COMM"
PEND_HANGUP = "IDB_SVR_BUSNAVIGATE_HANGUP"


def pend_type(bill):
    """A broadband bill's pending type: the one it stores ("pendType"), else a hung-up bill's
    "IDB_SVR_BUSNAVIGATE_HANGUP" and any other's "IDB_SVR_BUSNAVIGATE_COMM"."""
    if bill.get("pendType"):
        return bill["pendType"]
    return PEND_HANGUP if bill.get("billState") == "HANGUP" else PEND_COMM


def pending_counts(ctx, req):
    """The broadband bills still open ("billState" not "CLOSED") for a user ("USERID"), counted
    by their pending type, in the order the types first occur."""
    bills = store(ctx)
    user = req.param("USERID")
    counts = {}
    with bills.lock:
        for bill in bills.bills["bnet"].values():
            if user and bill.get("userId") == user and bill.get("billState") != "CLOSED":
                kind = pend_type(bill)
                counts[kind] = counts.get(kind, 0) + 1
    infos = [{"PendBillType": t, "PendBillNum": str(n)} for t, n in counts.items()]
    return {"status": LOOKUP_OK if user else LOOKUP_REFUSED,
            "PendBillNumList": {"PendBillNumInfo": infos}}


def circuit_info(ctx, req):
    """The circuit of a broadband bill ("CIRCUITID"): one "RESINOF"."""
    circuit = store(ctx).ref["circuits"].get(req.param("CIRCUITID"))
    if circuit is None:
        return lookup_refused("电路不存在")
    return {"status": LOOKUP_OK, "RESINOF": circuit}


def dictionary_items(ctx, req):
    """The items of a dictionary code ("dictionaryCode"): "dictionaryItem" under
    "data_info/dictionaryItemList"; an unknown code is refused."""
    code = req.param("dictionaryCode")
    items = store(ctx).ref["dictionaries"].get(code)
    if items is None:
        return {"status": "字典不存在"}
    return object_ok({"dictionaryItemList": {
        "dictionaryItem": [dict(item, dictionaryCode=code) for item in items]}})


def org_members(ctx, req):
    """The members of an organisation ("orgId"): "userVO" under "data_info/userVOs"."""
    members = store(ctx).ref["members"].get(req.param("orgId"), [])
    return object_ok({"userVOs": {"userVO": members}})


def cause_codes(ctx, req):
    """The cause codes of a specialty for a close-out form: "cause" elements of "data_info",
    those whose "value" is the request's (all when it sends none)."""
    specialty, value = req.param("specialtyId"), req.param("value")
    causes = [_fields(c, ("id", "name", "code", "specialtyId", "fullPyCode"))
              for c in store(ctx).ref["causeCodes"]
              if c["specialtyId"] == specialty and (not value or c.get("value") == value)]
    return object_ok({"cause": causes})


def accept_customer_fault(ctx, req):
    """Accepting a customer-fault bill ("taskId"): only a bill waiting for acceptance
    ("s_repair_receive", any case) whose sub-task is not hung up; it becomes
    "s_repair_revert"."""
    bills = store(ctx)
    task_id = req.param("taskId")
    with bills.lock:
        bill = bills.bill("cusfault", task_id)
        if bill is None:
            return {"status": "工单不存在"}
        if bills.state_of("cusfault", bill).lower() != "s_repair_receive" \
                or bill.get("subTaskStatus", "").upper() == "HANGUP":
            return {"status": "工单当前状态不能接单"}
        params = {k: req.param(k) for k in ("operateSrc", "operateWay", "loginName")}
        bills.act("accept", "cusfault", task_id, params, state="s_repair_revert")
        return object_ok({"taskId": task_id, "taskStatus": "s_repair_revert"})


def change_dispatch(ctx, req):
    """Handing a customer-fault bill ("taskId") to another member ("nextOperator", a user
    id) of the bill's handling group ("dealObjectGroup"), with a remark."""
    bills = store(ctx)
    task_id, next_operator = req.param("taskId"), req.param("nextOperator")
    with bills.lock:
        bill = bills.bill("cusfault", task_id)
        if bill is None:
            return {"status": "工单不存在"}
        members = bills.ref["members"].get(bill.get("dealObjectGroup", ""), [])
        if next_operator not in [m["userId"] for m in members]:
            return {"status": "转派人员不在处理组内"}
        params = {k: req.param(k) for k in ("operateSrc", "operateWay", "loginName", "nextOperator",
                                            "remark", "taskSn")}
        bills.act("dispatch", "cusfault", task_id, params, dealObject=next_operator)
        return object_ok({"taskId": task_id, "dealObject": next_operator})


def sample_bill_list(ctx, req):
    """A paged list of the bills of one module ("module", customer faults by default) for
    the list framework's tests: "pageNo" from 1, "pageSize", and "keyword" kept to bills
    whose "billSn" holds it. Answers "totalCount" and the page's bills under "data_info"."""
    bills = store(ctx)
    module = req.param("module") or "cusfault"
    try:
        page, size = max(1, int(req.param("pageNo") or "1")), max(1, int(req.param("pageSize") or "10"))
    except ValueError:
        return {"status": "分页参数错误"}
    keyword = req.param("keyword")
    with bills.lock:
        try:
            rows = list(bills._module(module).values())
        except BillError as exc:
            return {"status": str(exc)}
        if keyword:
            rows = [b for b in rows if keyword in b.get("billSn", "")]
        page_rows = rows[(page - 1) * size:page * size]
        return object_ok({"totalCount": str(len(rows)),
                          "bill": [copy.deepcopy(b) for b in page_rows]})


SERVICES = {
    "interfaceBO.changeDispatch_iphone": change_dispatch,
    "test_billList": sample_bill_list,
    "iphone_getFaultcause": fault_causes,
    "iphone_bnetBill_changeDisPost": area_organisations,
    "iphone_getOneTreeOrgList": org_tree,
    "iphone_getDictionaryItems": lookup_dictionary,
    "iphone_insertOperateRecord": operate_record,
    "iphone_bnetBill_countBill": pending_counts,
    "iphone_tools_bnet_getCircuitInfo": circuit_info,
    "coInterfaceBO.dictionaryItem_iphone": dictionary_items,
    "coInterfaceBO.selectAllUserByOrgId_iphone": org_members,
    "codeExtensionWSBO.findCauses_iphone": cause_codes,
    "interfaceBO.saReceiveBill_iphone": accept_customer_fault,
}


def install(registry):
    for code, fn in SERVICES.items():
        registry.add(code, fn)


# ----------------------------------------------------------------------------------------------
# Control: GET /control/bills[?module=M][&action=A], POST /control/bills {"module", "upsert"}

def _get(office, http, body):
    query = parse_qs(urlsplit(http.path).query)
    try:
        return http.json(200, store(office.context).describe(query.get("module", [None])[0],
                                                             query.get("action", [None])[0]))
    except BillError as exc:
        return http.json(404, {"error": str(exc)})


def _post(office, http, body):
    try:
        return http.json(200, store(office.context).change(json.loads(body.decode("utf-8"))))
    except (BillError, ValueError, UnicodeDecodeError) as exc:
        return http.json(400, {"error": str(exc)})


CONTROL_PATH = "/control/bills"
# The bill photo upload server's path (its query "method=upload" is not part of
# the route): stored and logged like the log upload, under the code "upload".
PHOTO_UPLOAD_PATH = "/zur30/bs/mobileoffice/action/UploadAction.do"
ROUTES = {("GET", CONTROL_PATH): _get, ("POST", CONTROL_PATH): _post, ("POST", PHOTO_UPLOAD_PATH): upload.serve}
