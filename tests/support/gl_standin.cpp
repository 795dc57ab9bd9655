// A GL driver stand-in for whole-program tests: loaded by SDL through SDL_OPENGL_LIBRARY, and by
// Wine's X11 driver as the libGL.so.1 of a folder that LD_LIBRARY_PATH names first.
// The prototypes only give the entry points' types to the logging wrappers.
#define GL_GLEXT_PROTOTYPES 1
#include <GL/glx.h>
#include <GL/glext.h>
#include <X11/Xlib.h>
#include <dlfcn.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "support/gl_call_text.hpp"

// It logs the pixel-format request the program makes and (unless told only to watch) lowers a
// sample count above what the driver offers, so that a 16-sample request can be exercised on a software rasteriser, it logs
// the monotonic time of the first presented frame, and whether each context's window was still
// there when the context was destroyed. With BRELVIK_GL_STANDIN_FRAMES naming a file, it writes a
// line there for each presented frame: when, which scene at which scene time, and the size drawn.
// Everything else is the real libGL.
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

// With BRELVIK_GL_STANDIN_WATCH_ONLY=1 the request goes to the driver as it was made: the stand-in
// only notes what the program does, which then meets the display's limits as it would without it.
bool only_watching() {
    static const bool watching = [] {
        const char* value = std::getenv("BRELVIK_GL_STANDIN_WATCH_ONLY");
        return value != nullptr && std::string_view(value) == "1";
    }();
    return watching;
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


long long monotonic_ns() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<long long>(now.tv_sec) * 1000000000LL + now.tv_nsec;
}

// A GL function of the real driver, looked up once by its caller.
template <typename Function>
Function real_gl(const char* name) {
    using Lookup = void (*(*)(const GLubyte*))();
    const auto lookup = reinterpret_cast<Lookup>(dlsym(real_library(), "glXGetProcAddressARB"));
    return reinterpret_cast<Function>(lookup(reinterpret_cast<const GLubyte*>(name)));
}

// The X window a drawable is drawn into, with every window that held it when the context was made
// current on it: a window that contains a GL child (as Wine's window does) may be destroyed while
// the child is kept aside for the context, so each of them is asked after.
struct CurrentOn {
    GLXDrawable drawable = None;
    std::vector<Window> windows;  // the drawable's own first, then its parents below the root
};

// What a context's end is judged by: where it was last made current, whether it presented frames,
// and for each GLX window the X window it was made on (Wine draws on such).
struct Drawables {
    std::mutex mutex;
    std::map<GLXContext, CurrentOn> last_current;
    std::set<GLXContext> presented;
    std::map<GLXDrawable, Window> glx_windows;
    std::set<GLXDrawable> destroyed_glx_windows;
};
Drawables& drawables() {
    static Drawables known;
    return known;
}

// Questions to the X server on a connection of the stand-in's own, so that neither the program's
// requests nor its error handling are touched: only an error on that connection is taken as an
// answer, any other goes on to the handler that was in place.
Display* probing_display = nullptr;
bool probe_refused = false;
XErrorHandler handler_before_probe = nullptr;

int on_probe_error(Display* display, XErrorEvent* error) {
    if (display == probing_display) {
        probe_refused = true;
        return 0;
    }
    return handler_before_probe != nullptr ? handler_before_probe(display, error) : 0;
}

class WindowProbe {
public:
    explicit WindowProbe(Display* program_display)
        : own_(XOpenDisplay(DisplayString(program_display))) {
        // What the program has asked of the server so far is seen before the questions.
        XFlush(program_display);
        if (own_ == nullptr) return;
        probing_display = own_;
        handler_before_probe = XSetErrorHandler(&on_probe_error);
    }
    ~WindowProbe() {
        if (own_ == nullptr) return;
        XSync(own_, False);
        XSetErrorHandler(handler_before_probe);
        probing_display = nullptr;
        XCloseDisplay(own_);
    }
    WindowProbe(const WindowProbe&) = delete;
    WindowProbe& operator=(const WindowProbe&) = delete;

    bool exists(Window window) {
        if (own_ == nullptr) return false;
        probe_refused = false;
        XWindowAttributes attributes{};
        const Status answered = XGetWindowAttributes(own_, window, &attributes);
        XSync(own_, False);
        return answered != 0 && !probe_refused;
    }
    // The window and its parents, up to and without the root.
    std::vector<Window> holding(Window window) {
        std::vector<Window> windows{window};
        while (own_ != nullptr && windows.size() < 64) {
            probe_refused = false;
            Window root = None;
            Window parent = None;
            Window* children = nullptr;
            unsigned count = 0;
            const Status answered =
                XQueryTree(own_, windows.back(), &root, &parent, &children, &count);
            XSync(own_, False);
            if (children != nullptr) XFree(children);
            if (answered == 0 || probe_refused || parent == None || parent == root) break;
            windows.push_back(parent);
        }
        return windows;
    }

private:
    Display* own_;
};

