// The failure box: the facts of the program's start and folder, the box, and the watch program.
#include "win32/failure_box.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <iostream>
#include <string_view>

#include "win32/failure_notice.hpp"
#include "win32/missing_sample_format.hpp"
#include "win32/system_error_text.hpp"

namespace brelvik::win32 {

namespace {

std::wstring wide(std::string_view text) {
    if (text.empty()) return {};
    const int size =
        MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), nullptr, 0);
    std::wstring out(static_cast<std::size_t>(size), L'\0');
    MultiByteToWideChar(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size);
    return out;
}

// The folder of the running program, with its final backslash.
std::wstring program_folder() {
    std::wstring path(MAX_PATH, L'\0');
    for (;;) {
        const DWORD length =
            GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
        if (length == 0) return {};
        if (length < path.size()) {
            path.resize(length);
            break;
        }
        path.resize(path.size() * 2);
    }
    return path.substr(0, path.find_last_of(L"\\/") + 1);
}

bool is_folder(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) != 0;
}

bool is_file(const std::wstring& path) {
    const DWORD attributes = GetFileAttributesW(path.c_str());
    return attributes != INVALID_FILE_ATTRIBUTES && (attributes & FILE_ATTRIBUTE_DIRECTORY) == 0;
}

unsigned long console_process_count() {
    DWORD processes[4];
    return GetConsoleProcessList(processes, 4);
}

void start_watch_program(const std::wstring& folder) {
    const std::wstring program = folder + watch_program_name;
    std::wstring command_line = L"\"" + program + L"\"";
    STARTUPINFOW startup{};
    startup.cb = sizeof startup;
    PROCESS_INFORMATION started{};
    if (CreateProcessW(program.c_str(), command_line.data(), nullptr, nullptr, FALSE, 0, nullptr,
                       folder.c_str(), &startup, &started)) {
        CloseHandle(started.hThread);
        CloseHandle(started.hProcess);
        return;
    }
    const std::string failure =
        "brelvik: cannot start brelvik-watch.exe: " + system_error_text(GetLastError());
    std::cerr << failure << std::endl;
    MessageBoxW(nullptr, wide(failure).c_str(), L"Brelvik",
                MB_ICONERROR | MB_OK | MB_SETFOREGROUND);
}

}  // namespace

void show_failure_box(const std::exception& error, const std::string& report) {
    const std::wstring folder = program_folder();
    FailureFacts facts;
    facts.console_processes = console_process_count();
    facts.report = report;
    facts.missing_sample_format = dynamic_cast<const MissingSampleFormat*>(&error) != nullptr;
    facts.shaders_beside_program = is_folder(folder + L"src\\tavolune\\shaders");
    facts.watch_program_beside = is_file(folder + watch_program_name);
    const std::optional<FailureNotice> notice = failure_notice(facts);
    if (!notice) return;
    const UINT buttons = notice->asks_to_watch ? MB_YESNO : MB_OK;
    const int answer = MessageBoxW(nullptr, wide(notice->text).c_str(), L"Brelvik",
                                   MB_ICONERROR | buttons | MB_SETFOREGROUND);
    if (notice->asks_to_watch && answer == IDYES) start_watch_program(folder);
}

}  // namespace brelvik::win32
