#!/usr/bin/python3
"""Checks nuvo.exe or nuvop.exe as built, from the file itself: the image must
load on 32-bit Windows XP, need nothing but Windows, and carry the version
resource and the Japanese string table the program relies on.

Usage: check_pe.py EXE RC RESOURCE_IDS_H XP_API_DIR

RC is the program's resource script (nuvo.rc or nuvop.rc): its name picks the
version strings the image must hold, and its string table (with the
fragments it includes) is what the image's must match.

Prints one line per fault and exits 1 when there is any.
"""

import pathlib
import re
import sys

import pefile

sys.path.insert(0, str(pathlib.Path(__file__).resolve().parent.parent))
from rc_text import unescape_rc  # noqa: E402

LANG_JAPANESE = 0x0411
UNICODE_CODEPAGE = 1200

# What the version resource must hold, as Windows Explorer shows it: the same
# in both programs, and each program's own.
VERSION_STRINGS = {
    "FileVersion": "1.1.0.0",
    "ProductVersion": "1.1.0.0",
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
VERSION_1_1_0_0 = (0x00010001, 0x00000000)

# Runtime DLLs of the toolchain: linked statically, they must never be needed.
TOOLCHAIN_DLL_PREFIXES = ("libgcc", "libstdc++", "libwinpthread", "libssp", "libatomic")

# The string table's fixed texts, by identifier, as the report shows them;
# the resource script must not drift from them, nor the image from it.
FIXED_STRINGS = {
    "IDS_REPORT_TEMPLATE": "%s がモジュール %s の %p で発生しました。\r\n%s%s\r\n",
    "IDS_OUT_OF_MEMORY": "メモリが足りません",
    "IDS_CLIPBOARD_BUSY": "クリップボードを開くことができません",
    "IDS_IO_FILE_NOT_FOUND": "ファイルが見つかりません",
    "IDS_IO_INVALID_NAME": "ファイル名の指定が間違っています",
    "IDS_IO_TOO_MANY_OPEN": "オープンしたファイルが多すぎます",
    "IDS_IO_ACCESS_DENIED": "ファイルへのアクセスが拒否されました",
    "IDS_IO_READ_PAST_END": "ファイルの末尾以降を読み込みました",
    "IDS_IO_DISK_FULL": "ディスクがいっぱいです",
    "IDS_IO_NOT_NUMERIC": "入力値が数値ではありません",
    "IDS_IO_OTHER": "I/O エラー (%d)",
    # Faults raised by the processor or the system.
    "IDS_ACCESS_VIOLATION": "アクセス違反です",
    "IDS_STACK_OVERFLOW": "スタックオーバーフローです",
    "IDS_EXTERNAL_EXCEPTION": "外部例外 %08X",
    # A text that the clipboard lists but whose owner does not hand it over.
    "IDS_TEXT_NOT_DELIVERED": "クリップボードの所有者からテキストを受け取ることができません",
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
            if (ms, ls) != VERSION_1_1_0_0:
                faults.add(f"fixed {what} is {ms >> 16}.{ms & 0xFFFF}.{ls >> 16}.{ls & 0xFFFF}, "
                           "not 1.1.0.0")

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


def string_ids(ids_path):
    """The string table's identifiers as the header defines them: name -> number."""
    return {name: int(value) for name, value in
            re.findall(r"^#define\s+(IDS_\w+)\s+(\d+)", ids_path.read_text("utf-8"), re.M)}


def expanded_rc(rc_path):
    """The resource script with the .rc fragments it includes in their place;
    an include names a path from the script's folder or from the one above it
    (src/, as the build's include path has it)."""
    def expand(match):
        name = match.group(1)
        for folder in (rc_path.parent, rc_path.parent.parent):
            if (folder / name).is_file():
                return expanded_rc(folder / name)
        return match.group(0)
    return re.sub(r'^#include\s+"([^"]+\.rc)"\s*$', expand, rc_path.read_text("utf-8"), flags=re.M)


def source_strings(rc_path, ids_path):
    """The string table as the resource script writes it: id -> text."""
    ids = string_ids(ids_path)
    rc = expanded_rc(rc_path)
    block = re.search(r"^STRINGTABLE\b.*?^BEGIN\s*$(.*?)^END\s*$", rc, re.M | re.S)
    strings = {}
    if block:
        for name, text in re.findall(r'^\s*(IDS_\w+)\s*,\s*L?"((?:[^"\\]|\\.|"")*)"',
                                     block.group(1), re.M):
            strings[ids[name]] = unescape_rc(text)
    return strings


def image_strings(pe):
    """The string table as stored in the image: id -> text, Japanese only."""
    strings = {}
    for bundle, language in resource_languages(pe, pefile.RESOURCE_TYPE["RT_STRING"]):
        if language.id != LANG_JAPANESE:
            continue
        data = language.data.struct
        raw = pe.get_data(data.OffsetToData, data.Size)
        offset = 0
        for index in range(16):
            length = int.from_bytes(raw[offset:offset + 2], "little")
            text = raw[offset + 2:offset + 2 + 2 * length].decode("utf-16-le", "replace")
            offset += 2 + 2 * length
            if length:
                strings[(bundle - 1) * 16 + index] = text
    return strings


def check_string_table(pe, rc_path, ids_path, faults):
    wanted = source_strings(rc_path, ids_path)
    if not wanted:
        faults.add(f"no STRINGTABLE entries found in {rc_path}")
    stored = image_strings(pe)
    for number, text in sorted(wanted.items()):
        if number not in stored:
            faults.add(f"string {number} {text!r} is missing from the image's Japanese string table")
        elif stored[number] != text:
            faults.add(f"string {number} is stored as {stored[number]!r}, want {text!r}")


def check_fixed_strings(pe, ids_path, faults):
    stored = image_strings(pe)
    ids = string_ids(ids_path)
    names = {number: name for name, number in ids.items()}
    for name, text in FIXED_STRINGS.items():
        if name not in ids:
            faults.add(f"{name} is not defined in {ids_path}")
        elif ids[name] not in stored:
            faults.add(f"string {ids[name]} ({name}) is missing; its fixed text is {text!r}")
        elif stored[ids[name]] != text:
            faults.add(f"string {ids[name]} ({name}) is {stored[ids[name]]!r}, "
                       f"its fixed text is {text!r}")
    for number, text in sorted(stored.items()):
        if names.get(number) not in FIXED_STRINGS:
            faults.add(f"string {number} {text!r} is not one of the fixed texts")


def main(argv):
    if len(argv) != 5:
        print("usage: check_pe.py EXE RC RESOURCE_IDS_H XP_API_DIR", file=sys.stderr)
        return 2
    exe, rc_path, ids_path, xp_api_dir = argv[1:]
    program = pathlib.Path(rc_path).stem
    if program not in PROGRAM_STRINGS:
        print(f"check_pe.py: no version strings known for {rc_path}", file=sys.stderr)
        return 2
    pe = pefile.PE(exe)
    faults = Faults()
    check_header(pe, faults)
    check_imports(pe, read_export_lists(xp_api_dir), faults)
    check_version(pe, program, faults)
    check_string_table(pe, pathlib.Path(rc_path), pathlib.Path(ids_path), faults)
    check_fixed_strings(pe, pathlib.Path(ids_path), faults)
    for line in faults.lines:
        print(f"{exe}: {line}")
    if faults.lines:
        return 1
    print(f"{exe}: PE32 i386 console image for Windows XP; imports, version resource "
          "and string table as expected")
    return 0


if __name__ == "__main__":
    sys.exit(main(sys.argv))
