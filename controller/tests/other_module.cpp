// A DLL that is not the frame_times DLL: it lacks the four exports.
#include <windows.h>

extern "C" __declspec(dllexport) DWORD WINAPI unrelated_export(LPVOID) { return 0; }
