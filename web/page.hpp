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

// A file the page asks for, relative to the page; one that may be absent is not a failure when the
// host has none (HTTP 404 or 410, or brelvik.html does not carry it).
struct FileRequest {
    std::string path;
    bool may_be_absent = false;
};

// Fetches the files all at once. Once every one has come or failed, brelvik_files_fetched(receiver,
// bytes, sizes, reasons) is called once with three arrays in the order of the requests: each file's
// bytes and size, or its reason (the other null); both null for a file that may be and is absent.
void fetch_files(const std::vector<FileRequest>& files, void* receiver);

// Hands the page what its Play again control restarts: brelvik_play_again(receiver).
void offer_play_again(void* receiver);

// A frame is on the canvas, drawn at this size: for the rate and size that H shows.
void frame_shown(DrawingSize size);

}  // namespace brelvik::web::page
