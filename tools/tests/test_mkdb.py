"""Checks of tools/mkdb.py, the builder of the pre-built database LORVANE_KIV.sqlite.

Each test builds from the project's own schema (and, where said, its own row files and
templates) into a temporary folder and reads the result back with sqlite3.
"""

import json
import os
import sqlite3
import subprocess
import sys
import tempfile
import unittest

TOOLS_DIR = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
PROJECT_ROOT = os.path.dirname(TOOLS_DIR)
sys.path.insert(0, TOOLS_DIR)

import mkdb  # noqa: E402

MKDB = os.path.join(TOOLS_DIR, "mkdb.py")
SCHEMA = os.path.join(PROJECT_ROOT, "resources", "db", "schema.sql")
ROWS = os.path.join(PROJECT_ROOT, "resources", "db", "rows")
TEMPLATES = os.path.join(PROJECT_ROOT, "resources", "templates")

# Every table with its columns in table order, and its key column. The C++ table objects
# read and write these names.
TABLES = {
    "KIV_CL_INTERFACE": ("interfaceCode",
                         ["interfaceCode", "parameterTmp", "protocol", "timeOut"]),
    "KIV_CL_VERSION": ("recordId", ["recordId", "version", "itemId", "updateTime", "userId"]),
    "KIV_CL_VERSION_ITEM": ("itemId", ["itemId", "itemCode", "itemName", "isSystem",
                                       "isPrivate", "className"]),
    "KIV_CL_DIC_ITEM": ("itemId", ["itemId", "dictionaryCode", "itemCode", "itemValue",
                                   "parentId", "sortorder", "isLeaf", "internalCode"]),
    "KIV_CL_OUTSYSTEM": ("systemCode", ["systemCode", "systemName", "uri", "parameter",
                                        "downloadUrl"]),
    "KIV_CL_PARAMETER": ("parameter", ["parameter", "ownerId", "value"]),
    "KIV_CL_CALLBACK": ("recordId", ["recordId", "targetId", "targetType", "className"]),
    "KIV_CL_SKIN": ("skinKey", ["skinId", "skinKey", "skinName", "skinLogo", "xmlFileName",
                                "isSystem"]),
    "KIV_CL_TREE": ("treeId", ["treeId", "sql", "paramter", "idFile", "nameFile",
                               "parentIdFile", "typeFile", "isLeafFile", "image", "fileList"]),
    "KIV_CL_USER": ("userId", ["userId", "userName", "loginName", "password", "postId",
                               "unitId", "unitName", "nativeNetId", "lastLoginTime",
                               "lastLoginOutTime", "mobilePhone", "userRDN"]),
    "KIV_CL_MENU": ("menuId", ["menuId", "menuCode", "menuName", "parentId", "sortOrder",
                               "treeCode", "isLeaf", "linkUri", "parameter", "onlineMode",
                               "isShow", "linkOut", "linkTarget", "userId", "iconName"]),
    "KIV_CL_NETTRAFFIC": ("recordId", ["recordId", "recordDate", "total", "type"]),
    "KIV_CL_ZUR_FAULTCAUSE": ("recordId", ["recordId", "faultCause", "faultCauseName",
                                           "specialtyId", "parentId", "nodeType"]),
}

# Tables whose writers may store the same key twice (whole replies stored as sent, one row
# per entry and user, a sign-in that adds by login name): their key is indexed, not unique.
NON_UNIQUE_KEYS = {"KIV_CL_DIC_ITEM", "KIV_CL_OUTSYSTEM", "KIV_CL_PARAMETER",
                   "KIV_CL_CALLBACK", "KIV_CL_USER", "KIV_CL_MENU"}

LOGIN_TEMPLATE = ("<Root><Header><Time>{{Time}}</Time><ServCode>iphone_login</ServCode>"
                  "<AuthCode>{{AuthCode}}</AuthCode><Operator>{{Operator}}</Operator></Header>"
                  "<Body><service><loginName>{{loginName}}</loginName></service></Body></Root>\n")


def write(path, text, mode="w"):
    os.makedirs(os.path.dirname(path), exist_ok=True)
    with open(path, mode, **({} if "b" in mode else {"encoding": "utf-8"})) as f:
        f.write(text)


