// What the program asks of the page around the canvas: its address, its words, the files.
#pragma once

#include <string>
#include <vector>

namespace brelvik::web::page {

// The query part of the page's address, "?" included; empty for none.
std::string query();

// Says in the page, in words, and on the console why nothing can be shown; the canvas goes.
void show_failure(const std::string& description);

// What the page is doing, for the viewer and for whoever drives it: "loading", "playing",
// "still" or "ended"; at "ended" the page offers to play again.
void show_state(const char* state);

// Fetches the files at the paths, relative to the page, all at once. As each has come or failed,
// in the order given, brelvik_file_arrived(receiver, index, bytes, size, reason) is called with
// the bytes or the reason; then brelvik_files_fetched(receiver).
void fetch_files(const std::vector<std::string>& paths, void* receiver);

// Hands the page what its Play again control restarts, brelvik_play_again(player).
void offer_play_again(void* player);

}  // namespace brelvik::web::page
