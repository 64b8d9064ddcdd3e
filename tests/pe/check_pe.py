#!/usr/bin/python3
"""Checks nuvo.exe or nuvop.exe as built, from the file itself: the image must
load on 32-bit Windows XP, need nothing but Windows, carry the version
resource, and hold the failure report's texts as Shift_JIS bytes.

Usage: check_pe.py EXE RC SCREEN_TEXTS XP_API_DIR VERSION

RC is the program's resource script (nuvo.rc or nuvop.rc): its name picks the
version strings the image must hold. SCREEN_TEXTS is the UTF-8 source of the
program's texts (src/command/screen_texts.txt), whose report entries must be
the fixed texts below and stand in the image in code page 932, while the
image has no string table: texts that the system hands out in the ANSI code
page would turn into "?" outside code page 932. VERSION is the project's
(major.minor), which both version numbers must hold as major.minor.0.0.

Prints one line per fault and exits 1 when there is any.
"""

import pathlib
import re
import sys

import pefile

LANG_JAPANESE = 0x0411
UNICODE_CODEPAGE = 1200

# What the version resource must hold, as Windows Explorer shows it: the same
# in both programs, and each program's own.
VERSION_STRINGS = {
    "CompanyName": "nuvo developers",
    "LegalCopyright": "Copyright (C) 2026 nuvo developers",
}
PROGRAM_STRINGS = {
    "nuvo": {
        "InternalName": "nuvo",
        "ProductName": "nuvo",
        "OriginalFilename": "nuvo.exe",
        "FileDescription": "コマンドプロンプトで動作するクリップボードコピーツール",
        "Comments": "コマンドプロンプトで動作し、リダイレクト内容をクリップボードにコピーするツール",
    },
    "nuvop": {
        "InternalName": "nuvop",
        "ProductName": "nuvop",
        "OriginalFilename": "nuvop.exe",
        "FileDescription": "コマンドプロンプトで動作するクリップボード出力ツール",
        "Comments": "コマンドプロンプトで動作し、クリップボードのテキストを標準出力に書き出すツール",
    },
}
# The project's version as the fixed file info holds it, and as text; set
# from the command line.
VERSION_NUMBERS = (0, 0)
VERSION_TEXT = ""

# Runtime DLLs of the toolchain: linked statically, they must never be needed.
TOOLCHAIN_DLL_PREFIXES = ("libgcc", "libstdc++", "libwinpthread", "libssp", "libatomic")

# The report's fixed texts, by their entry in the texts' source; the source
# must not drift from them, nor the image from it.
FIXED_STRINGS = {
    "kReportTemplate": "%s がモジュール %s の %p で発生しました。",
    "kReportOutOfMemory": "メモリが足りません",
    "kReportClipboardBusy": "クリップボードを開くことができません",
    "kReportFileNotFound": "ファイルが見つかりません",
    "kReportInvalidName": "ファイル名の指定が間違っています",
    "kReportTooManyOpen": "オープンしたファイルが多すぎます",
    "kReportAccessDenied": "ファイルへのアクセスが拒否されました",
    "kReportReadPastEnd": "ファイルの末尾以降を読み込みました",
    "kReportDiskFull": "ディスクがいっぱいです",
    "kReportNotNumeric": "入力値が数値ではありません",
    "kReportIoOther": "I/O エラー (%d)",
    # Faults raised by the processor or the system.
    "kReportAccessViolation": "アクセス違反です",
    "kReportStackOverflow": "スタックオーバーフローです",
    "kReportExternalException": "外部例外 %08X",
    # A text that the clipboard lists but whose owner does not hand it over.
    "kReportTextNotDelivered": "クリップボードの所有者からテキストを受け取ることができません",
    # The same of a file list.
    "kReportFilesNotDelivered": "クリップボードの所有者からファイルの一覧を受け取ることができません",
    # A file list whose block another program made wrong.
    "kReportFilesUnreadable": "クリップボードのファイルの一覧が壊れているため読み取ることができません",
    # nuvop /P: no picture, one that cannot be read, a console, an owner that declines.
    "kReportNoPicture": "クリップボードに画像がありません",
    "kReportPictureUnreadable": "クリップボードの画像を読み取ることができません",
    "kReportPictureToConsole": "画像は画面に書き出すことができません",
    "kReportPictureNotDelivered": "クリップボードの所有者から画像を受け取ることができません",
    # nuvo: a whole picture file piped in that the codec cannot decode.
    "kReportPictureUndecodable": "パイプで渡された画像を読み込むことができません",
    # A block (HTML, RTF) whose owner does not hand it over, as the fetch says it.
    "kReportDataNotDelivered": "クリップボードの所有者からデータを受け取ることができません",
    # nuvop /M, /D, /R: none there, a header that does not hold, an owner that declines.
    "kReportNoHtml": "クリップボードに HTML がありません",
    "kReportHtmlUnreadable": "クリップボードの HTML が壊れているため読み取ることができません",
    "kReportHtmlNotDelivered": "クリップボードの所有者から HTML を受け取ることができません",
    "kReportNoRtf": "クリップボードに RTF がありません",
    "kReportRtfNotDelivered": "クリップボードの所有者から RTF を受け取ることができません",
}


