#include "particles/ParticleGenerator.h"

#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// The smallest stored file reference: an empty path (its length) and the identifier.
constexpr size_t kMinFileLinkBytes = 4 + 8;

}  // namespace

void DS_ParticleGenerator::Fields(FieldVisitor& v) {
    BaseRecord<DS_ABObj_Constructor>(v, *this);
}

void DS_TexParticleGenerator::Fields(FieldVisitor& v) {
    // The count comes from the document: the reader refuses a negative one and one the rest
    // of the document cannot hold, before anything is made.
    v.List("pictures", pictures, kMinFileLinkBytes,
           [](FieldVisitor& v, DS_ImageFileLink& picture) { Param(v, nullptr, picture); });
    Param(v, "effect", effect);
    Param(v, "glowColour", glowColour);
    Param(v, "coreColour", coreColour);
    Param(v, "mode", mode);
    BaseRecord<DS_ParticleGenerator>(v, *this);
}

void DS_StringGenerator::Fields(FieldVisitor& v) {
    Param(v, "start", start);
    Param(v, "end", end);
    BaseRecord<DS_TexParticleGenerator>(v, *this);
}

}  // namespace lumetra
