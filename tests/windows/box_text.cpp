// Prints what a box titled "Brelvik" (a message box or a task dialog) says, as Windows's own window
// calls read it: its texts, then each button's, one per line, in UTF-8. Status 1 when no such box
// is shown. With --details it first presses the task dialog's Details, which shows the report.
#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

std::string utf8(const std::wstring& text) {
    if (text.empty()) return {};
    const int size = WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()),
                                         nullptr, 0, nullptr, nullptr);
    std::string out(static_cast<std::size_t>(size), '\0');
    WideCharToMultiByte(CP_UTF8, 0, text.data(), static_cast<int>(text.size()), out.data(), size,
                        nullptr, nullptr);
    return out;
}

struct Controls {
    std::vector<std::string> texts;
    std::vector<std::string> buttons;
};

BOOL CALLBACK take_control(HWND control, LPARAM parameter) {
    auto* controls = reinterpret_cast<Controls*>(parameter);
    wchar_t class_name[64] = {};
    GetClassNameW(control, class_name, 64);
    const int length = GetWindowTextLengthW(control);
    std::wstring text(static_cast<std::size_t>(length) + 1, L'\0');
    GetWindowTextW(control, text.data(), length + 1);
    text.resize(static_cast<std::size_t>(length));
    // The box's template holds every button; those it does not offer are hidden once it is set up.
    if (text.empty() || !IsWindowVisible(control)) return TRUE;
    const std::wstring kind = class_name;
    if (kind == L"Button") {
        controls->buttons.push_back(utf8(text));
    } else if (kind == L"Static") {
        controls->texts.push_back(utf8(text));
    }
    return TRUE;
}

BOOL CALLBACK press_details(HWND control, LPARAM) {
    wchar_t text[32] = {};
    GetWindowTextW(control, text, 32);
    if (std::wstring(text) != L"Details") return TRUE;
    SendMessageW(control, BM_CLICK, 0, 0);
    return FALSE;
}

}  // namespace

int main(int argc, char** argv) {
    // The class of dialog boxes, message boxes and task dialogs among them.
    HWND box = FindWindowW(L"#32770", L"Brelvik");
    // Shown only when set up: before that its template's buttons are all still there.
    if (box == nullptr || !IsWindowVisible(box)) return 1;
    if (argc > 1 && std::string(argv[1]) == "--details") {
        EnumChildWindows(box, &press_details, 0);
    }
    Controls controls;
    EnumChildWindows(box, &take_control, reinterpret_cast<LPARAM>(&controls));
    for (const std::string& text : controls.texts) std::printf("text: %s\n", text.c_str());
    for (const std::string& button : controls.buttons) std::printf("button: %s\n", button.c_str());
    return 0;
}