class Faults:
    def __init__(self):
        self.lines = []

    def add(self, text):
        self.lines.append(text)


def check_header(pe, faults):
    if pe.FILE_HEADER.Machine != pefile.MACHINE_TYPE["IMAGE_FILE_MACHINE_I386"]:
        faults.add(f"machine is 0x{pe.FILE_HEADER.Machine:04X}, not i386 (0x014C)")
    if pe.OPTIONAL_HEADER.Magic != pefile.OPTIONAL_HEADER_MAGIC_PE:
        faults.add(f"optional header magic is 0x{pe.OPTIONAL_HEADER.Magic:X}, not PE32 (0x10B)")
    subsystem = pe.OPTIONAL_HEADER.Subsystem
    if subsystem != pefile.SUBSYSTEM_TYPE["IMAGE_SUBSYSTEM_WINDOWS_CUI"]:
        faults.add(f"subsystem is {subsystem}, not the Windows console (3)")
    for what, major, minor in (
        ("subsystem version", pe.OPTIONAL_HEADER.MajorSubsystemVersion,
         pe.OPTIONAL_HEADER.MinorSubsystemVersion),
        ("OS version", pe.OPTIONAL_HEADER.MajorOperatingSystemVersion,
         pe.OPTIONAL_HEADER.MinorOperatingSystemVersion),
    ):
        if (major, minor) > (5, 1):
            faults.add(f"{what} is {major}.{minor:02d}; Windows XP loads 5.01 at most")
    if not pe.FILE_HEADER.Characteristics & pefile.IMAGE_CHARACTERISTICS[
            "IMAGE_FILE_LARGE_ADDRESS_AWARE"]:
        faults.add("the image is not large-address-aware: input is limited to 2 GiB of address space")


def read_export_lists(xp_api_dir):
    lists = {}
    for path in sorted(pathlib.Path(xp_api_dir).glob("*.txt")):
        lists[path.stem.lower() + ".dll"] = set(path.read_text(encoding="ascii").split())
    return lists


def check_imports(pe, xp_exports, faults):
    entries = list(getattr(pe, "DIRECTORY_ENTRY_IMPORT", []))
    entries += list(getattr(pe, "DIRECTORY_ENTRY_DELAY_IMPORT", []))
    if not entries:
        faults.add("no import table found")
    for entry in entries:
        dll = entry.dll.decode("ascii", "replace")
        key = dll.lower()
        if key.startswith(TOOLCHAIN_DLL_PREFIXES):
            faults.add(f"needs {dll}, a toolchain runtime DLL that is not part of Windows "
                       "(link it statically)")
            continue
        if key not in xp_exports:
            faults.add(f"imports from {dll}, which is not a Windows XP DLL of the export lists")
            continue
        exports = xp_exports[key]
        for imported in entry.imports:
            if imported.name is None:
                faults.add(f"imports ordinal {imported.ordinal} from {dll}; "
                           "only imports by name can be checked against XP")
            elif imported.name.decode("ascii", "replace") not in exports:
                faults.add(f"imports {dll}!{imported.name.decode('ascii', 'replace')}, "
                           "which 32-bit Windows XP SP3 does not export")


def resource_languages(pe, type_id):
    languages = []
    if not hasattr(pe, "DIRECTORY_ENTRY_RESOURCE"):
        return languages
    for entry in pe.DIRECTORY_ENTRY_RESOURCE.entries:
        if entry.id == type_id:
            for name in entry.directory.entries:
                for language in name.directory.entries:
                    languages.append((name.id, language))
    return languages


