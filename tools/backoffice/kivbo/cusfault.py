"""The customer-fault bills ("cusfault" in the bill store): the paged list, the detail with its
task, customer, line and processing steps, feedback, the call trace, the close-out and the
material queries of the close-out form.

The store's customer-fault bills are flat maps of texts. A bill names its list and detail
fields as the client's records do; the fixture's short names are read as well ("linkPhone" for
"userLinkPhone", "address" for "faultAddress", "faultDesc" for "declareRemark", "limitTime"
for "billDeallineTime", "dealObject" for "dealObjectId"). Keys "user.<name>" and
"line.<name>" are the detail's customer ("saUserInfo") and line ("saLineInfo") elements.

A bill is listed for the user whose userId is its "dealObject" (every user when it has none)
while it is waiting to be accepted ("s_repair_receive") or closed out ("s_repair_revert"), in
any case; a close-out makes it "s_repair_close". The processing steps of the detail are the
dispatch that made the bill and then what the client did to it, from the store's actions.

fixtures/cusfault_bills.json holds two richer bills for the tests (every list field, customer and
line data, a hung-up one); it is a change request: POST it to /control/bills as it stands.

Materials come from fixtures/cusfault_materials.json: "stock" (by "termSerial") and "materials"
(by "userFlag": "1" consumed, "2" reclaimed).
"""

from . import bills

MODULE = "cusfault"
RECEIVE = "s_repair_receive"
REVERT = "s_repair_revert"
CLOSED = "s_repair_close"
MATERIALS_FIXTURE = "cusfault_materials"

TASK_FIELDS = ("taskId", "taskSn", "taskStatus", "taskStatusLabel", "subTaskStatus")
LIST_BILL_FIELDS = (
    "billId", "billSn", "dealCode", "customerName", "createInfo", "createCause", "createCauseLabel",
    "callPhone", "userLinkPhone", "serviceLevel", "serviceLevelLabel", "testResult", "billOvertimes",
    "bookingBeginTime", "declareRemark", "specialtyId", "specialtyIdLabel", "createTime",
    "billDeallineTime", "billLimit", "spareBillDuration", "customerType", "customerTypeLabel",
    "repeatFaultNum", "hurryNum", "isNewInstall", "billWarnTime", "faultAddress", "bookBeginTime",
    "bookEndTime", "speechWord", "specialtyName", "isSourceFault", "isRelate", "sourceFaultId",
    "line_prod_type", "line_type", "is_hd", "imsFlag", "netAccount", "isDepositE8b", "isWirelessItv",
    "netRate", "userType")
DETAIL_BILL_FIELDS = (
    "billId", "billSn", "dealCode", "customerName", "createInfo", "createCause", "createCauseLabel",
    "userType", "isDepositE8b", "isWirelessItv", "cn2", "callPhone", "userLinkPhone", "serviceLevel",
    "serviceLevelLabel", "testResult", "billOvertimes", "bookingBeginTime", "declareRemark",
    "specialtyId", "specialtyIdLabel", "createTime", "billDeallineTime", "billLimit", "extInfo",
    "netAccount", "faultAddress")
DETAIL_TASK_FIELDS = ("taskId", "taskSn", "taskStatus", "taskStatusLabel", "subTaskStatus",
                      "subTaskStatusLabel", "dealObjectGroup", "dealObjectId")
ALIASES = {"userLinkPhone": "linkPhone", "faultAddress": "address", "declareRemark": "faultDesc",
           "billDeallineTime": "limitTime", "dealCode": "billSn", "dealObjectId": "dealObject"}
STATUS_LABELS = {RECEIVE: "待接单", REVERT: "待回单", CLOSED: "已回单"}
STEP_NAMES = {"accept": "接单", "feedback": "反馈", "trace": "电话留迹", "dispatch": "转派", "close": "回单"}
MATERIAL_FIELDS = ("materialId", "name", "classId", "type", "specs", "unitPrice", "unit", "ivrCode",
                   "matAmount", "stockId", "sock_batch", "stockType", "zstorgerId", "zcompanyId", "orgId",
                   "remark", "termSerial", "usedMatNum", "materialWay", "useWay", "isSerial")


