/*
 * Draws the slide's picture and its borders and keeps the scene copy that layers read as their
 * background. It also offers the shared drawing calls that other layers use: quads through an
 * effect, colour and textured overlays, sprite meshes. CreateDeviceObjects loads the picture, the
 * border texture and the shared library textures, and ResetDeviceObjects then sets the
 * fixed-function state those calls expect. Every size or mode change (SetScreenSize,
 * SetPlacementMode, BeginTarget/EndTarget, BeginSceneCopy/EndSceneCopy) recomputes the scene's
 * view from the picture size and the current surface size. DrawObjects walks the layers and moves
 * the scene copy between its two targets.
 */
#include "lights/Light2D.h"

#include "platform/render/Device.h"
#include "platform/render/Effect.h"
#include "scene/ABObj.h"
#include "scene/DocResManager.h"
#include "scene/LibraryNames.h"
#include "scene/SceneContext.h"
#include "scene/SpriteGeometry.h"
#include "scene/StoredParams.h"
#include "scene/TextureFactory.h"

namespace lumetra {

namespace {

// Library numbers of the shared textures, in the order of the sharedTextures_ slots;
// CreateDeviceObjects indexes this table by slot, so it needs as many entries as sharedTextures_
// has.
constexpr uint64_t kSharedTextureNumbers[5] = {54, 55, 56, 57, 61};

// Draws the two triangles of a four-vertex strip; it draws whatever stream the caller's Bind has
// just set.
void DrawStrip(Device& device) { device.DrawPrimitive(D3DPT_TRIANGLESTRIP, 0, 2); }

// While it lives, an unblended quad drawn on the back buffer also writes alpha: nothing reads
// the back buffer's alpha (it is shown as colour only and read back opaque), and a pass that
// writes every channel without blending is one a software rasteriser draws without reading
// the target. In the scene copy, which layers read as a texture, the alpha stays as the clear
// left it, and the mask is left alone.
class OpaqueOnBackBuffer {
public:
    // The guard only acts when render target 0 is the back buffer, and that is checked once, at
    // construction.
    explicit OpaqueOnBackBuffer(Device& device)
        : device_(device), active_(device.GetRenderTarget(0) == device.GetBackBuffer()) {
        if (!active_) return;
        // Saves the current write mask so the destructor can put it back.
        device_.GetRenderState(D3DRS_COLORWRITEENABLE, &writes_);
        // 0xF enables all four channels, alpha included.
        device_.SetRenderState(D3DRS_COLORWRITEENABLE, 0xF);
    }
    // Restores the mask only if the constructor changed it.
    ~OpaqueOnBackBuffer() {
        if (active_) device_.SetRenderState(D3DRS_COLORWRITEENABLE, writes_);
    }
    OpaqueOnBackBuffer(const OpaqueOnBackBuffer&) = delete;
    OpaqueOnBackBuffer& operator=(const OpaqueOnBackBuffer&) = delete;

private:
    Device& device_;
    bool active_;
    DWORD writes_ = 0xF;
};

}  // namespace

// The picture starts as the library's default picture; the binding calls PictureChanged whenever
// the picture changes, which reloads it and re-places it.
DS_2D_Light::DS_2D_Light() {
    picture.path = kResourceLibraryName;
    picture.ident = kLibraryDefaultPicture;
    controls_.BindCall(&DS_2D_Light::PictureChanged, picture);
}

DS_2D_Light::~DS_2D_Light() = default;

Device* DS_2D_Light::DrawingDevice() const { return scene_ ? scene_->device : nullptr; }
DS_DocResManager* DS_2D_Light::Resources() const { return scene_ ? scene_->resources : nullptr; }

// Records older than version 2 keep the default picture, and records older than version 3 keep the
// default camera.
void DS_2D_Light::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) Param(v, "picture", picture);
    if (v.Version() >= 3) v.Item("camera", camera);
}

// Everything is reset first, so without a resource manager the light has no texture, a 0 × 0
// picture and an aspect of 1.
void DS_2D_Light::LoadPicture() {
    pictureTexture_.reset();
    pictureWidth_ = pictureHeight_ = 0;
    pictureAspect_ = 1.0f;
    if (DS_DocResManager* resources = Resources()) {
        const PictureEntry& entry = resources->PictureFor(picture);
        pictureTexture_ = entry.First();
        pictureWidth_ = entry.width;
        pictureHeight_ = entry.height;
        pictureAspect_ = entry.aspect;
    }
    // The quad spans the picture in its own pixels, (0, 0) to (width, height); the view's
    // transform places it on the surface.
    pictureQuad_.texture = pictureTexture_;
    pictureQuad_.Set(MakeQuad(0, 0, static_cast<float>(pictureWidth_),
                              static_cast<float>(pictureHeight_)));
}

