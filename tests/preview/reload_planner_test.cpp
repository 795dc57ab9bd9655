// The reload decisions: which events make which rebuild, the quiet period, unchanged texts.
#include "preview/reload_planner.hpp"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace brelvik::preview {
namespace {

using namespace std::chrono_literals;
using Clock = ReloadPlanner::Clock;

// One moment of a row: the files' texts from then on, the events that arrive, and what is due.
struct Step {
    int at_ms;
    std::map<std::string, std::optional<std::string>> texts;  // changes from here on
    std::vector<std::string> events;
    std::vector<std::string> due;
};

// The rows' times are written for this quiet period, whatever the preview's own is.
constexpr std::chrono::milliseconds quiet_period{20};

struct Row {
    const char* name;
    std::vector<Step> steps;
};

// A text as the folder gives it; nothing stands for a file that cannot be read.
import_utils::LoadedText loaded(const std::optional<std::string>& text) {
    if (text) return *text;
    return import_utils::LoadError{"Error loading file: gone"};
}

TEST(ReloadPlanner, MakesOneRebuildPerChangedSave) {
    const std::vector<Row> rows = {
        {"a save in place is due once the quiet period has passed",
         {{0, {{"tav-balls.frag", "B2"}}, {"tav-balls.frag"}, {}},
          {19, {}, {}, {}},
          {20, {}, {}, {"tav-balls.frag"}},
          {100, {}, {}, {}}}},
        {"a save in two writes and a rename aside make one rebuild",
         {{0, {{"tav-fractals.frag", ""}}, {"tav-fractals.frag"}, {}},
          {10, {{"tav-fractals.frag", "F2"}}, {"tav-fractals.frag", "tav-fractals.frag"}, {}},
          {25, {}, {}, {}},
          {30, {}, {}, {"tav-fractals.frag"}}}},
        {"the same text written again is no change",
         {{0, {}, {"tav-balls.frag"}, {}}, {50, {}, {}, {}}}},
        {"two saves of the same new text rebuild once",
         {{0, {{"tav-balls.frag", "B2"}}, {"tav-balls.frag"}, {}},
          {30, {}, {}, {"tav-balls.frag"}},
          {40, {}, {"tav-balls.frag"}, {}},
          {70, {}, {}, {}}}},
        {"a text put back after a change is a change again",
         {{0, {{"tav-balls.frag", "B2"}}, {"tav-balls.frag"}, {}},
          {30, {}, {}, {"tav-balls.frag"}},
          {40, {{"tav-balls.frag", "B"}}, {"tav-balls.frag"}, {}},
          {70, {}, {}, {"tav-balls.frag"}}}},
        {"a removed file is due, so that it is reported, and once only",
         {{0, {{"triangle.vert", std::nullopt}}, {"triangle.vert"}, {}},
          {30, {}, {}, {"triangle.vert"}},
          {40, {}, {"triangle.vert"}, {}},
          {70, {}, {}, {}}}},
        {"files that no scene uses are ignored",
         {{0, {}, {".tav-balls.frag.swp", "tav-balls.frag~", "4913", "notes.txt"}, {}},
          {50, {}, {}, {}}}},
        {"files due together come in name order",
         {{0,
           {{"tav-fractals.frag", "F2"}, {"tav-balls.frag", "B2"}},
           {"tav-fractals.frag", "tav-balls.frag"},
           {}},
          {20, {}, {}, {"tav-balls.frag", "tav-fractals.frag"}}}},
        {"each file is timed on its own",
         {{0, {{"tav-fractals.frag", "F2"}, {"tav-balls.frag", "B2"}}, {"tav-fractals.frag"}, {}},
          {15, {}, {"tav-balls.frag"}, {}},
          {20, {}, {}, {"tav-fractals.frag"}},
          {35, {}, {}, {"tav-balls.frag"}}}},
    };
    for (const Row& row : rows) {
        std::map<std::string, std::optional<std::string>> texts = {
            {"triangle.vert", "V"}, {"tav-balls.frag", "B"}, {"tav-fractals.frag", "F"}};
        ReloadPlanner planner(quiet_period);
        for (const auto& [name, text] : texts) planner.remember(name, loaded(text));
        const Clock::time_point start{};
        for (const Step& step : row.steps) {
            for (const auto& [name, text] : step.texts) texts[name] = text;
            const auto now = start + std::chrono::milliseconds(step.at_ms);
            for (const std::string& event : step.events) planner.noticed(event, now);
            std::vector<std::string> due;
            for (const std::string& name : planner.due(now)) {
                if (planner.take_in(name, loaded(texts.at(name)))) due.push_back(name);
            }
            EXPECT_EQ(due, step.due) << row.name << ", at " << step.at_ms << " ms";
            for (const std::string& name : due) {
                EXPECT_EQ(planner.text_of(name), loaded(texts.at(name)))
                    << "the text to build from is the one compared";
            }
        }
    }
}

TEST(ReloadPlanner, AWholeSaveIsDueAtOnceAndHalfASaveWaits) {
    ReloadPlanner planner(quiet_period);
    const Clock::time_point start{};
    planner.remember("tav-balls.frag", loaded("B"));
    // Closed after writing, or renamed into place: the file is whole as seen.
    planner.noticed("tav-balls.frag", start, true);
    EXPECT_EQ(planner.next_due(), start);
    EXPECT_EQ(planner.due(start), std::vector<std::string>{"tav-balls.frag"});
    // Removed, as the first half of a save aside: it waits for the rest.
    planner.noticed("tav-fractals.frag", start, false);
    EXPECT_TRUE(planner.due(start + 5ms).empty());
    // The rename that completes it makes it due at once, with the text then read.
    planner.noticed("tav-fractals.frag", start + 6ms, true);
    EXPECT_EQ(planner.due(start + 6ms), std::vector<std::string>{"tav-fractals.frag"});
    // A save written twice gives one rebuild per distinct text.
    EXPECT_TRUE(planner.take_in("tav-balls.frag", loaded("B2")));
    EXPECT_FALSE(planner.take_in("tav-balls.frag", loaded("B2")));
}

TEST(ReloadPlanner, SaysWhenTheNextFileIsDue) {
    ReloadPlanner planner(quiet_period);
    const Clock::time_point start{};
    EXPECT_FALSE(planner.next_due());
    planner.noticed("tav-balls.frag", start + 5ms);
    planner.noticed("tav-fractals.frag", start + 2ms);
    EXPECT_EQ(planner.next_due(), start + 2ms + quiet_period);
    planner.noticed("tav-fractals.frag", start + 9ms);
    EXPECT_EQ(planner.next_due(), start + 5ms + quiet_period);
}

}  // namespace
}  // namespace brelvik::preview
