// The drivers' answers for a name that wglGetProcAddress does not have.
#include "win32/wgl_answer.hpp"

#include <cstdint>

namespace brelvik::win32 {

void* address_in_wgl_answer(void* answer) {
    const auto value = reinterpret_cast<std::intptr_t>(answer);
    if (value == 0 || value == 1 || value == 2 || value == 3 || value == -1) return nullptr;
    return answer;
}

}  // namespace brelvik::win32
