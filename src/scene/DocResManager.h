#pragma once
// The document's resource manager: the bytes of every file the scene uses, keyed by the file
// references the items hold, and the device objects made from them.
//
// Its record keeps the stored tables in document order exactly as read, so that writing the
// document back loses nothing. At run time (after LoadStored) it turns references into
// pictures, effects and raw bytes, taking what the document does not store from the
// resource library, and caches everything it makes.

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <memory>
#include <typeindex>
#include <utility>
#include <vector>

#include "base/DsString.h"
#include "document/FileBlock.h"
#include "document/Item.h"
#include "scene/RenderTargetPair.h"

namespace lumetra {

class Device;
class Effect;
class IndexBuffer;
class VertexBuffer;
class FieldVisitor;
class ResourceLibrary;
class Texture;
class TextureFactory;
class DS_FileLink3;
class FontMediaParam;
class TextFont;

// A file reference as the document stores it: a path and a 64-bit identifier (a file's
// modification time, or a resource number of the resource library).
struct FileKey {
    ds_string path;
    uint64_t ident = 0;
    friend bool operator==(const FileKey&, const FileKey&) = default;
    friend auto operator<=>(const FileKey&, const FileKey&) = default;
};
FileKey KeyOf(const DS_FileLink3& link);

void VisitFileKey(FieldVisitor& v, const char* name, FileKey& key);

struct StoredFile {  // one stored image or stored file: a reference and its blocks
    FileKey key;
    std::vector<FileBlock> blocks;
    friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

struct StoredDelays {  // frame delays in seconds of a stored animated image
    FileKey key;
    std::vector<float> delays;
    friend bool operator==(const StoredDelays&, const StoredDelays&) = default;
};

struct StoredMask {
    ds_string guid;  // registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", kept as stored
    ds_string name;
    bool flag = false;
    BlobRecord data;
    friend bool operator==(const StoredMask&, const StoredMask&) = default;
};

// A picture ready to draw: one texture a frame, the size of the image as stored, and the
// frame delays of an animated picture (empty for a still one).
struct PictureEntry {
    std::vector<std::shared_ptr<Texture>> textures;
    uint32_t width = 0, height = 0;
    std::vector<float> delays;
    float aspect = 1.0f;
    std::shared_ptr<Texture> First() const { return textures.empty() ? nullptr : textures[0]; }
};

// A mesh ready to draw: position-normal-texture vertices (32 bytes each), 16-bit indices of a
// triangle list, and the bounding sphere the leaves are scaled and centred by.
struct MeshRecord {
    std::shared_ptr<VertexBuffer> vertices;
    std::shared_ptr<IndexBuffer> indices;
    uint32_t vertexCount = 0;
    uint32_t faceCount = 0;
    float radius = 0;
    float centre[3] = {0, 0, 0};
};

class DS_DocResManager : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_DocResManager, 3)

    DS_DocResManager();
    ~DS_DocResManager() override;
    void Fields(FieldVisitor& v) override;

    // ---- stored tables ----
    std::vector<StoredFile> storedImages;
    std::vector<StoredDelays> storedDelays;
    std::vector<StoredFile> storedFiles;  // from version 2
    std::vector<StoredMask> storedMasks;  // from version 3

    // ---- run time ----

    // Makes the stored tables usable at run time: raw files for images and stored files, the
    // mask textures. Stored pictures are decoded when first asked for (PictureFor), within
    // the picture budget. The stored tables stay as read.
    void LoadStored(Device& device, TextureFactory& textures, const ResourceLibrary& library);

    // Decoded picture pixels a document may use in all (frames of animated pictures count
    // each); pictures that would go over it are missing, with one diagnostic.
    static constexpr uint64_t kPictureBudgetPixels = 256ull * 1000 * 1000;
    void SetPictureBudget(uint64_t pixels) { pictureBudget_ = pixels; }
    uint64_t DecodedPixels() const { return decodedPixels_; }

    // Decoded sound a document may hold in all, in bytes: a stored sound counts once however
    // many layers play it. Sounds that would go over it stay silent.
    static constexpr uint64_t kSoundBudgetBytes = 1ull << 30;
    void SetSoundBudget(uint64_t bytes) { soundBudget_ = bytes; }
    // Counts `bytes` of decoded sound against the budget; false (nothing counted) when they
    // would go over it.
    bool ChargeSound(uint64_t bytes) {
        if (bytes > soundBudget_ - decodedSoundBytes_) return false;
        decodedSoundBytes_ += bytes;
        return true;
    }
    uint64_t DecodedSoundBytes() const { return decodedSoundBytes_; }

