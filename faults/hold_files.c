// Holds files open without sharing until its standard input closes, so that
// no other process can open them meanwhile. Prints "held" once all are open.
#include <windows.h>
#include <stdio.h>

int wmain(int argc, wchar_t** argv) {
    for (int i = 1; i < argc; ++i) {
        HANDLE h = CreateFileW(argv[i], GENERIC_READ | GENERIC_WRITE, 0, NULL, OPEN_ALWAYS, 0, NULL);
        if (h == INVALID_HANDLE_VALUE) {
            fprintf(stderr, "hold_files: cannot open '%ls' (error %lu)\n", argv[i], GetLastError());
            return 1;
        }
    }
    printf("held\n");
    fflush(stdout);
    char buffer[64];
    DWORD got = 0;
    while (ReadFile(GetStdHandle(STD_INPUT_HANDLE), buffer, sizeof buffer, &got, NULL) && got > 0) {
    }
    return 0;  // the handles close with the process
}
