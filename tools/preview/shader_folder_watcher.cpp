// The inotify watch on the shader folder.
#include "shader_folder_watcher.hpp"

#include <sys/inotify.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <stdexcept>

namespace brelvik::preview {

namespace {

// A write ends with its close; a save aside ends with the rename; a removal is reported so the
// preview can say that the file is gone.
constexpr std::uint32_t watched_events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_MOVED_FROM | IN_DELETE;

}  // namespace

ShaderFolderWatcher::ShaderFolderWatcher(const std::filesystem::path& folder) {
    descriptor_ = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
    if (descriptor_ < 0) {
        throw std::runtime_error(std::string("cannot start inotify: ") + std::strerror(errno));
    }
    if (inotify_add_watch(descriptor_, folder.c_str(), watched_events) < 0) {
        const std::string cause = std::strerror(errno);
        ::close(descriptor_);
        throw std::runtime_error("cannot watch " + folder.string() + ": " + cause);
    }
}

ShaderFolderWatcher::~ShaderFolderWatcher() { ::close(descriptor_); }

std::vector<std::string> ShaderFolderWatcher::changed_names(
    const std::vector<std::string>& all_files) {
    std::vector<std::string> names;
    alignas(inotify_event) char buffer[4096];
    for (;;) {
        const ssize_t length = ::read(descriptor_, buffer, sizeof buffer);
        if (length <= 0) break;  // EAGAIN: nothing more pending
        for (ssize_t offset = 0; offset < length;) {
            inotify_event event;
            std::memcpy(&event, buffer + offset, sizeof event);
            if ((event.mask & IN_Q_OVERFLOW) != 0) {
                names.insert(names.end(), all_files.begin(), all_files.end());
            } else if (event.len > 0) {
                // The name is NUL-padded to its length.
                names.emplace_back(buffer + offset + sizeof(inotify_event));
            }
            offset += static_cast<ssize_t>(sizeof(inotify_event) + event.len);
        }
    }
    return names;
}

}  // namespace brelvik::preview
