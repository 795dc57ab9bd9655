// The real brelvik-capture binary at output names that hold something other than a regular file.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/sysmacros.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "support/child_process.hpp"
#include "support/png_reading.hpp"
#include "support/temporary_directory.hpp"

namespace brelvik::capture {
namespace {

using namespace std::chrono_literals;
namespace fs = std::filesystem;

enum class Node { fifo, character_device, socket };

struct NodeKind {
    Node node;
    const char* said;  // as the refusal names it
};

// The kinds this test can make: a character device needs root, as the test suite runs.
std::vector<NodeKind> node_kinds() {
    std::vector<NodeKind> kinds{{Node::fifo, "a FIFO"}, {Node::socket, "a socket"}};
    if (::geteuid() == 0) kinds.push_back({Node::character_device, "a character device"});
    return kinds;
}

// Made under the test's own folder, never in /dev: the device has /dev/null's numbers, so that
// a capture that wrongly wrote into it would lose nothing.
void make_node(const fs::path& path, Node node) {
    switch (node) {
        case Node::fifo:
            ASSERT_EQ(::mkfifo(path.c_str(), 0644), 0) << std::strerror(errno);
            break;
        case Node::character_device:
            ASSERT_EQ(::mknod(path.c_str(), S_IFCHR | 0666, makedev(1, 3)), 0)
                << std::strerror(errno);
            break;
        case Node::socket: {
            const int listener = ::socket(AF_UNIX, SOCK_STREAM, 0);
            ASSERT_GE(listener, 0);
            sockaddr_un address{};
            address.sun_family = AF_UNIX;
            ASSERT_LT(path.string().size(), sizeof address.sun_path);
            std::strcpy(address.sun_path, path.c_str());
            const int bound =
                ::bind(listener, reinterpret_cast<const sockaddr*>(&address), sizeof address);
            ::close(listener);
            ASSERT_EQ(bound, 0) << std::strerror(errno);
            break;
        }
    }
}

bool is_node(const fs::path& path, Node node) {
    struct stat status {};
    if (::lstat(path.c_str(), &status) != 0) return false;
    switch (node) {
        case Node::fifo:
            return S_ISFIFO(status.st_mode);
        case Node::character_device:
            return S_ISCHR(status.st_mode) && status.st_rdev == makedev(1, 3);
        case Node::socket:
            return S_ISSOCK(status.st_mode);
    }
    return false;
}

// The names in a folder, sorted.
std::vector<std::string> entries_in(const fs::path& folder) {
    std::vector<std::string> names;
    for (const auto& entry : fs::directory_iterator(folder))
        names.push_back(entry.path().filename().string());
    std::sort(names.begin(), names.end());
    return names;
}

class CaptureOutputNamesTest : public ::testing::Test {
protected:
    // Runs the capture in the folder given, the repository root unless told; its exit status and
    // everything it printed.
    testing::CommandResult capture(const std::vector<std::string>& arguments,
                                   const std::string& working_directory = BRELVIK_SOURCE_DIR,
                                   std::map<std::string, std::string> environment = {}) {
        std::vector<std::string> command{BRELVIK_CAPTURE};
        command.insert(command.end(), arguments.begin(), arguments.end());
        testing::ChildProcess process(command, environment, working_directory);
        const auto status = process.wait_for_exit(120s);
        return {status.value_or(-1), process.output()};
    }