def _value(bill, name):
    if name in bill:
        return bill[name]
    if name == "taskStatusLabel":
        return STATUS_LABELS.get(bill.get("taskStatus", "").lower())
    alias = ALIASES.get(name)
    return bill.get(alias) if alias else None


def _pick(bill, names):
    out = {}
    for name in names:
        value = _value(bill, name)
        if value is not None:
            out[name] = value
    return out


def _prefixed(bill, prefix):
    return {k[len(prefix):]: v for k, v in bill.items() if k.startswith(prefix)}


def _user_id(ctx, login_name):
    users = ctx.fixture("users").get("users", []) if ctx.has_fixture("users") else []
    for entry in users:
        if entry["user"].get("loginName") == login_name:
            return entry["user"].get("userId")
    return None


def _open(bill):
    return bill.get("taskStatus", "").lower() in (RECEIVE, REVERT)


def _int(text, default):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def task_list(ctx, req):
    """One page ("begin", "length") of the user's ("loginName") open bills and their total."""
    user_id = _user_id(ctx, req.param("loginName"))
    if user_id is None:
        return {"status": "用户不存在"}
    begin = max(0, _int(req.param("begin"), 0))
    length = max(0, _int(req.param("length"), 15))
    store = bills.store(ctx)
    with store.lock:
        mine = [b for b in store.bills[MODULE].values()
                if _open(b) and b.get("dealObject", user_id) == user_id]
        page = mine[begin:begin + length]
        tasks = [dict(_pick(b, TASK_FIELDS), saBill=_pick(b, LIST_BILL_FIELDS)) for b in page]
    return bills.object_ok({"saTask": tasks, "pager": {"count": str(len(mine))}})


def _steps(store, bill):
    first = {"actionType": "派单", "operateEndtime": bill.get("createTime", "2026-12-19 08:00:00"),
             "operator": "调度员", "operatorGroup": "客服中心", "dealInfo": "派发工单"}
    steps = [first]
    for action in store.actions:
        if action["module"] == MODULE and action["billId"] == bill["taskId"]:
            params = action["params"]
            steps.append({"actionType": STEP_NAMES.get(action["action"], action["action"]),
                          "operateEndtime": action["time"],
                          "operator": params.get("loginName", ""),
                          "operatorGroup": "现场维护",
                          "dealInfo": params.get("controlInfo") or params.get("remark") or ""})
    return steps


def bill_detail(ctx, req):
    """The detail of one bill ("taskId"), everything inside "saBill"."""
    store = bills.store(ctx)
    with store.lock:
        bill = store.bill(MODULE, req.param("taskId"))
        if bill is None:
            return {"status": "工单不存在"}
        sa_bill = _pick(bill, DETAIL_BILL_FIELDS)
        sa_bill["saUserInfo"] = _prefixed(bill, "user.")
        sa_bill["saLineInfo"] = _prefixed(bill, "line.")
        sa_bill["saTask"] = _pick(bill, DETAIL_TASK_FIELDS)
        sa_bill["action"] = _steps(store, bill)
    return bills.object_ok({"saBill": sa_bill})


def _action_params(req, names):
    return {k: req.param(k) for k in names}


def feedback(ctx, req):
    """A feedback on a bill ("taskId") with a reason ("controlCode") and a text ("controlInfo")."""
    store = bills.store(ctx)
    task_id = req.param("taskId")
    if store.bill(MODULE, task_id) is None:
        return {"status": "工单不存在"}
    if not req.param("controlCode") or not req.param("controlInfo").strip():
        return {"status": "反馈原因和内容不能为空"}
    store.act("feedback", MODULE, task_id, _action_params(
        req, ("operateSrc", "operateWay", "loginName", "dialPhone", "controlCode", "controlInfo")))
    return bills.object_ok({"taskId": task_id})


