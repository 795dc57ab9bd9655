// What wglGetProcAddress's answer means: an address, or one of the drivers' words for "none".
#pragma once

namespace brelvik::win32 {

// The answer itself where it is an address; null for 0, 1, 2, 3 and -1, which drivers answer for a
// name they do not have.
void* address_in_wgl_answer(void* answer);

}  // namespace brelvik::win32