    testing::TemporaryDirectory scratch_{"capture-names"};
    const fs::path& out_ = scratch_.path();
};

// Each output refuses a name that holds a FIFO, a device or a socket, with one line and status 2,
// and leaves it as it was. The capture runs where there are no shaders, so a refusal that came
// only after rendering had begun would be a shader error instead.
TEST_F(CaptureOutputNamesTest, ANameThatIsNotARegularFileIsRefusedBeforeRenderingAndStays) {
    for (const NodeKind& kind : node_kinds()) {
        const fs::path folder = out_ / ("kind-" + std::to_string(static_cast<int>(kind.node)));
        fs::create_directories(folder / "frames");
        const std::string said = std::string(": it is ") + kind.said +
                                 ", which the capture never replaces; give another ";
        struct Case {
            std::string node_at;
            std::vector<std::string> arguments;
            std::string line;
        };
        const std::string still = (folder / "still.png").string();
        const std::string sheet = (folder / "sheet.png").string();
        const std::string video = (folder / "clip.mp4").string();
        const std::string take = (folder / "take").string();
        const std::string frames = (folder / "frames").string();
        const std::string linked = (folder / "linked.png").string();
        fs::create_symlink("aimed.png", linked);
        const std::string linked_video = (folder / "linked.mp4").string();
        fs::create_symlink(folder / "aimed.mp4", linked_video);
        const Case cases[] = {
            {still,
             {"--at", "1000", "--size", "32x18", "--out", still},
             "cannot write " + still + said + "name"},
            {sheet,
             {"--sheet", "--size", "192x108", "--out", sheet},
             "cannot write " + sheet + said + "name"},
            {video,
             {"--from", "0", "--to", "50", "--size", "32x18", "--out", video},
             "cannot write " + video + said + "name"},
            {take,
             {"--from", "0", "--to", "50", "--size", "32x18", "--out", take},
             "cannot write frames into " + take + said + "folder"},
            {frames + "/frame-00000.png",
             {"--from", "0", "--to", "50", "--size", "32x18", "--out", frames},
             "cannot write frames into " + frames + ": frame-00000.png in it is " + kind.said +
                 ", which the capture never replaces; give another folder"},
            // The video's partial file, beside it, is no more replaced than the video.
            {(folder / "aside.mp4.partial.mp4").string(),
             {"--from", "0", "--to", "50", "--size", "32x18", "--out",
              (folder / "aside.mp4").string()},
             "cannot write " + (folder / "aside.mp4").string() +
                 ": aside.mp4.partial.mp4 beside it is " + kind.said +
                 ", which the capture never replaces; give another name"},
            // Through a link, the name refused is the one given.
            {(folder / "aimed.png").string(),
             {"--at", "1000", "--size", "32x18", "--out", linked},
             "cannot write " + linked + said + "name"},
            {(folder / "aimed.mp4").string(),
             {"--from", "0", "--to", "50", "--size", "32x18", "--out", linked_video},
             "cannot write " + linked_video + said + "name"},
        };
        for (const Case& c : cases) make_node(c.node_at, kind.node);
        const auto before = entries_in(folder);
        const auto before_frames = entries_in(folder / "frames");
        for (const Case& c : cases) {
            SCOPED_TRACE(c.line);
            const auto result = capture(c.arguments, out_.string());
            EXPECT_EQ(result.status, 2) << result.output;
            EXPECT_EQ(result.output, "brelvik-capture: " + c.line + "\n");
            EXPECT_TRUE(is_node(c.node_at, kind.node)) << "replaced";
        }
        EXPECT_EQ(entries_in(folder), before) << "nothing is left beside them";
        EXPECT_EQ(entries_in(folder / "frames"), before_frames);
        EXPECT_TRUE(fs::is_symlink(linked));
        EXPECT_TRUE(fs::is_symlink(linked_video));
    }
}

// A file planted at the video's partial name, a second name of another file or (as root can make
// it) another user's, is never written into: the victim keeps its bytes, and the video is refused.
TEST_F(CaptureOutputNamesTest, AFilePlantedAtTheVideosPartialNameIsNeverWrittenInto) {
    struct Plant {
        const char* name;
        const char* said;
        bool needs_root;
    };
    const Plant plants[] = {
        {"a second name of another file", "has other names", false},
        {"another user's file", "another user owns", true},
    };
    for (const Plant& plant : plants) {
        if (plant.needs_root && ::geteuid() != 0) continue;
        SCOPED_TRACE(plant.name);
        const fs::path folder = out_ / (plant.needs_root ? "owned" : "linked");
        fs::create_directories(folder);
        const fs::path victim = folder / "victim";
        std::ofstream(victim) << "secret";
        const fs::path partial = folder / "clip.mp4.partial.mp4";
        if (plant.needs_root) {
            fs::copy_file(victim, partial);
            ASSERT_EQ(::chown(partial.c_str(), 65534, 65534), 0);
        } else {
            fs::create_hard_link(victim, partial);
        }
        const std::string video = (folder / "clip.mp4").string();
        const auto result = capture({"--from", "0", "--to", "50", "--size", "32x18", "--out", video});
        EXPECT_EQ(result.status, 2) << result.output;
        EXPECT_EQ(result.output, "brelvik-capture: cannot write " + video +
                                     ": clip.mp4.partial.mp4 beside it is a file that " +
                                     plant.said +
                                     ", which the capture never writes into; give another name\n");
        EXPECT_EQ(testing::read_file(victim), "secret");
        EXPECT_EQ(testing::read_file(partial), "secret");
        EXPECT_FALSE(fs::exists(video));
    }
}

// A render takes long enough for a node to appear at the name meanwhile: the file takes its name
// only if what stands there then is still a regular file or nothing.
TEST_F(CaptureOutputNamesTest, AFifoMadeAtTheVideosNameWhileItRendersIsNotReplaced) {
    const std::string video = (out_ / "clip.mp4").string();
    testing::ChildProcess process(
        {BRELVIK_CAPTURE, "--from", "0", "--to", "5000", "--size", "64x36", "--out", video}, {},
        BRELVIK_SOURCE_DIR);
    ASSERT_TRUE(testing::eventually([&] { return fs::exists(video + ".partial.mp4"); }, 60s));
    make_node(video, Node::fifo);
    EXPECT_EQ(process.wait_for_exit(120s), 2) << process.output();
    EXPECT_EQ(process.output(), "brelvik-capture: cannot write " + video +
                                    ": it is a FIFO, which the capture never replaces; give "
                                    "another name\n");
    EXPECT_TRUE(is_node(video, Node::fifo));
    EXPECT_EQ(entries_in(out_), std::vector<std::string>{"clip.mp4"});
}

// A link at the output name stays the same link; what it leads to is written whole, in its own
// folder, created where it is missing, and nothing written aside is left in either folder.
TEST_F(CaptureOutputNamesTest, ALinkAtTheOutputNameStaysALinkAndWhatItLeadsToIsWritten) {
    const fs::path here = out_ / "here";
    const fs::path there = out_ / "there";
    fs::create_directories(here);
    fs::create_directories(there / "take");
    std::ofstream(there / "old.png") << "not a picture yet";
    enum class Written { still, sheet, video, frames };
    struct Case {
        std::string link;      // in here
        std::string leads_to;  // the link's own text
        std::string target;    // in there
        std::vector<std::string> arguments;
        Written written;
    };
    const Case cases[] = {
        {"still.png", "../there/still.png", "still.png", {"--at", "1000"}, Written::still},
        {"old.png",
         (there / "old.png").string(),
         "old.png",
         {"--at", "1000", "--overwrite"},
         Written::still},
        {"sheet.png", "../there/sheet.png", "sheet.png", {"--sheet"}, Written::sheet},
        {"clip.mp4",
         "../there/clip.mp4",
         "clip.mp4",
         {"--from", "0", "--to", "50"},
         Written::video},
        {"take", "../there/take", "take", {"--from", "0", "--to", "50"}, Written::frames},
        {"new-take",
         "../there/new-take",
         "new-take",
         {"--from", "0", "--to", "50"},
         Written::frames},
    };
    // A chain of two links, the second relative to the first one's folder.
    fs::create_symlink("chained.png", here / "chain.png");
    fs::create_symlink("../there/end.png", here / "chained.png");
    std::vector<std::string> links{"chain.png", "chained.png"};
    std::vector<std::string> targets{"end.png"};
    for (const Case& c : cases) {
        fs::create_symlink(c.leads_to, here / c.link);
        links.push_back(c.link);
        targets.push_back(c.target);
    }
    std::sort(links.begin(), links.end());
    std::sort(targets.begin(), targets.end());

    auto run = [&](std::vector<std::string> arguments, const std::string& link) {
        arguments.insert(arguments.end(), {"--size", "192x108", "--out", (here / link).string()});
        const auto result = capture(arguments);
        EXPECT_EQ(result.status, 0) << result.output;
        // The name given, not where the link leads.
        EXPECT_EQ(result.output.rfind("wrote " + (here / link).string() + " (", 0), 0u)
            << result.output;
        EXPECT_EQ(std::count(result.output.begin(), result.output.end(), '\n'), 1);
    };
    run({"--at", "1000"}, "chain.png");
    int width = 0;
    int height = 0;
    EXPECT_EQ(testing::read_png((there / "end.png").string(), width, height).size(),
              192u * 108 * 3);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.link);
        run(c.arguments, c.link);
        const fs::path target = there / c.target;
        switch (c.written) {
            case Written::still:
                EXPECT_EQ(testing::read_png(target.string(), width, height).size(), 192u * 108 * 3);
                break;
            case Written::sheet:
                EXPECT_EQ(testing::read_png(target.string(), width, height).size(), 192u * 90 * 3);
                break;
            case Written::video: {
                const auto counted = testing::run_command(
                    "ffprobe -v error -count_packets -show_entries stream=nb_read_packets -of "
                    "csv=p=0 '" +
                    target.string() + "'");
                EXPECT_EQ(counted.output, "4\n");
                break;
            }
            case Written::frames:
                EXPECT_EQ(entries_in(target),
                          (std::vector<std::string>{"frame-00000.png", "frame-00001.png",
                                                    "frame-00002.png", "frame-00003.png"}));
                break;
        }
        EXPECT_TRUE(fs::is_symlink(here / c.link));
        EXPECT_EQ(fs::read_symlink(here / c.link).string(), c.leads_to);
    }
    EXPECT_TRUE(fs::is_symlink(here / "chain.png"));
    EXPECT_TRUE(fs::is_symlink(here / "chained.png"));
    EXPECT_EQ(entries_in(here), links);
    EXPECT_EQ(entries_in(there), targets);
}

