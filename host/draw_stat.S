// The stand-in game's stat routine: converts the engine's cycle counts and the
// RHI's GPU time to milliseconds, colours them against the warn and alert
// thresholds, keeps smoothed values, peaks and a short history, and prints the
// stat line. Win64 calling convention; xmm6-xmm8, rbx, rsi, rdi, rbp and r12
// are callee-saved and hold values across the calls below.
//
// Register use through the body:
//   xmm8  milliseconds per engine cycle     xmm7  smoothing factor (0..1)
//   xmm6  slowest thread so far (game/draw)  xmm4, xmm5  warn and alert ms
//   rbx   RHI object seen at entry           rsi   g_stat_block
//   r12   g_stat_colours                     rbp   history slot
//   edi   GPU-time query index (always 0: the latest frame)
//
// Frame: [rsp+0x28] game_cp/game, [rsp+0x30] slowest thread, [rsp+0x38]
// game+draw, [rsp+0x40..0x6f] the six figures, [rsp+0x70] smoothed peak,
// [rsp+0x80] draw_cp/draw, xmm saves at 0xb0..0xdf.
//
// Layout of g_stat_block (doubles): +0x00 smoothed[5], +0x30 smoothed peaks[5],
// +0x70 rhit hold, +0x78 draw_cp hold, +0x100 history slot (u32),
// +0x200 + k*0x200 history[6][64].

#ifndef RHI_GPU_SLOT
#define RHI_GPU_SLOT 0x1a8
#endif

    .intel_syntax noprefix

// xmm0 = eax cycles (zero-extended, so counts >= 2^31 stay positive) in ms,
// also stored at [rsp + offset].
.macro figure_ms offset
    vxorpd xmm0, xmm0, xmm0
    vcvtsi2sd xmm0, xmm0, rax
    vmulsd xmm0, xmm0, xmm8
    vmovsd qword ptr [rsp + \offset], xmm0
.endm

// g_stat_colours[slot] = 0 below warn, 1 above warn, 2 above alert. The two
// forms (byte or dword add) differ only in length; each figure's block uses
// the one that keeps the routine's layout.
.macro colour_code slot, form
    xor ecx, ecx
.ifc \form, wide
    xor eax, eax
.endif
    vcomisd xmm0, xmm4
    seta cl
    vcomisd xmm0, xmm5
    seta al
.ifc \form, wide
    add ecx, eax
.else
    add cl, al
.endif
    mov byte ptr [r12 + \slot], cl
.endm

    .text

    .p2align 4
    .globl DRAW_STAT_NAME
    .def DRAW_STAT_NAME; .scl 2; .type 32; .endef
    .seh_proc DRAW_STAT_NAME
DRAW_STAT_NAME:
    push rbp
    .seh_pushreg rbp
    push rbx
    .seh_pushreg rbx
    push rdi
    .seh_pushreg rdi
    push rsi
    .seh_pushreg rsi
    push r12
    .seh_pushreg r12
    sub rsp, 0xE0
    .seh_stackalloc 0xE0
    vmovaps xmmword ptr [rsp + 0xB0], xmm6
    .seh_savexmm xmm6, 0xB0
    vmovaps xmmword ptr [rsp + 0xC0], xmm7
    .seh_savexmm xmm7, 0xC0
    vmovaps xmmword ptr [rsp + 0xD0], xmm8
    .seh_savexmm xmm8, 0xD0
    .seh_endprologue
    mov rbx, qword ptr [rip + g_rhi]
    lea rsi, [rip + g_stat_block]
    xor edi, edi
    vmovsd xmm2, qword ptr [rip + k_stat_ms_per_second]

    // ms per cycle = seconds per cycle * 1000, rounded once
    vmovsd xmm3, qword ptr [rip + g_seconds_per_cycle]
    vfmadd213sd xmm2, xmm3, qword ptr [rip + k_stat_zero]
    vmovapd xmm8, xmm2
    vxorpd xmm6, xmm6, xmm6
    vmovsd qword ptr [rsp + 0x68], xmm6          // gpu stays 0 without an RHI
    vmovsd qword ptr [rsp + 0x70], xmm6
    mov qword ptr [rsp + 0x38], rdi
    vmovsd xmm7, qword ptr [rip + g_stat_smoothing]
    vminsd xmm7, xmm7, qword ptr [rip + k_stat_one]
    vmaxsd xmm7, xmm7, xmm6
    mov qword ptr [rsp + 0x30], rdi

    // game
    mov eax, dword ptr [rip + g_stat_cycles + 0]
    vmovsd xmm4, qword ptr [rip + g_stat_warn_ms]
    lea r12, [rip + g_stat_colours]
    vxorpd xmm0, xmm0, xmm0
    vmovsd xmm5, qword ptr [rip + g_stat_alert_ms]
    vcvtsi2sd xmm0, xmm0, rax                    // zero-extended: counts >= 2^31 stay positive
    vmulsd xmm0, xmm0, xmm8
    vmovsd qword ptr [rsp + 0x40], xmm0
    colour_code 0, narrow
    vmaxsd xmm6, xmm6, xmm0
    vmovsd qword ptr [rsp + 0x70], xmm6

    // game_cp
    mov eax, dword ptr [rip + g_stat_cycles + 4]
    figure_ms 0x48
    colour_code 1, wide

    // draw
    mov eax, dword ptr [rip + g_stat_cycles + 8]
    figure_ms 0x50
    colour_code 2, narrow
    vcomisd xmm0, xmm6
    jbe 1f
    vmovapd xmm6, xmm0
