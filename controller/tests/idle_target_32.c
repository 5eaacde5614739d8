// A 32-bit process for the controller to refuse.
#include <windows.h>

int main(void) {
    Sleep(30000);
    return 0;
}
