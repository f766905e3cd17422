"""The service-opening bills (module "open" of the bill store): the list query with its paging,
search and order, accepting a bill, feedback with a reason, the trace of a call to the customer,
and the close-out.

A bill is stored under its "billId" with its state in "billState":
  "WAITACCEPT"  waiting to be accepted: answered as "taskStatus" "accept"
  "DEALING"     accepted, to be closed out: "taskStatus" "revert"
  "SUSPEND"     suspended: "taskStatus" "SUSPEND"
  "DONE"        closed out: no longer listed
The list answers the 48 fields of an "opBill" from the bill's own fields; the older fixture bills
use other names for a few of them ("customerName", "address", "productName", "bandAcc",
"bookTime"), which stand in when the bill lacks the field itself.

Every service answers "status" "200 OK" on success and a refusal text otherwise; what the client
did is recorded in the store's actions ("accept", "feedback", "call", "close") and can be read at
GET /control/bills?module=open.
"""

from . import bills as billstore

MODULE = "open"
FEEDBACK_DICTIONARY = "IDD_OPEN_FEEDBACK"

FIELDS = (
    "billId", "workType", "taskId", "serviceNo", "billSn", "custName", "instAddr", "dealLineTime",
    "presentDevice", "brandAccessType", "taskStatus", "billStatus", "billWarnTime", "hastenNum",
    "isReleate", "linkPhone", "linkMan", "bookStartTime", "bookEndTime", "taskStatusName",
    "billStatusName", "billType", "billTypeName", "applyDate", "createTime", "billLimit",
    "workTypeName", "workAction", "workActionName", "isTriggerOdm", "isTriggerOdmName",
    "specialtyId", "specialtyName", "hurryNum", "dealObjectGroup", "dealObjectGroupName",
    "disFlowInfo", "disFlowInfoName", "disFlowStatus", "disFlowStatusName", "recycleDevice",
    "isFtth48", "groupId", "isHd", "accessMode", "netAccount", "dealObjectId", "bandAccPwd",
)

# Older fixture names standing in for a field the bill lacks.
STAND_INS = {
    "custName": "customerName",
    "instAddr": "address",
    "presentDevice": "productName",
    "netAccount": "bandAcc",
    "serviceNo": "bandAcc",
    "bookStartTime": "bookTime",
}

TASK_STATUS = {"WAITACCEPT": "accept", "DEALING": "revert", "SUSPEND": "SUSPEND"}
TASK_STATUS_NAME = {"WAITACCEPT": "待接单", "DEALING": "处理中", "SUSPEND": "已挂起"}
CLOSED = "DONE"


def _user_id(ctx, login_name):
    users = ctx.fixture("users").get("users", []) if ctx.has_fixture("users") else []
    for user in users:
        if login_name and user["user"].get("loginName") == login_name:
            return user["user"].get("userId", "")
    return ""


def _int(text, default=0):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def op_bill(bill):
    """The "opBill" of a stored bill: the fields it has (or their stand-ins), its task status
    from its state."""
    out = {}
    for name in FIELDS:
        if name in bill:
            out[name] = bill[name]
        elif name in STAND_INS and STAND_INS[name] in bill:
            out[name] = bill[STAND_INS[name]]
    state = bill.get("billState", "")
    out["taskStatus"] = TASK_STATUS.get(state, state)
    out.setdefault("taskStatusName", TASK_STATUS_NAME.get(state, state))
    out.setdefault("billStatusName", TASK_STATUS_NAME.get(state, state))
    return out


def query_bill_list(ctx, req):
    """The open bills of the user ("loginName"), those whose "serviceNo" and "billSn" contain the
    request's (when it sends them), the most reminded first ("orderCode" "hastenNum"), from
    "begin", at most "length" (15 when not a number): "opBill" elements and "pager/count" (all
    the matching bills) under "data_info". An unknown user is refused."""
    store = billstore.store(ctx)
    user_id = _user_id(ctx, req.param("loginName"))
    if not user_id:
        return {"status": "用户不存在"}
    service_no, bill_sn = req.param("serviceNo"), req.param("billSn")
    with store.lock:
        found = [b for b in store.bills[MODULE].values()
                 if b.get("userId") == user_id and b.get("billState") != CLOSED]
        rows = [op_bill(b) for b in found]
    rows = [r for r in rows if service_no in r.get("serviceNo", "") and bill_sn in r.get("billSn", "")]
    if req.param("orderCode") == "hastenNum":
        rows.sort(key=lambda r: -_int(r.get("hastenNum")))
    begin = max(_int(req.param("begin")), 0)
    length = _int(req.param("length"), 15)
    length = length if length > 0 else 15
    return billstore.object_ok({"opBill": rows[begin:begin + length],
                                "pager": {"count": str(len(rows))}})


