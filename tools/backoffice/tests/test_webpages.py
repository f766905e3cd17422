"""The small web site for the web view: the pages, the picture, the link between them."""

import struct
import zlib

from kivbo import webpages
from tests import support


class WebPagesTest(support.ServerTest):
    def get(self, path):
        conn = self.connection()
        try:
            conn.request("GET", path)
            response = conn.getresponse()
            return response.status, response.getheader("Content-Type"), response.read()
        finally:
            conn.close()

    def test_index_has_text_picture_and_link(self):
        status, content_type, body = self.get("/web/index.html")
        self.assertEqual(200, status)
        self.assertEqual("text/html; charset=utf-8", content_type)
        page = body.decode("utf-8")
        self.assertIn("KIV 测试页面", page)
        self.assertRegex(page, r'<img src="logo.png" width="120" height="60"')
        self.assertRegex(page, r'<a href="second.html">')
        self.assertNotIn("<script", page.lower())

    def test_link_leads_to_the_second_page_and_back(self):
        status, content_type, body = self.get("/web/second.html")
        self.assertEqual(200, status)
        self.assertIn("第二页", body.decode("utf-8"))
        self.assertIn('href="index.html"', body.decode("utf-8"))

    def test_logo_is_a_solid_png_of_the_stated_size(self):
        status, content_type, body = self.get("/web/logo.png")
        self.assertEqual((200, "image/png"), (status, content_type))
        self.assertEqual(b"\x89PNG\r\n\x1a\n", body[:8])
        width, height, depth, colour = struct.unpack(">IIBB", body[16:26])
        self.assertEqual((webpages.LOGO_SIZE, depth, colour), ((width, height), 8, 2))
        # The pixels, from the IDAT chunk: every row a filter byte 0 and the one colour.
        at, data = 8, b""
        while at < len(body):
            length, kind = struct.unpack(">I4s", body[at:at + 8])
            chunk = body[at + 8:at + 8 + length]
            crc, = struct.unpack(">I", body[at + 8 + length:at + 12 + length])
            self.assertEqual(zlib.crc32(kind + chunk) & 0xFFFFFFFF, crc)
            if kind == b"IDAT":
                data += chunk
            at += 12 + length
        row = b"\x00" + bytes(webpages.LOGO_RGB) * width
        self.assertEqual(row * height, zlib.decompress(data))

    def test_other_paths_and_methods_are_not_served(self):
        for path in ("/web/", "/web/../kiv/upload", "/web/index.html.bak", "/web/INDEX.HTML"):
            with self.subTest(path=path):
                self.assertEqual(404, self.get(path)[0])
        answer = self.post_raw(b"x", path="/web/index.html", headers={})
        self.assertEqual(404, answer.status)
