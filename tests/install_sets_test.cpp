// Which packages each command of the Makefile asks the install script for, by the script's own
// logic, with stand-ins for the package tools so nothing is installed.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <set>
#include <sstream>

#include "support/child_process.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik {
namespace {

// BRELVIK_SOURCE_DIR comes from the build, so the script is found whatever the working directory
// is.
const std::string script = std::string(BRELVIK_SOURCE_DIR) + "/scripts/install-deps.sh";

// Blank lines are dropped. The std::set sorts and removes duplicates, and the std::includes checks
// below depend on that sorted order.
std::set<std::string> lines_of(const std::string& text) {
    std::set<std::string> lines;
    std::istringstream stream(text);
    for (std::string line; std::getline(stream, line);) {
        if (!line.empty()) lines.insert(line);
    }
    return lines;
}

// A nonzero exit fails the test and names the set, but the printed lines are still returned.
std::set<std::string> packages_of(const std::string& set) {
    const auto result = testing::run_command("bash '" + script + "' --list " + set);
    EXPECT_EQ(result.status, 0) << set;
    return lines_of(result.output);
}

bool contains(const std::set<std::string>& packages, const std::string& package) {
    return packages.count(package) != 0;
}

TEST(InstallSets, WatchingTheDemoNeedsNothingOfTheTestsOrOfVideo) {
    const auto run = packages_of("run");
    for (const char* needed : {"g++", "cmake", "ninja-build", "libsdl2-dev", "libgl-dev",
                               "libutfcpp-dev", "libgl1-mesa-dri"}) {
        EXPECT_TRUE(contains(run, needed)) << needed;
    }
    for (const char* not_needed : {"xvfb", "openbox", "wmctrl", "xdotool", "strace", "valgrind",
                                   "glslang-tools", "clang", "libclang-rt-14-dev", "googletest",
                                   "libgtest-dev", "libbenchmark-dev", "ffmpeg", "libpng-dev"}) {
        EXPECT_FALSE(contains(run, not_needed)) << not_needed;
    }
}

// The sets nest as run within capture, capture within video, and video within test. An unknown set
// name must make the script exit nonzero, and 2>&1 folds its complaint into the captured output.
TEST(InstallSets, EachSetHoldsTheOneBeforeItAndVideoBringsFfmpeg) {
    const auto run = packages_of("run");
    const auto capture = packages_of("capture");
    const auto video = packages_of("video");
    const auto test = packages_of("test");
    EXPECT_TRUE(std::includes(capture.begin(), capture.end(), run.begin(), run.end()));
    EXPECT_TRUE(std::includes(video.begin(), video.end(), capture.begin(), capture.end()));
    EXPECT_TRUE(std::includes(test.begin(), test.end(), video.begin(), video.end()));
    EXPECT_TRUE(contains(capture, "libpng-dev"));
    // The demo's build reads the keys file with the tools' own reader, so the demo's set has it.
    EXPECT_TRUE(contains(capture, "nlohmann-json3-dev"));
    EXPECT_TRUE(contains(run, "nlohmann-json3-dev"));
    EXPECT_FALSE(contains(capture, "ffmpeg"));
    EXPECT_TRUE(contains(video, "ffmpeg"));
    for (const char* needed : {"xvfb", "openbox", "valgrind", "clang", "libgtest-dev", "ffmpeg"}) {
        EXPECT_TRUE(contains(test, needed)) << needed;
    }
    EXPECT_NE(testing::run_command("bash '" + script + "' --list everything 2>&1").status, 0);
}

// The web set must contain run without video's packages, and test must contain both web and video.
// Browsers and Xvfb belong only to test and release.
TEST(InstallSets, TheBrowserEditionBuildsOnTheDemosSetAloneAndTheTestsTakeBoth) {
    const auto run = packages_of("run");
    const auto web = packages_of("web");
    const auto video = packages_of("video");
    const auto test = packages_of("test");
    EXPECT_TRUE(std::includes(web.begin(), web.end(), run.begin(), run.end()));
    EXPECT_TRUE(contains(web, "emscripten"));
    // The page reads the keys file with the tools' own parser.
    EXPECT_TRUE(contains(web, "nlohmann-json3-dev"));
    for (const char* not_needed :
         {"libpng-dev", "ffmpeg", "chromium", "firefox-esr", "xvfb", "libgtest-dev"}) {
        EXPECT_FALSE(contains(web, not_needed)) << not_needed;
    }
    EXPECT_TRUE(std::includes(test.begin(), test.end(), web.begin(), web.end()));
    EXPECT_TRUE(std::includes(test.begin(), test.end(), video.begin(), video.end()));
    // The page's tests and the release's check open it in both browsers; Firefox under Xvfb.
    const auto release = packages_of("release");
    for (const char* browser : {"chromium", "firefox-esr", "xvfb", "openbox"}) {
        EXPECT_TRUE(contains(test, browser)) << browser;
        EXPECT_TRUE(contains(release, browser)) << browser;
    }
    EXPECT_FALSE(contains(video, "emscripten"));
}

// The Windows set must contain the host compiler and the keys reader but no SDL. Release must
// contain video, web and windows, and test must contain release.
TEST(InstallSets, TheWindowsEditionNeedsNoSdlAndAReleaseTakesEveryEdition) {
    const auto windows = packages_of("windows");
    // The host's compiler and the keys reader build the program that makes the demo's keys table.
    for (const char* needed :
         {"g++-mingw-w64-x86-64-posix", "wine64", "zip", "cmake", "g++", "nlohmann-json3-dev"}) {
        EXPECT_TRUE(contains(windows, needed)) << needed;
    }
    for (const char* not_needed : {"libsdl2-dev", "emscripten", "ffmpeg", "xvfb"}) {
        EXPECT_FALSE(contains(windows, not_needed)) << not_needed;
    }
    const auto release = packages_of("release");
    const auto test = packages_of("test");
    for (const char* set : {"video", "web", "windows"}) {
        const auto included = packages_of(set);
        EXPECT_TRUE(std::includes(release.begin(), release.end(), included.begin(), included.end()))
            << set;
    }
    for (const char* needed : {"dpkg-dev", "lintian", "debootstrap", "unzip"}) {
        EXPECT_TRUE(contains(release, needed)) << needed;
    }
    EXPECT_TRUE(std::includes(test.begin(), test.end(), release.begin(), release.end()));
}

// A folder of stand-ins for dpkg-query, apt-get and sudo: dpkg-query knows the installed packages,
// and apt-get writes down how it was called.
class PackageTools {
public:
    explicit PackageTools(const std::set<std::string>& installed) {
        std::string list;
        for (const std::string& package : installed) list += package + "\n";
        write("installed", list);
        write_tool("dpkg-query",
                   "package=\"${@: -1}\"\n"
                   "grep -qxF \"$package\" \"$(dirname \"$0\")/installed\" || exit 1\n"
                   "printf 'install ok installed'\n");
        write_tool("apt-get", "echo \"apt-get $*\" >> \"$(dirname \"$0\")/calls\"\n");
        write_tool("sudo", "exec \"$@\"\n");
    }

