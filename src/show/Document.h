#pragma once
// A scene document: a header string, the root slide show, and the resource manager record
// with the stored files. Bytes after the resource manager are not read.

#include <cstdint>
#include <memory>
#include <span>
#include <vector>

#include "scene/DocResManager.h"
#include "show/SlideShow.h"

namespace lumetra {

inline constexpr const char16_t* kDocumentHeader = u"QXT v 4.0.0";

struct SceneDocument {
    ds_string header = kDocumentHeader;  // read and not tested
    std::unique_ptr<DS_SlideShow_Light> root = std::make_unique<DS_SlideShow_Light>();
    std::unique_ptr<DS_DocResManager> resources = std::make_unique<DS_DocResManager>();

    // The document's field list: header, root record, resource manager record.
    void Fields(FieldVisitor& v);
};

// Reads a whole document. Throws DocumentError (code 0x8200000B) when the bytes are not a
// document the player can play: a read past the end, a length or count the bytes cannot
// hold, an unknown class name, a slide show without slides, or more slides or layers than
// a document may hold (kMaxSlides, kMaxLayers).
// The stored files and blobs stay views into `bytes`, which they keep alive: nothing of the
// document is copied. The span form reads a copy made once.
SceneDocument ReadDocument(std::shared_ptr<const std::vector<uint8_t>> bytes);
SceneDocument ReadDocument(std::span<const uint8_t> bytes);

// Writes a document in the newest version of every record.
std::vector<uint8_t> WriteDocument(SceneDocument& document);

}  // namespace lumetra
