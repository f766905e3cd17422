"""The broadband bill codes: the paged bill list ("interfaceBO.saTaskInfoList_iphone", status
"200 OK", bills as "data_info/saTask/saBill"), one bill's detail ("BILLCONTENT"), its processing
steps ("RESULTSET/PROCQUEUEINFO"), the monitoring counts ("RESULT/MonBillNumInfo") and the
actions (accept, feedback, close-out, request, response, transfer), all over the "bnet" bills of
the bill store (bills.py), whose actions they record there.

A stored broadband bill holds mainSn, dispSn, clogCode, billState ("WAITACCEPT", "DEALING",
"HANGUP", "CLOSED"), userId, customerName, telNo, firstrecepttime, hastenNum, hangupnum,
specialtyId; any reply node of a bill (upper-case names such as "COMPLCAUSENAME", "ALARMFLAG",
"PREDETAILINFO", or "bigSpecialtyName") may be stored under its own name and is answered as
stored. "monType" ("1" to "4") and "monWindow" ("1", "2" or "over") place a bill in the
monitoring counts.

The actions answer "status" "0"; a refusal answers its reason as the status.
"""

from . import bills as billstore

MODULE = "bnet"
OK = "0"

# The state of a stored bill as the list's processing flag.
PROCESS_FLAGS = {"WAITACCEPT": "ACCEPT", "DEALING": "REVERT", "HANGUP": "HANGUP", "CLOSED": "CLOSED"}
PROCESS_NAMES = {"WAITACCEPT": "待接单", "DEALING": "处理中", "HANGUP": "挂起", "CLOSED": "已回单"}

LIST_NODES = ("DISPSN", "INCEPTFLAG", "CLOGCODE", "COMPLCAUSE", "COMPLCAUSENAME", "PROCESSFLAG",
              "PROCESSNAME", "ACCEPTTIME", "ENDTIME", "BILLLEFTTIMECONTENT", "CONTACTOR",
              "CONTACTPHONE", "COMPLAINTCAUSE", "SUBNAME", "ALARMFLAG", "HASTENNUM", "HASTENFLAG",
              "REPEATNUM", "REPEATFLAG", "HANGUPNUM", "specialtyName", "RESOURCESN", "PREDETAILINFO",
              "FAULTADDR", "COMPLAINTSRC", "QUERYFLAG", "ISHISTORY", "HOSTCALL", "bigSpecialty",
              "bigSpecialtyName", "specialty", "realFaultSpecialty", "realFaultSpecialtyName",
              "faultCause", "faultCauseName", "intercept")
DETAIL_NODES = ("MAINSN", "DISPSN", "CLOGCODE", "COMPLCAUSE", "COMPLCAUSENAME", "BILLLEFTTIMECONTENT",
                "CONTACTOR", "CONTACTPHONE", "COMPLAINTCAUSE", "SUBNAME", "specialtyName", "RESOURCESN",
                "PREDETAILINFO", "FAULTADDR", "COMPLAINTSRC", "bigSpecialty", "bigSpecialtyName",
                "specialty", "realFaultSpecialty", "realFaultSpecialtyName", "faultCause",
                "faultCauseName", "intercept", "PROCESSNAME")

SORT_KEYS = {"firstrecepttime": ("firstrecepttime", False), "hastenNum": ("hastenNum", True),
             "hangupnum": ("hangupnum", True)}

STEP_NAMES = {"accept": "接单", "feedback": "反馈", "close": "回单", "request": "请求",
              "response": "响应", "transfer": "转派"}


def _int(text):
    digits = ""
    for ch in text or "":
        if not ch.isdigit():
            break
        digits += ch
    return int(digits) if digits else 0


def _user_id(ctx, login_name):
    for user in ctx.fixture("users").get("users", []):
        if user["user"].get("loginName") == login_name:
            return user["user"].get("userId", "")
    return ""


