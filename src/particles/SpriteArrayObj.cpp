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
    vertexBuffer.reset();
    written = false;
    Resize(controller->scene ? controller->scene->device : nullptr, n);
    if (particles.size() < n) particles.reserve(n);
    while (particles.size() < n) {
        Particle p;
        controller->BaseInit(p);
        controller->PulseInit(p);
        particles.push_back(p);
        controller->Spawn(particles.back());
    }
}

void ParticleGeomArray::Rebuild() {
    DS_ParticleSystemCtrl& c = *controller;
    const uint32_t count = c.DrawnCount();
    if (vertexCount / 4 != count || count == 0 || !vertexBuffer) return;
    void* data = nullptr;
    if (FAILED(vertexBuffer->Lock(0, 0, &data, 0)) || !data) return;
    lockPointer = static_cast<DX_V::PCT*>(data);
    const float cell = 1.0f / static_cast<float>(std::max<uint32_t>(c.frames, 1));
    // The strip moves at most one cell a rebuild, the same for every particle. Tested once
    // for all: tested per particle, a clock that went back would restart the sheet clock at
    // the first particle and step the cell at the next, splitting the layer in two.
    if (c.sheet) {
        if (1.0f / c.frameRate < c.time - sheetClock) {
            sheetFrame = static_cast<int32_t>(c.NextFrame(static_cast<unsigned>(sheetFrame)));
            sheetClock = c.time;
        } else if (sheetClock > c.time) {
            sheetClock = 0;
        }
    }
    for (uint32_t i = 0; i < count && i < particles.size(); ++i) {
        const Particle& p = particles[i];
        const float hw = p.halfWidth, hh = p.halfHeight;
        const D3DXVECTOR3 origin{p.position.x - hw * p.right.x - hh * p.up.x,
                                 p.position.y - hw * p.right.y - hh * p.up.y,
                                 p.position.z - hw * p.right.z - hh * p.up.z};
        const D3DXVECTOR3 across{2 * hw * p.right.x, 2 * hw * p.right.y, 2 * hw * p.right.z};
        const D3DXVECTOR3 down{2 * hh * p.up.x, 2 * hh * p.up.y, 2 * hh * p.up.z};
        float vTop = p.vRange[0], vBottom = p.vRange[1];
        if (c.flipV.value != 0) std::swap(vTop, vBottom);
        float uLeft = p.uRange[0], uRight = p.uRange[1];
        if (c.flipH.value != 0) std::swap(uLeft, uRight);
        if (c.sheet) {
            uLeft = static_cast<float>(sheetFrame) * cell;
            uRight = static_cast<float>(sheetFrame + 1) * cell;
            if (c.flipH.value != 0) std::swap(uLeft, uRight);
        }
        DX_V::PCT* v = lockPointer + 4 * i;
        v[0] = {origin.x + down.x, origin.y + down.y, origin.z + down.z, p.colour, uLeft, vBottom};
        v[1] = {origin.x, origin.y, origin.z, p.colour, uLeft, vTop};
        v[2] = {origin.x + across.x + down.x,
                origin.y + across.y + down.y,
                origin.z + across.z + down.z,
                p.colour,
                uRight,
                vBottom};
        v[3] = {
            origin.x + across.x, origin.y + across.y, origin.z + across.z, p.colour, uRight, vTop};
    }
    lockPointer = nullptr;
    vertexBuffer->Unlock();
    written = true;
}

DS_SpriteArrayObj::DS_SpriteArrayObj(std::unique_ptr<DS_ParticleSystemCtrl> description)
    : AnimatedTexture<ParticleGeomArray>(std::move(description)) {
    DS_ParticleSystemCtrl& c = *controller;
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
    BindCount();
}

void DS_SpriteArrayObj::Draw(DS_ABRender& render) {
    // A count lowered to 0 leaves the old buffers; they are not drawn.
    if (controller->DrawnCount() == 0) return;
    render.DrawTexturedMesh(*this);
}

void DS_SpriteArrayObj::Update(double t) {
    DS_ParticleSystemCtrl& c = *controller;
    c.TimeStep(t);
    for (Particle& p : particles) c.UpdateParticle(p);
    const bool changed = StepFrame(c.time);
    if (c.still.value == 0 || changed || !written) Rebuild();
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
    device.SetVertexShader(nullptr);
    device.SetFVF(DX_V::PCT::kFvf);
    device.SetStreamSource(0, vertexBuffer, 0, sizeof(DX_V::PCT));
    return true;
}

bool DS_SpriteArrayObj::Additive() const {
    return controller->blend.value != 0;
}

}  // namespace lumetra
