// Keeps every library loaded in the sanitized builds, so leak reports can name their library.
// SDL unloads the GL driver when it shuts down, and a library that is gone by the time
// LeakSanitizer reports at exit can no longer be named, so its leaks could not be suppressed by
// library.
extern "C" int dlclose(void*) { return 0; }
