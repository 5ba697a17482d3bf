// SPDX-License-Identifier: MIT
// The library's own part of the load and unload notifications: nothing.
// The C runtime's start-up, which runs before this, captures the code page
// of the text helpers; the library keeps no other state to build or free.
#include <windows.h>

extern "C" BOOL WINAPI DllMain(HINSTANCE /*instance*/, DWORD /*reason*/, LPVOID /*reserved*/) {
    return TRUE;
}
