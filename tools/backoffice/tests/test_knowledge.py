"""The knowledge base: the three codes with their upper-case SERVICE payload, the pictures of
the knowledge server and the portal page."""

import struct

from kivbo import knowledge
from tests import support


class KnowledgeTest(support.ServerTest):
    def get(self, path):
        conn = self.connection()
        try:
            conn.request("GET", path)
            response = conn.getresponse()
            return response.status, response.getheader("Content-Type"), response.read()
        finally:
            conn.close()

    def payload(self, code, values):
        answer = self.call(code, values)
        self.assertEqual(200, answer.status)
        reply = answer.reply()
        self.assertIsNone(reply.find("Body/service"))
        service = reply.find("Body/SERVICE")
        self.assertIsNotNone(service)
        return service

    def test_boards_of_every_level_with_their_pictures(self):
        service = self.payload("iphone_knowledge_getAllBoardList", {"kind": "K"})
        labels = service.findall("data_info/labelList/LabelVO")
        self.assertEqual(["B10", "B21", "B31", "B22", "B23", "B24"],
                         [l.findtext("labelId") for l in labels])
        self.assertEqual({"1", "2", "3"}, {l.findtext("level") for l in labels})
        pictures = {l.findtext("labelId"): l.findtext("imageSrc") for l in labels}
        self.assertEqual("/kbs/images/board_fault.png", pictures["B21"])
        self.assertEqual(self.office.base_url + "/kbs/images/board_broadband.png", pictures["B22"])
        self.assertEqual("file:///etc/hostname", pictures["B24"])
        for name in ("labelName", "parentLabelId", "treecode", "labelDescribe", "createTime", "leaf"):
            self.assertIsNotNone(labels[1].find(name), name)

    def test_articles_of_a_board_and_of_an_unknown_one(self):
        rows = self.payload("iphone_knowledge_getByLabel", {"labelId": "B21"}).findall(
            "data_info/rows/KnowledgeVO")
        self.assertEqual(["K1001", "K1002"], [r.findtext("knowledgeId") for r in rows])
        self.assertEqual("128", rows[0].findtext("viewcount"))
        self.assertIsNone(rows[1].find("viewcount"))
        empty = self.payload("iphone_knowledge_getByLabel", {"labelId": "nope"})
        self.assertEqual([], empty.findall("data_info/rows/KnowledgeVO"))

    def test_article_content_and_an_unknown_article(self):
        vo = self.payload("iphone_knowledge_getDetailsById", {"knowledgeId": "K1001"}).find(
            "data_info/KnowledgeVO")
        self.assertEqual("K1001", vo.findtext("knowledgeId"))
        content = vo.findtext("content")
        self.assertIn('<img src="images/onu.png"', content)
        self.assertIn("<script>", content)
        self.assertIn(knowledge.FOREIGN_LINK, content)
        self.assertIn('href="related.html"', content)
        missing = self.payload("iphone_knowledge_getDetailsById", {"knowledgeId": "K9"})
        self.assertIsNone(missing.find("data_info/KnowledgeVO"))
        self.assertIsNotNone(missing.find("data_info"))

    def test_pictures_and_pages_of_the_knowledge_server(self):
        for path, ((width, height), rgb) in knowledge.PICTURES.items():
            status, content_type, body = self.get(path)
            self.assertEqual((200, "image/png"), (status, content_type), path)
            self.assertEqual((width, height), struct.unpack(">II", body[16:24]))
        status, content_type, body = self.get("/kbs/jsp/knowledge/related.html")
        self.assertEqual(200, status)
        self.assertIn("相关文章", body.decode("utf-8"))
        self.assertEqual(404, self.get("/kbs/images/other.png")[0])

    def test_portal_shows_the_values_it_got_escaped(self):
        status, content_type, body = self.get(
            "/index.asp?areaID=GZ01&loginName=zhang%3Cb%3E&mobile=13800000000")
        self.assertEqual((200, "text/html; charset=utf-8"), (status, content_type))
        page = body.decode("utf-8")
        self.assertIn("areaID=GZ01", page)
        self.assertIn("loginName=zhang&lt;b&gt;", page)
        self.assertIn("mobile=13800000000", page)
        self.assertIn("areaID=<", self.get("/index.asp?areaID=")[2].decode("utf-8"))
