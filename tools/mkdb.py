#!/usr/bin/env python3
"""Builds the pre-built database LORVANE_KIV.sqlite that ships with the client.

Inputs, read in this order:
  1. the schema (resources/db/schema.sql), run on an empty database;
  2. the row files (resources/db/rows/<TABLE>.json), in file-name order: each holds a
     JSON array of objects mapping column names of that table to texts; a column that an
     object leaves out is stored as the empty text, as the client itself writes it;
  3. the request templates (resources/templates/<interface code>.xml), in file-name order:
     one row of KIV_CL_INTERFACE per file, the code in "interfaceCode", the template text
     in "parameterTmp", "protocol" and "timeOut" empty. A missing or empty folder adds
     no row.

The same inputs always give the same bytes. The database is written to a temporary file
beside the output and renamed over it only when complete, so a failed build never leaves
a half-built database behind. Any error ends the program with a message and exit code 1.

Python 3 standard library only.
"""

import argparse
import json
import os
import sqlite3
import sys
import xml.etree.ElementTree as ElementTree

PROJECT_ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
DEFAULT_SCHEMA = os.path.join(PROJECT_ROOT, "resources", "db", "schema.sql")
DEFAULT_ROWS = os.path.join(PROJECT_ROOT, "resources", "db", "rows")
DEFAULT_TEMPLATES = os.path.join(PROJECT_ROOT, "resources", "templates")

INTERFACE_TABLE = "KIV_CL_INTERFACE"
ROW_SUFFIX = ".json"
TEMPLATE_SUFFIX = ".xml"


class BuildError(Exception):
    """A fault in the inputs or in writing the database; its text is the message shown."""


def quote_identifier(name):
    return '"' + name.replace('"', '""') + '"'


def read_text(path, what):
    """The UTF-8 text of a file, line ends normalised to LF (as the test back office reads
    the same files)."""
    try:
        with open(path, encoding="utf-8", newline=None) as f:
            return f.read()
    except UnicodeDecodeError as e:
        raise BuildError("%s %s is not UTF-8 text: %s" % (what, path, e)) from None
    except OSError as e:
        raise BuildError("cannot read %s %s: %s" % (what, path, e.strerror or e)) from None


def list_files(folder, suffix):
    """The regular files of the folder whose names end with the suffix, sorted by name;
    an empty list when the folder does not exist."""
    if not os.path.exists(folder):
        return []
    if not os.path.isdir(folder):
        raise BuildError("%s is not a folder" % folder)
    try:
        names = sorted(os.listdir(folder))
    except OSError as e:
        raise BuildError("cannot list %s: %s" % (folder, e.strerror or e)) from None
    return [os.path.join(folder, n) for n in names
            if n.endswith(suffix) and os.path.isfile(os.path.join(folder, n))]


def table_columns(conn, table):
    """The column names of a table of the schema, in table order; None when there is no
    such table."""
    found = conn.execute("SELECT 1 FROM sqlite_master WHERE type='table' AND name=?",
                         (table,)).fetchone()
    if found is None:
        return None
    return [row[1] for row in conn.execute("PRAGMA table_info(%s)" % quote_identifier(table))]


def insert_row(conn, table, columns, values, where):
    """Inserts one row; every column of the table gets a value, the empty text where the
    row gives none."""
    names = ", ".join(quote_identifier(c) for c in columns)
    marks = ", ".join("?" for _ in columns)
    try:
        conn.execute("INSERT INTO %s (%s) VALUES (%s)" % (quote_identifier(table), names, marks),
                     [values.get(c, "") for c in columns])
    except sqlite3.Error as e:
        raise BuildError("%s: cannot insert into %s: %s" % (where, table, e)) from None


def load_schema(conn, path):
    schema = read_text(path, "schema")
    if not schema.strip():
        raise BuildError("schema %s is empty" % path)
    try:
        conn.executescript(schema)
    except sqlite3.Error as e:
        raise BuildError("schema %s: %s" % (path, e)) from None


def load_row_file(conn, path):
    """Inserts the rows of one row file; answers how many."""
    table = os.path.basename(path)[:-len(ROW_SUFFIX)]
    columns = table_columns(conn, table)
    if columns is None:
        raise BuildError("row file %s names no table of the schema (%r)" % (path, table))
    try:
        rows = json.loads(read_text(path, "row file"))
    except json.JSONDecodeError as e:
        raise BuildError("row file %s is not valid JSON: %s" % (path, e)) from None
    if not isinstance(rows, list):
        raise BuildError("row file %s must hold a JSON array of rows" % path)
    for index, row in enumerate(rows):
        where = "row file %s, row %d" % (path, index + 1)
        if not isinstance(row, dict):
            raise BuildError("%s: a row must be a JSON object of column texts" % where)
        unknown = sorted(set(row) - set(columns))
        if unknown:
            raise BuildError("%s: %s has no column %s" % (where, table, ", ".join(unknown)))
        for column, value in row.items():
            if not isinstance(value, str):
                raise BuildError("%s: the value of %s must be a text (leave the column out "
                                 "for the empty text)" % (where, column))
        insert_row(conn, table, columns, row, where)
    return len(rows)


