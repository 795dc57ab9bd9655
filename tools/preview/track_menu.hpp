// The overlay's tracks menu: "add track" lists the scene's free float uniforms, and a track of the
// maker's is removed only once the maker says so.
#pragma once

#include <optional>
#include <string>
#include <vector>

#include "preview/keys_view.hpp"
#include "preview/preview_command.hpp"

namespace brelvik::preview {

class TrackMenu {
public:
    // Draws the menu's button at the screen point, inside the current ImGui window, and what it
    // opens; an edit chosen goes to inputs. The right edge of what it drew.
    float draw(float x, float y, const KeysView& view, std::vector<PreviewInput>& inputs);

private:
    // The track whose removal waits for the maker's yes, by its uniform (its index may move).
    std::optional<std::string> removing_;
};

}  // namespace brelvik::preview
