// The tracks menu drawn with Dear ImGui's popups.
#include "preview/track_menu.hpp"

#include <imgui.h>

// GCC 12 takes the string of an edit moved into the inputs' variant for one read uninitialised.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic ignored "-Wmaybe-uninitialized"
#endif

namespace brelvik::preview {

// Both popups are handled every frame. The removal question opens only after the tracks popup has
// ended.
float TrackMenu::draw(float x, float y, const KeysView& view, std::vector<PreviewInput>& inputs) {
    ImGui::SetCursorScreenPos(ImVec2(x, y));
    if (ImGui::SmallButton("tracks")) ImGui::OpenPopup("tracks");
    // The right edge is the button's own, taken before any popup is drawn.
    const float right = ImGui::GetItemRectMax().x;
    bool ask = false;
    if (ImGui::BeginPopup("tracks")) {
        // "add track" is greyed out when no uniform is free, and the line below says why.
        if (ImGui::BeginMenu("add track", !view.free_uniforms.empty())) {
            for (const std::string& uniform : view.free_uniforms) {
                if (ImGui::MenuItem(uniform.c_str()))
                    inputs.emplace_back(KeysEdit{AddTrack{uniform}});
            }
            ImGui::EndMenu();
        }
        if (view.free_uniforms.empty())
            ImGui::TextDisabled("a float uniform of the shader's that nothing writes gets a track");
        const auto& tracks = view.keys.tracks;
        if (tracks.size() > view.own_tracks) ImGui::Separator();
        // Tracks before own_tracks are not offered for removal here.
        for (std::size_t t = view.own_tracks; t < tracks.size(); ++t) {
            const std::string label = "remove " + tracks[t].uniform + "...";
            if (ImGui::MenuItem(label.c_str())) {
                // The track is kept by uniform name, since edits made before the answer may shift
                // its index.
                removing_ = tracks[t].uniform;
                ask = true;
            }
        }
        ImGui::EndPopup();
    }
    // This is opened outside the tracks popup, at the level where it is begun below.
    if (ask) ImGui::OpenPopup("remove track");
    if (ImGui::BeginPopup("remove track")) {
        // The index is found again each frame. If the track is gone, for instance by undo, the
        // question closes itself.
        const std::size_t track =
            removing_ ? view.keys.index_of(*removing_) : view.keys.tracks.size();
        if (track >= view.keys.tracks.size()) {
            removing_.reset();
            ImGui::CloseCurrentPopup();
        } else {
            ImGui::Text("Remove the track %s and its %zu keys? Undo brings it back.",
                        removing_->c_str(), view.keys.tracks[track].keys.size());
            if (ImGui::Button("remove")) {
                // The edit carries the index found in this same frame.
                inputs.emplace_back(KeysEdit{RemoveTrack{track}});
                removing_.reset();
                ImGui::CloseCurrentPopup();
            }
            ImGui::SameLine();
            if (ImGui::Button("keep")) {
                removing_.reset();
                ImGui::CloseCurrentPopup();
            }
        }
        ImGui::EndPopup();
    }
    return right;
}

}  // namespace brelvik::preview