def check_template(path, code, text):
    """A template must be a well-formed document whose header names its own code."""
    if not code:
        raise BuildError("template %s: the file name gives no interface code" % path)
    if not text.strip():
        raise BuildError("template %s is empty" % path)
    try:
        root = ElementTree.fromstring(text)
    except ElementTree.ParseError as e:
        raise BuildError("template %s is not well-formed XML: %s" % (path, e)) from None
    serv_code = root.find("./Header/ServCode")
    if serv_code is not None and (serv_code.text or "") != code:
        raise BuildError("template %s: its ServCode %r is not its interface code %r"
                         % (path, serv_code.text or "", code))


def load_templates(conn, folder):
    """Inserts one KIV_CL_INTERFACE row per template file; answers how many."""
    columns = table_columns(conn, INTERFACE_TABLE)
    if columns is None:
        raise BuildError("the schema has no table %s for the request templates" % INTERFACE_TABLE)
    for needed in ("interfaceCode", "parameterTmp"):
        if needed not in columns:
            raise BuildError("table %s has no column %s" % (INTERFACE_TABLE, needed))
    files = list_files(folder, TEMPLATE_SUFFIX)
    for path in files:
        code = os.path.basename(path)[:-len(TEMPLATE_SUFFIX)]
        text = read_text(path, "template")
        check_template(path, code, text)
        insert_row(conn, INTERFACE_TABLE, columns,
                   {"interfaceCode": code, "parameterTmp": text}, "template %s" % path)
    return len(files)


def build_into(db_path, schema, rows_dir, templates_dir):
    conn = sqlite3.connect(db_path, isolation_level=None)
    try:
        conn.execute("PRAGMA journal_mode=DELETE")
        load_schema(conn, schema)
        conn.execute("BEGIN")
        row_count = sum(load_row_file(conn, p) for p in list_files(rows_dir, ROW_SUFFIX))
        template_count = load_templates(conn, templates_dir)
        conn.execute("COMMIT")
        # Rewrites the file compactly, so that its bytes depend only on its content.
        conn.execute("VACUUM")
        problem = conn.execute("PRAGMA integrity_check").fetchone()[0]
        if problem != "ok":
            raise BuildError("the built database fails its integrity check: %s" % problem)
    except sqlite3.Error as e:
        raise BuildError("database error: %s" % e) from None
    finally:
        conn.close()
    return row_count, template_count


def remove_quietly(path):
    for p in (path, path + "-journal"):
        try:
            os.remove(p)
        except FileNotFoundError:
            pass


def build(output, schema=DEFAULT_SCHEMA, rows_dir=DEFAULT_ROWS, templates_dir=DEFAULT_TEMPLATES):
    """Builds the database at output; answers (rows loaded, templates loaded). Raises
    BuildError, leaving any earlier file at output untouched."""
    out_dir = os.path.dirname(os.path.abspath(output))
    try:
        os.makedirs(out_dir, exist_ok=True)
    except OSError as e:
        raise BuildError("cannot create the folder %s: %s" % (out_dir, e.strerror or e)) from None
    if os.path.isdir(output):
        raise BuildError("output %s is a folder" % output)
    temp = os.path.join(out_dir, ".%s.%d.tmp" % (os.path.basename(output), os.getpid()))
    remove_quietly(temp)
    try:
        counts = build_into(temp, schema, rows_dir, templates_dir)
        os.replace(temp, output)
    except OSError as e:
        remove_quietly(temp)
        raise BuildError("cannot write %s: %s" % (output, e.strerror or e)) from None
    except BaseException:
        remove_quietly(temp)
        raise
    return counts


def main(argv=None):
    parser = argparse.ArgumentParser(description="Build the pre-built database LORVANE_KIV.sqlite.")
    parser.add_argument("-o", "--output", required=True, help="the database file to write")
    parser.add_argument("--schema", default=DEFAULT_SCHEMA, help="schema file (CREATE statements)")
    parser.add_argument("--rows", default=DEFAULT_ROWS, help="folder of <TABLE>.json row files")
    parser.add_argument("--templates", default=DEFAULT_TEMPLATES,
                        help="folder of <interface code>.xml request templates")
    parser.add_argument("-q", "--quiet", action="store_true", help="print nothing on success")
    args = parser.parse_args(argv)
    try:
        rows, templates = build(args.output, args.schema, args.rows, args.templates)
    except BuildError as e:
        print("mkdb: error: %s" % e, file=sys.stderr)
        return 1
    if not args.quiet:
        print("mkdb: wrote %s (%d rows, %d request templates)" % (args.output, rows, templates))
    return 0


if __name__ == "__main__":
    sys.exit(main())
