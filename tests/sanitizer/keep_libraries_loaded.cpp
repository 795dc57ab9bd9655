// Linked into the sanitized builds only: SDL unloads the GL driver when it shuts down, and a library
// that is gone by the time LeakSanitizer reports at exit can no longer be named, so its leaks could
// not be suppressed by library. Keeping every library loaded keeps their names.
extern "C" int dlclose(void*) { return 0; }
