"""The knowledge base of the back office, and the two web servers the client's knowledge
screens reach besides it (both served here, on the back office's own address):

SOAP codes (the reply's payload is "Root/Body/SERVICE", upper case, as the knowledge service
writes it):
  iphone_knowledge_getAllBoardList   kind "K": every board, levels 1 to 3, as
                                     data_info/labelList/LabelVO (the client lists level "2")
  iphone_knowledge_getByLabel        labelId: the board's articles as data_info/rows/KnowledgeVO
                                     (an unknown board: an empty "rows")
  iphone_knowledge_getDetailsById    knowledgeId: data_info/KnowledgeVO with the article's HTML
                                     "content" (an unknown id: an empty "data_info")

The knowledge server (GET):
  /kbs/images/<name>.png             the board pictures
  /kbs/jsp/knowledge/images/onu.png  the picture an article names by a relative path
  /kbs/jsp/knowledge/related.html    the page a same-server link of an article leads to

The knowledge portal (GET):
  /index.asp?areaID=&loginName=&mobile=   a small page that shows the three values it got

    BOARDS, ARTICLES, DETAILS     the data (imageSrc values may hold "{base}", the server's
                                  own address)
    PICTURES                      path -> (pixel size, colour) of the pictures served
"""

import html
from urllib.parse import parse_qs, urlsplit

from . import handlers, webpages

SCRIPT_MARK = "SCRIPT RAN"
FOREIGN_LINK = "http://127.0.0.2:9/phish.html"

BOARDS = [
    {"labelId": "B10", "labelName": "知识库", "parentLabelId": "", "treecode": "01",
     "labelDescribe": "全部知识", "createTime": "2026-01-05 09:00:00", "level": "1", "leaf": "0",
     "imageSrc": ""},
    {"labelId": "B21", "labelName": "故障处理", "parentLabelId": "B10", "treecode": "0101",
     "labelDescribe": "常见故障的处理方法", "createTime": "2026-01-06 09:00:00", "level": "2",
     "leaf": "0", "imageSrc": "/kbs/images/board_fault.png"},
    {"labelId": "B31", "labelName": "光猫故障", "parentLabelId": "B21", "treecode": "010101",
     "labelDescribe": "", "createTime": "2026-01-07 09:00:00", "level": "3", "leaf": "1",
     "imageSrc": ""},
    {"labelId": "B22", "labelName": "宽带业务", "parentLabelId": "B10", "treecode": "0102",
     "labelDescribe": "宽带开通与维护", "createTime": "2026-01-06 10:00:00", "level": "2",
     "leaf": "1", "imageSrc": "{base}/kbs/images/board_broadband.png"},
    {"labelId": "B23", "labelName": "安全规范", "parentLabelId": "B10", "treecode": "0103",
     "labelDescribe": "作业安全", "createTime": "2026-01-06 11:00:00", "level": "2", "leaf": "1",
     "imageSrc": ""},
    {"labelId": "B24", "labelName": "外部资料", "parentLabelId": "B10", "treecode": "0104",
     "labelDescribe": "", "createTime": "2026-01-06 12:00:00", "level": "2", "leaf": "1",
     "imageSrc": "file:///etc/hostname"},
]

ARTICLES = {
    "B21": [
        {"knowledgeId": "K1001", "title": "光猫无法上线的处理", "author": "王工",
         "summary": "检查光功率与注册状态", "viewcount": "128"},
        {"knowledgeId": "K1002", "title": "线路故障排查步骤", "author": "李工",
         "summary": "从局端到用户端逐段排查"},
    ],
    "B22": [
        {"knowledgeId": "K2001", "title": "宽带开通流程", "author": "赵工", "summary": "开通步骤",
         "viewcount": "7"},
    ],
}

