#pragma once
// A folder of the user's alone under the temporary directory, for files that other
// programs must read by path (music the document carries). Files are created afresh inside
// it: nothing already there is overwritten or followed. The folder goes, with every file
// written to it, when the object goes.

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

    // Makes "<temporary directory>/<prefix>-XXXXXX" (a fresh name). True at once when the
    // folder is already made; false with `error` saying why.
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

private:
    std::filesystem::path path_;
    int handle_ = -1;
    std::vector<std::string> files_;
};

}  // namespace lumetra