class MkdbCase(unittest.TestCase):
    def setUp(self):
        self._tmp = tempfile.TemporaryDirectory()
        self.tmp = self._tmp.name
        self.out = os.path.join(self.tmp, "out", "LORVANE_KIV.sqlite")
        self.templates = os.path.join(self.tmp, "templates")
        self.rows = os.path.join(self.tmp, "rows")

    def tearDown(self):
        self._tmp.cleanup()

    def build(self, rows=None, templates=None, schema=SCHEMA):
        return mkdb.build(self.out, schema, rows or self.rows, templates or self.templates)

    def run_cli(self, *args):
        return subprocess.run([sys.executable, MKDB, *args], capture_output=True, text=True)

    def connect(self):
        conn = sqlite3.connect(self.out)
        self.addCleanup(conn.close)
        return conn

    def folder_entries(self):
        return sorted(os.listdir(os.path.dirname(self.out)))


class SchemaTest(MkdbCase):
    def test_all_tables_with_their_columns_and_keys(self):
        self.build(rows=ROWS)
        conn = self.connect()
        tables = {r[0] for r in conn.execute(
            "SELECT name FROM sqlite_master WHERE type='table'")}
        self.assertEqual(tables, set(TABLES))
        for table, (key, columns) in TABLES.items():
            with self.subTest(table=table):
                info = conn.execute("PRAGMA table_info(%s)" % table).fetchall()
                self.assertEqual([c[1] for c in info], columns)
                self.assertTrue(all(c[2] == "TEXT" for c in info), info)
                primary = [c[1] for c in info if c[5]]
                if table in NON_UNIQUE_KEYS:
                    self.assertEqual(primary, [])
                    self.assertFalse(self.unique_index_columns(conn, table))
                    self.assertIn(key, self.leading_index_columns(conn, table))
                else:
                    self.assertEqual(primary, [key])

    def unique_index_columns(self, conn, table):
        found = []
        for index in conn.execute("PRAGMA index_list(%s)" % table):
            if index[2]:
                found.append(index[1])
        return found

    def leading_index_columns(self, conn, table):
        return {conn.execute("PRAGMA index_info(%s)" % index[1]).fetchone()[2]
                for index in conn.execute("PRAGMA index_list(%s)" % table)}

    def test_menu_rows_of_two_users_share_a_menu_id(self):
        self.build()
        conn = self.connect()
        conn.execute("INSERT INTO KIV_CL_MENU (menuId, menuCode, userId, isShow) "
                     "VALUES ('m1', 'IDM_A', 'u1', '1')")
        conn.execute("INSERT INTO KIV_CL_MENU (menuId, menuCode, userId, isShow) "
                     "VALUES ('m1', 'IDM_A', 'u2', '1')")
        conn.commit()
        self.assertEqual(conn.execute("SELECT userId FROM KIV_CL_MENU WHERE menuId='m1' "
                                      "ORDER BY userId").fetchall(), [("u1",), ("u2",)])

    def test_stored_texts_keep_leading_zeros(self):
        # Declared TEXT, not NUMERIC: a code such as "01" must come back as written.
        self.build()
        conn = self.connect()
        conn.execute("INSERT INTO KIV_CL_VERSION (recordId, userId, version) "
                     "VALUES ('r', '01', '007')")
        self.assertEqual(conn.execute("SELECT userId, version, typeof(version) "
                                      "FROM KIV_CL_VERSION").fetchone(), ("01", "007", "text"))

    def test_unique_keys_refuse_a_second_row(self):
        self.build()
        conn = self.connect()
        conn.execute("INSERT INTO KIV_CL_INTERFACE (interfaceCode) VALUES ('a')")
        with self.assertRaises(sqlite3.IntegrityError):
            conn.execute("INSERT INTO KIV_CL_INTERFACE (interfaceCode) VALUES ('a')")


