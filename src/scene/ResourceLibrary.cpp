/*
 * Finds library resources by number among the files of the library directory and parses picture
 * resources into file blocks. NamesResourceLibrary decides from a stored path alone whether a
 * reference should be looked up here.
 */
#include "scene/ResourceLibrary.h"

#include <fstream>
#include <system_error>

#include "document/ArchiveVisitors.h"
#include "document/FileBlock.h"
#include "platform/posix/UserPaths.h"

namespace lumetra {

namespace fs = std::filesystem;

// Only ASCII capitals are folded, so "C:\Programs\COMMON_RES.DLL" matches the lower-case name, and
// any other character must be equal as it is.
bool NamesResourceLibrary(const ds_string& path) {
    // Documents made on other machines store the library with the folder it was installed
    // in: only the file name counts. Whatever the folder, the resources come from our own
    // library directory.
    const size_t slash = path.find_last_of(u"\\/");
    // With no slash or backslash, the whole path is the file name.
    const std::u16string_view file = std::u16string_view(path).substr(slash == ds_string::npos ? 0 : slash + 1);
    const std::u16string_view name = kResourceLibraryName;
    if (file.size() != name.size()) return false;
    for (size_t i = 0; i < name.size(); ++i) {
        char16_t c = file[i];
        if (c >= u'A' && c <= u'Z') c = static_cast<char16_t>(c - u'A' + u'a');
        if (c != name[i]) return false;
    }
    return true;
}

ResourceLibrary::ResourceLibrary(fs::path directory) : directory_(std::move(directory)) {}

// An empty directory finds nothing. Only the low 16 bits of the number name the file: 65541 and 5
// both read DDS/5.
std::optional<std::vector<uint8_t>> ResourceLibrary::Resource(Type type, uint64_t number) const {
    if (directory_.empty()) return std::nullopt;
    const fs::path file = directory_ / (type == Type::Dds ? "DDS" : "RCDATA") /
                          std::to_string(number & 0xFFFF);
    std::error_code error;
    const auto status = fs::status(file, error);
    if (error || !fs::is_regular_file(status)) return std::nullopt;
    // The size is checked before the buffer is allocated, so an oversized file is refused without
    // reading it.
    const auto size = fs::file_size(file, error);
    if (error || size > kMaxResourceBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(static_cast<size_t>(size));
    // A short read fails here and gives nothing rather than a partly filled buffer.
    if (!in.read(reinterpret_cast<char*>(bytes.data()), static_cast<std::streamsize>(size))) {
        return std::nullopt;
    }
    return bytes;
}

// Parse failures reported as DocumentError become nothing, the same as a missing resource.
std::optional<std::vector<FileBlock>> ResourceLibrary::Picture(uint64_t number) const {
    const auto bytes = Resource(Type::Dds, number);
    if (!bytes) return std::nullopt;
    try {
        ResourceBuffer buffer(*bytes);
        DS_IOF_R<ResourceBuffer> archive(&buffer);
        ArchiveReader reader(archive);
        std::vector<FileBlock> blocks;
        reader.List("frames", blocks, 16, [](FieldVisitor& v, FileBlock& b) { v.File(nullptr, b); });
        return blocks;
    } catch (const DocumentError&) {
        return std::nullopt;
    }
}

// Without a known executable path, the relative "common_res" is resolved against the working
// directory.
fs::path DefaultLibraryDirectory() {
    const std::string self = CurrentExecutablePath();
    if (self.empty()) return "common_res";
    return fs::path(self).parent_path() / "common_res";
}

}  // namespace lumetra