def call_trace(ctx, req):
    """The trace of a call to the customer ("actionType" "op_dial_up")."""
    store = bills.store(ctx)
    task_id = req.param("taskId")
    if store.bill(MODULE, task_id) is None:
        return {"status": "工单不存在"}
    if req.param("actionType") != "op_dial_up" or not req.param("controlInfo"):
        return {"status": "留痕内容不完整"}
    store.act("trace", MODULE, task_id, _action_params(
        req, ("loginName", "billId", "actionType", "operateWay", "operateSrc", "operateMachineIp",
              "controlInfo")))
    return bills.object_ok({"taskId": task_id})


REVERT_KEYS = ("loginName", "operateWay", "operateSrc", "faultCause", "faultParagraph", "repairMode",
               "useMeter", "isModifyResource", "materialStr", "remark", "taskId", "isHdTv", "isTvHdmi",
               "isTvBreak", "tvVendor", "tvModel", "isDispAccurate", "isArrive", "dispInaccurateReason")


def revert_bill(ctx, req):
    """The close-out of an accepted bill ("s_repair_revert", any case, not hung up); every key
    is kept with the action, as sent."""
    store = bills.store(ctx)
    task_id = req.param("taskId")
    with store.lock:
        bill = store.bill(MODULE, task_id)
        if bill is None:
            return {"status": "工单不存在"}
        if bill.get("taskStatus", "").lower() != REVERT or bill.get("subTaskStatus", "").upper() == "HANGUP":
            return {"status": "工单当前状态不能回单"}
        if not req.param("faultCause"):
            return {"status": "故障原因不能为空"}
        params = {k: req.params[k] for k in REVERT_KEYS if k in req.params}
        store.act("close", MODULE, task_id, params, state=CLOSED)
    return bills.object_ok({"taskId": task_id, "taskStatus": CLOSED})


def _materials(ctx, kind):
    data = ctx.fixture(MATERIALS_FIXTURE) if ctx.has_fixture(MATERIALS_FIXTURE) else {}
    return data.get(kind, [])


def _material_rows(rows):
    return [{k: m[k] for k in MATERIAL_FIELDS if k in m} for m in rows]


def stock_by_serial(ctx, req):
    """The stock of a terminal by its serial ("termSerial") for a user ("orgId")."""
    if not req.param("orgId"):
        return {"status": "组织不能为空"}
    serial = req.param("termSerial")
    rows = [m for m in _materials(ctx, "stock") if serial and m.get("termSerial") == serial]
    return bills.object_ok({"material": _material_rows(rows)})


def materials_by_flag(ctx, req):
    """The materials without serial of a user ("orgId"): consumed ("userFlag" "1") or reclaimed
    ("2")."""
    if not req.param("orgId"):
        return {"status": "组织不能为空"}
    flag = req.param("userFlag")
    rows = [m for m in _materials(ctx, "materials") if m.get("userFlag") == flag]
    return bills.object_ok({"material": _material_rows(rows)})


LIST_CODE = "interfaceBO.saTaskInfoList_iphone"

SERVICES = {
    "interfaceBO.saBillDetailInfo_iphone": bill_detail,
    "interfaceBO.saFeedback_iphone": feedback,
    "interfaceBO.saReaction_iphone": call_trace,
    "interfaceBO.saRevertBill_iphone": revert_bill,
    "matInfBO.getMatStockByOrgIdInfTrem_iphone": stock_by_serial,
    "matInfBO.selectMatByOrgId_iphone": materials_by_flag,
}


def install(registry):
    for code, fn in SERVICES.items():
        registry.add(code, fn)
    # The list code is shared with the broadband list, which sends no "scope": a list handler
    # installed before this one keeps those requests.
    other = registry.get(LIST_CODE)

    def list_handler(ctx, req):
        if other is not None and not req.param("scope"):
            return other(ctx, req)
        return task_list(ctx, req)

    registry.add(LIST_CODE, list_handler)
