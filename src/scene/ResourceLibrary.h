#pragma once
// The shared resource library: pictures, meshes and effect files by number, in a directory
// beside the player (common_res/, with DDS/<number> and RCDATA/<number> files). Documents
// name it by its file name; a reference whose path is anything else is never looked up here.

#include <cstdint>
#include <filesystem>
#include <optional>
#include <vector>

#include "base/DsString.h"
#include "document/FileBlock.h"
#include "scene/LibraryNames.h"

namespace lumetra {


// Whether a stored path names the resource library: its file name, letter case and any
// folder before it aside.
bool NamesResourceLibrary(const ds_string& path);

class ResourceLibrary {
public:
    enum class Type { Dds, RcData };
    // Resource files larger than this are refused as damaged.
    static constexpr uintmax_t kMaxResourceBytes = 256u << 20;

    ResourceLibrary() = default;  // an empty library: every lookup finds nothing
    explicit ResourceLibrary(std::filesystem::path directory);

    // The bytes of a resource; the number is taken modulo 65536 as resource numbers are.
    // Nothing when the file is missing, not a regular file, too large or unreadable.
    std::optional<std::vector<uint8_t>> Resource(Type type, uint64_t number) const;

    // A picture resource: a count, then that many file blocks. Nothing when the resource is
    // missing or does not parse.
    std::optional<std::vector<FileBlock>> Picture(uint64_t number) const;

    const std::filesystem::path& Directory() const { return directory_; }

private:
    std::filesystem::path directory_;
};

// The library directory beside the running executable.
std::filesystem::path DefaultLibraryDirectory();

}  // namespace lumetra