// All four border quads share one texture, taken from the camera's border picture. The shared
// textures are fetched only when the scene has a texture factory; otherwise the slots keep what
// they held.
void DS_2D_Light::CreateDeviceObjects() {
    LoadPicture();
    std::shared_ptr<Texture> border;
    if (DS_DocResManager* resources = Resources()) {
        border = resources->PictureFor(camera.border).First();
    }
    for (auto& quad : borderQuads_) quad.texture = border;
    if (TextureFactory* textures = scene_ ? scene_->textures : nullptr) {
        for (size_t i = 0; i < sharedTextures_.size(); ++i) {
            sharedTextures_[i] = textures->SharedTexture(kSharedTextureNumbers[i]);
        }
    }
}

// Sets the state the light's draws assume: no depth test or depth writes, no lighting, linear
// filtering with mirrored addressing, stage 0 passing the texture colour, stage 1 off, and
// source-alpha blend factors. Blending itself is left off.
void DS_2D_Light::ResetDeviceObjects() {
    Device* device = DrawingDevice();
    if (!device) return;
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetRenderState(D3DRS_ZWRITEENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_LINEAR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, D3DTADDRESS_MIRROR);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, D3DTADDRESS_MIRROR);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_TEXCOORDINDEX, 0);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTextureStageState(1, D3DTSS_TEXCOORDINDEX, 1);
    device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    if (DS_DocResManager* resources = Resources()) resources->ResetDevice();
    // The scene copy is made when a frame first needs it (BeginSceneCopy), at the size the
    // back buffer has then.
    sceneCopy_.Release();
}

// Releases the scene copy and drops the background texture reference.
void DS_2D_Light::LostDeviceObjects() {
    sceneCopy_.Release();
    background_.reset();
}

// Inside a render target the call is ignored, so the size that EndTarget restores is not
// overwritten. Without a scene the size is still stored for later calls.
void DS_2D_Light::SetScreenSize(unsigned width, unsigned height) {
    if (insideTarget_) return;
    currentWidth_ = width;
    currentHeight_ = height;
    if (!scene_) return;
    SceneView& view = scene_->view;
    view.ComputeView(pictureWidth_, pictureHeight_, static_cast<float>(width),
                     static_cast<float>(height), view.Mode());
    // What the scene objects read: the picture as placed on the back buffer.
    ScreenGeometry& geometry = scene_->geometry;
    geometry.pictureWidth = static_cast<int32_t>(pictureWidth_);
    geometry.pictureHeight = static_cast<int32_t>(pictureHeight_);
    // Example: an 800-pixel-wide picture on a 1600-pixel surface gives scaleX 2; a picture width
    // of 0 gives 1 instead of dividing by zero.
    geometry.scaleX = pictureWidth_ ? static_cast<float>(width) / pictureWidth_ : 1.0f;
    geometry.scaleY = pictureHeight_ ? static_cast<float>(height) / pictureHeight_ : 1.0f;
    const FittedQuad& fitted = view.Fitted();
    geometry.pictureQuad = MakeQuad(fitted.ox, fitted.oy, fitted.width, fitted.height);
}

// SetScreenSize then refreshes the geometry the scene objects read; inside a target it returns at
// once, and only this view computation takes effect.
void DS_2D_Light::SetPlacementMode(int mode) {
    displayMode_ = mode;
    if (!scene_) return;
    scene_->view.ComputeView(pictureWidth_, pictureHeight_, static_cast<float>(currentWidth_),
                                  static_cast<float>(currentHeight_), mode);
    SetScreenSize(currentWidth_, currentHeight_);
}

// Pushes the current size onto the scene's stack and keeps the view's mode in targetMode_, then
// sizes the view to the target with the given mode.
void DS_2D_Light::BeginTarget(const Texture& target, int mode) {
    if (!scene_) return;
    SceneView& view = scene_->view;
    targetMode_ = view.Mode();
    scene_->targetSizes.emplace_back(currentWidth_, currentHeight_);
    insideTarget_ = true;
    currentWidth_ = target.Width();
    currentHeight_ = target.Height();
    view.ComputeView(pictureWidth_, pictureHeight_, static_cast<float>(currentWidth_),
                     static_cast<float>(currentHeight_), mode);
}

