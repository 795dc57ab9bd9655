// The reload decisions of the preview.
#include "preview/reload_planner.hpp"

#include <algorithm>
#include <utility>

#include "tavolune/shader_folder.hpp"

namespace brelvik::preview {

void ReloadPlanner::remember(const std::string& file_name, import_utils::LoadedText text) {
    texts_[file_name] = std::move(text);
}

// Only a scene's shader or one of the two keys files is tracked; any other name is dropped here,
// so due() never hands it out.
void ReloadPlanner::noticed(std::string_view file_name, Clock::time_point when, bool complete) {
    if (tavolune::ShaderFolder::scenes_using(file_name).empty() &&
        file_name != tavolune::fractals_keys_name && file_name != tavolune::balls_keys_name)
        return;
    // A later event for the same name replaces the earlier one, so a burst keeps only its last
    // time and whether that last event showed the file whole.
    last_event_[std::string(file_name)] = {when, complete};
}

std::vector<std::string> ReloadPlanner::due(Clock::time_point now) {
    std::vector<std::string> quiet;
    for (auto pending = last_event_.begin(); pending != last_event_.end();) {
        // An incomplete event waits out the quiet period from its own time: with 10 ms, an event
        // at t=0 is still held at t=5 and due at t=10.
        if (!pending->second.complete && now - pending->second.when < quiet_period_) {
            ++pending;
            continue;
        }
        quiet.push_back(pending->first);
        // The map keeps names sorted, which gives due() its order.
        pending = last_event_.erase(pending);
    }
    return quiet;
}

bool ReloadPlanner::take_in(const std::string& file_name, import_utils::LoadedText text) {
    const auto known = texts_.find(file_name);
    // A name with no text yet always counts as changed.
    if (known != texts_.end() && known->second == text) return false;
    texts_[file_name] = std::move(text);
    return true;
}

const import_utils::LoadedText& ReloadPlanner::text_of(const std::string& file_name) const {
    static const import_utils::LoadedText unknown = import_utils::LoadError{"never read"};
    const auto known = texts_.find(file_name);
    return known == texts_.end() ? unknown : known->second;
}

std::optional<ReloadPlanner::Clock::time_point> ReloadPlanner::next_due() const {
    if (last_event_.empty()) return std::nullopt;
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto& [name, event] : last_event_) {
        // A complete event counts from its own time, which may already have passed.
        earliest = std::min(earliest, event.complete ? event.when : event.when + quiet_period_);
    }
    return earliest;
}

}  // namespace brelvik::preview