    // What is decoded from a stored file once and shared by every layer that uses it, for the
    // document's life (a sound played by several layers). `make` runs on the first ask for
    // the file; what it gives, null included, is kept.
    template <class T, class Make>
    std::shared_ptr<T> SharedDecoded(const std::vector<FileBlock>* file, Make&& make) {
        auto [entry, fresh] = sharedDecoded_.try_emplace({file, std::type_index(typeid(T))});
        if (fresh) entry->second = std::shared_ptr<T>(make());
        return std::static_pointer_cast<T>(entry->second);
    }

    // The picture for a reference: stored, else (for a library reference) from the library;
    // an empty entry when neither has it.
    const PictureEntry& PictureFor(const DS_FileLink3& link);
    const PictureEntry& PictureFor(const FileKey& key);
    // The effect for a reference: the stored file's bytes, else the library's effect; null
    // when neither gives one.
    std::shared_ptr<Effect> EffectFor(const DS_FileLink3& link);
    // The mesh of a reference: the stored file's bytes (or the regular file its block names),
    // else the library's mesh of that number, else the regular file at the reference's path.
    // Made once and shared; null (said once) when none parses.
    std::shared_ptr<const MeshRecord> MeshFor(const DS_FileLink3& link);
    std::shared_ptr<const MeshRecord> MeshFor(const FileKey& key);
    // The mesh and the picture a layer names by file name (narrow text, taken as Latin-1):
    // a stored file whose path is the name, else one whose file name is the name's file name;
    // "common_res.dll\<number>" (or with '/') names the library's resource of that number.
    std::shared_ptr<const MeshRecord> MeshForName(const std::string& name);
    const PictureEntry& PictureForName(const std::string& name);
    // The stored blocks of a reference (sounds, texts, meshes); null when none.
    const std::vector<FileBlock>* FileBytes(const DS_FileLink3& link) const;
    const std::vector<FileBlock>* FileBytes(const FileKey& key) const;
    // The mask texture stored under a GUID; null when none.
    std::shared_ptr<Texture> MaskFor(const ds_string& guid) const;
    // The target pair kept under a GUID, made at 512 × 512 on first use (with the mask of the
    // same GUID copied in, when there is one).
    RenderTargetPair& TargetFor(const ds_string& guid);
    // The font kept under a GUID, made anew (in place of any earlier one) from a font
    // description at its height × `scale`; null when the system has no usable face.
    std::shared_ptr<TextFont> FontFor(const ds_string& guid, const FontMediaParam& font, float scale = 1);
    // Stores frames made at run time under a new reference and returns it.
    FileKey RegisterBlocks(std::vector<FileBlock> blocks, std::vector<float> delays);

    // Device loss: the targets are released; after the reset they are made again at their size.
    void LostDevice();
    void ResetDevice();

private:
    PictureEntry MakePicture(const std::vector<FileBlock>& blocks,
                             const std::vector<float>* delays);
    std::shared_ptr<const MeshRecord> MakeMesh(const FileKey& key);
    // The reference a file name stands for (see MeshForName); nothing when none.
    std::optional<FileKey> KeyForName(const std::string& name) const;

    Device* device_ = nullptr;
    TextureFactory* textures_ = nullptr;
    const ResourceLibrary* library_ = nullptr;
    std::map<FileKey, PictureEntry> pictures_;
    // Stored images not decoded yet, with their delays (null when none).
    struct StoredPicture {
        const std::vector<FileBlock>* blocks;
        const std::vector<float>* delays;
    };
    std::map<FileKey, StoredPicture> storedPictures_;
    std::map<std::pair<const std::vector<FileBlock>*, std::type_index>, std::shared_ptr<void>>
        sharedDecoded_;
    uint64_t soundBudget_ = kSoundBudgetBytes;
    uint64_t decodedSoundBytes_ = 0;
    uint64_t pictureBudget_ = kPictureBudgetPixels;
    uint64_t decodedPixels_ = 0;
    bool overBudgetSaid_ = false;
    // Raw files point into the stored tables (never changed after reading) or into the
    // blocks the manager owns (from the library, or registered at run time).
    std::map<FileKey, const std::vector<FileBlock>*> rawFiles_;
    std::map<FileKey, std::vector<FileBlock>> ownedFiles_;
    std::map<FileKey, std::shared_ptr<Effect>> effects_;
    std::map<FileKey, std::shared_ptr<const MeshRecord>> meshes_;
    std::map<ds_string, std::shared_ptr<Texture>> masks_;
    std::map<ds_string, RenderTargetPair> targets_;
    std::map<ds_string, std::shared_ptr<TextFont>> fonts_;
    uint64_t nextRegistered_ = 1;  // 0 would equal the empty reference of every default link
};


}  // namespace lumetra