// After popping, insideTarget_ stays true while outer targets remain on the stack: with two nested
// targets, the first EndTarget leaves one entry and the light still counts as inside a target. The
// view is recomputed with targetMode_, the mode saved by the latest BeginTarget.
void DS_2D_Light::EndTarget() {
    if (!scene_ || scene_->targetSizes.empty()) return;  // unbalanced: nothing to restore
    auto& stack = scene_->targetSizes;
    std::tie(currentWidth_, currentHeight_) = stack.back();
    stack.pop_back();
    insideTarget_ = !stack.empty();
    scene_->view.ComputeView(pictureWidth_, pictureHeight_, static_cast<float>(currentWidth_),
                                  static_cast<float>(currentHeight_), targetMode_);
}

// Nothing is drawn if the quad fails to bind; otherwise the strip is drawn once for each pass the
// effect reports.
void DS_2D_Light::DrawQuadPasses(PlacedQuad& quad, Effect& effect) {
    Device* device = DrawingDevice();
    if (!device) return;
    scene_->view.Transform(*device, quad.world);
    if (!quad.Bind(*device)) return;
    UINT passes = 0;
    effect.Begin(&passes, 0);
    for (UINT pass = 0; pass < passes; ++pass) {
        effect.BeginPass(pass);
        DrawStrip(*device);
        effect.EndPass();
    }
    effect.End();
}

void DS_2D_Light::DrawBackground(float /*frame*/) {
    Device* device = DrawingDevice();
    if (!device) return;
    const SceneView& view = scene_->view;
    view.ApplyView(*device);
    view.Transform(*device, pictureQuad_.world);
    // The clear to transparent black leaves any area the picture does not cover black.
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    if (!pictureQuad_.Bind(*device)) return;
    device->SetTexture(0, pictureTexture_);
    OpaqueOnBackBuffer opaque(*device);
    DrawStrip(*device);
}

// Each quad takes its rectangle from view.Borders() at the same index. A failed bind ends the
// call, so the remaining borders are skipped as well.
void DS_2D_Light::DrawBorders() {
    Device* device = DrawingDevice();
    if (!device) return;
    const SceneView& view = scene_->view;
    OpaqueOnBackBuffer opaque(*device);
    for (size_t i = 0; i < borderQuads_.size(); ++i) {
        PlacedQuad& quad = borderQuads_[i];
        quad.Set(view.Borders()[i]);
        // A border wholly off the surface (a picture that fills it) changes no pixel.
        if (IsOffSurface(view, quad.vertices, quad.world)) continue;
        view.Transform(*device, quad.world);
        if (!quad.Bind(*device)) return;
        device->SetTexture(0, quad.texture);
        DrawStrip(*device);
    }
}

void DS_2D_Light::Advance(double t) {
    if (scene_) camera.Update(t, scene_->view);
}

// Draws the quad untextured, with colour and alpha from the vertices, then puts stage 0 back to
// reading the texture and turns blending off again.
void DS_2D_Light::DrawColorOverlay(ColorOverlayQuad& quad) {
    Device* device = DrawingDevice();
    if (!device || !quad.Bind(*device)) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTexture(0, nullptr);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_DIFFUSE);
    DrawStrip(*device);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