def _derived(bill):
    """Every reply node of a stored bill: what it stores under the node's name, else what its
    plain fields give."""
    state = bill.get("billState", "")
    hasten = bill.get("hastenNum", "0")
    out = {
        "MAINSN": bill.get("mainSn", ""),
        "DISPSN": bill.get("dispSn", ""),
        "CLOGCODE": bill.get("clogCode", ""),
        "PROCESSFLAG": PROCESS_FLAGS.get(state, state),
        "PROCESSNAME": PROCESS_NAMES.get(state, state),
        "CONTACTOR": bill.get("customerName", ""),
        "CONTACTPHONE": bill.get("telNo", ""),
        "SUBNAME": bill.get("customerName", ""),
        "HASTENNUM": hasten,
        "HASTENFLAG": "Y" if _int(hasten) > 0 else "N",
        "HANGUPNUM": bill.get("hangupnum", "0"),
        "ISHISTORY": "Y" if state == "CLOSED" else "N",
        "specialty": bill.get("specialtyId", ""),
        "COMPLAINTSRC": "客户申告",
        "BILLLEFTTIMECONTENT": "",
    }
    for name in set(LIST_NODES) | set(DETAIL_NODES):
        if name in bill:
            out[name] = bill[name]
    return out


def bill_list(ctx, req):
    """The bills of the user ("loginName"), sorted by "orderCode", narrowed by "billSn" (part of
    the bill number) and "SUBNAME" (part of the customer's name), page "PAGE" of "PAGESIZE"."""
    store = billstore.store(ctx)
    user_id = _user_id(ctx, req.param("loginName"))
    if not user_id:
        return {"status": "用户不存在"}
    sn, name = req.param("billSn"), req.param("SUBNAME")
    with store.lock:
        found = [dict(b) for b in store.bills[MODULE].values()
                 if b.get("userId") == user_id and b.get("billState") != "CLOSED"
                 and (not sn or sn in b.get("mainSn", ""))
                 and (not name or name in b.get("customerName", ""))]
    key, numeric = SORT_KEYS.get(req.param("orderCode"), ("firstrecepttime", False))
    if numeric:
        found.sort(key=lambda b: -_int(b.get(key, "")))
    else:
        found.sort(key=lambda b: b.get(key, ""))
    size = max(_int(req.param("PAGESIZE")) or 15, 1)
    page = max(_int(req.param("PAGE")), 1)
    shown = found[(page - 1) * size:page * size]
    tasks = []
    for bill in shown:
        nodes = _derived(bill)
        sa_bill = {"dealCode": bill["mainSn"]}
        sa_bill.update((n, nodes[n]) for n in LIST_NODES if n in nodes)
        tasks.append({"saBill": sa_bill})
    return {"status": billstore.STATUS_OK, "count": str(len(found)), "data_info": {"saTask": tasks}}


def _bill_of(ctx, req):
    return billstore.store(ctx).bill(MODULE, req.param("MAINSN"))


def bill_detail(ctx, req):
    bill = _bill_of(ctx, req)
    if bill is None:
        return {"status": "工单不存在"}
    nodes = _derived(bill)
    return {"status": OK, "BILLCONTENT": {n: nodes[n] for n in DETAIL_NODES if n in nodes}}


def bill_steps(ctx, req):
    """The dispatch of the bill (step 0), then what the client did to it, in "ORDERFLAG" order
    ("ASC" or "DESC"), page "PAGE" of "PAGESIZE"."""
    store = billstore.store(ctx)
    bill = _bill_of(ctx, req)
    if bill is None:
        return {"status": "工单不存在"}
    steps = [{"PROCOPERNAME": "调度中心", "PROCTIME": bill.get("firstrecepttime", ""),
              "STEPNAME": "派单", "PROCDESC": "派往" + bill.get("userId", ""), "STEPID": "0"}]
    with store.lock:
        done = [a for a in store.actions if a["module"] == MODULE and a["billId"] == bill["mainSn"]]
    for action in done:
        params = action["params"]
        steps.append({"PROCOPERNAME": params.get("LOGINNAME", ""), "PROCTIME": action["time"],
                      "STEPNAME": STEP_NAMES.get(action["action"], action["action"]),
                      "PROCDESC": params.get("REMARK") or params.get("PROCDESC") or "",
                      "STEPID": str(len(steps))})
    if req.param("ORDERFLAG").upper() == "DESC":
        steps.reverse()
    size = max(_int(req.param("PAGESIZE")) or 10, 1)
    page = max(_int(req.param("PAGE")), 1)
    return {"status": OK, "TOTALCOUNT": str(len(steps)),
            "RESULTSET": {"PROCQUEUEINFO": steps[(page - 1) * size:page * size]}}


