// What the program asks of the page around the canvas: its address, its words, the files.
#pragma once

#include <string>
#include <vector>

#include "drawing_size.hpp"

namespace brelvik::web::page {

// The query part of the page's address, "?" included; empty for none.
std::string query();

// Says in the page, in words, and on the console why nothing can be shown; the canvas goes.
void show_failure(const std::string& description);

// What the page is doing, for the viewer and for whoever drives it: "loading", "playing",
// "still" or "ended"; at "ended" the page offers to play again.
void show_state(const char* state);

// Fetches the files at the paths, relative to the page, all at once. Once every one has come or
// failed, brelvik_files_fetched(receiver, bytes, sizes, reasons) is called once with three arrays
// in the order of the paths: each file's bytes and size, or its reason (the other null).
void fetch_files(const std::vector<std::string>& paths, void* receiver);

// Hands the page what its Play again control restarts: brelvik_play_again(receiver).
void offer_play_again(void* receiver);

// A frame is on the canvas, drawn at this size: for the rate and size that H shows.
void frame_shown(DrawingSize size);

}  // namespace brelvik::web::page
