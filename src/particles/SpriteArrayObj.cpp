/*
 * Turns a layer description's particle list into the vertex buffer of one sprite array and draws
 * it with the layer's picture. The constructor loads the picture, sets the description's aspect
 * and binds the count, which sizes the buffers and tops up the particle list. Each Update advances
 * the description's time and the picture frame. It then either runs the rules while writing quads
 * between BeginQuads and EndQuads, which keep the vertex buffer locked, or runs them without
 * writing. The strip cell, held in sheetFrame and sheetClock, is shared by every particle of the
 * layer.
 */
#include "particles/SpriteArrayObj.h"

#include <algorithm>

#include "scene/ABRender.h"
#include "particles/ParticleSystemCtrl.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/SceneContext.h"

namespace lumetra {

ParticleGeomArray::ParticleGeomArray(std::unique_ptr<DS_ParticleSystemCtrl> description)
    : DS_SpriteArrayT<DX_V::PCT>(std::move(description)),
      controller(static_cast<DS_ParticleSystemCtrl*>(Description())) {}

ParticleGeomArray::~ParticleGeomArray() = default;

void ParticleGeomArray::BindCount() {
    controls_.BindValue(&ParticleGeomArray::SetParticleCount, controller->count);
}

void ParticleGeomArray::SetParticleCount(unsigned int n) {
    n = std::min<unsigned int>(n, kMaxSpriteQuads);
    if (n == 0) return;
    // Dropping the old buffer and clearing written makes the next Update write the new buffer,
    // even for a still layer.
    vertexBuffer.reset();
    written = false;
    Resize(controller->scene ? controller->scene->device : nullptr, n);
    std::vector<Particle>& records = particles.Records();
    // With n or more records the resized buffers are enough; surplus records keep running
    // unwritten.
    if (records.size() >= n) return;
    controller->SyncRecords(records);
    records.reserve(n);
    while (records.size() < n) {
        Particle p;
        controller->BaseInit(p);
        controller->PulseInit(p);
        records.push_back(p);
        // Spawn works on the stored copy, so what it sets stays in the list; e.g. n = 3 with one
        // record appends and spawns two.
        controller->Spawn(records.back());
    }
    controller->RecordsChanged();
}

void ParticleGeomArray::RunFrame(ParticleQuads* quads) {
    controller->UpdateParticles(particles, quads);
    if (particles.Opened()) {
        controller->SyncRecords(particles);
        controller->RecordsChanged();
    }
}

bool ParticleGeomArray::BeginQuads(ParticleQuads& quads) {
    DS_ParticleSystemCtrl& c = *controller;
    const uint32_t count = c.DrawnCount();
    // The buffer must hold four vertices per drawn particle: 400 vertices with a count of 120
    // refuses until SetParticleCount resizes.
    if (vertexCount / 4 != count || count == 0 || !vertexBuffer) return false;
    void* data = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || !data) return false;
    lockPointer = static_cast<DX_V::PCT*>(data);
    quads.vertices = lockPointer;
    // Never more quads than records, even if the count is larger.
    quads.count = std::min<size_t>(count, particles.size());
    quads.flipH = c.flipH.value != 0;
    quads.flipV = c.flipV.value != 0;
    quads.sheet = c.sheet;
    if (c.sheet) {
        // The strip moves at most one cell a rebuild, the same for every particle. Tested
        // once for all: tested per particle, a clock that went back would restart the sheet
        // clock at the first particle and step the cell at the next, splitting the layer.
        if (1.0f / c.frameRate < c.time - sheetClock) {
            // E.g. frameRate 10 steps the cell once more than 0.1 of layer time has passed since
            // the last step.
            sheetFrame = static_cast<int32_t>(c.NextFrame(static_cast<unsigned>(sheetFrame)));
            sheetClock = c.time;
        } else if (sheetClock > c.time) {
            // The layer time went back (a restart), so the clock restarts and the strip steps
            // again.
            sheetClock = 0;
        }
        // frames 4 gives cells a quarter wide, so frame 2 spans 0.5 to 0.75; 0 frames is taken as
        // one.
        const float cell = 1.0f / static_cast<float>(std::max<uint32_t>(c.frames, 1));
        quads.cellLeft = static_cast<float>(sheetFrame) * cell;
        quads.cellRight = static_cast<float>(sheetFrame + 1) * cell;
    }
    return true;
}

