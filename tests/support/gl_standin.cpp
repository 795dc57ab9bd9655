// A GL driver stand-in for whole-program tests: loaded by SDL through SDL_OPENGL_LIBRARY, and by
// Wine's X11 driver as the libGL.so.1 of a folder that LD_LIBRARY_PATH names first.
// The prototypes only give the entry points' types to the logging wrappers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glx.h>
#include <GL/glext.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <string_view>
#include <vector>

#include "support/gl_call_text.hpp"

// It logs the pixel-format request the program makes and lowers a sample count above what the
// driver offers, so that a 16-sample request can be exercised on a software rasteriser, and it logs
// the monotonic time of the first presented frame. Everything else is the real libGL.
namespace {

// The GLX half of the system's GL: under Wine this library is itself the one named libGL.so.1.
void* real_library() {
    static void* handle = dlopen("libGLX.so.0", RTLD_NOW | RTLD_GLOBAL);
    return handle;
}

template <typename Function>
Function real(const char* name) {
    return reinterpret_cast<Function>(dlsym(real_library(), name));
}

const char* attribute_name(int attribute) {
    switch (attribute) {
        case GLX_RED_SIZE:
            return "red";
        case GLX_GREEN_SIZE:
            return "green";
        case GLX_BLUE_SIZE:
            return "blue";
        case GLX_ALPHA_SIZE:
            return "alpha";
        case GLX_DEPTH_SIZE:
            return "depth";
        case GLX_STENCIL_SIZE:
            return "stencil";
        case GLX_DOUBLEBUFFER:
            return "doublebuffer";
        case GLX_STEREO:
            return "stereo";
        case GLX_SAMPLE_BUFFERS:
            return "sample_buffers";
        case GLX_SAMPLES:
            return "samples";
        case GLX_RENDER_TYPE:
            return "render_type";
        case GLX_CONFIG_CAVEAT:
            return "config_caveat";
        case GLX_X_VISUAL_TYPE:
            return "visual_type";
        case GLX_DRAWABLE_TYPE:
            return "drawable_type";
        default:
            return nullptr;
    }
}

void log_line(const std::string& line) {
    const char* path = std::getenv("BRELVIK_GL_STANDIN_LOG");
    if (path == nullptr) return;
    if (FILE* file = std::fopen(path, "a")) {
        std::fprintf(file, "%s\n", line.c_str());
        std::fclose(file);
    }
}

// With BRELVIK_GL_STANDIN_CALLS naming a file, each call of the demo's entry points is written
// there, one per line, with its arguments, before it goes on to the real function: the same
// record whichever platform layer looked the functions up.
FILE* call_log() {
    static FILE* file = [] {
        const char* path = std::getenv("BRELVIK_GL_STANDIN_CALLS");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

template <const char* name, typename Pointer>
struct Logged;

template <const char* name, typename Result, typename... Arguments>
struct Logged<name, Result (*)(Arguments...)> {
    static inline Result (*real)(Arguments...) = nullptr;
    static Result call(Arguments... arguments) {
        if (FILE* file = call_log()) {
            std::fprintf(file, "%s\n", brelvik::testing::call_text(name, arguments...).c_str());
            std::fflush(file);
        }
        if (real == nullptr) {
            // GLX's own lookup gives every GL function, those of GL 1.1 among them.
            using Lookup = void (*(*)(const GLubyte*))();
            const auto lookup = reinterpret_cast<Lookup>(dlsym(real_library(), "glXGetProcAddressARB"));
            real = reinterpret_cast<Result (*)(Arguments...)>(
                lookup(reinterpret_cast<const GLubyte*>(name)));
        }
        return real(arguments...);
    }
};

struct LoggedEntryPoint {
    std::string_view name;
    void (*wrapper)();
};

#define BRELVIK_GL_ENTRY_POINT(entry, ...) constexpr char name_of_##entry[] = #entry;
#include "gl/gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT

const LoggedEntryPoint logged_entry_points[] = {
#define BRELVIK_GL_ENTRY_POINT(entry, ...) \
    {#entry, reinterpret_cast<void (*)()>(&Logged<name_of_##entry, decltype(&::entry)>::call)},
#include "gl/gl_entry_point_list.hpp"
#undef BRELVIK_GL_ENTRY_POINT
};

// The logging wrapper of one of the demo's entry points, or null for any other name.
void (*logged_entry_point(const char* name))() {
    if (call_log() == nullptr) return nullptr;
    for (const LoggedEntryPoint& entry : logged_entry_points) {
        if (entry.name == name) return entry.wrapper;
    }
    return nullptr;
}

int largest_offered_samples(Display* display, int screen) {
    using GetConfigs = GLXFBConfig* (*)(Display*, int, int*);
    using GetAttribute = int (*)(Display*, GLXFBConfig, int, int*);
    int count = 0;
    GLXFBConfig* configs = real<GetConfigs>("glXGetFBConfigs")(display, screen, &count);
    int largest = 0;
    for (int i = 0; i < count; ++i) {
        int samples = 0;
        real<GetAttribute>("glXGetFBConfigAttrib")(display, configs[i], GLX_SAMPLES, &samples);
        largest = std::max(largest, samples);
    }
    if (configs != nullptr) XFree(configs);
    return largest;
}

}  // namespace

extern "C" {

__attribute__((visibility("default"))) GLXFBConfig* glXChooseFBConfig(Display* display, int screen,
                                                                      const int* attributes,
                                                                      int* count) {
    std::vector<int> lowered;
    std::string line = "glXChooseFBConfig";
    const int offered = largest_offered_samples(display, screen);
    for (const int* entry = attributes; entry != nullptr && entry[0] != None; entry += 2) {
        int value = entry[1];
        if (const char* name = attribute_name(entry[0])) {
            line += std::string(" ") + name + "=" + std::to_string(value);
        }
        if (entry[0] == GLX_SAMPLES && value > offered) value = offered;
        lowered.push_back(entry[0]);
        lowered.push_back(value);
    }
    lowered.push_back(None);
    log_line(line);
    using Choose = GLXFBConfig* (*)(Display*, int, const int*, int*);
    return real<Choose>("glXChooseFBConfig")(display, screen, lowered.data(), count);
}

__attribute__((visibility("default"))) void glXSwapBuffers(Display* display, GLXDrawable drawable) {
    using Swap = void (*)(Display*, GLXDrawable);
    real<Swap>("glXSwapBuffers")(display, drawable);
    static bool first = true;
    if (first) {
        first = false;
        timespec now{};
        clock_gettime(CLOCK_MONOTONIC, &now);
        log_line("first swap at " +
                 std::to_string(static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec));
    }
}

__attribute__((visibility("default"))) void (*glXGetProcAddressARB(const GLubyte* name))() {
    if (std::strcmp(reinterpret_cast<const char*>(name), "glXChooseFBConfig") == 0) {
        return reinterpret_cast<void (*)()>(&glXChooseFBConfig);
    }
    if (std::strcmp(reinterpret_cast<const char*>(name), "glXSwapBuffers") == 0) {
        return reinterpret_cast<void (*)()>(&glXSwapBuffers);
    }
    if (auto wrapper = logged_entry_point(reinterpret_cast<const char*>(name))) return wrapper;
    using Lookup = void (*(*)(const GLubyte*))();
    return real<Lookup>("glXGetProcAddressARB")(name);
}

__attribute__((visibility("default"))) void (*glXGetProcAddress(const GLubyte* name))() {
    return glXGetProcAddressARB(name);
}

// The functions of GL 1.1 that the demo calls, which Wine takes from the library by their names
// rather than through glXGetProcAddressARB.
__attribute__((visibility("default"))) void glEnable(GLenum capability) {
    Logged<name_of_glEnable, decltype(&::glEnable)>::call(capability);
}
__attribute__((visibility("default"))) void glViewport(GLint x, GLint y, GLsizei width,
                                                       GLsizei height) {
    Logged<name_of_glViewport, decltype(&::glViewport)>::call(x, y, width, height);
}
__attribute__((visibility("default"))) void glClear(GLbitfield mask) {
    Logged<name_of_glClear, decltype(&::glClear)>::call(mask);
}
__attribute__((visibility("default"))) void glDrawArrays(GLenum mode, GLint first, GLsizei count) {
    Logged<name_of_glDrawArrays, decltype(&::glDrawArrays)>::call(mode, first, count);
}

}  // extern "C"
