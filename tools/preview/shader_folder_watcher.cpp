// The inotify watch on the shader folder.
#include "preview/shader_folder_watcher.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace brelvik::preview {

namespace {

// A write ends with its close; a save aside ends with the rename; a removal is reported so the
// preview can say that the file is gone. The folder's own removal ends its watch.
constexpr std::uint32_t folder_events =
    IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE | IN_DELETE_SELF | IN_MOVE_SELF;
// In the parent, only the folder's coming and going matter.
constexpr std::uint32_t parent_events = IN_CREATE | IN_MOVED_TO | IN_DELETE | IN_MOVED_FROM;

}  // namespace

ShaderFolderWatcher::ShaderFolderWatcher(const std::filesystem::path& folder,
                                         std::vector<std::string> all_files)
    : folder_(folder), all_files_(std::move(all_files)) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) {
        throw std::runtime_error(std::string("cannot start inotify: ") + std::strerror(errno));
    }
    std::filesystem::path parent = folder_.parent_path();
    if (parent.empty()) parent = ".";
    parent_watch_ = inotify_add_watch(descriptor_, parent.c_str(), parent_events);
    if (!watch_folder() || parent_watch_ < 0) {
        const std::string cause = std::strerror(errno);
        ::close(descriptor_);
        throw std::runtime_error("cannot watch " + folder_.string() + ": " + cause);
    }
}

ShaderFolderWatcher::~ShaderFolderWatcher() { ::close(descriptor_); }

bool ShaderFolderWatcher::watch_folder() {
    folder_watch_ = inotify_add_watch(descriptor_, folder_.c_str(), folder_events);
    return folder_watch_ >= 0;
}

std::vector<FolderChange> ShaderFolderWatcher::changes() {
    std::vector<FolderChange> names;
    const std::string folder_name = folder_.filename().string();
    bool everything = false;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(descriptor_, buffer, sizeof buffer);
        if (length <= 0) break;  // EAGAIN: nothing more pending
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            // The name is NUL-padded to its length.
            const std::string name =
                event.len > 0 ? std::string(buffer + offset + sizeof(inotify_event)) : "";
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                everything = true;
            } else if (event.wd == parent_watch_) {
                if (name == folder_name) {
                    // Gone or back: what the files hold now is read again either way. A folder
                    // renamed away and back keeps its watch, which follows the inode.
                    if ((event.mask & (IN_CREATE | IN_MOVED_TO)) != 0) watch_folder();
                    everything = true;
                }
            } else if (event.wd == folder_watch_ && !name.empty()) {
                names.push_back({name, (event.mask & (IN_CLOSE_WRITE | IN_MOVED_TO)) != 0});
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    if (everything) {
        for (const std::string& file : all_files_) names.push_back({file, false});
    }
    return names;
}

}  // namespace brelvik::preview