void ParticleGeomArray::EndQuads() {
    lockPointer = nullptr;
    // Only valid after BeginQuads returned true; written lets a still layer skip later rewrites.
    vertexBuffer->Unlock();
    written = true;
}

void ParticleGeomArray::Rebuild() {
    ParticleQuads quads;
    if (!BeginQuads(quads)) return;
    std::vector<Particle>& records = particles.Records();
    // The records are brought up to date before they are read.
    controller->SyncRecords(records);
    for (size_t i = 0; i < quads.count; ++i) quads.Write(i, records[i]);
    EndQuads();
}

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> description)
    : AnimatedTexture<ParticleGeomArray>(std::move(description)) {
    DS_ParticleSystemCtrl& c = *controller;
    // Without resources the picture stays unset and the aspect falls back to pictureValue.
    if (DS_DocResManager* resources = c.scene ? c.scene->resources : nullptr) {
        // A layer whose picture comes from the library asks for the library's resource of
        // the link's number, whatever path the link holds.
        const FileKey key =
            c.source == 1 ? FileKey{kResourceLibraryName, c.picture.ident} : KeyOf(c.picture);
        SetPicture(resources->PictureFor(key));
        if (!c.picture2.path.empty()) secondLayer = resources->PictureFor(c.picture2).First();
    }
    // The sprites keep the picture's proportions: height ÷ width of the stored image.
    c.pictureAspect = pictureWidth > 0 && pictureHeight > 0
                          ? static_cast<float>(pictureHeight) / static_cast<float>(pictureWidth)
                          : pictureValue;
    // BindCount runs SetParticleCount at once, so the first particles are spawned with the picture
    // and aspect already in place.
    BindCount();
}

void DS_SpriteArrayObj::Draw(DS_ABRender& render) {
    if (HasNothingToDraw()) return;
    render.DrawTexturedMesh(*this);
}

bool DS_SpriteArrayObj::HasNothingToDraw() const {
    return controller->DrawnCount() == 0;
}

void DS_SpriteArrayObj::Update(double t) {
    DS_ParticleSystemCtrl& c = *controller;
    c.TimeStep(t);
    const bool changed = StepFrame(c.time);
    ParticleQuads quads;
    // Writes when the layer moves, the picture frame changed or the buffer was never written; if
    // BeginQuads refuses, the rules still run, unwritten.
    if ((c.still.value == 0 || changed || !written) && BeginQuads(quads)) {
        RunFrame(&quads);
        EndQuads();
    } else {
        RunFrame(nullptr);
    }
}

void DS_SpriteArrayObj::DeviceReset() {
    controller->SyncRectangle();
}

bool DS_SpriteArrayObj::HitTest(float x, float y) const {
    return controller->HitTest(x, y);
}

bool DS_SpriteArrayObj::BindFrame(Device& device) {
    if (!vertexBuffer || !indexBuffer || indexedPrimitiveCount == 0) return false;
    device.SetTexture(0, CurrentTexture());
    device.SetIndices(indexBuffer);
    // No shader: the fixed-function pipeline draws with the PCT vertex format.
    device.SetVertexShader(nullptr);
    device.SetFVF(DX_V::PCT::kFvf);
    device.SetStreamSource(0, vertexBuffer, 0, sizeof(DX_V::PCT));
    return true;
}

bool DS_SpriteArrayObj::Additive() const {
    return controller->blend.value != 0;
}

}  // namespace lumetra
