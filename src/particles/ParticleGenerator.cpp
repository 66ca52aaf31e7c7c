#include "particles/ParticleGenerator.h"

#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// The smallest stored file reference: an empty path (its length) and the identifier.
constexpr size_t kMinFileLinkBytes = 4 + 8;

}  // namespace

void DS_ParticleGenerator::Fields(FieldVisitor& v) {
    v.Record("base", DS_ABObj_Constructor::kClassName, DS_ABObj_Constructor::kVersion,
             [this](FieldVisitor& v) { DS_ABObj_Constructor::Fields(v); });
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
    v.Record("base", DS_ParticleGenerator::kClassName, DS_ParticleGenerator::kVersion,
             [this](FieldVisitor& v) { DS_ParticleGenerator::Fields(v); });
}

void DS_StringGenerator::Fields(FieldVisitor& v) {
    Param(v, "start", start);
    Param(v, "end", end);
    v.Record("base", DS_TexParticleGenerator::kClassName, DS_TexParticleGenerator::kVersion,
             [this](FieldVisitor& v) { DS_TexParticleGenerator::Fields(v); });
}

}  // namespace lumetra
