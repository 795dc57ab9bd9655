// Every way the demo can fail to start, tried on the real binary.
#include <gtest/gtest.h>

#include <functional>
#include <sstream>

#include "support/demo_harness.hpp"

// Each gives one diagnostic and a failure status, with no hang, no window left open, and nothing
// read after the first failure.
namespace brelvik {
namespace {

using namespace std::chrono_literals;
using testing::DemoLaunch;
using testing::DemoSession;
using testing::ScratchDirectory;
using testing::XSession;

constexpr const char* fractals = "tav-fractals.frag";
constexpr const char* balls = "tav-balls.frag";
constexpr const char* vertex = "triangle.vert";

// One failure scenario: arrange changes a fresh scratch copy before launch, says holds substrings
// the output must contain, and opened holds the exact sequence of shader names expected in the
// trace; cases that leave out launch get a value-initialised DemoLaunch.
struct FatalCase {
    const char* name;
    std::function<void(const ScratchDirectory&)> arrange;
    std::vector<std::string> says;    // each must appear in the diagnostic
    std::vector<std::string> opened;  // the shader files opened, in order
    DemoLaunch launch{};
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const FatalCase& c, std::ostream* out) { *out << c.name; }

// Overwrites the scratch copy of a shader as a whole.
void replace(const ScratchDirectory& directory, const char* file, const std::string& bytes) {
    testing::write_file(directory.shader(file), bytes);
}

// Splices bytes in right after the first line (the version line in these shaders), so the file
// still starts with it; with no newline at all, find gives npos, npos + 1 wraps to 0, and the
// bytes go at the very start.
void insert_after_version(const ScratchDirectory& directory, const char* file,
                          const std::string& bytes) {
    std::string text = testing::read_file(directory.shader(file));
    text.insert(text.find('\n') + 1, bytes);
    replace(directory, file, text);
}

// The path as the diagnostic prints it, with a leading "./": path_of("triangle.vert") gives
// "./src/tavolune/shaders/triangle.vert".
std::string path_of(const char* file) { return std::string("./src/tavolune/shaders/") + file; }

// A load failure reads as two lines: the path, then "Error: " with the system or decoding
// description.
std::string load_failure(const char* file, const std::string& description) {
    return "brelvik: fatal error: Error loading file: " + path_of(file) + "\nError: " + description;
}

// Stops at the opening quote of the build log, so each case matches the log's text separately.
std::string build_failure(const char* file) {
    return "brelvik: fatal error: cannot build the program of " + path_of(file) + ": \"";
}

// Cases that set neither flag keep the defaults; these two cases set both explicitly.
DemoLaunch launch_with(bool standin, bool display) {
    DemoLaunch launch;
    launch.with_standin = standin;
    launch.with_display = display;
    return launch;
}

// The opened lists follow the load order fractals, vertex, balls, then vertex again, so a failure
// at one file shows every earlier open and none after it; the fractals build failing stops after
// fractals and vertex.
const FatalCase fatal_cases[] = {
    {"NoDisplay",
     [](const ScratchDirectory&) {},
     {"brelvik: fatal error: cannot start the window system"},
     {},
     launch_with(true, false)},
    {"NoSixteenSampleFormat",
     [](const ScratchDirectory&) {},
     {"brelvik: fatal error: cannot create the window: the display offers no pixel format with 16 "
      "samples"},
     {},
     launch_with(false, true)},
    {"FractalsFragmentMissing",
     [](const ScratchDirectory& d) { std::filesystem::remove(d.shader(fractals)); },
     {load_failure(fractals, "No such file or directory (os error 2)")},
     {fractals}},
    {"VertexMissing",
     [](const ScratchDirectory& d) { std::filesystem::remove(d.shader(vertex)); },
     {load_failure(vertex, "No such file or directory (os error 2)")},
     {fractals, vertex}},
    {"BallsFragmentMissing",
     [](const ScratchDirectory& d) { std::filesystem::remove(d.shader(balls)); },
     {load_failure(balls, "No such file or directory (os error 2)")},
     {fractals, vertex, balls}},
    {"NoShaderFolder",
     [](const ScratchDirectory& d) { std::filesystem::remove_all(d.path() / "src"); },
     {load_failure(fractals, "No such file or directory (os error 2)")},
     {fractals}},
    {"DirectoryInPlaceOfAFile",
     [](const ScratchDirectory& d) {
         // A directory under the file's name lets the open succeed and makes the read fail with
         // error 21 instead of not found.
         std::filesystem::remove(d.shader(balls));
         std::filesystem::create_directory(d.shader(balls));
     },
     {load_failure(balls, "Is a directory (os error 21)")},
     {fractals, vertex, balls}},
    {"SymbolicLinkLoop",
     [](const ScratchDirectory& d) {
         // A link pointing at itself makes opening fail with error 40.
         std::filesystem::remove(d.shader(fractals));
         std::filesystem::create_symlink(d.shader(fractals), d.shader(fractals));
     },
     {load_failure(fractals, "Too many levels of symbolic links (os error 40)")},
     {fractals}},
    {"InvalidUtf8InAComment",
     [](const ScratchDirectory& d) { insert_after_version(d, vertex, "// caf\xe9\n"); },
     {load_failure(vertex, "stream did not contain valid UTF-8")},
     {fractals, vertex}},
    {"NulInTheVertexSource",
     [](const ScratchDirectory& d) { insert_after_version(d, vertex, std::string("//\0\n", 4)); },
     {"brelvik: fatal error: a text for GL holds a NUL byte at position"},
     {fractals, vertex}},
    {"NulInTheFragmentSource",
     [](const ScratchDirectory& d) { insert_after_version(d, balls, std::string("//\0\n", 4)); },
     {"brelvik: fatal error: a text for GL holds a NUL byte at position"},
     {fractals, vertex, balls, vertex}},
    {"VertexCompileError",
     [](const ScratchDirectory& d) { insert_after_version(d, vertex, "this is not glsl;\n"); },
     {build_failure(fractals), "\\0 \""},
     {fractals, vertex}},
    {"FragmentCompileError",
     [](const ScratchDirectory& d) { insert_after_version(d, balls, "float broken = ;\n"); },
     {build_failure(balls), "\\0 \""},
     {fractals, vertex, balls, vertex}},
    {"BothShadersFailToCompile",
     [](const ScratchDirectory& d) {
         // Both files break, yet the expected report names only the fractals program with the
         // vertex message: the first build to fail ends the run.
         insert_after_version(d, vertex, "#error the vertex shader is broken\n");
         insert_after_version(d, fractals, "#error the fragment shader is broken\n");
     },
     {build_failure(fractals), "the vertex shader is broken"},
     {fractals, vertex}},
    {"LinkError",
     [](const ScratchDirectory& d) {
         // A source with no main, so the expected log names main.
         replace(d, fractals,
                 "#version 330\nout vec4 colour;\nvoid helper() { colour = vec4(1.0); }\n");
     },
     {build_failure(fractals), "main", "\\0\""},
     {fractals, vertex}},
    {"EmptyShaderFile",
     [](const ScratchDirectory& d) { replace(d, balls, ""); },
     {build_failure(balls)},
     {fractals, vertex, balls, vertex}},
};

// The shader files a traced run opened, in order, as their file names.
std::vector<std::string> opened_shaders(const std::string& trace) {
    // Only lines mentioning "open" and the shaders folder count, failed opens included; the name
    // runs from after the folder to the next quote, so a line holding
    // "./src/tavolune/shaders/triangle.vert" yields "triangle.vert".
    const std::string folder = "src/tavolune/shaders/";
    std::vector<std::string> opened;
    std::istringstream lines(trace);
    for (std::string line; std::getline(lines, line);) {
        if (line.find("open") == std::string::npos) continue;
        const auto at = line.find(folder);
        if (at == std::string::npos) continue;
        const auto name = at + folder.size();
        // Without a closing quote, find gives npos and substr keeps the rest of the line.
        opened.push_back(line.substr(name, line.find('"', name) - name));
    }
    return opened;
}

class FatalPathTest : public ::testing::TestWithParam<FatalCase> {
protected:
    // The session pointer is static, so every case uses the one shared X session.
    void SetUp() override { session_ = &testing::shared_x_session(); }
    static inline XSession* session_ = nullptr;
};

TEST_P(FatalPathTest, ReportsOnceFailsAndLeavesNothingOpen) {
    const FatalCase& c = GetParam();
    ScratchDirectory directory;
    c.arrange(directory);
    const std::filesystem::path trace = directory.path() / "trace.log";
    DemoLaunch launch = c.launch;
    // strace follows forks with -f, -qq drops its attach and exit notes, and only open and openat
    // calls are logged into the scratch folder.
    launch.prefix = {"strace", "-f", "-qq", "-e", "trace=open,openat", "-o", trace.string()};
    const DemoSession demo(*session_);
    auto process = demo.start(directory, launch);
    // The 30 s limit turns a hang into a failure instead of blocking the suite.
    const auto status = process->wait_for_exit(30s);
    ASSERT_TRUE(status.has_value()) << "no end within 30 s";
    EXPECT_EQ(*status, 1);

    std::string diagnostic = process->output();
    // libwayland may say this itself when there is no display at all, before SDL reports.
    const std::string wayland_note =
        "error: XDG_RUNTIME_DIR is invalid or not set in the environment.\n";
    // rfind at position 0 is a starts-with test, so the note is removed only when it leads the
    // output.
    if (diagnostic.rfind(wayland_note, 0) == 0) diagnostic.erase(0, wayland_note.size());
    for (const std::string& expected : c.says) {
        EXPECT_NE(diagnostic.find(expected), std::string::npos)
            << "missing: " << expected << "\nin: " << diagnostic;
    }
    EXPECT_EQ(diagnostic.rfind("brelvik: fatal error: ", 0), 0u) << diagnostic;
    std::size_t reports = 0;
    // Each occurrence of "fatal error" counts, so a second report anywhere fails the one-report
    // check.
    for (auto at = diagnostic.find("fatal error"); at != std::string::npos;
         at = diagnostic.find("fatal error", at + 1)) {
        ++reports;
    }
    EXPECT_EQ(reports, 1u) << diagnostic;
    EXPECT_EQ(diagnostic.back(), '\n');

    std::vector<std::string> expected_opened(c.opened.begin(), c.opened.end());
    EXPECT_EQ(opened_shaders(testing::read_file(trace)), expected_opened);
    EXPECT_FALSE(demo.window_shown()) << "a window is left open";
}

// Each case's name becomes the test name, so names must be unique identifiers.
INSTANTIATE_TEST_SUITE_P(EveryFatalPath, FatalPathTest, ::testing::ValuesIn(fatal_cases),
                         [](const ::testing::TestParamInfo<FatalCase>& info) {
                             return info.param.name;
                         });

}  // namespace
}  // namespace brelvik
