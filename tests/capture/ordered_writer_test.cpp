// The ordered writer: files land in the order they were queued, whole, and an error stops the rest.
#include "capture/ordered_writer.hpp"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <atomic>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <future>
#include <stdexcept>
#include <thread>

#include "support/temporary_directory.hpp"

namespace brelvik::capture {
namespace {

std::vector<std::uint8_t> frame(std::uint8_t number) { return {number, number, number}; }

std::vector<std::filesystem::path> leftovers(const std::filesystem::path& folder) {
    std::vector<std::filesystem::path> partial;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() == ".partial") partial.push_back(entry.path());
    }
    return partial;
}

TEST(OrderedWriter, ALaterFrameEncodedFirstWaitsForTheEarlierOnesToLand) {
    const testing::TemporaryDirectory folder("ordered");
    std::promise<void> release_first;
    std::shared_future<void> first_released = release_first.get_future().share();
    std::atomic<int> encoded{0};
    OrderedWriter writer(
        [&](const std::vector<std::uint8_t>& rgb) {
            if (rgb[0] == 0) first_released.wait();
            ++encoded;
            return rgb;
        },
        3, 8);
    for (std::uint8_t number = 0; number < 6; ++number) {
        writer.write((folder.path() / std::to_string(number)).string(), frame(number));
    }
    // The two other workers have encoded frames 1 and 2 (and wait with them for their turn), yet
    // nothing may land before frame 0.
    while (encoded.load() < 2) std::this_thread::yield();
    for (int number = 0; number < 6; ++number) {
        EXPECT_FALSE(std::filesystem::exists(folder.path() / std::to_string(number))) << number;
    }
    release_first.set_value();
    writer.finish();
    for (std::uint8_t number = 0; number < 6; ++number) {
        EXPECT_EQ(testing::read_file(folder.path() / std::to_string(number)),
                  std::string(3, static_cast<char>(number)));
    }
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

TEST(OrderedWriter, TheFirstErrorIsThrownAndNoLaterFrameLands) {
    const testing::TemporaryDirectory folder("ordered");
    OrderedWriter writer(
        [](const std::vector<std::uint8_t>& rgb) {
            if (rgb[0] == 2) throw std::runtime_error("frame 2 cannot be encoded");
            return rgb;
        },
        2, 2);
    try {
        for (std::uint8_t number = 0; number < 8; ++number) {
            writer.write((folder.path() / std::to_string(number)).string(), frame(number));
        }
        writer.finish();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "frame 2 cannot be encoded");
    }
    writer.abandon();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "0"));
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "1"));
    for (int number = 2; number < 8; ++number) {
        EXPECT_FALSE(std::filesystem::exists(folder.path() / std::to_string(number))) << number;
    }
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

TEST(OrderedWriter, KeepsTheEarliestFramesErrorAndRemovesWhatLaterFramesWroteAside) {
    using namespace std::chrono_literals;
    const testing::TemporaryDirectory folder("ordered");
    std::atomic<bool> third_failed{false};
    // Frame 4's file aside, under the name of its own that the writer made.
    const auto later_frame_aside = [&] {
        for (const auto& partial : leftovers(folder.path())) {
            if (partial.filename().string().starts_with(".4.")) return true;
        }
        return false;
    };
    // Frame 2 fails last in time, after frame 3 has failed and frame 4 lies written aside,
    // waiting for its turn: the error kept is frame 2's, and frame 4's file must go.
    OrderedWriter writer(
        [&](const std::vector<std::uint8_t>& rgb) {
            if (rgb[0] == 3) {
                third_failed = true;
                throw std::runtime_error("frame 3 cannot be encoded");
            }
            if (rgb[0] == 2) {
                const auto deadline = std::chrono::steady_clock::now() + 10s;
                while ((!third_failed || !later_frame_aside()) &&
                       std::chrono::steady_clock::now() < deadline) {
                    std::this_thread::sleep_for(1ms);
                }
                EXPECT_TRUE(later_frame_aside());
                throw std::runtime_error("frame 2 cannot be encoded");
            }
            return rgb;
        },
        3, 8);
    for (std::uint8_t number = 0; number < 6; ++number) {
        writer.write((folder.path() / std::to_string(number)).string(), frame(number));
    }
    try {
        writer.finish();
        FAIL() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(), "frame 2 cannot be encoded");
    }
    writer.abandon();
    EXPECT_TRUE(std::filesystem::exists(folder.path() / "1"));
    EXPECT_FALSE(std::filesystem::exists(folder.path() / "4"));
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

// The error names the frame's file, not the name it was written under aside.
TEST(OrderedWriter, AnUnwritableFolderIsAnErrorThatNamesTheFrame) {
    OrderedWriter writer([](const std::vector<std::uint8_t>& rgb) { return rgb; }, 1, 1);
    writer.write("/proc/no/such/folder/frame.png", frame(1));
    try {
        writer.finish();
        ADD_FAILURE() << "no error";
    } catch (const std::runtime_error& error) {
        EXPECT_STREQ(error.what(),
                     "cannot write /proc/no/such/folder/frame.png: No such file or directory");
    }
}

TEST(OrderedWriter, AFrameNeverReplacesAFileItDidNotWrite) {
    const testing::TemporaryDirectory folder("ordered");
    const auto taken = folder.path() / "1";
    std::ofstream(taken) << "someone else's";
    OrderedWriter writer([](const std::vector<std::uint8_t>& rgb) { return rgb; }, 1, 1);
    writer.write(taken.string(), frame(1));
    EXPECT_THROW(writer.finish(), std::runtime_error);
    std::ifstream kept(taken);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(kept), {}), "someone else's");
    EXPECT_TRUE(leftovers(folder.path()).empty());
}

// A link or a FIFO planted under the name a frame's file aside once had is never opened: the frame
// lands whole as a file of its own, and what the link leads to keeps its bytes.
TEST(OrderedWriter, ANamePlantedWhereAFrameWasOnceWrittenAsideIsNeverOpened) {
    for (const bool fifo : {false, true}) {
        SCOPED_TRACE(fifo ? "a FIFO" : "a link");
        const testing::TemporaryDirectory folder("ordered");
        const auto victim = folder.path() / "victim";
        std::ofstream(victim) << "secret";
        const auto planted = folder.path() / "frame-00000.png.partial";
        if (fifo) {
            ASSERT_EQ(::mkfifo(planted.c_str(), 0600), 0);
        } else {
            std::filesystem::create_symlink(victim, planted);
        }
        OrderedWriter writer([](const std::vector<std::uint8_t>& rgb) { return rgb; }, 1, 1);
        writer.write((folder.path() / "frame-00000.png").string(), frame(7));
        writer.finish();
        EXPECT_EQ(testing::read_file(folder.path() / "frame-00000.png"), std::string(3, '\7'));
        EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "frame-00000.png"));
        EXPECT_EQ(testing::read_file(victim), "secret");
        EXPECT_EQ(std::filesystem::symlink_status(planted).type(),
                  fifo ? std::filesystem::file_type::fifo : std::filesystem::file_type::symlink);
    }
}

}  // namespace
}  // namespace brelvik::capture
