// The light's mesh drawing for the 3D layers: textured meshes placed by frame matrices
// through the view, in picture pixels.

#include "lights/Light2D.h"
#include "platform/render/Device.h"
#include "platform/render/XMesh.h"
#include "scene/MeshEntry.h"
#include "scene/SceneContext.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

namespace {

DWORD FrontFaceCull(const DS_Frame& part) { return part.frontFace ? D3DCULL_CCW : D3DCULL_CW; }
DWORD BackFaceCull(const DS_Frame& part) { return part.frontFace ? D3DCULL_CW : D3DCULL_CCW; }
DWORD CullCounterClockwise(const DS_Frame&) { return D3DCULL_CCW; }
DWORD CullClockwise(const DS_Frame&) { return D3DCULL_CW; }

// Lighting is off for meshes whatever the light draws itself with; the previous value is
// put back afterwards.
class UnlitScope {
public:
    explicit UnlitScope(Device& device) : device_(device) {
        device_.GetRenderState(D3DRS_LIGHTING, &saved_);
        device_.SetRenderState(D3DRS_LIGHTING, FALSE);
    }
    ~UnlitScope() { device_.SetRenderState(D3DRS_LIGHTING, saved_); }
    UnlitScope(const UnlitScope&) = delete;
    UnlitScope& operator=(const UnlitScope&) = delete;

private:
    Device& device_;
    DWORD saved_ = FALSE;
};

}  // namespace

// A mesh without a texture draws nothing (a missing picture leaves its layer empty), as does
// one that did not load or has no parts.
bool DS_2D_Light::BindMesh(Device& device, const MeshEntry& entry) {
    if (!entry.mesh || !entry.texture || entry.parts.empty() || entry.mesh->faceCount == 0) {
        return false;
    }
    device.SetTexture(0, entry.texture);
    device.SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device.SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device.SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device.SetIndices(entry.mesh->indices);
    device.SetFVF(MeshVertex::kFvf);
    device.SetStreamSource(0, entry.mesh->vertices, 0, sizeof(MeshVertex));
    return true;
}

void DS_2D_Light::DrawMeshAtParts(Device& device, const MeshEntry& entry,
                                  std::span<DS_Frame* const> parts,
                                  DWORD (*cull)(const DS_Frame&)) {
    for (const DS_Frame* part : parts) {
        if (!part) continue;
        scene_->view.Transform(device, part->world);
        device.SetRenderState(D3DRS_CULLMODE, cull(*part));
        device.DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, entry.mesh->vertexCount, 0,
                                    entry.mesh->faceCount);
    }
}

void DS_2D_Light::DrawMeshParts(MeshEntry& entry) {
    Device* device = DrawingDevice();
    if (!device || !BindMesh(*device, entry)) return;
    UnlitScope unlit(*device);
    scene_->view.ApplyView(*device);
    if (entry.translucent) device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    DrawMeshAtParts(*device, entry, entry.parts, FrontFaceCull);
    if (entry.translucent) DrawMeshAtParts(*device, entry, entry.parts, BackFaceCull);
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_2D_Light::DrawMeshPartsTwoSided(MeshEntry& entry) {
    Device* device = DrawingDevice();
    if (!device || !BindMesh(*device, entry)) return;
    UnlitScope unlit(*device);
    scene_->view.ApplyView(*device);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    // Each part from the front, then from the back, before the next part.
    for (size_t i = 0; i < entry.parts.size(); ++i) {
        const std::span<DS_Frame* const> part(&entry.parts[i], 1);
        DrawMeshAtParts(*device, entry, part, CullCounterClockwise);
        DrawMeshAtParts(*device, entry, part, CullClockwise);
    }
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

}  // namespace lumetra
