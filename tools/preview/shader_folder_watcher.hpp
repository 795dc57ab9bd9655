// Notice of changes in the shader folder, from inotify on the folder rather than on each file.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brelvik::preview {

// Watching the folder sees a file written in place as well as one written aside and renamed over
// the old one, whose inode a watch on the file itself would lose. The folder's parent is watched
// too: a checkout or a stash may remove the whole folder and make it anew, and a watch on the old
// folder sees nothing of the new one.
// A file's event: complete when the file is whole as seen (closed after writing, or renamed into
// place), so that it can be read at once; a removal or a rename away may be half of a save.
struct FolderChange {
    std::string name;
    bool complete;
};

class ShaderFolderWatcher {
public:
    // all_files are the folder's files that matter, returned when any may have changed. Throws
    // std::runtime_error when the folder cannot be watched.
    ShaderFolderWatcher(const std::filesystem::path& folder, std::vector<std::string> all_files);
    ~ShaderFolderWatcher();
    ShaderFolderWatcher(const ShaderFolderWatcher&) = delete;
    ShaderFolderWatcher& operator=(const ShaderFolderWatcher&) = delete;

    // The files written, renamed to or away, or removed since the last call, one entry per event;
    // never waits. After the kernel's queue overflowed, and when the folder went or came back,
    // every file may have changed, and all_files are returned as not complete.
    std::vector<FolderChange> changes();
    // Readable when there are events: for a loop that waits on it.
    int descriptor() const { return descriptor_; }

private:
    // Watches the folder if it is there; whether it is.
    bool watch_folder();

    std::filesystem::path folder_;
    std::vector<std::string> all_files_;
    int descriptor_ = -1;
    int folder_watch_ = -1;
    int parent_watch_ = -1;
};

}  // namespace brelvik::preview
