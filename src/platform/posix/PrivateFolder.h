#pragma once
// A folder of the user's alone under the temporary directory, for files that other
// programs must read by path (music the document carries). Files are created afresh inside
// it: nothing already there is overwritten or followed. The folder goes, with every file
// written to it, when the object goes; RemoveAllNow takes every folder of the process at once
// for endings that skip destructors. Its name records the process that made it, so that a
// later process can remove what a killed one left behind (RemoveStale).

#include <cstdint>
#include <filesystem>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace lumetra {

class PrivateFolder {
public:
    PrivateFolder() = default;
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder&) = delete;
    PrivateFolder& operator=(const PrivateFolder&) = delete;

    // Makes "<temporary directory>/<prefix>-<process id>-XXXXXX" (a fresh name). True at once
    // when the folder is already made; false with `error` saying why.
    bool Create(std::string_view prefix, std::string& error);
    bool IsCreated() const { return handle_ >= 0; }
    // The folder, empty before Create succeeds.
    const std::filesystem::path& Path() const { return path_; }

    enum class Write {
        Done,
        NameTaken,  // a file of that name is already there (nothing was written)
        Failed,
    };
    // Creates the file `name` (one path component) and writes `bytes` to it. On Failed,
    // `error` says why; what was written of the file is removed with the folder.
    Write WriteNewFile(const std::string& name, std::span<const uint8_t> bytes,
                       std::string& error);

    // Removes every folder of this process that is still made, with the files written to it,
    // at once: for an ending that will not run destructors (or may not get to them). Safe on
    // any thread (every change of a folder is made under one lock). The objects stay; their
    // destructors then have nothing left to remove, and their writes fail.
    static void RemoveAllNow();

    // Removes the folders "<temporary directory>/<prefix>-<pid>-XXXXXX" that a process which
    // is no longer running left behind (killed before its destructors ran): only directories,
    // not links, owned by this user, with the files in them. Folders of running processes,
    // of other users, and names of any other form are left alone. Returns how many went.
    static int RemoveStale(std::string_view prefix);

private:
    void RemoveNow();

    std::filesystem::path path_;
    int handle_ = -1;
    std::vector<std::string> files_;
};

}  // namespace lumetra