// A link and what it leads to name one video, written beside the file it leads to: a second
// capture by the other name is refused while the first runs.
TEST_F(CaptureOutputNamesTest, ALinkAndWhatItLeadsToAreOneVideoThatASecondCaptureIsRefused) {
    const std::string video = (out_ / "clip.mp4").string();
    const std::string link = (out_ / "link.mp4").string();
    fs::create_symlink("clip.mp4", link);
    testing::ChildProcess first(
        {BRELVIK_CAPTURE, "--from", "0", "--to", "30000", "--size", "64x36", "--out", link}, {},
        BRELVIK_SOURCE_DIR);
    ASSERT_TRUE(testing::eventually([&] { return fs::exists(video + ".partial.mp4"); }, 60s))
        << first.output();
    const auto second = capture({"--from", "0", "--to", "100", "--size", "64x36", "--out", video});
    EXPECT_EQ(second.status, 1) << second.output;
    EXPECT_EQ(second.output, "brelvik-capture: another capture is writing " + video +
                                 "; wait for it to end or give another name\n");
    first.signal(SIGINT);
    EXPECT_EQ(first.wait_for_exit(30s), 130) << first.output();
    EXPECT_EQ(entries_in(out_), std::vector<std::string>{"link.mp4"});
    EXPECT_TRUE(fs::is_symlink(link));
}

