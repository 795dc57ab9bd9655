// The reload decisions of the preview.
#include "reload_planner.hpp"

#include <algorithm>
#include <utility>

#include "tavolune/scene_program.hpp"

namespace brelvik::preview {

std::string_view file_name_of(std::string_view path) {
    return path.substr(path.find_last_of('/') + 1);
}

std::vector<std::string> shader_file_names() {
    return {std::string(file_name_of(tavolune::vertex_shader_path)),
            std::string(file_name_of(tavolune::balls_shader_path)),
            std::string(file_name_of(tavolune::fractals_shader_path))};
}

SceneSet scenes_using(std::string_view file_name) {
    if (file_name == file_name_of(tavolune::vertex_shader_path)) return {true, true};
    if (file_name == file_name_of(tavolune::balls_shader_path)) return {true, false};
    if (file_name == file_name_of(tavolune::fractals_shader_path)) return {false, true};
    return {};
}

void ReloadPlanner::remember(const std::string& file_name, std::optional<std::string> text) {
    texts_[file_name] = std::move(text);
}

void ReloadPlanner::noticed(std::string_view file_name, Clock::time_point when) {
    const SceneSet scenes = scenes_using(file_name);
    if (!scenes.balls && !scenes.fractals) return;
    last_event_[std::string(file_name)] = when;
}

std::vector<std::string> ReloadPlanner::due(Clock::time_point now, const ReadText& read_text) {
    std::vector<std::string> changed;
    for (auto pending = last_event_.begin(); pending != last_event_.end();) {
        if (now - pending->second < quiet_period_) {
            ++pending;
            continue;
        }
        std::optional<std::string> text = read_text(pending->first);
        auto known = texts_.find(pending->first);
        if (known == texts_.end() || known->second != text) {
            texts_[pending->first] = std::move(text);
            changed.push_back(pending->first);
        }
        pending = last_event_.erase(pending);
    }
    return changed;
}

std::optional<ReloadPlanner::Clock::time_point> ReloadPlanner::next_due() const {
    if (last_event_.empty()) return std::nullopt;
    Clock::time_point earliest = Clock::time_point::max();
    for (const auto& [name, when] : last_event_) earliest = std::min(earliest, when);
    return earliest + quiet_period_;
}

}  // namespace brelvik::preview