def _bill_of_task(store, task_id):
    for bill in store.bills[MODULE].values():
        if task_id and bill.get("taskId") == task_id:
            return bill
    return None


def _params(req, names):
    return {k: req.param(k) for k in names}


def accept(ctx, req):
    """Accepting a bill ("taskId"): only one waiting for acceptance; it becomes "DEALING"."""
    store = billstore.store(ctx)
    with store.lock:
        bill = _bill_of_task(store, req.param("taskId"))
        if bill is None:
            return {"status": "工单不存在"}
        if bill.get("billState") != "WAITACCEPT" or bill.get("billStatus", "").upper() == "SUSPEND":
            return {"status": "工单当前状态不能接单"}
        store.act("accept", MODULE, bill["billId"], _params(req, (
            "operateSrc", "operateWay", "loginName", "taskId", "taskSn", "serviceNo", "nativeNetId",
            "dialPhone", "remark")), state="DEALING")
        return billstore.object_ok({"taskId": bill["taskId"]})


def feedback(ctx, req):
    """Feedback on a bill ("taskId"): a reason of the feedback dictionary ("feedbackCode") and a
    remark with text; recorded, the state stays."""
    store = billstore.store(ctx)
    reasons = {i["itemValue"] for i in store.ref["dictionaries"].get(FEEDBACK_DICTIONARY, [])}
    with store.lock:
        bill = _bill_of_task(store, req.param("taskId"))
        if bill is None:
            return {"status": "工单不存在"}
        if req.param("feedbackCode") not in reasons:
            return {"status": "反馈原因不存在"}
        if not req.param("remark").strip():
            return {"status": "备注不能为空"}
        store.act("feedback", MODULE, bill["billId"], _params(req, (
            "operateSrc", "operateWay", "loginName", "taskId", "taskSn", "serviceNo", "nativeNetId",
            "dialPhone", "feedbackCode", "remark")))
        return billstore.object_ok({"taskId": bill["taskId"]})


def call_trace(ctx, req):
    """The trace of a call to the customer ("billId", "taskId", "actionType" "DIAL_UP"):
    recorded as the action "call"."""
    store = billstore.store(ctx)
    with store.lock:
        bill = store.bill(MODULE, req.param("billId"))
        if bill is None or bill.get("taskId") != req.param("taskId"):
            return {"status": "工单不存在"}
        if req.param("actionType") != "DIAL_UP":
            return {"status": "动作类型不正确"}
        store.act("call", MODULE, bill["billId"], _params(req, (
            "userId", "billId", "taskId", "actionType", "operateWay", "operateMachineIp", "dealInfo")))
        return billstore.object_ok({})


REVERT_KEYS = ("operateWay", "operateSrc", "loginName", "serviceNo", "isNormalRevert", "nativeNetId",
               "taskId", "taskSn", "remark", "revertCode", "accessType", "dialPhone", "materialStr",
               "isHdTv", "isTvHdmi", "isTvBreak", "tvVendor", "tvModel", "recycleChoice",
               "lightFailure")


def revert(ctx, req):
    """Closing out a bill ("taskId", with its "serviceNo"): only an accepted one; it becomes
    "DONE" and leaves the list."""
    store = billstore.store(ctx)
    with store.lock:
        bill = _bill_of_task(store, req.param("taskId"))
        if bill is None:
            return {"status": "工单不存在"}
        if op_bill(bill).get("serviceNo", "") != req.param("serviceNo"):
            return {"status": "业务号码不符"}
        if bill.get("billState") != "DEALING":
            return {"status": "工单当前状态不能回单"}
        store.act("close", MODULE, bill["billId"], _params(req, REVERT_KEYS), state=CLOSED)
        return billstore.object_ok({"taskId": bill["taskId"]})


SERVICES = {
    "iphone_openInterfaceBO.queryBillList": query_bill_list,
    "openInterfaceBO.acceptBill_iphone": accept,
    "openInterfaceBO.feedBack_iphone": feedback,
    "openInterfaceBO.saveBillActionAndLinkUserTime2": call_trace,
    "openInterfaceBO.revertBill_iphone": revert,
}


def install(registry):
    for code, fn in SERVICES.items():
        registry.add(code, fn)
