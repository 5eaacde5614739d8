#!/usr/bin/env python3
"""The built DLL's export table (its name, four exports in name order with
ordinals 1 to 4) and its imports (system DLLs only)."""
import re
import subprocess
import sys

EXPECTED = ["pellvar_frame_times_flush", "pellvar_frame_times_record",
            "pellvar_frame_times_record_dump", "pellvar_frame_times_sample"]
SYSTEM_DLLS = {"kernel32.dll", "msvcrt.dll"}


def main():
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-p", sys.argv[1]], capture_output=True, text=True,
                         check=True).stdout
    errors = []
    name = re.search(r"^Name\s+[0-9a-f]+ (\S+)", out, re.M)
    if not name or name.group(1) != "pellvar_frame_times.dll":
        errors.append(f"module name in the export table: {name.group(1) if name else None}")
    base = re.search(r"^Ordinal Base\s+(\d+)", out, re.M)
    if not base or base.group(1) != "1":
        errors.append(f"ordinal base {base.group(1) if base else None}, not 1")
    slots = re.search(r"Export Address Table\s+([0-9a-f]+)", out)
    if not slots or int(slots.group(1), 16) != 4:
        errors.append("the export address table does not hold exactly four entries")
    table = out.split("[Ordinal/Name Pointer] Table", 1)[-1].split("\n\n", 1)[0]
    names = re.findall(r"\[\s*(\d+)\] (\S+)", table)
    got = [n for _, n in names]
    if got != EXPECTED:
        errors.append(f"exports {got}")
    ordinals = [int(o) + 1 for o, _ in names]
    if ordinals != [1, 2, 3, 4]:
        errors.append(f"ordinals {ordinals}")
    imports = {d.lower() for d in re.findall(r"DLL Name: (\S+)", out)}
    if not imports <= SYSTEM_DLLS:
        errors.append(f"imports beyond the system DLLs: {sorted(imports - SYSTEM_DLLS)}")
    for e in errors:
        print(e)
    print("exports and imports as expected" if not errors else f"{len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
