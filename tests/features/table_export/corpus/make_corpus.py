#!/usr/bin/env python3
"""Writes the malformed-import corpus: small CSV, .xlsx and .xls files each
broken in one way a reader must survive (refuse with a clear message, or
read what is there), standard library only. Run from this folder; re-running
rewrites them all. The .xls ones start from ../samples/products.xls."""
import io, os, struct, zipfile

def write(name, data):
    with open(name, "wb") as f:
        f.write(data)

# CSV ---------------------------------------------------------------------
write("csv_unclosed_quote.csv", b'name,barcode\nTea,1\n"Coffee,2\nMilk,3\n')
write("csv_nul_bytes.csv", b"name,barcode\nTe\x00a,1\n\x00\x00\x00,2\n")
write("csv_bad_utf8.csv", b"name,barcode\n\xff\xfe\xc3(,1\n\xed\xa0\x80,2\n")
write("csv_bom_only.csv", b"\xef\xbb\xbf")
write("csv_quote_in_field.csv", b'name,barcode\nT"e"a,1\n"a""b"c,2\n')
write("csv_cr_only.csv", b"name,barcode\rTea,1\rCoffee,2\r")
write("csv_too_many_columns.csv", b"name" + b"," * 20000 + b"\nTea,1\n")
write("csv_ragged.csv", b"name,barcode,price\nTea\nCoffee,2,3,4,5,6\n,,\n")

# .xlsx -------------------------------------------------------------------
CT = ('<?xml version="1.0"?><Types xmlns="http://schemas.openxmlformats.org/package/2006/content-types">'
      '<Override PartName="/xl/workbook.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"/>'
      '<Override PartName="/xl/worksheets/sheet1.xml" ContentType="application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"/>'
      '</Types>')
RELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
        '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument" Target="xl/workbook.xml"/>'
        '</Relationships>')
WB = ('<?xml version="1.0"?><workbook xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" '
      'xmlns:r="http://schemas.openxmlformats.org/officeDocument/2006/relationships"><sheets>'
      '<sheet name="S" sheetId="1" r:id="rId1"/></sheets></workbook>')
WBRELS = ('<?xml version="1.0"?><Relationships xmlns="http://schemas.openxmlformats.org/package/2006/relationships">'
          '<Relationship Id="rId1" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/worksheet" Target="worksheets/sheet1.xml"/>'
          '<Relationship Id="rId2" Type="http://schemas.openxmlformats.org/officeDocument/2006/relationships/sharedStrings" Target="sharedStrings.xml"/>'
          '</Relationships>')

def sheet(rows):
    return ('<?xml version="1.0"?><worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main">'
            '<sheetData>' + rows + '</sheetData></worksheet>')

HEAD = ('<row r="1"><c r="A1" t="inlineStr"><is><t>name</t></is></c>'
        '<c r="B1" t="inlineStr"><is><t>barcode</t></is></c></row>')

def xlsx(name, sheet_xml, shared=None, drop=(), extra=None):
    buf = io.BytesIO()
    with zipfile.ZipFile(buf, "w", zipfile.ZIP_DEFLATED) as z:
        parts = {"[Content_Types].xml": CT, "_rels/.rels": RELS, "xl/workbook.xml": WB,
                 "xl/_rels/workbook.xml.rels": WBRELS, "xl/worksheets/sheet1.xml": sheet_xml}
        if shared is not None:
            parts["xl/sharedStrings.xml"] = shared
        parts.update(extra or {})
        for part, text in parts.items():
            if part not in drop:
                z.writestr(part, text)
    write(name, buf.getvalue())

ok_row = '<row r="2"><c r="A2" t="inlineStr"><is><t>Tea</t></is></c><c r="B2"><v>1</v></c></row>'
xlsx("xlsx_no_workbook.xlsx", sheet(HEAD + ok_row), drop=("xl/workbook.xml",))
xlsx("xlsx_no_sheet.xlsx", sheet(HEAD), drop=("xl/worksheets/sheet1.xml",))
xlsx("xlsx_broken_xml.xlsx", sheet(HEAD + '<row r="2"><c r="A2" t="inlineStr"><is><t>Tea</is></c>'))
xlsx("xlsx_shared_index_out_of_range.xlsx", sheet(HEAD + '<row r="2"><c r="A2" t="s"><v>99</v></c></row>'),
     shared='<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main" count="1" uniqueCount="1"><si><t>x</t></si></sst>')
xlsx("xlsx_shared_index_negative.xlsx", sheet(HEAD + '<row r="2"><c r="A2" t="s"><v>-1</v></c></row>'),
     shared='<?xml version="1.0"?><sst xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><si><t>x</t></si></sst>')
xlsx("xlsx_far_column.xlsx", sheet(HEAD + '<row r="2"><c r="ZZZZZZ2" t="inlineStr"><is><t>far</t></is></c></row>'))
xlsx("xlsx_far_row.xlsx", sheet(HEAD + '<row r="99999999"><c r="A99999999" t="inlineStr"><is><t>x</t></is></c></row>'))
xlsx("xlsx_bad_reference.xlsx", sheet(HEAD + '<row r="2"><c r="2A" t="inlineStr"><is><t>x</t></is></c></row>'))
xlsx("xlsx_entity_bomb.xlsx",
     '<?xml version="1.0"?><!DOCTYPE w [<!ENTITY a "aaaaaaaaaa"><!ENTITY b "&a;&a;&a;&a;&a;&a;&a;&a;&a;&a;">'
     '<!ENTITY c "&b;&b;&b;&b;&b;&b;&b;&b;&b;&b;"><!ENTITY d "&c;&c;&c;&c;&c;&c;&c;&c;&c;&c;">]>'
     '<worksheet xmlns="http://schemas.openxmlformats.org/spreadsheetml/2006/main"><sheetData>' + HEAD +
     '<row r="2"><c r="A2" t="inlineStr"><is><t>&d;&d;&d;&d;</t></is></c></row></sheetData></worksheet>')
write("xlsx_not_a_zip.xlsx", b"PK\x03\x04" + b"\x00" * 60 + b"name,barcode\nTea,1\n")
with open("xlsx_no_workbook.xlsx", "rb") as f:
    whole = f.read()
write("xlsx_cut.xlsx", whole[: len(whole) // 2])

# .xls ----------------------------------------------------------------------
with open(os.path.join("..", "samples", "products.xls"), "rb") as f:
    xls = bytearray(f.read())
write("xls_header_only.xls", bytes(xls[:512]))
write("xls_cut_in_a_sector.xls", bytes(xls[:1536 + 100]))
bad_fat = bytearray(xls)
struct.pack_into("<I", bad_fat, 0x4C, 0x7FFFFFF0)  # the first FAT sector far outside the file
write("xls_fat_outside.xls", bytes(bad_fat))
loop = bytearray(xls)
struct.pack_into("<I", loop, 0x30, 0)  # the directory starts at sector 0, a FAT sector
write("xls_directory_in_fat.xls", bytes(loop))
sizes = bytearray(xls)
struct.pack_into("<H", sizes, 0x1E, 30)  # a sector of 2^30 bytes
write("xls_huge_sector.xls", bytes(sizes))
scribbled = bytearray(xls)
for i in range(1024, len(scribbled), 7):
    scribbled[i] ^= 0xA5
write("xls_scribbled_records.xls", bytes(scribbled))
write("xls_magic_only.xls", b"\xd0\xcf\x11\xe0\xa1\xb1\x1a\xe1" + b"\xff" * 504)
