#!/usr/bin/env python3
"""Disassembles the stand-in game's stat routine and checks that instruction
boundaries make each open field of the signature what the locator takes it for:
rip-relative displacements (the anchors naming the game's own globals), the two
call targets, the 32-bit conditional jump, the virtual-call displacement; that
no other rip-relative operand or 32-bit branch lies in the 677 bytes; and that
exactly two short jumps do."""
import re
import subprocess
import sys

SPAN = 677
RIP_FIELDS = [4, 13, 46, 54, 69, 77, 84, 96, 150, 201, 266, 398, 508, 597, 654, 673]
CALL_FIELDS = [578, 591]
JCC_FIELD = 636
VCALL_FIELD = 665
ANCHORS = {4: "g_seconds_per_cycle", 69: "g_stat_cycles", 150: "g_stat_cycles+0x4",
           201: "g_stat_cycles+0x8", 266: "g_stat_cycles+0xc", 398: "g_stat_cycles+0x10", 654: "g_rhi"}

LINE = re.compile(r"^\s*([0-9a-f]+):\t((?:[0-9a-f]{2} )+)\s*\t?(.*)$")


def instructions(exe):
    out = subprocess.run(["x86_64-w64-mingw32-objdump", "-d", "-M", "intel", "--disassemble=draw_stat", exe],
                         capture_output=True, text=True, check=True).stdout
    insns = []
    for line in out.splitlines():
        m = LINE.match(line)
        if not m:
            continue
        addr, raw, text = int(m.group(1), 16), m.group(2).split(), m.group(3).strip()
        if text:
            insns.append([addr, len(raw), text, raw])
        elif insns:  # continuation of a long instruction's bytes
            insns[-1][1] += len(raw)
            insns[-1][3] += raw
    return insns


def main():
    insns = instructions(sys.argv[1])
    start = next(a for a, _, t, _ in insns if t.startswith("vmovsd xmm3,QWORD PTR [rip+"))
    span = [(a - start, n, t, raw) for a, n, t, raw in insns if start <= a < start + SPAN]
    ends = {off + n for off, n, _, _ in span}
    assert SPAN in ends, "the span does not end on an instruction boundary"
    errors = []
    by_end = {off + n: (off, n, t, raw) for off, n, t, raw in span}

    def field_instruction(field):
        insn = by_end.get(field + 4)
        if not insn:
            errors.append(f"no instruction ends right after the field at {field}")
        return insn

    for f in RIP_FIELDS:
        insn = field_instruction(f)
        if insn and "[rip+" not in insn[2]:
            errors.append(f"field {f}: {insn[2]} is not rip-relative")
        if insn and f in ANCHORS and f"<{ANCHORS[f]}>" not in insn[2]:
            errors.append(f"anchor {f}: {insn[2]} does not name {ANCHORS[f]}")
    for f in CALL_FIELDS:
        insn = field_instruction(f)
        if insn and not (insn[3][0] == "e8" and insn[0] == f - 1):
            errors.append(f"field {f}: {insn[2]} is not a relative call")
    insn = field_instruction(JCC_FIELD)
    if insn and not (insn[3][0] == "0f" and insn[3][1].startswith("8") and insn[0] == JCC_FIELD - 2):
        errors.append(f"field {JCC_FIELD}: {insn[2]} is not a 32-bit conditional jump")
    insn = field_instruction(VCALL_FIELD)
    if insn and not (insn[3][:2] == ["ff", "90"] and insn[0] == VCALL_FIELD - 2):
        errors.append(f"field {VCALL_FIELD}: {insn[2]} is not a call through the table")

    fields = set(RIP_FIELDS + CALL_FIELDS + [JCC_FIELD, VCALL_FIELD])
    short_jumps = 0
    for off, n, text, raw in span:
        if "[rip+" in text and off + n - 4 not in fields:
            errors.append(f"{off}: unexpected rip-relative operand: {text}")
        if raw[0] == "e8" and off + 1 not in fields:
            errors.append(f"{off}: unexpected relative call: {text}")
        if raw[0] == "0f" and raw[1][0] == "8" and off + 2 not in fields:
            errors.append(f"{off}: unexpected 32-bit jump: {text}")
        if raw[0] == "e9":
            errors.append(f"{off}: unexpected 32-bit jump: {text}")
        if n == 2 and (raw[0] == "eb" or raw[0][0] == "7"):
            short_jumps += 1
    if short_jumps != 2:
        errors.append(f"{short_jumps} short jumps in the span, not 2")
    for e in errors:
        print(e)
    print(f"{len(span)} instructions checked, {len(errors)} problems")
    return 1 if errors else 0


if __name__ == "__main__":
    sys.exit(main())
