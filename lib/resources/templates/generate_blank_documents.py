#!/usr/bin/env python3
"""Writes the blank Office Open XML documents the documents tab creates from ("Leeres Dokument"):
lib/resources/templates/empty.docx, empty.xlsx and empty.pptx. Each is the smallest package its
application opens: one empty page, one empty sheet, one empty slide. The output is byte-for-byte
reproducible (fixed entry times, fixed order), so running it again changes nothing.

Usage: lib/resources/templates/generate_blank_documents.py [output directory]
"""
import os
import sys
import zipfile
from xml.dom import minidom

FIXED_TIME = (2024, 1, 1, 0, 0, 0)
XML = '<?xml version="1.0" encoding="UTF-8" standalone="yes"?>\n'
REL = "http://schemas.openxmlformats.org/officeDocument/2006/relationships"
PKG_REL = "http://schemas.openxmlformats.org/package/2006/relationships"
CT = "http://schemas.openxmlformats.org/package/2006/content-types"
OFFICE_DOC = REL + "/officeDocument"


def content_types(overrides):
    parts = "".join(f'<Override PartName="{name}" ContentType="{kind}"/>' for name, kind in overrides)
    return (XML + f'<Types xmlns="{CT}">'
            '<Default Extension="rels" ContentType="application/vnd.openxmlformats-package.relationships+xml"/>'
            '<Default Extension="xml" ContentType="application/xml"/>' + parts + '</Types>')


def rels(entries):
    body = "".join(f'<Relationship Id="{rid}" Type="{kind}" Target="{target}"/>' for rid, kind, target in entries)
    return XML + f'<Relationships xmlns="{PKG_REL}">' + body + '</Relationships>'


def docx():
    w = "http://schemas.openxmlformats.org/wordprocessingml/2006/main"
    return [
        ("[Content_Types].xml", content_types([(
            "/word/document.xml",
            "application/vnd.openxmlformats-officedocument.wordprocessingml.document.main+xml")])),
        ("_rels/.rels", rels([("rId1", OFFICE_DOC, "word/document.xml")])),
        ("word/document.xml", XML + f'<w:document xmlns:w="{w}"><w:body><w:p/>'
         '<w:sectPr><w:pgSz w:w="11906" w:h="16838"/>'
         '<w:pgMar w:top="1417" w:right="1417" w:bottom="1134" w:left="1417" w:header="708" w:footer="708" w:gutter="0"/>'
         '</w:sectPr></w:body></w:document>'),
    ]


def xlsx():
    s = "http://schemas.openxmlformats.org/spreadsheetml/2006/main"
    return [
        ("[Content_Types].xml", content_types([
            ("/xl/workbook.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.sheet.main+xml"),
            ("/xl/worksheets/sheet1.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.worksheet+xml"),
            ("/xl/styles.xml", "application/vnd.openxmlformats-officedocument.spreadsheetml.styles+xml"),
        ])),
        ("_rels/.rels", rels([("rId1", OFFICE_DOC, "xl/workbook.xml")])),
        ("xl/workbook.xml", XML + f'<workbook xmlns="{s}" xmlns:r="{REL}"><sheets>'
         '<sheet name="Tabelle1" sheetId="1" r:id="rId1"/></sheets></workbook>'),
        ("xl/_rels/workbook.xml.rels", rels([
            ("rId1", REL + "/worksheet", "worksheets/sheet1.xml"),
            ("rId2", REL + "/styles", "styles.xml"),
        ])),
        ("xl/worksheets/sheet1.xml", XML + f'<worksheet xmlns="{s}"><sheetData/></worksheet>'),
        ("xl/styles.xml", XML + f'<styleSheet xmlns="{s}">'
         '<fonts count="1"><font><sz val="11"/><name val="Calibri"/></font></fonts>'
         '<fills count="2"><fill><patternFill patternType="none"/></fill><fill><patternFill patternType="gray125"/></fill></fills>'
         '<borders count="1"><border><left/><right/><top/><bottom/><diagonal/></border></borders>'
         '<cellStyleXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0"/></cellStyleXfs>'
         '<cellXfs count="1"><xf numFmtId="0" fontId="0" fillId="0" borderId="0" xfId="0"/></cellXfs>'
         '<cellStyles count="1"><cellStyle name="Standard" xfId="0" builtinId="0"/></cellStyles>'
         '</styleSheet>'),
    ]


