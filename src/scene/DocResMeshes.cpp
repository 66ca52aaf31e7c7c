// The resource manager's meshes, and the file names by which the falling-leaves layer names
// its mesh and texture.

#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string_view>

#include "params/FileLink.h"
#include "platform/render/Device.h"
#include "platform/render/Diagnostics.h"
#include "platform/render/XMesh.h"
#include "scene/DocResManager.h"
#include "scene/ResourceLibrary.h"

namespace lumetra {

namespace {

namespace fs = std::filesystem;

// The bytes of a regular file of at most the mesh ceiling; nothing for anything else (a
// document must not make the player read a device, a folder or a huge file).
std::optional<std::vector<uint8_t>> RegularFileBytes(const ds_string& path) {
    // An empty path names no file, so there is nothing to read.
    if (path.empty()) return std::nullopt;
    const fs::path file(Utf16ToUtf8(path));
    std::error_code error;
    // The error_code overloads report failure instead of throwing, so a missing path, a folder or
    // a device simply gives nothing.
    if (!fs::is_regular_file(file, error) || error) return std::nullopt;
    const auto size = fs::file_size(file, error);
    // The size is checked before any byte is read, so an oversized file is never loaded.
    if (error || size > kMaxMeshFileBytes) return std::nullopt;
    std::ifstream in(file, std::ios::binary);
    std::vector<uint8_t> bytes(std::istreambuf_iterator<char>(in), {});
    // Reading to the end sets eof together with fail, so only a failure without eof counts as a
    // read error.
    if (!in && !in.eof()) return std::nullopt;
    return bytes;
}

// The part after the last '\' or '/'.
std::u16string_view FileName(std::u16string_view path) {
    // Both separators count. For example, "a\b/c.x" gives "c.x", and a path ending in a separator
    // gives an empty name.
    const size_t slash = path.find_last_of(u"\\/");
    return slash == std::u16string_view::npos ? path : path.substr(slash + 1);
}

ds_string Latin1ToUtf16(const std::string& text) {
    ds_string out;
    // Each byte becomes the code point of the same value, which is the whole of Latin-1: byte 0xE9
    // becomes U+00E9.
    for (unsigned char c : text) out.push_back(static_cast<char16_t>(c));
    return out;
}

std::shared_ptr<MeshRecord> Upload(Device& device, const MeshData& data) {
    auto mesh = std::make_shared<MeshRecord>();
    const UINT vertexBytes = static_cast<UINT>(data.vertices.size() * sizeof(MeshVertex));
    const UINT indexBytes = static_cast<UINT>(data.indices.size() * sizeof(uint16_t));
    mesh->vertices = device.CreateVertexBuffer(vertexBytes, D3DUSAGE_WRITEONLY, MeshVertex::kFvf,
                                               D3DPOOL_MANAGED);
    mesh->indices = device.CreateIndexBuffer(indexBytes, D3DUSAGE_WRITEONLY, D3DFMT_INDEX16,
                                             D3DPOOL_MANAGED);
    if (!mesh->vertices || !mesh->indices) return nullptr;
    void* out = nullptr;
    // A Lock with offset 0 and size 0 maps the whole buffer. If either lock fails, the mesh is
    // dropped rather than half-filled.
    if (FAILED(mesh->vertices->Lock(0, 0, &out, 0)) || !out) return nullptr;
    std::memcpy(out, data.vertices.data(), vertexBytes);
    mesh->vertices->Unlock();
    out = nullptr;
    if (FAILED(mesh->indices->Lock(0, 0, &out, 0)) || !out) return nullptr;
    std::memcpy(out, data.indices.data(), indexBytes);
    mesh->indices->Unlock();
    mesh->vertexCount = static_cast<uint32_t>(data.vertices.size());
    // A triangle list uses three indices a face: 12 indices give 4 faces, and any remainder is
    // ignored.
    mesh->faceCount = static_cast<uint32_t>(data.indices.size() / 3);
    mesh->radius = data.radius;
    mesh->centre[0] = data.centre.x, mesh->centre[1] = data.centre.y, mesh->centre[2] = data.centre.z;
    return mesh;
}

}  // namespace

std::shared_ptr<const MeshRecord> DS_DocResManager::MeshFor(const DS_FileLink3& link) {
    return MeshFor(KeyOf(link));
}

std::shared_ptr<const MeshRecord> DS_DocResManager::MeshFor(const FileKey& key) {
    if (auto it = meshes_.find(key); it != meshes_.end()) return it->second;
    // Kept even when null, so a missing mesh is looked for (and reported) once.
    return meshes_[key] = MakeMesh(key);
}

std::shared_ptr<const MeshRecord> DS_DocResManager::MakeMesh(const FileKey& key) {
    // A default reference (empty path, identifier 0) names nothing. It is cached as null by
    // MeshFor without a diagnostic.
    if (!device_ || (key.path.empty() && key.ident == 0)) return nullptr;
    std::optional<std::vector<uint8_t>> owned;
    std::span<const uint8_t> bytes;
    // Stored blocks come first. Their inline bytes are used, or, when the first block has none,
    // the regular file at the path that block records.
    if (const auto* blocks = FileBytes(key); blocks && !blocks->empty()) {
        const FileBlock& block = blocks->front();
        if (!block.bytes.empty()) {
            bytes = block.bytes;
        } else {
            owned = RegularFileBytes(block.filePath);
        }
    } else if (library_ && NamesResourceLibrary(key.path)) {
        owned = library_->Resource(ResourceLibrary::Type::Dds, key.ident);
    } else {
        owned = RegularFileBytes(key.path);
    }
    // The span points into owned, which stays alive until the end of the method, while the bytes
    // are parsed.
    if (owned) bytes = *owned;
    // The diagnostic name joins path and identifier: path "leaf.x" with identifier 7 gives "leaf.x
    // #7".
    const std::string name = Utf16ToUtf8(key.path) + " #" + std::to_string(key.ident);
    // A missing file and an empty one are both reported as not found.
    if (bytes.empty()) {
        ReportRenderError("mesh not found", name);
        return nullptr;
    }
    std::string error;
    const auto data = LoadXMesh(bytes, &error);
    if (!data) {
        ReportRenderError(name, error);
        return nullptr;
    }
    return Upload(*device_, *data);
}

std::optional<FileKey> DS_DocResManager::KeyForName(const std::string& name) const {
    if (name.empty()) return std::nullopt;
    const ds_string wide = Latin1ToUtf16(name);
    const std::u16string_view file = FileName(wide);
    // The library form: its name, a separator, a resource number.
    if (file.size() < wide.size() && !file.empty() && file.size() <= 5 &&
        file.find_first_not_of(u"0123456789") == std::u16string_view::npos &&
        NamesResourceLibrary(wide.substr(0, wide.size() - file.size() - 1))) {
        // For example, the library's name, a separator and "42" give file "42" and number 4 × 10 +
        // 2 = 42. Because at most five digits are allowed, the number stays at or below 99999.
        uint64_t number = 0;
        for (char16_t c : file) number = number * 10 + static_cast<uint64_t>(c - u'0');
        return FileKey{kResourceLibraryName, number};
    }
    // Stored files are searched before stored images, in table order, and the first path that
    // matches wins.
    const auto storedUnder = [&](auto&& same) -> std::optional<FileKey> {
        for (const auto* table : {&storedFiles, &storedImages}) {
            for (const StoredFile& stored : *table) {
                if (same(stored.key.path)) return stored.key;
            }
        }
        return std::nullopt;
    };
    // An exact path match anywhere beats a file-name match. So "leaf.x" can find a stored
    // "C:\docs\leaf.x" only through the second search.
    if (auto key = storedUnder([&](const ds_string& path) { return path == wide; })) return key;
    return storedUnder([&](const ds_string& path) { return FileName(path) == file; });
}

std::shared_ptr<const MeshRecord> DS_DocResManager::MeshForName(const std::string& name) {
    const auto key = KeyForName(name);
    return key ? MeshFor(*key) : nullptr;
}

const PictureEntry& DS_DocResManager::PictureForName(const std::string& name) {
    // A static empty entry keeps the returned reference valid when no key is found. Unlike
    // PictureFor, nothing is cached for the name in that case.
    static const PictureEntry kNone;
    const auto key = KeyForName(name);
    return key ? PictureFor(*key) : kNone;
}

}  // namespace lumetra
