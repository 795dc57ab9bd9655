// Which saved shader files call for a rebuild, and when: the reload logic, apart from inotify and
// GL.
#pragma once

#include <chrono>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "import_utils/file_loader.hpp"

namespace brelvik::preview {

// A file whose last event leaves it possibly half saved (a removal, a rename away) is read only
// once it has been quiet this long; one whose last event shows it whole is read at once. Editors
// that write twice still get one rebuild per distinct text, through the comparison of texts.
inline constexpr std::chrono::milliseconds reload_quiet_period{10};

class ReloadPlanner {
public:
    using Clock = std::chrono::steady_clock;

    explicit ReloadPlanner(Clock::duration quiet_period = reload_quiet_period)
        : quiet_period_(quiet_period) {}

    // The text that the scenes were built from at start, so a save of the same text is no change.
    void remember(const std::string& file_name, import_utils::LoadedText text);
    // An event for the file, complete when it shows the file whole; names that are neither a
    // scene's shader nor the keys file are ignored.
    void noticed(std::string_view file_name, Clock::time_point when, bool complete = false);
    // The files seen whole, and those quiet for the whole quiet period, in the order of their
    // names; each is handed out once per burst of events, for the caller to read and take in.
    std::vector<std::string> due(Clock::time_point now);
    // The text now read from a due file; whether it differs from the last one taken in, and so
    // calls for a rebuild from it.
    bool take_in(const std::string& file_name, import_utils::LoadedText text);
    // The last text taken in for the file: what its scenes are to be built from.
    const import_utils::LoadedText& text_of(const std::string& file_name) const;
    // When the next pending file will be due; nothing when none is pending.
    std::optional<Clock::time_point> next_due() const;

private:
    Clock::duration quiet_period_;
    struct Event {
        Clock::time_point when;
        bool complete;
    };
    std::map<std::string, Event> last_event_;
    std::map<std::string, import_utils::LoadedText> texts_;
};

}  // namespace brelvik::preview