class TemplateTest(MkdbCase):
    def test_template_file_becomes_an_interface_row(self):
        write(os.path.join(self.templates, "iphone_login.xml"), LOGIN_TEMPLATE)
        rows, templates = self.build()
        self.assertEqual((rows, templates), (0, 1))
        conn = self.connect()
        self.assertEqual(
            conn.execute("SELECT interfaceCode, parameterTmp, protocol, timeOut "
                         "FROM KIV_CL_INTERFACE").fetchall(),
            [("iphone_login", LOGIN_TEMPLATE, "", "")])

    def test_code_with_dots_and_non_ascii_text(self):
        text = ("<Root><Header><ServCode>interfaceBO.changeDispatch_iphone</ServCode></Header>"
                "<Body><service><remark>转派{{remark}}</remark></service></Body></Root>")
        write(os.path.join(self.templates, "interfaceBO.changeDispatch_iphone.xml"), text)
        write(os.path.join(self.templates, "notes.txt"), "not a template")
        self.build()
        self.assertEqual(self.connect().execute(
            "SELECT interfaceCode, parameterTmp FROM KIV_CL_INTERFACE").fetchall(),
            [("interfaceBO.changeDispatch_iphone", text)])

    def test_missing_or_empty_template_folder_gives_an_empty_table(self):
        self.assertEqual(self.build(), (0, 0))
        self.assertEqual(self.connect().execute(
            "SELECT count(*) FROM KIV_CL_INTERFACE").fetchone(), (0,))
        os.makedirs(self.templates)
        self.assertEqual(self.build(), (0, 0))

    def test_project_templates_all_load(self):
        names = sorted(n[:-4] for n in os.listdir(TEMPLATES) if n.endswith(".xml")) \
            if os.path.isdir(TEMPLATES) else []
        self.build(rows=ROWS, templates=TEMPLATES)
        codes = [r[0] for r in self.connect().execute(
            "SELECT interfaceCode FROM KIV_CL_INTERFACE ORDER BY interfaceCode")]
        self.assertEqual(codes, names)

    def test_crlf_line_ends_are_stored_as_lf(self):
        write(os.path.join(self.templates, "iphone_login.xml"),
              LOGIN_TEMPLATE.replace("\n", "\r\n").encode("utf-8"), "wb")
        self.build()
        self.assertEqual(self.connect().execute(
            "SELECT parameterTmp FROM KIV_CL_INTERFACE").fetchone(), (LOGIN_TEMPLATE,))

    def assert_template_refused(self, name, content, words):
        write(os.path.join(self.templates, name), content, "wb")
        with self.assertRaises(mkdb.BuildError) as caught:
            self.build()
        for word in words:
            self.assertIn(word, str(caught.exception))

    def test_broken_templates_are_refused(self):
        cases = [
            ("iphone_login.xml", b"<Root><Header></Root>", ["iphone_login.xml", "well-formed"]),
            ("iphone_login.xml", b"  \n", ["empty"]),
            ("iphone_login.xml", b"<Root>\xff</Root>", ["UTF-8"]),
            ("iphone_feedback.xml", LOGIN_TEMPLATE.encode(), ["ServCode", "iphone_feedback"]),
            (".xml", b"<Root/>", ["interface code"]),
        ]
        for name, content, words in cases:
            with self.subTest(name=name, content=content):
                for n in os.listdir(self.templates) if os.path.isdir(self.templates) else []:
                    os.remove(os.path.join(self.templates, n))
                self.assert_template_refused(name, content, words)
                self.assertFalse(os.path.exists(self.out))


class RowFileTest(MkdbCase):
    def test_rows_load_in_order_and_absent_columns_are_empty_texts(self):
        write(os.path.join(self.rows, "KIV_CL_SKIN.json"), json.dumps([
            {"skinKey": "default", "skinName": "默认", "isSystem": "1"},
            {"skinKey": "blue", "skinName": "O'Blue", "xmlFileName": "blue.xml"},
        ], ensure_ascii=False))
        write(os.path.join(self.rows, "KIV_CL_TREE.json"), "[]")
        self.assertEqual(self.build(), (2, 0))
        self.assertEqual(self.connect().execute(
            "SELECT skinId, skinKey, skinName, skinLogo, xmlFileName, isSystem "
            "FROM KIV_CL_SKIN ORDER BY rowid").fetchall(),
            [("", "default", "默认", "", "", "1"), ("", "blue", "O'Blue", "", "blue.xml", "")])

    def test_project_row_files_load(self):
        self.build(rows=ROWS)

    def assert_rows_refused(self, name, text, words):
        write(os.path.join(self.rows, name), text)
        try:
            with self.assertRaises(mkdb.BuildError) as caught:
                self.build()
            for word in words:
                self.assertIn(word, str(caught.exception))
        finally:
            os.remove(os.path.join(self.rows, name))

    def test_faulty_row_files_are_refused(self):
        cases = [
            ("KIV_CL_NOSUCH.json", "[]", ["KIV_CL_NOSUCH"]),
            ("KIV_CL_SKIN.json", '[{"skinKey": "a", "colour": "x"}]', ["colour"]),
            ("KIV_CL_SKIN.json", '[{"skinKey": "a", "isSystem": 1}]', ["isSystem", "text"]),
            ("KIV_CL_SKIN.json", '[{"skinKey": null}]', ["skinKey", "text"]),
            ("KIV_CL_SKIN.json", '{"skinKey": "a"}', ["array"]),
            ("KIV_CL_SKIN.json", '[["a"]]', ["row 1"]),
            ("KIV_CL_SKIN.json", '[{"skinKey": "a"', ["JSON"]),
            ("KIV_CL_SKIN.json", '[{"skinKey": "a"}, {"skinKey": "a"}]', ["row 2", "UNIQUE"]),
        ]
        for name, text, words in cases:
            with self.subTest(name=name, text=text):
                self.assert_rows_refused(name, text, words)
                self.assertFalse(os.path.exists(self.out))

    def test_template_clashing_with_a_shipped_interface_row_is_refused(self):
        write(os.path.join(self.rows, "KIV_CL_INTERFACE.json"),
              '[{"interfaceCode": "iphone_login", "parameterTmp": "<Root/>"}]')
        write(os.path.join(self.templates, "iphone_login.xml"), LOGIN_TEMPLATE)
        with self.assertRaises(mkdb.BuildError) as caught:
            self.build()
        self.assertIn("iphone_login", str(caught.exception))


