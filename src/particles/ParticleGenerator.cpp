/*
 * Stores the particle generators' fields and runs their runtime object. CreateObject clones the
 * generator, points the clone at the scene and gives it to a DS_ParticlesObj. That object's
 * constructor calls PrepareObject when it has a description, which takes the pictures, the effect
 * and a guid. Its Update and Draw then pass to the clone, which sizes, locks, fills and unlocks
 * the object's quad arrays through SetArrayCount, EnsureQuads, LockArray and UnlockArray.
 */
#include "particles/ParticleGenerator.h"

#include "base/Guid.h"
#include "particles/ShaderDrawn.h"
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

std::unique_ptr<DS_ABObj> DS_TexParticleGenerator::CreateObject(SceneContext& scene) {
    auto copy = CloneOf<DS_TexParticleGenerator>(*this);
    // Set before the object is made, because the constructor's PrepareObject reads the scene to
    // find the resources and the effect.
    copy->scene = &scene;
    return std::make_unique<DS_ParticlesObj>(std::move(copy));
}

void DS_TexParticleGenerator::PrepareObject(DS_ParticlesObj&) {
    entries.clear();
    DS_DocResManager* resources = scene ? scene->resources : nullptr;
    // Without resources, entries stays empty; LayerEffect then returns null too, so
    // HasNothingToDraw holds and nothing is drawn.
    if (resources) {
        for (const DS_ImageFileLink& picture : pictures) entries.push_back(resources->PictureFor(picture));
    }
    loadedEffect = LayerEffect(scene, effect, OwnEffect(), ClassName());
    // Only an empty guid gets a new one, so a later call keeps the same target name.
    if (guid.empty()) guid = NewGuidText();
}

DS_ParticlesObj::DS_ParticlesObj(std::unique_ptr<DS_TexParticleGenerator> generator)
    : DS_ABObj(std::move(generator)) {
    if (Description()) Generator().PrepareObject(*this);
}

void DS_ParticlesObj::Draw(DS_ABRender& render) {
    if (!HasNothingToDraw()) Generator().Draw(render, *this);
}

void DS_ParticlesObj::Update(double t) {
    if (Description()) Generator().Update(t, *this);
}

bool DS_ParticlesObj::UsesBackground() const {
    return Description() && Generator().UsesBackground();
}

bool DS_ParticlesObj::HasNothingToDraw() const {
    // Draw checks this first, so the generator's Draw can rely on having both an effect and a
    // scene.
    return !Description() || !Generator().loadedEffect || !Generator().scene;
}

void DS_ParticlesObj::SetArrayCount(size_t n) {
    // Resizing keeps the existing arrays and their buffers; the loop fills only the new slots, so
    // every slot is non-null, which EnsureQuads and LockArray dereference.
    arrays.resize(n);
    for (auto& array : arrays) {
        if (!array) array = std::make_unique<DS_SpriteArrayT<DX_V::PCT>>();
    }
    // Every count restarts at zero, including those of kept arrays.
    quadCounts.assign(n, 0);
}

void DS_ParticlesObj::EnsureQuads(size_t i, uint32_t n) {
    if (i >= arrays.size()) return;
    n = std::min(n, kMaxSpriteQuads);
    DS_SpriteArrayT<DX_V::PCT>& array = *arrays[i];
    // Two triangles a quad: 10 quads need 20 primitives, so an array sized for 30 is kept as it
    // is, while one without a vertex buffer is always resized.
    if (array.indexedPrimitiveCount < 2 * n || !array.vertexBuffer) {
        SceneContext* scene = Generator().scene;
        array.Resize(scene ? scene->device : nullptr, n);
    }
    quadCounts[i] = n;
}

DX_V::PCT* DS_ParticlesObj::LockArray(size_t i) {
    if (i >= arrays.size() || !arrays[i]->vertexBuffer) return nullptr;
    void* data = nullptr;
    if (FAILED(arrays[i]->vertexBuffer->Lock(0, 0, &data, 0))) return nullptr;
    return static_cast<DX_V::PCT*>(data);
}

void DS_ParticlesObj::UnlockArray(size_t i) {
    if (i < arrays.size() && arrays[i]->vertexBuffer) arrays[i]->vertexBuffer->Unlock();
}

void DS_StringGenerator::Fields(FieldVisitor& v) {
    Param(v, "start", start);
    Param(v, "end", end);
    BaseRecord<DS_TexParticleGenerator>(v, *this);
}

}  // namespace lumetra
