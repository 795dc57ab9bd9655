// The failure box: the facts of the program's start and folder, the task dialog (or a plain box
// with the same words), and the watch program.
#include "win32/failure_box.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>
// After windows.h, which it needs.
#include <commctrl.h>

#include <iostream>
#include <optional>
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

// A handle that is there and is a file, a pipe or a console: what a GUI program started from
// Explorer lacks.
bool has_standard_error() {
    const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
    return error != nullptr && error != INVALID_HANDLE_VALUE &&
           GetFileType(error) != FILE_TYPE_UNKNOWN;
}

void start_watch_program(const std::wstring& folder) {
    // The watch program takes its parent's console to write to: not this one, which was made for
    // this program alone and goes with it.
    if (console_process_count() == 1) FreeConsole();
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

constexpr int watch_button = 100;

HRESULT CALLBACK come_to_the_front(HWND dialog, UINT notification, WPARAM, LPARAM, LONG_PTR) {
    if (notification == TDN_CREATED) SetForegroundWindow(dialog);
    return S_OK;
}

// The task dialog of comctl32 6, which the programs' manifest asks for; nothing where it cannot be
// shown (an older comctl32), whether its command button was chosen otherwise.
std::optional<bool> ask_in_task_dialog(const FailureNotice& notice) {
    using TaskDialogIndirectCall = HRESULT(WINAPI*)(const TASKDIALOGCONFIG*, int*, int*, BOOL*);
    const HMODULE controls = LoadLibraryW(L"comctl32.dll");
    if (controls == nullptr) return std::nullopt;
    const auto task_dialog = reinterpret_cast<TaskDialogIndirectCall>(
        reinterpret_cast<void*>(GetProcAddress(controls, "TaskDialogIndirect")));
    if (task_dialog == nullptr) return std::nullopt;
    const std::wstring instruction = wide(notice.instruction);
    const std::wstring content = wide(notice.content);
    const std::wstring details = wide(notice.details);
    const std::wstring details_control = wide(details_control_text);
    // A command link's first line is what it does, its second the note under it.
    const std::wstring command = wide(std::string(watch_command_text) + "\n" + watch_command_note);
    const TASKDIALOG_BUTTON buttons[] = {{watch_button, command.c_str()}};
    TASKDIALOGCONFIG config{};
    config.cbSize = sizeof config;
    config.dwFlags = TDF_ALLOW_DIALOG_CANCELLATION | TDF_USE_COMMAND_LINKS;
    config.pszWindowTitle = L"Brelvik";
    config.pszMainIcon = TD_ERROR_ICON;
    config.pszMainInstruction = instruction.c_str();
    config.pszContent = content.c_str();
    config.dwCommonButtons = TDCBF_CLOSE_BUTTON;
    if (notice.asks_to_watch) {
        config.cButtons = 1;
        config.pButtons = buttons;
        config.nDefaultButton = watch_button;
    }
    if (!details.empty()) {
        config.pszExpandedInformation = details.c_str();
        config.pszCollapsedControlText = details_control.c_str();
        config.pszExpandedControlText = details_control.c_str();
    }
    config.pfCallback = &come_to_the_front;
    int chosen = 0;
    if (FAILED(task_dialog(&config, &chosen, nullptr, nullptr))) return std::nullopt;
    return chosen == watch_button;
}

}  // namespace

void show_failure_box(const std::exception& error, const std::string& report) {
    const std::wstring folder = program_folder();
    FailureFacts facts;
    facts.console_processes = console_process_count();
    facts.has_standard_error = has_standard_error();
    facts.report = report;
    facts.missing_sample_format = dynamic_cast<const MissingSampleFormat*>(&error) != nullptr;
    facts.shaders_beside_program = is_folder(folder + L"src\\tavolune\\shaders");
    facts.watch_program_beside = is_file(folder + watch_program_name);
    const std::optional<FailureNotice> notice = failure_notice(facts);
    if (!notice) return;
    // A console made for this program alone shows the report that the dialog holds as its details:
    // the dialog stands alone.
    if (facts.console_processes == 1) {
        if (const HWND console = GetConsoleWindow()) ShowWindow(console, SW_HIDE);
    }
    std::optional<bool> watch = ask_in_task_dialog(*notice);
    if (!watch) {
        const UINT buttons = notice->asks_to_watch ? MB_YESNO : MB_OK;
        const int answer = MessageBoxW(nullptr, wide(notice->plain_text()).c_str(), L"Brelvik",
                                       MB_ICONERROR | buttons | MB_SETFOREGROUND);
        watch = notice->asks_to_watch && answer == IDYES;
    }
    if (*watch) start_watch_program(folder);
}

}  // namespace brelvik::win32