def check_version(pe, program, faults):
    if not resource_languages(pe, pefile.RESOURCE_TYPE["RT_VERSION"]):
        faults.add("no version resource")
        return
    for _, language in resource_languages(pe, pefile.RESOURCE_TYPE["RT_VERSION"]):
        if language.id != LANG_JAPANESE:
            faults.add(f"version resource is stored under language 0x{language.id:04X}, "
                       "not Japanese (0x0411)")

    if not getattr(pe, "VS_FIXEDFILEINFO", None):
        faults.add("version resource has no fixed file info (VS_FIXEDFILEINFO)")
    else:
        fixed = pe.VS_FIXEDFILEINFO[0]
        for what, ms, ls in (("FileVersion", fixed.FileVersionMS, fixed.FileVersionLS),
                             ("ProductVersion", fixed.ProductVersionMS, fixed.ProductVersionLS)):
            if (ms, ls) != VERSION_NUMBERS:
                faults.add(f"fixed {what} is {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}, "
                           f"not {VERSION_TEXT}")

    tables = []
    translations = []
    for file_info in getattr(pe, "FileInfo", []):
        for block in file_info:
            if block.Key == b"StringFileInfo":
                tables.extend(block.StringTable)
            elif block.Key == b"VarFileInfo":
                for var in block.Var:
                    translations.extend(var.entry.get(b"Translation", "").split())
    japanese = [t for t in tables if int(t.LangID[:4], 16) == LANG_JAPANESE]
    if not japanese:
        found = ", ".join(t.LangID.decode() for t in tables) or "none"
        faults.add(f"no Japanese (0411) string table in the version resource (found: {found})")
    for table in japanese:
        codepage = int(table.LangID[4:], 16)
        if codepage != UNICODE_CODEPAGE:
            faults.add(f"version string table {table.LangID.decode()} names code page "
                       f"{codepage}, not Unicode (1200)")
        values = {k.decode("utf-8"): v.decode("utf-8", "replace") for k, v in table.entries.items()}
        for key, expected in {**VERSION_STRINGS, **PROGRAM_STRINGS[program]}.items():
            if key not in values:
                faults.add(f"version resource lacks {key} (want {expected!r})")
            elif values[key] != expected:
                faults.add(f"version resource {key} is {values[key]!r}, want {expected!r}")
    if translations and int(translations[0], 16) != LANG_JAPANESE:
        faults.add(f"version Translation names language {translations[0]}, not 0x0411")
    if not translations:
        faults.add("version resource has no Translation entry")


def source_report_texts(texts_path):
    """The report's entries of the texts' source: name -> text."""
    entry = re.compile(r'^(kReport[A-Za-z0-9]*) = "(.*)"$', re.M)
    return dict(entry.findall(texts_path.read_text(encoding="utf-8")))


def check_report_texts(pe, texts_path, faults):
    source = source_report_texts(texts_path)
    for name, text in FIXED_STRINGS.items():
        if name not in source:
            faults.add(f"{name} is not in {texts_path}; its fixed text is {text!r}")
        elif source[name] != text:
            faults.add(f"{name} is {source[name]!r} in {texts_path}, its fixed text is {text!r}")
    for name, text in source.items():
        if name not in FIXED_STRINGS:
            faults.add(f"{name} {text!r} of {texts_path} is not one of the fixed texts")
    image = bytes(pe.__data__)
    for name, text in FIXED_STRINGS.items():
        if text.encode("cp932") not in image:
            faults.add(f"the report text {name} ({text!r}) is not in the image as Shift_JIS bytes")
    if resource_languages(pe, pefile.RESOURCE_TYPE["RT_STRING"]):
        faults.add("the image holds a string table, which the system would hand out in the "
                   "ANSI code page")


def main(argv):
    global VERSION_NUMBERS, VERSION_TEXT
    if len(argv) != 6:
        print("usage: check_pe.py EXE RC SCREEN_TEXTS XP_API_DIR VERSION", file=sys.stderr)
        return 2
    exe, rc_path, texts_path, xp_api_dir, version = argv[1:]
    major, minor = (int(n) for n in version.split(".")[:2])
    VERSION_NUMBERS = ((major << 16) | minor, 0)
    VERSION_TEXT = f"{major}.{minor}.0.0"
    VERSION_STRINGS["FileVersion"] = VERSION_TEXT
    VERSION_STRINGS["ProductVersion"] = VERSION_TEXT
    program = pathlib.Path(rc_path).stem
    if program not in PROGRAM_STRINGS:
        print(f"check_pe.py: no version strings known for {rc_path}", file=sys.stderr)
        return 2
    pe = pefile.PE(exe)
    faults = Faults()
    check_header(pe, faults)
    check_imports(pe, read_export_lists(xp_api_dir), faults)
    check_version(pe, program, faults)
    check_report_texts(pe, pathlib.Path(texts_path), faults)
    for line in faults.lines:
        print(f"{exe}: {line}")
    if faults.lines:
        return 1
    print(f"{exe}: PE32 i386 console image for Windows XP; imports, version resource "
          "and report texts as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