// The X window of a drawable: itself, or the one its GLX window was made on.
Window x_window_of(GLXDrawable drawable) {
    Drawables& known = drawables();
    const std::lock_guard<std::mutex> lock(known.mutex);
    const auto made = known.glx_windows.find(drawable);
    return made != known.glx_windows.end() ? made->second : drawable;
}

void remember_current(Display* display, GLXContext context, GLXDrawable drawable) {
    if (context == nullptr) return;
    CurrentOn current{drawable, {}};
    if (drawable != None) current.windows = WindowProbe(display).holding(x_window_of(drawable));
    Drawables& known = drawables();
    const std::lock_guard<std::mutex> lock(known.mutex);
    known.last_current[context] = current;
}

// "there", "gone" (its X window or one that held it), "released" (its GLX window, with the X
// windows still there), or "never made current".
std::string window_state(Display* display, const CurrentOn& current) {
    if (current.drawable == None) return "never made current";
    bool released = false;
    {
        Drawables& known = drawables();
        const std::lock_guard<std::mutex> lock(known.mutex);
        released = known.destroyed_glx_windows.count(current.drawable) > 0;
    }
    WindowProbe probe(display);
    for (const Window window : current.windows) {
        if (!probe.exists(window)) return "gone";
    }
    return released ? "released" : "there";
}

// The frame being drawn, as the presentation will tell it.
struct FrameRecord {
    const char* scene = "none";
    float scene_ms = NAN;
    int drawn_width = 0;
    int drawn_height = 0;
};
FrameRecord current_frame;

FILE* frame_log() {
    static FILE* file = [] {
        const char* path = std::getenv("BRELVIK_GL_STANDIN_FRAMES");
        return path != nullptr ? std::fopen(path, "w") : nullptr;
    }();
    return file;
}

// A scene's program by its uniforms: both have "ms", only the fractals a Julia parameter.
struct SceneProgram {
    const char* scene;
    GLint ms_location;
};

void note_scene_draw() {
    using GetIntegers = void (*)(GLenum, GLint*);
    using GetLocation = GLint (*)(GLuint, const GLchar*);
    using GetFloats = void (*)(GLuint, GLint, GLfloat*);
    static const auto get_integers = real_gl<GetIntegers>("glGetIntegerv");
    static const auto get_location = real_gl<GetLocation>("glGetUniformLocation");
    static const auto get_floats = real_gl<GetFloats>("glGetUniformfv");
    static std::map<GLuint, SceneProgram> programs;
    GLint in_use = 0;
    get_integers(GL_CURRENT_PROGRAM, &in_use);
    if (in_use <= 0) return;
    const auto program = static_cast<GLuint>(in_use);
    auto known = programs.find(program);
    if (known == programs.end()) {
        const char* scene = get_location(program, "juliaXunit") >= 0 ? "fractals" : "balls";
        known = programs.emplace(program, SceneProgram{scene, get_location(program, "ms")}).first;
    }
    if (known->second.ms_location < 0) return;
    GLfloat ms = NAN;
    get_floats(program, known->second.ms_location, &ms);
    current_frame.scene = known->second.scene;
    current_frame.scene_ms = ms;
}

void note_blit(GLint source_width, GLint source_height) {
    using GetIntegers = void (*)(GLenum, GLint*);
    static const auto get_integers = real_gl<GetIntegers>("glGetIntegerv");
    GLint target = -1;
    get_integers(GL_DRAW_FRAMEBUFFER_BINDING, &target);
    if (target != 0) return;
    current_frame.drawn_width = source_width;
    current_frame.drawn_height = source_height;
}

void note_presented() {
    using CurrentContext = GLXContext (*)();
    static const auto current_context = real<CurrentContext>("glXGetCurrentContext");
    if (GLXContext context = current_context()) {
        Drawables& known = drawables();
        const std::lock_guard<std::mutex> lock(known.mutex);
        known.presented.insert(context);
    }
    FILE* file = frame_log();
    if (file == nullptr) return;
    std::fprintf(file, "%lld %s %.0f %dx%d\n", monotonic_ns(), current_frame.scene,
                 static_cast<double>(current_frame.scene_ms), current_frame.drawn_width,
                 current_frame.drawn_height);
    std::fflush(file);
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
        if (entry[0] == GLX_SAMPLES && value > offered && !only_watching()) value = offered;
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
    note_presented();
    static bool first = true;
    if (first) {
        first = false;
        log_line("first swap at " + std::to_string(monotonic_ns()));
    }
}

__attribute__((visibility("default"))) Bool glXMakeCurrent(Display* display, GLXDrawable drawable,
                                                           GLXContext context) {
    using MakeCurrent = Bool (*)(Display*, GLXDrawable, GLXContext);
    const Bool made = real<MakeCurrent>("glXMakeCurrent")(display, drawable, context);
    if (made) remember_current(display, context, drawable);
    return made;
}

