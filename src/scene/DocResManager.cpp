// The resource manager at run time: pictures, effects, raw files, masks and targets made from
// the stored tables and the resource library.

#include <algorithm>
#include <iostream>

#include "params/FileLink.h"
#include "platform/render/Device.h"
#include "platform/render/Diagnostics.h"
#include "platform/render/Effect.h"
#include "platform/render/Image.h"
#include "scene/DocResManager.h"

#include "params/FontMediaParam.h"
#include "platform/render/TextRaster.h"
#include "scene/ResourceLibrary.h"
#include "scene/TextureFactory.h"

namespace lumetra {

namespace {

constexpr UINT kTargetSize = 512;

// GUIDs are compared in one letter case: the stored form is upper case, but a layer may
// carry its GUID in either.
ds_string NormalGuid(const ds_string& guid) {
    ds_string out = guid;
    for (auto& c : out) {
        if (c >= u'a' && c <= u'f') c = static_cast<char16_t>(c - u'a' + u'A');
    }
    return out;
}

}  // namespace

DS_DocResManager::DS_DocResManager() = default;

DS_DocResManager::~DS_DocResManager() = default;

PictureEntry DS_DocResManager::MakePicture(const std::vector<FileBlock>& blocks,
                                           const std::vector<float>* delays) {
    PictureEntry entry;
    for (const auto& block : blocks) {
        // Stored bytes show their size before they are decoded: a picture that would go over
        // the budget is not decoded at all.
        if (const auto size = PeekImageSize(block.bytes);
            size && decodedPixels_ + uint64_t{size->first} * size->second > pictureBudget_) {
            if (!overBudgetSaid_) {
                overBudgetSaid_ = true;
                const std::string budget = pictureBudget_ >= 1000000
                                               ? std::to_string(pictureBudget_ / 1000000) + " megapixels"
                                               : std::to_string(pictureBudget_) + " pixels";
                ReportRenderError("pictures", "the document's pictures need more than " + budget +
                                                  "; those over it are missing");
            }
            entry.textures.push_back(nullptr);
            continue;
        }
        TextureEntry texture = textures_->TextureFromBlock(block);
        decodedPixels_ += uint64_t{texture.width} * texture.height;
        if (entry.textures.empty()) {
            entry.width = texture.width;
            entry.height = texture.height;
            entry.aspect = texture.aspect;
        }
        entry.textures.push_back(std::move(texture.texture));
    }
    if (delays && blocks.size() > 1) {
        // More delays than frames would step past the last frame: keep one a frame.
        entry.delays.assign(delays->begin(),
                            delays->begin() + std::min(delays->size(), blocks.size()));
    }
    return entry;
}

void DS_DocResManager::LoadStored(Device& device, TextureFactory& textures,
                                  const ResourceLibrary& library) {
    device_ = &device;
    textures_ = &textures;
    library_ = &library;
    // Delays by reference (the last entry of a reference counts), so that a document with
    // many images and many delay lists is matched in n log n, not n × m.
    std::map<FileKey, const std::vector<float>*> delaysByKey;
    for (const auto& d : storedDelays) delaysByKey[d.key] = &d.delays;
    for (const auto& image : storedImages) {
        const auto found = delaysByKey.find(image.key);
        const std::vector<float>* delays = found == delaysByKey.end() ? nullptr : found->second;
        storedPictures_[image.key] = {&image.blocks, delays};
        rawFiles_[image.key] = &image.blocks;
    }
    for (const auto& file : storedFiles) rawFiles_[file.key] = &file.blocks;
    for (const auto& mask : storedMasks) {
        if (mask.data.bytes.empty()) continue;
        D3DXIMAGE_INFO info;
        masks_[NormalGuid(mask.guid)] = device.CreateTextureFromFileInMemory(mask.data.bytes, &info);
    }
}

const PictureEntry& DS_DocResManager::PictureFor(const DS_FileLink3& link) {
    return PictureFor(KeyOf(link));
}

const PictureEntry& DS_DocResManager::PictureFor(const FileKey& key) {
    if (auto it = pictures_.find(key); it != pictures_.end()) return it->second;
    PictureEntry entry;
    if (auto stored = storedPictures_.find(key); stored != storedPictures_.end()) {
        if (textures_) entry = MakePicture(*stored->second.blocks, stored->second.delays);
    } else if (textures_ && library_ && NamesResourceLibrary(key.path)) {
        if (auto blocks = library_->Picture(key.ident)) {
            auto& owned = ownedFiles_[key] = std::move(*blocks);
            rawFiles_[key] = &owned;
            entry = MakePicture(owned, nullptr);
        }
    }
    // Kept even when empty, so a missing picture is looked for once, not every frame.
    return pictures_[key] = std::move(entry);
}

std::shared_ptr<Effect> DS_DocResManager::EffectFor(const DS_FileLink3& link) {
    const FileKey key = KeyOf(link);
    if (auto it = effects_.find(key); it != effects_.end()) return it->second;
    std::shared_ptr<Effect> effect;
    if (device_) {
        // A stored block without bytes is no effect: the library's is used, as for none.
        if (const auto* blocks = FileBytes(key); blocks && !blocks->empty() && !blocks->front().bytes.empty()) {
            effect = device_->CreateEffect(blocks->front().bytes);
        } else if (library_ && NamesResourceLibrary(key.path)) {
            if (auto bytes = library_->Resource(ResourceLibrary::Type::RcData, key.ident)) {
                effect = device_->CreateEffect(*bytes);
            }
        }
    }
    effects_[key] = effect;
    return effect;
}

const std::vector<FileBlock>* DS_DocResManager::FileBytes(const DS_FileLink3& link) const {
    return FileBytes(KeyOf(link));
}

const std::vector<FileBlock>* DS_DocResManager::FileBytes(const FileKey& key) const {
    auto it = rawFiles_.find(key);
    return it == rawFiles_.end() ? nullptr : it->second;
}

std::shared_ptr<Texture> DS_DocResManager::MaskFor(const ds_string& guid) const {
    auto it = masks_.find(NormalGuid(guid));
    return it == masks_.end() ? nullptr : it->second;
}

RenderTargetPair& DS_DocResManager::TargetFor(const ds_string& guid) {
    const ds_string key = NormalGuid(guid);
    auto [it, made] = targets_.try_emplace(key);
    if (made && device_ && it->second.CreateAtSize(*device_, kTargetSize, kTargetSize)) {
        if (auto mask = MaskFor(key)) {
            device_->LoadSurfaceFromSurface(*it->second.Current()->GetSurfaceLevel(0),
                                            *mask->GetSurfaceLevel(0));
        }
    }
    return it->second;
}

FileKey DS_DocResManager::RegisterBlocks(std::vector<FileBlock> blocks, std::vector<float> delays) {
    FileKey key{blocks.empty() ? ds_string() : blocks.front().filePath, nextRegistered_++};
    auto& owned = ownedFiles_[key] = std::move(blocks);
    rawFiles_[key] = &owned;
    if (textures_) pictures_[key] = MakePicture(owned, &delays);
    return key;
}

void DS_DocResManager::LostDevice() {
    for (auto& [guid, pair] : targets_) pair.Release();
}

void DS_DocResManager::ResetDevice() {
    if (!device_) return;
    for (auto& [guid, pair] : targets_) {
        if (!pair.Exists() && pair.Width() > 0) pair.CreateAtSize(*device_, pair.Width(), pair.Height());
    }
}

std::shared_ptr<TextFont> DS_DocResManager::FontFor(const ds_string& guid, const FontMediaParam& font,
                                                    float scale) {
    std::shared_ptr<TextFont>& kept = fonts_[guid];
    kept = TextFont::Create(FontDescription{font.height, font.weight, font.italic != 0, font.face}, scale);
    return kept;
}

}  // namespace lumetra
