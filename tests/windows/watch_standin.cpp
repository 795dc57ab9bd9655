// Stands in for brelvik-watch.exe in the failure box's tests: it writes watch-started.txt beside
// itself, with the folder it was started in, and ends.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <fstream>
#include <string>

int main() {
    wchar_t path[MAX_PATH];
    const DWORD length = GetModuleFileNameW(nullptr, path, MAX_PATH);
    std::wstring marker(path, length);
    marker = marker.substr(0, marker.find_last_of(L"\\/") + 1) + L"watch-started.txt";
    wchar_t working[MAX_PATH];
    const DWORD working_length = GetCurrentDirectoryW(MAX_PATH, working);
    std::ofstream out(marker.c_str(), std::ios::binary);
    out << "started in ";
    for (DWORD i = 0; i < working_length; ++i)
        out << static_cast<char>(working[i] < 128 ? working[i] : '?');
    out << "\n";
    return out ? 0 : 1;
}
