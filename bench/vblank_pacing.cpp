// A display that paces presentation, for the benchmarks under Xvfb, which does not: loaded by SDL
// as its GL library (SDL_OPENGL_LIBRARY), it lets glXSwapBuffers return only at the next vertical
// blank of a display of BRELVIK_VBLANK_HZ (60 unless told; 0 for no wait, as Xvfb itself), as a
// swap with vsync does, and writes the monotonic time of each swap's return and how long the real
// swap took (the copy to the X server), in nanoseconds, to the file BRELVIK_VBLANK_LOG names, if
// any: a count of the frames whatever the title says.
#include <GL/glx.h>
#include <dlfcn.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>

namespace {

void* real_library() {
    static void* handle = dlopen("libGLX.so.0", RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

long long now_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// 0 without pacing.
long long interval_ns() {
    static const long long interval = [] {
        const char* text = std::getenv("BRELVIK_VBLANK_HZ");
        const double hz = text != nullptr ? std::atof(text) : 60.0;
        return hz > 0.0 ? static_cast<long long>(1.0e9 / hz) : 0LL;
    }();
    return interval;
}

FILE* swap_log() {
    static FILE* file = [] {
        const char* path = std::getenv("BRELVIK_VBLANK_LOG");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

// Sleeps to the first blank after now, on a grid that starts at the first swap.
void wait_for_blank() {
    static const long long first = now_ns();
    if (interval_ns() == 0) return;
    const long long now = now_ns();
    const long long next = first + ((now - first) / interval_ns() + 1) * interval_ns();
    const timespec until{static_cast<time_t>(next / 1000000000LL),
                         static_cast<long>(next % 1000000000LL)};
    while (clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &until, nullptr) != 0) {
    }
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    const long long begun = now_ns();
    reinterpret_cast<Swap>(dlsym(real_library(), "glXSwapBuffers"))(display, drawable);
    const long long swapped = now_ns();
    wait_for_blank();
    if (FILE* file = swap_log()) {
        std::fprintf(file, "%lld %lld\n", now_ns(), swapped - begun);
        std::fflush(file);
    }
}

__attribute__((visibility("default"))) void (*glXGetProcAddressARB(const GLubyte* name))() {
    if (std::strcmp(reinterpret_cast<const char*>(name), "glXSwapBuffers") == 0) {
        return reinterpret_cast<void (*)()>(&glXSwapBuffers);
    }
    using Lookup = void (*(*)(const GLubyte*))();
    return reinterpret_cast<Lookup>(dlsym(real_library(), "glXGetProcAddressARB"))(name);
}

__attribute__((visibility("default"))) void (*glXGetProcAddress(const GLubyte* name))() {
    return glXGetProcAddressARB(name);
}

}