def pptx():
    p = "http://schemas.openxmlformats.org/presentationml/2006/main"
    a = "http://schemas.openxmlformats.org/drawingml/2006/main"
    ns = f'xmlns:a="{a}" xmlns:r="{REL}" xmlns:p="{p}"'
    empty_tree = ('<p:cSld><p:spTree><p:nvGrpSpPr><p:cNvPr id="1" name=""/><p:cNvGrpSpPr/><p:nvPr/></p:nvGrpSpPr>'
                  '<p:grpSpPr/></p:spTree></p:cSld>')
    colors = ''.join(f'<a:{name}><a:srgbClr val="{value}"/></a:{name}>' for name, value in [
        ("dk1", "000000"), ("lt1", "FFFFFF"), ("dk2", "44546A"), ("lt2", "E7E6E6"), ("accent1", "4472C4"),
        ("accent2", "ED7D31"), ("accent3", "A5A5A5"), ("accent4", "FFC000"), ("accent5", "5B9BD5"),
        ("accent6", "70AD47"), ("hlink", "0563C1"), ("folHlink", "954F72")])
    fill = '<a:solidFill><a:schemeClr val="phClr"/></a:solidFill>'
    line = '<a:ln w="6350"><a:solidFill><a:schemeClr val="phClr"/></a:solidFill></a:ln>'
    theme = (XML + f'<a:theme xmlns:a="{a}" name="Office"><a:themeElements>'
             f'<a:clrScheme name="Office">{colors}</a:clrScheme>'
             '<a:fontScheme name="Office"><a:majorFont><a:latin typeface="Calibri Light"/><a:ea typeface=""/><a:cs typeface=""/></a:majorFont>'
             '<a:minorFont><a:latin typeface="Calibri"/><a:ea typeface=""/><a:cs typeface=""/></a:minorFont></a:fontScheme>'
             f'<a:fmtScheme name="Office"><a:fillStyleLst>{fill * 3}</a:fillStyleLst>'
             f'<a:lnStyleLst>{line * 3}</a:lnStyleLst>'
             '<a:effectStyleLst>' + '<a:effectStyle><a:effectLst/></a:effectStyle>' * 3 + '</a:effectStyleLst>'
             f'<a:bgFillStyleLst>{fill * 3}</a:bgFillStyleLst></a:fmtScheme>'
             '</a:themeElements></a:theme>')
    color_map = ('<p:clrMap bg1="lt1" tx1="dk1" bg2="lt2" tx2="dk2" accent1="accent1" accent2="accent2" '
                 'accent3="accent3" accent4="accent4" accent5="accent5" accent6="accent6" hlink="hlink" folHlink="folHlink"/>')
    pml = "application/vnd.openxmlformats-officedocument.presentationml"
    return [
        ("[Content_Types].xml", content_types([
            ("/ppt/presentation.xml", pml + ".presentation.main+xml"),
            ("/ppt/slideMasters/slideMaster1.xml", pml + ".slideMaster+xml"),
            ("/ppt/slideLayouts/slideLayout1.xml", pml + ".slideLayout+xml"),
            ("/ppt/slides/slide1.xml", pml + ".slide+xml"),
            ("/ppt/theme/theme1.xml", "application/vnd.openxmlformats-officedocument.theme+xml"),
        ])),
        ("_rels/.rels", rels([("rId1", OFFICE_DOC, "ppt/presentation.xml")])),
        ("ppt/presentation.xml", XML + f'<p:presentation {ns}>'
         '<p:sldMasterIdLst><p:sldMasterId id="2147483648" r:id="rId1"/></p:sldMasterIdLst>'
         '<p:sldIdLst><p:sldId id="256" r:id="rId2"/></p:sldIdLst>'
         '<p:sldSz cx="12192000" cy="6858000"/><p:notesSz cx="6858000" cy="9144000"/></p:presentation>'),
        ("ppt/_rels/presentation.xml.rels", rels([
            ("rId1", REL + "/slideMaster", "slideMasters/slideMaster1.xml"),
            ("rId2", REL + "/slide", "slides/slide1.xml"),
            ("rId3", REL + "/theme", "theme/theme1.xml"),
        ])),
        ("ppt/slideMasters/slideMaster1.xml", XML + f'<p:sldMaster {ns}>{empty_tree}{color_map}'
         '<p:sldLayoutIdLst><p:sldLayoutId id="2147483649" r:id="rId1"/></p:sldLayoutIdLst></p:sldMaster>'),
        ("ppt/slideMasters/_rels/slideMaster1.xml.rels", rels([
            ("rId1", REL + "/slideLayout", "../slideLayouts/slideLayout1.xml"),
            ("rId2", REL + "/theme", "../theme/theme1.xml"),
        ])),
        ("ppt/slideLayouts/slideLayout1.xml", XML + f'<p:sldLayout {ns} type="blank">{empty_tree}'
         '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sldLayout>'),
        ("ppt/slideLayouts/_rels/slideLayout1.xml.rels", rels([
            ("rId1", REL + "/slideMaster", "../slideMasters/slideMaster1.xml")])),
        ("ppt/slides/slide1.xml", XML + f'<p:sld {ns}>{empty_tree}'
         '<p:clrMapOvr><a:masterClrMapping/></p:clrMapOvr></p:sld>'),
        ("ppt/slides/_rels/slide1.xml.rels", rels([
            ("rId1", REL + "/slideLayout", "../slideLayouts/slideLayout1.xml")])),
        ("ppt/theme/theme1.xml", theme),
    ]


def write(path, entries):
    with zipfile.ZipFile(path, "w", zipfile.ZIP_DEFLATED) as package:
        for name, text in entries:
            minidom.parseString(text.encode("utf-8"))  # every part is well-formed XML
            info = zipfile.ZipInfo(name, FIXED_TIME)
            info.compress_type = zipfile.ZIP_DEFLATED
            info.external_attr = 0o644 << 16
            package.writestr(info, text.encode("utf-8"))


def main():
    here = os.path.dirname(os.path.abspath(__file__))
    out = sys.argv[1] if len(sys.argv) > 1 else here
    os.makedirs(out, exist_ok=True)
    for ending, entries in (("docx", docx()), ("xlsx", xlsx()), ("pptx", pptx())):
        write(os.path.join(out, "empty." + ending), entries)


if __name__ == "__main__":
    main()
