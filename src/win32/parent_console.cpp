// Attaching to the parent's console and reopening the C streams on it.
#include "win32/parent_console.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <iostream>

namespace brelvik::win32 {

namespace {

bool usable(DWORD which) {
    const HANDLE handle = GetStdHandle(which);
    return handle != nullptr && handle != INVALID_HANDLE_VALUE &&
           GetFileType(handle) != FILE_TYPE_UNKNOWN;
}

}  // namespace

void take_parent_console() {
    if (usable(STD_ERROR_HANDLE)) return;
    if (!AttachConsole(ATTACH_PARENT_PROCESS)) return;
    // The streams were set up on no handle at all: they are opened anew on the console, and the
    // C++ streams, which write through them, forget any failure before.
    if (!usable(STD_OUTPUT_HANDLE) && std::freopen("CONOUT$", "w", stdout) != nullptr) {
        std::cout.clear();
    }
    if (std::freopen("CONOUT$", "w", stderr) != nullptr) std::cerr.clear();
}

}  // namespace brelvik::win32
