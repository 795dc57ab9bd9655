// A program of the Windows subsystem writing to the console of the prompt that started it.
#pragma once

namespace brelvik::win32 {

// Called first in main: where the program has no standard error of its own (started from a prompt,
// which gives a GUI program none), its standard output and error become the parent's console, so
// that its words reach the prompt. Started from Explorer there is none to take, and it stays
// without; a file or a pipe that it was given stays as it is.
void take_parent_console();

}  // namespace brelvik::win32