// Alpha is the texture's alpha times the vertex alpha. Afterwards the alpha operation goes back to
// SELECTARG1 and blending off; depth stays disabled.
void DS_2D_Light::DrawTexturedOverlay(TexturedOverlayQuad& quad) {
    Device* device = DrawingDevice();
    if (!device || !quad.Bind(*device)) return;
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    device->SetRenderState(D3DRS_ZENABLE, FALSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    device->SetTexture(0, quad.texture);
    DrawStrip(*device);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
}

void DS_2D_Light::DrawObjects(const std::vector<std::shared_ptr<DS_ABObj>>& objects, int users) {
    background_ = pictureTexture_;
    // From the last to the first: each object that reads the background sees what was drawn
    // before it; the last such object draws straight to the back buffer.
    for (auto it = objects.rbegin(); it != objects.rend(); ++it) {
        DS_ABObj* object = it->get();
        if (!object || object->HasNothingToDraw()) continue;
        if (object->UsesBackground()) {
            --users;
            // users counts the layers still to come that read the background. The last of them
            // gets the copy ended, so it draws straight to the back buffer; each earlier one gets
            // the swapped-out texture while drawing continues into the other target. Example: with
            // users = 2, the first reader met gets SwapSceneCopy() and the second gets
            // EndSceneCopy(false).Current().
            background_ = users < 1 ? EndSceneCopy(false).Current() : SwapSceneCopy();
        }
        object->Draw(*this);
        // Every layer after the current one reads the picture again until another reader swaps the
        // copy.
        background_ = pictureTexture_;
    }
}

// Keeps the current mode for EndSceneCopy to restore, then computes the view in the scene-copy
// placement.
void DS_2D_Light::BeginSceneCopy() {
    Device* device = DrawingDevice();
    if (!device) return;
    SceneView& view = scene_->view;
    displayMode_ = view.Mode();
    // The pair is created lazily, at the back buffer's size at that moment.
    if (!sceneCopy_.Exists()) {
        const auto backBuffer = device->GetBackBuffer();
        if (backBuffer) sceneCopy_.CreateAtSize(*device, backBuffer->Desc().Width, backBuffer->Desc().Height);
    }
    sceneCopy_.Begin(*device);
    view.ComputeView(pictureWidth_, pictureHeight_, static_cast<float>(currentWidth_),
                     static_cast<float>(currentHeight_), kPlacementSceneCopy);
}

std::shared_ptr<Texture> DS_2D_Light::SwapSceneCopy() {
    Device* device = DrawingDevice();
    // Returns null when there is no device.
    return device ? sceneCopy_.Swap(*device) : nullptr;
}

// Puts the view back in the mode saved by BeginSceneCopy. With clear set, the target is cleared to
// opaque black, and the depth buffer too, but only when a depth-stencil surface is bound. The pair
// is returned even without a scene.
RenderTargetPair& DS_2D_Light::EndSceneCopy(bool clear) {
    if (!scene_) return sceneCopy_;
    scene_->view.ComputeView(pictureWidth_, pictureHeight_, static_cast<float>(currentWidth_),
                             static_cast<float>(currentHeight_), displayMode_);
    if (Device* device = DrawingDevice()) {
        sceneCopy_.End(*device);
        if (clear) {
            const DWORD flags = device->GetDepthStencilSurface()
                                    ? D3DCLEAR_TARGET | D3DCLEAR_ZBUFFER
                                    : D3DCLEAR_TARGET;
            device->Clear(0, nullptr, flags, 0xFF000000, 1.0f, 0);
        }
    }
    return sceneCopy_;
}

void DS_2D_Light::PictureChanged() {
    LoadPicture();
    SetScreenSize(currentWidth_, currentHeight_);
}

// Draws the mesh with texture times vertex colour in both colour and alpha, no culling and
// blending on. Without a second layer, an additive mesh adds onto the target. With one, the
// sprites blend normally, and the second draw takes its colour from the second texture alone and
// adds only when the mesh is additive.
void DS_2D_Light::DrawTexturedMesh(TexturedSpriteMesh& mesh) {
    Device* device = DrawingDevice();
    if (!device) return;
    const DS_IndexedMesh<DX_V::PCT>& geometry = mesh.Mesh();
    scene_->view.Transform(*device, geometry.world);
    if (!mesh.BindFrame(*device)) return;
    const bool additive = mesh.Additive();
    const std::shared_ptr<Texture>& second = mesh.SecondLayer();
    device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, D3DTA_DIFFUSE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
    // With a second layer the sprites are laid normally and the second layer adds.
    device->SetRenderState(D3DRS_DESTBLEND,
                           additive && !second ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
    const auto draw = [&] {
        device->DrawIndexedPrimitive(D3DPT_TRIANGLELIST, 0, 0, geometry.vertexCount, 0,
                                     geometry.indexedPrimitiveCount);
    };
    draw();
    if (second) {
        device->SetTexture(0, second);
        device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
        device->SetRenderState(D3DRS_DESTBLEND, additive ? D3DBLEND_ONE : D3DBLEND_INVSRCALPHA);
        draw();
    }
    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
    // The picture and overlay draws expect the stage as the light's reset leaves it.
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
}

}  // namespace lumetra