def monitoring(ctx, req):
    """The user's open bills ("USERID") by category ("monType") and time window ("monWindow")."""
    store = billstore.store(ctx)
    user = req.param("USERID")
    if not user:
        return {"status": "1"}
    counts = {}
    with store.lock:
        for bill in store.bills[MODULE].values():
            kind = bill.get("monType")
            if bill.get("userId") != user or not kind or bill.get("billState") == "CLOSED":
                continue
            c = counts.setdefault(kind, {"TOTALNUM": 0, "ONEHOURNUM": 0, "TWOHOURNUM": 0, "OVERTIMENUM": 0})
            c["TOTALNUM"] += 1
            window = {"1": "ONEHOURNUM", "2": "TWOHOURNUM", "over": "OVERTIMENUM"}.get(bill.get("monWindow"))
            if window:
                c[window] += 1
    infos = [dict({"DATETYPE": kind}, **{k: str(v) for k, v in counts[kind].items()})
             for kind in sorted(counts)]
    return {"status": OK, "TOTALCOUNT": str(len(infos)), "RESULT": {"MonBillNumInfo": infos}}


def _action(name, keys, states=None, to_state=None, needs=()):
    def handle(ctx, req):
        store = billstore.store(ctx)
        with store.lock:
            bill = _bill_of(ctx, req)
            if bill is None or not req.param("LOGINNAME"):
                return {"status": "工单不存在"}
            if states and bill.get("billState") not in states:
                return {"status": "工单当前状态不能%s" % STEP_NAMES.get(name, name)}
            for key in needs:
                if not req.param(key).strip():
                    return {"status": "缺少%s" % key}
            params = {k: req.param(k) for k in keys if k in req.params}
            store.act(name, MODULE, bill["mainSn"], params, state=to_state)
            return {"status": OK}
    return handle


SERVICES = {
    "interfaceBO.saTaskInfoList_iphone": bill_list,
    "iphone_bnetBill_getDetailsInfo": bill_detail,
    "iphone_bnetBill_getBnetStepInfo": bill_steps,
    "iphone_bnetBill_monBillNum": monitoring,
    "iphone_bnetBill_accept": _action("accept", ("DISPSN", "LOGINNAME", "MAINSN"),
                                      states=("WAITACCEPT",), to_state="DEALING"),
    "iphone_bnetBill_feedBack": _action("feedback", ("LOGINNAME", "MAINSN", "REMARK"), needs=("REMARK",)),
    "iphone_bnetBill_revert": _action("close", ("DISPSN", "LOGINNAME", "MAINSN", "REMARK"),
                                      states=("DEALING",), to_state="CLOSED", needs=("REMARK",)),
    "iphone_bnetBill_request": _action("request", ("LOGINNAME", "MAINSN", "DISPSN", "REQUIRETYPE",
                                                   "REQHUNGDOWNTIME", "FAULTCAUSE", "FAULTCAUSENAME",
                                                   "REMARK"), needs=("REMARK",)),
    "iphone_bnetBill_response": _action("response", ("LOGINNAME", "MAINSN", "PROCDESC"), needs=("PROCDESC",)),
    "iphone_bnetBill_changeDis": _action("transfer", ("LOGINNAME", "MAINSN", "DISPSN", "REMARK", "CHANGEPOST"),
                                         needs=("REMARK",)),
}


def install(registry):
    for code, fn in SERVICES.items():
        registry.add(code, fn)