class OutputTest(MkdbCase):
    def test_same_inputs_give_the_same_bytes(self):
        write(os.path.join(self.templates, "iphone_login.xml"), LOGIN_TEMPLATE)
        self.build(rows=ROWS)
        with open(self.out, "rb") as f:
            first = f.read()
        os.remove(self.out)
        self.build(rows=ROWS)
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), first)

    def test_failed_build_keeps_the_previous_file_and_leaves_no_temporary(self):
        write(os.path.join(self.templates, "iphone_login.xml"), LOGIN_TEMPLATE)
        self.build()
        with open(self.out, "rb") as f:
            before = f.read()
        write(os.path.join(self.templates, "iphone_feedback.xml"), "<Root>")
        with self.assertRaises(mkdb.BuildError):
            self.build()
        with open(self.out, "rb") as f:
            self.assertEqual(f.read(), before)
        self.assertEqual(self.folder_entries(), ["LORVANE_KIV.sqlite"])

    def test_rebuild_replaces_the_previous_file(self):
        write(os.path.join(self.templates, "iphone_login.xml"), LOGIN_TEMPLATE)
        self.build()
        os.remove(os.path.join(self.templates, "iphone_login.xml"))
        self.build()
        self.assertEqual(self.connect().execute(
            "SELECT count(*) FROM KIV_CL_INTERFACE").fetchone(), (0,))
        self.assertEqual(self.folder_entries(), ["LORVANE_KIV.sqlite"])

    def test_schema_faults_are_refused(self):
        broken = os.path.join(self.tmp, "broken.sql")
        write(broken, "CREATE TABLE KIV_CL_INTERFACE (interfaceCode TEXT,\n")
        with self.assertRaises(mkdb.BuildError) as caught:
            self.build(schema=broken)
        self.assertIn("broken.sql", str(caught.exception))
        with self.assertRaises(mkdb.BuildError) as caught:
            self.build(schema=os.path.join(self.tmp, "missing.sql"))
        self.assertIn("missing.sql", str(caught.exception))
        without_interface = os.path.join(self.tmp, "other.sql")
        write(without_interface, "CREATE TABLE KIV_CL_USER (userId TEXT);\n")
        with self.assertRaises(mkdb.BuildError) as caught:
            self.build(schema=without_interface)
        self.assertIn("KIV_CL_INTERFACE", str(caught.exception))
        self.assertFalse(os.path.exists(self.out))


class CommandLineTest(MkdbCase):
    def test_success_and_failure_exit_codes(self):
        write(os.path.join(self.templates, "iphone_login.xml"), LOGIN_TEMPLATE)
        done = self.run_cli("--schema", SCHEMA, "--rows", self.rows,
                            "--templates", self.templates, "--output", self.out)
        self.assertEqual(done.returncode, 0, done.stderr)
        self.assertIn("1 request templates", done.stdout)
        self.assertTrue(os.path.isfile(self.out))

        write(os.path.join(self.templates, "iphone_feedback.xml"), "<Root>")
        failed = self.run_cli("--quiet", "--schema", SCHEMA, "--rows", self.rows,
                              "--templates", self.templates, "--output", self.out)
        self.assertEqual(failed.returncode, 1)
        self.assertIn("mkdb: error:", failed.stderr)
        self.assertIn("iphone_feedback.xml", failed.stderr)
        self.assertEqual(failed.stdout, "")


if __name__ == "__main__":
    unittest.main()