    // The script run with the stand-ins first on PATH; its status and what it printed.
    testing::CommandResult install(const std::string& set) const {
        return testing::run_command("PATH='" + folder_.path().string() + "':/usr/bin:/bin bash '" +
                                    script + "' " + set + " 2>&1");
    }

    // The calls file exists only once apt-get has run. The first test expects an empty result when
    // apt-get was never called.
    std::string calls() const { return testing::read_file(folder_.path() / "calls"); }

private:
    // This is const because it writes files in the folder and does not change the object.
    void write(const std::string& name, const std::string& text) const {
        std::ofstream(folder_.path() / name) << text;
    }
    // The script gets a bash shebang and mode 0755 so that the PATH lookup can run it.
    void write_tool(const std::string& name, const std::string& body) const {
        write(name, "#!/bin/bash\n" + body);
        ::chmod((folder_.path() / name).c_str(), 0755);
    }

    testing::TemporaryDirectory folder_{"package-tools"};
};

// With every run package installed, the script must print nothing and never call apt-get.
TEST(InstallSets, NothingIsInstalledWhenAllIsThereAndOnlyWhatIsMissingOtherwise) {
    const auto run = packages_of("run");
    {
        const PackageTools tools(run);
        const auto result = tools.install("run");
        EXPECT_EQ(result.status, 0);
        EXPECT_EQ(result.output, "");
        EXPECT_EQ(tools.calls(), "") << "apt-get was not called at all";
    }
    std::set<std::string> all_but_two = run;
    all_but_two.erase("cmake");
    all_but_two.erase("libsdl2-dev");
    const PackageTools tools(all_but_two);
    const auto result = tools.install("run");
    EXPECT_EQ(result.status, 0) << result.output;
    const std::string calls = tools.calls();
    EXPECT_NE(calls.find("apt-get update"), std::string::npos) << calls;
    // apt-get must be asked for exactly the two missing packages. The trailing newline shows that
    // nothing else is named on that call.
    EXPECT_NE(calls.find("install -y -q --no-install-recommends cmake libsdl2-dev\n"),
              std::string::npos)
        << calls;
}

}  // namespace
}  // namespace brelvik
