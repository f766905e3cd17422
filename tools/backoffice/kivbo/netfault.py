"""The network-fault bill codes: the technician's task list, the task detail with its steps,
accepting a task, progress feedback and the close-out (revert).

The tasks are the "netfault" bills of the bill store (bills.py) that name their technician in
"dealLoginName"; the client names a task by its "taskSn". A task is "ACCEPT" (waiting to be
accepted), "REVERT" (accepted, waiting for the close-out) or "HANGUP" (hung up; only feedback
is taken); a closed task becomes "FINISH" and leaves the list. Every action the client takes is
recorded in the store ("accept", "feedback", "close") with the values it sent, and the task
detail lists those actions as its steps after the dispatch step.

All five codes answer "status" "200 OK" with their data under "data_info"; a refusal answers
another status text, as the back office does.
"""

from . import bills

MODULE = "netfault"
OWNER_FIELD = "dealLoginName"
PAGE_DEFAULT = 15

LIST_FIELDS = ("billSn", "taskSn", "taskLimit", "title", "complaintCausecomplaintcause",
               "bigSpecialty", "specialty", "alarmTime", "alarmStatus", "billWarnTime",
               "dealLineTime", "taskStatus", "billStatus", "billId", "subTaskStatus")
DETAIL_FIELDS = ("billSn", "taskSn", "taskLimit", "title", "faultInfo", "complaintcause",
                 "bigSpecialty", "specialty", "alarmTime", "alarmEndTime", "alarmStatus",
                 "monitorOperGroup", "createOper", "monitorOper", "createTime", "specialtyname",
                 "billId", "taskId", "subBillStatus", "subTaskStatus", "nativenetId")
# The close-out's fixed code tables.
DEAL_RESULTS = {"IDI_MON_DEALRESULT_01", "IDI_MON_DEALRESULT_02", "IDI_MON_DEALRESULT_03",
                "IDI_MON_DEALRESULT_04"}
FAULT_REASONS = {"01", "02"}
INACCURATE_REASONS = {"1", "2", "3", "4", "5"}
STEP_NAMES = {"accept": "接单", "feedback": "反馈", "close": "回单"}

OPEN_STATES = ("ACCEPT", "REVERT", "HANGUP")


def _tasks(store, login_name):
    """The open tasks of a technician, in fixture order."""
    return [b for b in store.bills[MODULE].values()
            if login_name and b.get(OWNER_FIELD) == login_name
            and b.get("taskStatus", "").upper() in OPEN_STATES]


def _task_by_sn(store, task_sn):
    """(taskId, bill) of the technician task with that taskSn, or (None, None)."""
    if task_sn:
        for task_id, bill in store.bills[MODULE].items():
            if bill.get(OWNER_FIELD) and bill.get("taskSn") == task_sn:
                return task_id, bill
    return None, None


def _int(text, default):
    try:
        return int(text)
    except (TypeError, ValueError):
        return default


def _list_row(bill):
    row = {}
    for name in LIST_FIELDS:
        source = "complaintcause" if name == "complaintCausecomplaintcause" else name
        if source in bill:
            row[name] = bill[source]
    return row


def query_tasks(ctx, req):
    """One page of the technician's open tasks ("loginName", "begin", "length"), filtered by
    "billTitle" (contained), "billSn" (contained), "taskStatus" and "alarmStatus" (equal) when
    they are given; "pager/count" counts every match."""
    store = bills.store(ctx)
    with store.lock:
        tasks = _tasks(store, req.param("loginName"))
        title, sn = req.param("billTitle"), req.param("billSn")
        status, alarm = req.param("taskStatus"), req.param("alarmStatus")
        tasks = [t for t in tasks
                 if (not title or title in t.get("title", ""))
                 and (not sn or sn in t.get("billSn", ""))
                 and (not status or t.get("taskStatus", "").upper() == status.upper())
                 and (not alarm or t.get("alarmStatus", "") == alarm)]
        begin = max(0, _int(req.param("begin"), 0))
        length = _int(req.param("length"), PAGE_DEFAULT)
        if length <= 0:
            length = PAGE_DEFAULT
        page = tasks[begin:begin + length]
        return bills.object_ok({"taskInfo": [_list_row(t) for t in page],
                                "pager": {"begin": str(begin), "length": str(length),
                                          "count": str(len(tasks))}})


def _steps(store, task_id, bill):
    steps = [{"actionType": "派单", "operateEndtime": bill.get("createTime", ""),
              "nativenetName": bill.get("nativenetName", ""),
              "operatorGroup": bill.get("monitorOperGroup", ""), "operator": bill.get("createOper", ""),
              "taskStatus": "ACCEPT", "operateWay": "WEB", "remark": "",
              "dealInfo": bill.get("faultInfo", "")}]
    for entry in store.actions:
        if entry["module"] != MODULE or entry["billId"] != task_id:
            continue
        params = entry["params"]
        if entry["action"] == "feedback":
            info = params.get("feedbackContent", "")
        elif entry["action"] == "close":
            info = params.get("remark", "")
        else:
            info = "已接单"
        steps.append({"actionType": STEP_NAMES.get(entry["action"], entry["action"]),
                      "operateEndtime": entry["time"], "nativenetName": bill.get("nativenetName", ""),
                      "operatorGroup": bill.get("dealOperGroup", ""),
                      "operator": bill.get("dealOperName", params.get("loginName", "")),
                      "taskStatus": entry["stateAfter"], "operateWay": params.get("operateWay", ""),
                      "remark": "", "dealInfo": info})
    return steps


