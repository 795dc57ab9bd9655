// A GL driver stand-in for whole-program tests: loaded by SDL through SDL_OPENGL_LIBRARY, and by
// Wine's X11 driver as the libGL.so.1 of a folder that LD_LIBRARY_PATH names first.
#include <GL/glx.h>
#include <dlfcn.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <string>
#include <vector>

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
    using Lookup = void (*(*)(const GLubyte*))();
    return real<Lookup>("glXGetProcAddressARB")(name);
}

__attribute__((visibility("default"))) void (*glXGetProcAddress(const GLubyte* name))() {
    return glXGetProcAddressARB(name);
}

}  // extern "C"
