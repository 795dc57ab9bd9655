// A capture's hold on its output, so that a second capture into the same place is refused at once.
#pragma once

#include <string>
#include <string_view>
#include <utility>

namespace brelvik::recording {

// A finished file at target is the maker's work: it is replaced only when asked, and the refusal
// comes before anything renders. named is the name given, which the refusal names.
void refuse_replacing(const std::string& target, const std::string& named, bool overwrite);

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
    // A file that stood there already is taken only when it is this user's and has no other name:
    // what someone else planted there is refused, never written into.
    static OutputLock of_file(const std::string& path, const std::string& named);

    // A new file of ours beside the path, made exclusively under a name no one else had (as
    // file_writing::create_new_file makes it), for a video that takes a fresh name when whole.
    static OutputLock of_new_file(const std::string& beside);

    // The path the held file was opened or made under.
    const std::string& path() const { return path_; }
    // A path that leads to the held file whatever becomes of its name meanwhile, for the programs
    // that write and read it (ffmpeg, ffprobe): the descriptor as this process's /proc shows it.
    std::string held_path() const;
    // Gives the held file the target's name by rename_into_place's rules, through a name linked
    // aside from the descriptor, so that the file named is this one even if its partial name was
    // swapped meanwhile; then that partial name goes, while it is still this file's.
    void name_as(const std::string& partial, const std::string& target, const std::string& named,
                 std::string_view never_replaced) const;
    // Gives the held file the first free name of first_name, its stem-1, stem-2 and so on, in its
    // folder, never replacing anything; then its partial name goes, while it is still this file's.
    // The name taken.
    std::string name_fresh(const std::string& partial, const std::string& first_name) const;

    OutputLock(OutputLock&& other) noexcept;
    OutputLock& operator=(OutputLock&& other) noexcept;
    OutputLock(const OutputLock&) = delete;
    OutputLock& operator=(const OutputLock&) = delete;
    ~OutputLock();

private:
    OutputLock(int descriptor, std::string path)
        : descriptor_(descriptor), path_(std::move(path)) {}
    int descriptor_ = -1;
    std::string path_;
};

}  // namespace brelvik::recording
