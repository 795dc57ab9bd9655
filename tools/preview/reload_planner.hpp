// Which saved shader files call for a rebuild, and when: the reload logic, apart from inotify and
// GL.
#pragma once

#include <chrono>
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brelvik::preview {

// An editor's save can come as several events (a truncate and a write, a rename of the old file
// and a write of the new one); a file is read only once it has been quiet this long.
// Editors write one save within a millisecond or two; what is waited here is added to every reload.
inline constexpr std::chrono::milliseconds reload_quiet_period{10};

struct SceneSet {
    bool balls = false;
    bool fractals = false;
};

// The last part of a path: what inotify names a file of the watched folder by.
std::string_view file_name_of(std::string_view path);

// The names of the three shader files, vertex first.
std::vector<std::string> shader_file_names();

// The scenes whose program is built from the file; none for a file that is not a shader of theirs
// (an editor's swap or backup file, for instance).
SceneSet scenes_using(std::string_view file_name);

class ReloadPlanner {
public:
    using Clock = std::chrono::steady_clock;
    // A file's text as read now; nothing when it cannot be read.
    using ReadText = std::function<std::optional<std::string>(const std::string& file_name)>;

    explicit ReloadPlanner(Clock::duration quiet_period = reload_quiet_period)
        : quiet_period_(quiet_period) {}

    // The text that the scenes were built from at start, so a save of the same text is no change.
    void remember(const std::string& file_name, std::optional<std::string> text);
    // An event for the file; names that no scene uses are ignored.
    void noticed(std::string_view file_name, Clock::time_point when);
    // The files quiet for the whole quiet period whose text differs from the last one taken in, in
    // the order of their names; each is taken in (and rebuilt by the caller) once.
    std::vector<std::string> due(Clock::time_point now, const ReadText& read_text);
    // When the next pending file will be due; nothing when none is pending.
    std::optional<Clock::time_point> next_due() const;

private:
    Clock::duration quiet_period_;
    std::map<std::string, Clock::time_point> last_event_;
    std::map<std::string, std::optional<std::string>> texts_;
};

}  // namespace brelvik::preview