// Mounts a read-only tmpfs at a folder for the test's lifetime: a folder that refuses new files
// even to root.
class ReadOnlyFolder {
public:
    explicit ReadOnlyFolder(fs::path path) : path_(std::move(path)) {
        fs::create_directories(path_);
        const auto mounted = testing::run_command("mount -t tmpfs -o ro,size=1m tmpfs '" +
                                                  path_.string() + "' 2>&1");
        mounted_ = mounted.status == 0;
        message_ = mounted.output;
    }
    ~ReadOnlyFolder() {
        if (mounted_) testing::run_command("umount '" + path_.string() + "'");
    }
    ReadOnlyFolder(const ReadOnlyFolder&) = delete;
    ReadOnlyFolder& operator=(const ReadOnlyFolder&) = delete;
    bool mounted() const { return mounted_; }
    const std::string& message() const { return message_; }

private:
    fs::path path_;
    bool mounted_ = false;
    std::string message_;
};

// An output that cannot be written is named as given, never by a temporary name of the capture's.
TEST_F(CaptureOutputNamesTest, AFolderThatRefusesFilesIsNamedAsGivenNeverByATemporaryName) {
    const fs::path locked = out_ / "locked";
    const ReadOnlyFolder read_only(locked);
    ASSERT_TRUE(read_only.mounted()) << "the test mounts a tmpfs as root: " << read_only.message();
    const std::string still = (locked / "still.png").string();
    const std::string video = (locked / "clip.mp4").string();
    struct Case {
        std::vector<std::string> arguments;
        std::string line;
    };
    const Case cases[] = {
        {{"--from", "0", "--to", "50", "--out", locked.string()},
         "cannot write frames into " + locked.string() + ": Read-only file system"},
        {{"--at", "1000", "--out", still}, "cannot write " + still + ": Read-only file system"},
        {{"--sheet", "--out", still}, "cannot write " + still + ": Read-only file system"},
        {{"--from", "0", "--to", "50", "--out", video},
         "cannot write " + video + ": Read-only file system"},
    };
    for (const Case& c : cases) {
        std::vector<std::string> arguments = c.arguments;
        arguments.insert(arguments.end(), {"--size", "192x108"});
        const auto result = capture(arguments, out_.string());
        EXPECT_EQ(result.status, 1) << result.output;
        EXPECT_EQ(result.output, "brelvik-capture: " + c.line + "\n");
    }
}

}  // namespace
}  // namespace brelvik::capture
