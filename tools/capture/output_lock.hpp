// A capture's hold on its output, so that a second capture into the same place is refused at once.
#pragma once

#include <string>

namespace brelvik::capture {

// An advisory lock (flock) held from construction to destruction. The system drops it when the
// process ends however it ends, so a killed capture never leaves a stale one behind.
class OutputLock {
public:
    // The folder itself: a sequence's frames are its own while it runs. Throws with one line when
    // another capture holds it. The chunks of a capture share it, each holding it shared, so that a
    // whole capture is kept out while any runs.
    static OutputLock of_folder(const std::string& folder, bool shared = false);
    // The file at path, created empty where it is missing; named is what the user asked for, which
    // the refusal names. Throws with one line when another capture holds it or it cannot be made.
    static OutputLock of_file(const std::string& path, const std::string& named);

    OutputLock(OutputLock&& other) noexcept;
    OutputLock& operator=(OutputLock&& other) noexcept;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    ~OutputLock();

private:
    explicit OutputLock(int descriptor) : descriptor_(descriptor) {}
    int descriptor_ = -1;
};

}  // namespace brelvik::capture
