// Error codes to text through FormatMessage.
#include "win32/system_error_text.hpp"

#ifndef WIN32_LEAN_AND_MEAN
#define WIN32_LEAN_AND_MEAN
#endif
#include <windows.h>

namespace brelvik::win32 {

std::string system_error_text(unsigned long code) {
    char* buffer = nullptr;
    // With FORMAT_MESSAGE_ALLOCATE_BUFFER, FormatMessage allocates the text and stores its address
    // through the buffer argument, hence the pointer-to-pointer cast. It must then be freed with
    // LocalFree.
    const DWORD length = FormatMessageA(
        FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS,
        nullptr, code, 0, reinterpret_cast<char*>(&buffer), 0, nullptr);
    std::string text = length > 0 && buffer != nullptr ? std::string(buffer, length) : "";
    if (buffer != nullptr) LocalFree(buffer);
    // System messages end in a line break; trimming leaves one line, so "Access is denied.\r\n"
    // becomes "Access is denied.".
    while (!text.empty() && (text.back() == '\n' || text.back() == '\r' || text.back() == ' '))
        text.pop_back();
    // An unknown code, or an empty text, gives the number alone.
    if (text.empty()) return "os error " + std::to_string(code);
    return text + " (os error " + std::to_string(code) + ")";
}

}  // namespace brelvik::win32