1:  vmovsd qword ptr [rsp + 0x70], xmm6

    // draw_cp, then the history of the first four figures
    mov eax, dword ptr [rip + g_stat_cycles + 12]
    figure_ms 0x58
    colour_code 3, wide
    vmaxsd xmm1, xmm0, qword ptr [rsi + 0x78]
    vmovsd qword ptr [rsi + 0x78], xmm1
    mov ebp, dword ptr [rsi + 0x100]
    inc ebp
    and ebp, 63
    mov dword ptr [rsi + 0x100], ebp
    vmovsd qword ptr [rsi + 8*rbp + 0x800], xmm0
    vmovsd xmm1, qword ptr [rsp + 0x40]
    vmovsd qword ptr [rsi + 8*rbp + 0x200], xmm1
    vmovsd xmm1, qword ptr [rsp + 0x48]
    vmovsd qword ptr [rsi + 8*rbp + 0x400], xmm1
    vmovsd xmm1, qword ptr [rsp + 0x50]
    vmovsd qword ptr [rsi + 8*rbp + 0x600], xmm1

    // rhit, then the critical-path shares
    mov eax, dword ptr [rip + g_stat_cycles + 16]
    figure_ms 0x60
    colour_code 4, wide
    vmaxsd xmm1, xmm0, qword ptr [rsi + 0x70]
    vmovsd qword ptr [rsi + 0x70], xmm1
    vmovsd qword ptr [rsi + 8*rbp + 0xA00], xmm0
    vmovsd xmm1, qword ptr [rsp + 0x48]
    vdivsd xmm1, xmm1, qword ptr [rsp + 0x40]
    vmovsd qword ptr [rsp + 0x28], xmm1
    vmovsd xmm1, qword ptr [rsp + 0x58]
    vdivsd xmm1, xmm1, qword ptr [rsp + 0x50]
    vmovsd qword ptr [rsp + 0x80], xmm1

    // format the CPU figures while the smoothed values are brought up to date
    lea rcx, [rip + g_stat_line]
    lea rdx, [rsp + 0x40]
    mov r8, r12
    lea r9, [rsp + 0x28]
    mov dword ptr [rsp + 0x20], ebp
    xor eax, eax
2:  vmovsd xmm0, qword ptr [rsp + 8*rax + 0x40]
    vsubsd xmm0, xmm0, qword ptr [rsi + 8*rax]
    vfmadd213sd xmm0, xmm7, qword ptr [rsi + 8*rax]
    vmovsd qword ptr [rsi + 8*rax], xmm0
    vmaxsd xmm1, xmm0, qword ptr [rsi + 8*rax + 0x30]
    vmovsd qword ptr [rsi + 8*rax + 0x30], xmm1
    add eax, 1
    cmp rax, 5
    jb 2b
    vzeroupper
    call stat_unit_format_cpu
    mov rcx, rsi
    mov edx, 5
    call stat_unit_smoothed_peak
    inc dword ptr [rip + g_stat_lines_drawn]
    vmovsd qword ptr [rsp + 0x70], xmm0
    vmovsd xmm1, qword ptr [rsp + 0x40]
    vaddsd xmm1, xmm1, qword ptr [rsp + 0x50]
    vmovsd qword ptr [rsp + 0x38], xmm1
    vmovsd qword ptr [rsp + 0x30], xmm6

    // the GPU time, from the RHI object's table; no RHI, no GPU figure
    test rbx, rbx
    .byte 0x0f, 0x84                             // je .Lno_rhi, always rel32
    .long .Lno_rhi - (. + 4)
    mov byte ptr [r12 + 5], 0
    vzeroupper
    xor eax, eax
    mov rcx, qword ptr [rip + g_rhi]
    {load} mov edx, edi                          // the 8B encoding of this move
    mov rax, qword ptr [rcx]
    call qword ptr [rax + RHI_GPU_SLOT]
    vmulsd xmm2, xmm8, qword ptr [rip + g_stat_gpu_clock_scale]
    mov eax, eax
    vxorpd xmm0, xmm0, xmm0
    vcvtsi2sd xmm0, xmm0, rax
    vmulsd xmm0, xmm0, xmm2
    vmovsd qword ptr [rsp + 0x68], xmm0
    vmovsd qword ptr [rsi + 8*rbp + 0xC00], xmm0

.Lno_rhi:
    lea rcx, [rsp + 0x40]
    mov rdx, r12
    vmovsd xmm2, qword ptr [rsp + 0x70]
    vmovsd xmm3, qword ptr [rsp + 0x30]
    call stat_unit_print

    vmovaps xmm6, xmmword ptr [rsp + 0xB0]
    vmovaps xmm7, xmmword ptr [rsp + 0xC0]
    vmovaps xmm8, xmmword ptr [rsp + 0xD0]
    add rsp, 0xE0
    pop r12
    pop rsi
    pop rdi
    pop rbx
    pop rbp
    ret
    .seh_endproc

    .section .rdata,"dr"
    .p2align 3
k_stat_ms_per_second: .double 1000.0
k_stat_zero:          .double 0.0
k_stat_one:           .double 1.0
