"""A small web site for the client's web view: GET /web/index.html (a heading, text, a picture and
a link), /web/logo.png (the picture, a PNG made here) and /web/second.html (the link's page, with a
link back). The pages are UTF-8 HTML without scripts; every other path under /web/ is a 404.

    LOGO_SIZE, LOGO_RGB    the picture's pixel size and its one colour (tests look for it)
"""

import struct
import zlib

LOGO_SIZE = (120, 60)
LOGO_RGB = (0, 102, 204)

INDEX = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>KIV web page</title>
<style>body { margin: 10px; font-size: 16px; } h1 { font-size: 24px; margin: 0 0 10px 0; }</style>
</head><body>
<h1>KIV 测试页面</h1>
<p>Test page of the back office.</p>
<p><img src="logo.png" width="%d" height="%d" alt="logo"></p>
<p><a href="second.html">下一页 Next page</a></p>
</body></html>
""" % LOGO_SIZE

SECOND = """<!DOCTYPE html>
<html><head><meta charset="utf-8"><title>KIV second page</title></head><body>
<h1>第二页</h1>
<p>Second page of the back office.</p>
<p><a href="index.html">返回 Back</a></p>
</body></html>
"""


def _chunk(kind, data):
    body = kind + data
    return struct.pack(">I", len(data)) + body + struct.pack(">I", zlib.crc32(body) & 0xFFFFFFFF)


def solid_png(width, height, rgb):
    """A PNG of one colour (8-bit RGB, no interlace)."""
    row = b"\x00" + bytes(rgb) * width
    header = struct.pack(">IIBBBBB", width, height, 8, 2, 0, 0, 0)
    return (b"\x89PNG\r\n\x1a\n" + _chunk(b"IHDR", header) +
            _chunk(b"IDAT", zlib.compress(row * height)) + _chunk(b"IEND", b""))


LOGO = solid_png(LOGO_SIZE[0], LOGO_SIZE[1], LOGO_RGB)

PAGES = {
    "/web/index.html": (INDEX.encode("utf-8"), "text/html; charset=utf-8"),
    "/web/second.html": (SECOND.encode("utf-8"), "text/html; charset=utf-8"),
    "/web/logo.png": (LOGO, "image/png"),
}


def _page(path):
    body, content_type = PAGES[path]

    def serve(office, http, request_body):
        http.respond(200, body, content_type, [("Cache-Control", "no-cache")])
    return serve


def routes():
    """The back office's routes of the site: (method, path) -> fn(office, http, body)."""
    return {("GET", path): _page(path) for path in PAGES}