K1001_CONTENT = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>光猫无法上线的处理</title>
<style>body { margin: 10px; font-size: 15px; } h2 { font-size: 20px; margin: 0 0 8px 0; }</style>
</head><body>
<h2>光猫无法上线的处理</h2>
<p>先看光猫的 PON 灯：常亮为已注册，闪烁为未注册。</p>
<p><img src="images/onu.png" width="%d" height="%d" alt="onu"></p>
<script>document.write("%s");</script>
<p><a href="related.html">相关文章</a></p>
<p><a href="%s">外部链接</a></p>
</body></html>
"""

DETAILS = {
    "K1001": {"title": "光猫无法上线的处理", "author": "王工", "summary": "检查光功率与注册状态",
              "viewcount": "129"},
    "K1002": {"title": "线路故障排查步骤", "author": "李工", "summary": "从局端到用户端逐段排查",
              "content": "<html><body><h2>线路故障排查步骤</h2><p>从局端到用户端逐段排查。</p>"
                         "</body></html>"},
    "K2001": {"title": "宽带开通流程", "author": "赵工", "summary": "开通步骤", "viewcount": "8",
              "content": "<html><body><p>宽带开通流程。</p></body></html>"},
}

PICTURES = {
    "/kbs/images/board_fault.png": ((80, 80), (200, 60, 40)),
    "/kbs/images/board_broadband.png": ((80, 80), (40, 160, 90)),
    "/kbs/jsp/knowledge/images/onu.png": ((160, 80), (0, 102, 204)),
}

ONU_SIZE = PICTURES["/kbs/jsp/knowledge/images/onu.png"][0]
DETAILS["K1001"]["content"] = K1001_CONTENT % (ONU_SIZE[0], ONU_SIZE[1], SCRIPT_MARK, FOREIGN_LINK)

RELATED = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>相关文章</title></head><body>
<h2>相关文章</h2><p>光功率的正常范围是 -8 到 -27 dBm。</p>
</body></html>
"""

PORTAL = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>知识门户</title>
<style>body { margin: 12px; font-size: 16px; } h1 { font-size: 22px; margin: 0 0 10px 0; }</style>
</head><body>
<h1>知识门户</h1>
<p>地区 areaID=%s</p>
<p>用户 loginName=%s</p>
<p>手机 mobile=%s</p>
</body></html>
"""


def _service(content):
    """A reply whose payload element is SERVICE."""
    return handlers.Reply(service=content, service_tag="SERVICE")


def _base(ctx):
    return getattr(ctx, "base_url", "")


def boards(ctx, req):
    labels = [dict(b, imageSrc=b["imageSrc"].replace("{base}", _base(ctx))) for b in BOARDS]
    return _service({"data_info": {"labelList": {"LabelVO": labels}}})


def articles(ctx, req):
    rows = ARTICLES.get(req.param("labelId"), [])
    return _service({"data_info": {"rows": {"KnowledgeVO": rows} if rows else {}}})


def detail(ctx, req):
    knowledge_id = req.param("knowledgeId")
    found = DETAILS.get(knowledge_id)
    if found is None:
        return _service({"data_info": {}})
    return _service({"data_info": {"KnowledgeVO": dict({"knowledgeId": knowledge_id}, **found)}})


handlers.registry.add("iphone_knowledge_getAllBoardList", boards)
handlers.registry.add("iphone_knowledge_getByLabel", articles)
handlers.registry.add("iphone_knowledge_getDetailsById", detail)


def _picture(path):
    (width, height), rgb = PICTURES[path]
    body = webpages.solid_png(width, height, rgb)

    def serve(office, http, request_body):
        http.respond(200, body, "image/png", [("Cache-Control", "no-cache")])
    return serve


def _page(text):
    body = text.encode("utf-8")

    def serve(office, http, request_body):
        http.respond(200, body, "text/html; charset=utf-8", [("Cache-Control", "no-cache")])
    return serve


def _portal(office, http, request_body):
    query = parse_qs(urlsplit(http.path).query, keep_blank_values=True)
    values = [html.escape(query.get(k, [""])[0]) for k in ("areaID", "loginName", "mobile")]
    http.respond(200, (PORTAL % tuple(values)).encode("utf-8"), "text/html; charset=utf-8",
                 [("Cache-Control", "no-cache")])


def attach(office):
    """Adds the knowledge server's and the portal's pages to the office's routes and tells the
    knowledge handlers the office's address."""
    office.context.base_url = office.base_url
    office.routes.update({("GET", path): _picture(path) for path in PICTURES})
    office.routes[("GET", "/kbs/jsp/knowledge/related.html")] = _page(RELATED)
    office.routes[("GET", "/index.asp")] = _portal