__attribute__((visibility("default"))) Bool glXMakeContextCurrent(Display* display,
                                                                  GLXDrawable draw,
                                                                  GLXDrawable read,
                                                                  GLXContext context) {
    using MakeCurrent = Bool (*)(Display*, GLXDrawable, GLXDrawable, GLXContext);
    const Bool made = real<MakeCurrent>("glXMakeContextCurrent")(display, draw, read, context);
    if (made) remember_current(display, context, draw);
    return made;
}

__attribute__((visibility("default"))) GLXWindow glXCreateWindow(Display* display,
                                                                 GLXFBConfig config, Window window,
                                                                 const int* attributes) {
    using Create = GLXWindow (*)(Display*, GLXFBConfig, Window, const int*);
    const GLXWindow made = real<Create>("glXCreateWindow")(display, config, window, attributes);
    if (made != None) {
        Drawables& known = drawables();
        const std::lock_guard<std::mutex> lock(known.mutex);
        known.glx_windows[made] = window;
        known.destroyed_glx_windows.erase(made);
    }
    return made;
}

__attribute__((visibility("default"))) void glXDestroyWindow(Display* display, GLXWindow window) {
    using Destroy = void (*)(Display*, GLXWindow);
    real<Destroy>("glXDestroyWindow")(display, window);
    Drawables& known = drawables();
    const std::lock_guard<std::mutex> lock(known.mutex);
    known.destroyed_glx_windows.insert(window);
}

// Whether the window is there is asked before the context goes, as the driver may still flush
// to it while the context is destroyed.
__attribute__((visibility("default"))) void glXDestroyContext(Display* display,
                                                              GLXContext context) {
    CurrentOn current;
    bool presented = false;
    {
        Drawables& known = drawables();
        const std::lock_guard<std::mutex> lock(known.mutex);
        if (const auto last = known.last_current.find(context); last != known.last_current.end()) {
            current = last->second;
            known.last_current.erase(last);
        }
        presented = known.presented.erase(context) > 0;
    }
    const std::string state = window_state(display, current);
    using Destroy = void (*)(Display*, GLXContext);
    real<Destroy>("glXDestroyContext")(display, context);
    log_line(std::string("context destroyed (") +
             (presented ? "it presented frames" : "it presented none") + "), its window " + state);
}

__attribute__((visibility("default"))) void (*glXGetProcAddressARB(const GLubyte* name))() {
    if (std::strcmp(reinterpret_cast<const char*>(name), "glXChooseFBConfig") == 0) {
        return reinterpret_cast<void (*)()>(&glXChooseFBConfig);
    }
    const std::string_view wanted = reinterpret_cast<const char*>(name);
    if (wanted == "glXSwapBuffers") return reinterpret_cast<void (*)()>(&glXSwapBuffers);
    if (wanted == "glXMakeCurrent") return reinterpret_cast<void (*)()>(&glXMakeCurrent);
    if (wanted == "glXMakeContextCurrent") {
        return reinterpret_cast<void (*)()>(&glXMakeContextCurrent);
    }
    if (wanted == "glXCreateWindow") return reinterpret_cast<void (*)()>(&glXCreateWindow);
    if (wanted == "glXDestroyWindow") return reinterpret_cast<void (*)()>(&glXDestroyWindow);
    if (wanted == "glXDestroyContext") return reinterpret_cast<void (*)()>(&glXDestroyContext);
    if (frame_log() != nullptr) {
        if (wanted == "glDrawArrays" || wanted == "glDrawArraysEXT") {
            return reinterpret_cast<void (*)()>(&glDrawArrays);
        }
        if (wanted == "glBlitFramebuffer" || wanted == "glBlitFramebufferEXT") {
            return reinterpret_cast<void (*)()>(&glBlitFramebuffer);
        }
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
    if (frame_log() != nullptr) note_scene_draw();
}

// Only the players blit: the last blit into the window before a presentation is from the size the
// frame was drawn at.
__attribute__((visibility("default"))) void glBlitFramebuffer(GLint source_x0, GLint source_y0,
                                                              GLint source_x1, GLint source_y1,
                                                              GLint target_x0, GLint target_y0,
                                                              GLint target_x1, GLint target_y1,
                                                              GLbitfield mask, GLenum filter) {
    using Blit = void (*)(GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLint, GLbitfield,
                          GLenum);
    static const auto blit = real_gl<Blit>("glBlitFramebuffer");
    blit(source_x0, source_y0, source_x1, source_y1, target_x0, target_y0, target_x1, target_y1,
         mask, filter);
    if (frame_log() != nullptr) note_blit(source_x1 - source_x0, source_y1 - source_y0);
}

}  // extern "C"
