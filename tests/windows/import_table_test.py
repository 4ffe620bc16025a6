#!/usr/bin/env python3
"""The Windows programs (zerlith.exe, zerlith-report.exe) load on every Windows from XP SP3
on: every function one of them imports is in the committed table imports.txt with the first
Windows that has it, none is newer than XP SP3, the functions looked up at run time (newer
ones) are imported by none, each "imported" entry is imported by one of them at least, and
each file asks for Windows 5.1 (XP) at most as its subsystem and system version.

usage: import_table_test.py OBJDUMP imports.txt PROGRAM.exe...
"""
import re
import subprocess
import sys

# The systems the table names, oldest first; the program must load on XP SP3.
SYSTEMS = ["2000", "xp", "xp-sp2", "xp-sp3", "vista", "7", "8", "8.1", "10"]
NEWEST_ALLOWED = SYSTEMS.index("xp-sp3")
HIGHEST_VERSION = (5, 1)


def read_table(path):
    """{(dll, function): (minimum, how)}: how is "imported" or "looked-up"."""
    table = {}
    for number, line in enumerate(open(path, encoding="utf-8"), 1):
        line = line.split("#", 1)[0].strip()
        if not line:
            continue
        fields = line.split()
        if len(fields) != 4 or fields[2] not in SYSTEMS or fields[3] not in ("imported", "looked-up"):
            sys.exit(f"{path}:{number}: expected 'DLL FUNCTION MINIMUM imported|looked-up'")
        table[(fields[0].lower(), fields[1])] = (fields[2], fields[3])
    return table


def read_program(objdump, program):
    """The imported (dll, function) pairs and the header's version fields."""
    text = subprocess.run([objdump, "-p", program], check=True, capture_output=True,
                          text=True).stdout
    versions = {m.group(1): int(m.group(2)) for m in
                re.finditer(r"^(Major\w+Version|Minor\w+Version)\s+(\d+)", text, re.M)}
    imports = set()
    dll = None
    for line in text.splitlines():
        named = re.match(r"\s*DLL Name: (\S+)", line)
        if named:
            dll = named.group(1).lower()
            continue
        entry = re.match(r"\t[0-9a-f]+\t\s*(\d+)\s+(\S+)\s*$", line)
        if dll and entry:
            imports.add((dll, entry.group(2)))
        elif dll and re.match(r"\t[0-9a-f]+\t\s*\d+\s*$", line):
            imports.add((dll, "#" + line.split()[-1]))  # by ordinal
        elif not line.strip():
            continue
        elif not line.startswith("\t"):
            dll = None
    return imports, versions


def check_versions(program, versions, failures):
    for field in ("MajorOSystemVersion", "MajorSubsystemVersion"):
        minor = field.replace("Major", "Minor")
        if field not in versions or minor not in versions:
            failures.append(f"{program}: no {field} in the header")
        elif (versions[field], versions[minor]) > HIGHEST_VERSION:
            failures.append(f"{program}: {field}.{minor} is {versions[field]}."
                            f"{versions[minor]}: Windows XP loads 5.1 at most")


def main():
    objdump, table_path = sys.argv[1:3]
    programs = sys.argv[3:]
    table = read_table(table_path)
    failures = []
    every_import = set()
    for program in programs:
        imports, versions = read_program(objdump, program)
        every_import |= imports
        if not imports:
            failures.append("no import table read from " + program)
        for dll, function in sorted(imports - table.keys()):
            failures.append(f"{program}: new import {dll} {function}: add it to {table_path} "
                            "with the first Windows that has it (Microsoft's documentation, "
                            "Requirements)")
        for key in sorted(imports & table.keys()):
            minimum, how = table[key]
            if how == "looked-up":
                failures.append(f"{program}: {key[0]} {key[1]} (Windows {minimum}) is imported: "
                                "it must be looked up at run time, or Windows XP refuses to "
                                "load the program")
            elif SYSTEMS.index(minimum) > NEWEST_ALLOWED:
                failures.append(f"{program}: {key[0]} {key[1]} needs Windows {minimum}: newer "
                                "than XP SP3")
        check_versions(program, versions, failures)
        if not failures:
            print(f"{program}: {len(imports)} imports, none newer than Windows XP SP3; "
                  f"versions {versions['MajorSubsystemVersion']}."
                  f"{versions['MinorSubsystemVersion']}")
    for dll, function in sorted(k for k, v in table.items() if v[1] == "imported"
                                and k not in every_import):
        failures.append(f"{dll} {function} is no longer imported: remove it from {table_path}")
    for failure in failures:
        print("FAIL:", failure)
    if failures or not programs:
        return 1
    print(f"PASS: {len(programs)} programs, {len(every_import)} imports in all")
    return 0


if __name__ == "__main__":
    sys.exit(main())
