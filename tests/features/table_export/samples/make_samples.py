#!/usr/bin/env python3
"""Writes the .xls samples: each sheet as a small .xlsx (cell types written
out), then converted by gnumeric's ssconvert to Excel 97 (BIFF8) and, for
one, Excel 95 (BIFF5/7). Run from this folder; needs ssconvert."""
import os, subprocess, sys, tempfile, zipfile
from xml.sax.saxutils import escape

def col(c):
    s = ""
    c += 1
    while c:
        c, r = divmod(c - 1, 26)
        s = chr(65 + r) + s
    return s

def cell(ref, v):
    # ("s", text) inline string, ("n", number), ("d", serial) date, ("b", 0/1) boolean;
    # formulas with their cached value: ("f", ...) number, ("fs", ...) text, ("fb", ...) boolean
    kind = v[0]
    if kind == "s":
        return f'<c r="{ref}" t="inlineStr"><is><t xml:space="preserve">{escape(v[1])}</t></is></c>'
    if kind == "n":
        return f'<c r="{ref}"><v>{v[1]}</v></c>'
    if kind == "d":
        return f'<c r="{ref}" s="1"><v>{v[1]}</v></c>'
    if kind == "f":
        return f'<c r="{ref}"><f>{escape(v[1])}</f><v>{v[2]}</v></c>'
    if kind == "b":
        return f'<c r="{ref}" t="b"><v>{v[1]}</v></c>'
    if kind == "fs":
        return f'<c r="{ref}" t="str"><f>{escape(v[1])}</f><v>{escape(v[2])}</v></c>'
    if kind == "fb":
        return f'<c r="{ref}" t="b"><f>{escape(v[1])}</f><v>{v[2]}</v></c>'
    raise ValueError(kind)

def sheet_xml(rows):
    out = []
    for r, row in rows:
        cells = "".join(cell(f"{col(c)}{r}", v) for c, v in enumerate(row) if v is not None)
        out.append(f'<row r="{r}">{cells}</row>')
    return ('<?xml version="1.0" encoding="UTF-8" standalone="yes"?>'
            '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            f'<sheetData>{"".join(out)}</sheetData></worksheet>')

FILES = {
    "[Content_Types].xml": '<?xml version="1.0" encoding="UTF-8"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types"><Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/><Default Extension="xml" ContentType="application/xml"/><Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/><Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/><Override PartName="/xl/styles.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"/></Types>',
    "_rels/.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/></Relationships>',
    "xl/workbook.xml": '<?xml version="1.0" encoding="UTF-8"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets><sheet name="Sheet1" sheetId="1" r:id="rId1"/></sheets></workbook>',
    "xl/_rels/workbook.xml.rels": '<?xml version="1.0" encoding="UTF-8"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships"><Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/><Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles" Target="styles.xml"/></Relationships>',
    "xl/styles.xml": '<?xml version="1.0" encoding="UTF-8"?><styleSheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><numFmts count="1"><numFmt numFmtId="164" formatCode="yyyy\\-mm\\-dd"/></numFmts><fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts><fills count="1"><fill><patternFill patternType="none"/></fill></fills><borders count="1"><border/></borders><cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs><cellXfs count="2"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/><xf numFmtId="164" fontId="0" fillId="0" borderId="0" xfId="0" applyNumberFormat="1"/></cellXfs></styleSheet>',
}

S = lambda t: ("s", t)
N = lambda n: ("n", n)

SHEETS = {
    "products": [
        (1, [S("Name"), S("Barcode"), S("Price"), S("Cost"), S("Stock"), S("Expiry Date")]),
        (2, [S("Café Latte"), S("0012345678905"), N("12.5"), N("7"), N("3"), ("d", "45366")]),
        (3, [S("شاي أخضر"), N("1234567890123"), N("1250.5"), ("f", "C3/2", "625.25"), N("7"), None]),
        (5, [S("Far Cell"), None, N("-5"), None, None, None, None, None, S("far"),
             ("fs", "UPPER(I5)", "FAR"), ("fb", "C5<0", "1"), ("b", "0")]),
    ],
    "contacts": [
        (1, [S("Name"), S("Phone Number"), S("Email")]),
        (2, [S("Rana Haddad"), S("03123456"), S("rana@example.com")]),
        (3, [S("Karim Saleh"), S("+9613123456"), None]),
    ],
    "empty": [],
}

def write_xlsx(path, rows):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as z:
        for name, text in FILES.items():
            z.writestr(name, text)
        z.writestr("xl/worksheets/sheet1.xml", sheet_xml(rows))

def convert(src, dst, exporter):
    subprocess.run(["ssconvert", "--export-type=" + exporter, src, dst], check=True)

with tempfile.TemporaryDirectory() as tmp:
    for name, rows in SHEETS.items():
        src = os.path.join(tmp, name + ".xlsx")
        write_xlsx(src, rows)
        convert(src, name + ".xls", "Gnumeric_Excel:excel_biff8")
        if name == "products":
            convert(src, "products_biff5.xls", "Gnumeric_Excel:excel_biff7")