def query_detail(ctx, req):
    """The detail of a task ("taskSn") of the technician ("loginName"): "taskInfo" and its steps
    ("action"), the dispatch first, then what the client did."""
    store = bills.store(ctx)
    with store.lock:
        task_id, bill = _task_by_sn(store, req.param("taskSn"))
        if bill is None or bill.get(OWNER_FIELD) != req.param("loginName"):
            return {"status": "工单不存在"}
        info = {name: bill[name] for name in DETAIL_FIELDS if name in bill}
        return bills.object_ok({"taskInfo": info, "action": _steps(store, task_id, bill)})


def _params(req, names):
    return {n: req.param(n) for n in names}


def accept_task(ctx, req):
    """Accepting a task ("taskSn"): only a task "ACCEPT" (any case) whose bill is not hung up; it
    becomes "REVERT"."""
    store = bills.store(ctx)
    with store.lock:
        task_id, bill = _task_by_sn(store, req.param("taskSn"))
        if bill is None:
            return {"status": "工单不存在"}
        if bill.get("taskStatus", "").upper() != "ACCEPT" or bill.get("billStatus", "").upper() == "HANGUP":
            return {"status": "工单当前状态不能接单"}
        params = _params(req, ("operateSrc", "operateWay", "loginName", "taskId", "taskSn"))
        store.act("accept", MODULE, task_id, params, state="REVERT")
        return bills.object_ok({"taskSn": bill["taskSn"], "taskStatus": "REVERT"})


def feedback(ctx, req):
    """A progress note ("feedbackContent", not blank) on an open task ("taskSn")."""
    store = bills.store(ctx)
    with store.lock:
        task_id, bill = _task_by_sn(store, req.param("taskSn"))
        if bill is None or bill.get("taskStatus", "").upper() not in OPEN_STATES:
            return {"status": "工单不存在"}
        if not req.param("feedbackContent").strip():
            return {"status": "反馈内容不能为空"}
        params = _params(req, ("operateSrc", "operateWay", "loginName", "taskSn", "feedbackContent"))
        store.act("feedback", MODULE, task_id, params)
        return bills.object_ok({"taskSn": bill["taskSn"]})


REVERT_KEYS = ("loginName", "operateWay", "operateSrc", "taskSn", "taskId", "faultCause",
               "dealResult", "distance", "remark", "dispInaccurate", "dispInaccurateReason",
               "faultReason")


def revert_task(ctx, req):
    """The close-out of an accepted task ("taskSn", "REVERT"): a description ("remark"), a
    repair cause of the task's specialty ("faultCause"), a handling result and a fault cause of
    the fixed tables, a mileage of digits ("distance"), and "dispInaccurate" "Y", or "N" with a
    reason of the fixed table. The task becomes "FINISH"."""
    store = bills.store(ctx)
    with store.lock:
        task_id, bill = _task_by_sn(store, req.param("taskSn"))
        if bill is None:
            return {"status": "工单不存在"}
        if bill.get("taskStatus", "").upper() != "REVERT":
            return {"status": "工单当前状态不能回单"}
        p = _params(req, REVERT_KEYS)
        causes = {c["code"] for c in store.ref["causeCodes"] if c["specialtyId"] == bill.get("specialty")}
        problems = []
        if not p["remark"].strip():
            problems.append("描述不能为空")
        if p["faultCause"] not in causes:
            problems.append("修复原因不存在")
        if p["dealResult"] not in DEAL_RESULTS:
            problems.append("处理结果不存在")
        if p["faultReason"] not in FAULT_REASONS:
            problems.append("故障原因不存在")
        if not p["distance"].isdigit():
            problems.append("里程数不正确")
        if p["dispInaccurate"] == "N":
            if p["dispInaccurateReason"] not in INACCURATE_REASONS:
                problems.append("派单不准确原因不存在")
        elif p["dispInaccurate"] != "Y" or p["dispInaccurateReason"]:
            problems.append("派单是否准确不正确")
        if problems:
            return {"status": "；".join(problems)}
        store.act("close", MODULE, task_id, p, state="FINISH")
        return bills.object_ok({"taskSn": bill["taskSn"], "taskStatus": "FINISH"})


SERVICES = {
    "monBillDealService.queryDealTask_iphone": query_tasks,
    "monBillDealService.queryTasksn_iphone": query_detail,
    "monBillDealService.acceptTask_iphone": accept_task,
    "monBillDealService.feedback_iphone": feedback,
    "monBillDealService.revertTask_iphone": revert_task,
}


def install(registry):
    for code, fn in SERVICES.items():
        registry.add(code, fn)
