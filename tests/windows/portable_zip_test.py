#!/usr/bin/env python3
"""The portable zip for Windows users holds one folder, Zerlith\\, with the stripped programs
(zerlith.exe, zerlith-report.exe), an empty data\\ entry (the program never makes data\\
itself), README.txt in UTF-8 with a BOM and CR LF, and LICENSE.txt, the licence with CR LF.

usage: portable_zip_test.py ZIP LICENSE BUILT_PROGRAM
"""
import struct
import sys
import zipfile

EXPECTED = ["Zerlith/", "Zerlith/zerlith.exe", "Zerlith/zerlith-report.exe", "Zerlith/data/",
            "Zerlith/README.txt", "Zerlith/LICENSE.txt"]


def crlf_only(text):
    return text.count(b"\n") == text.count(b"\r\n") and text.count(b"\r") == text.count(b"\n")


def symbols_and_section_names(program):
    """The COFF header's NumberOfSymbols and the section names of a PE file, long ones ("/N")
    read from the string table behind the symbols: a stripped file has no symbols and no
    debugging sections, and keeps .eh_frame, which exceptions need."""
    pe = struct.unpack_from("<I", program, 0x3C)[0]
    if program[pe:pe + 4] != b"PE\0\0":
        raise ValueError("not a PE file")
    sections, = struct.unpack_from("<H", program, pe + 6)
    symbol_table, symbols = struct.unpack_from("<II", program, pe + 12)
    strings = symbol_table + 18 * symbols
    optional_size, = struct.unpack_from("<H", program, pe + 20)
    table = pe + 24 + optional_size
    names = []
    for i in range(sections):
        name = program[table + 40 * i:table + 40 * i + 8].rstrip(b"\0").decode("latin-1")
        if name.startswith("/") and symbol_table:
            start = strings + int(name[1:])
            name = program[start:program.index(b"\0", start)].decode("latin-1")
        names.append(name)
    return symbols, names


def stripped(program):
    symbols, names = symbols_and_section_names(program)
    return symbols == 0 and not any(n.startswith(".debug") for n in names)


def main():
    archive_path, license_path, built_path = sys.argv[1:4]
    failures = []
    with zipfile.ZipFile(archive_path) as archive:
        names = archive.namelist()
        if sorted(names) != sorted(EXPECTED):
            failures.append(f"the zip holds {names}, not {EXPECTED}")
        else:
            if not archive.getinfo("Zerlith/data/").is_dir():
                failures.append("data/ is not a folder entry")
            readme = archive.read("Zerlith/README.txt")
            if not readme.startswith(b"\xef\xbb\xbf"):
                failures.append("README.txt has no UTF-8 byte-order mark")
            if not crlf_only(readme) or b"\r\n" not in readme:
                failures.append("README.txt has line ends other than CR LF")
            text = readme.decode("utf-8-sig")
            for part in ("Zerlith 网站权重分析", "data", "zerlith.exe"):
                if part not in text:
                    failures.append(f"README.txt does not mention {part!r}")
            if "@VERSION@" in text:
                failures.append("README.txt keeps @VERSION@ unreplaced")
            licence = archive.read("Zerlith/LICENSE.txt")
            expected = open(license_path, "rb").read().replace(b"\n", b"\r\n")
            if licence != expected:
                failures.append("LICENSE.txt is not the licence with CR LF line ends")
            for name in ("zerlith.exe", "zerlith-report.exe"):
                program = archive.read("Zerlith/" + name)
                if not stripped(program):
                    failures.append(f"{name} keeps symbols or debugging sections: "
                                    f"{symbols_and_section_names(program)}")
            built = open(built_path, "rb").read()
            if stripped(built):
                failures.append("the built program has no symbols: the check sees nothing")
    for failure in failures:
        print("FAIL:", failure)
    if failures:
        return 1
    print("PASS: Zerlith/ with the stripped programs, data/, README.txt and LICENSE.txt")
    return 0


if __name__ == "__main__":
    sys.exit(main())
