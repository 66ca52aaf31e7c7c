#pragma once
// The plain 2D light: the bottom layer of every slide. It carries the slide's picture and
// camera, draws the picture first in every frame, keeps the scene copy (two screen-sized
// targets used in turn, so a layer can read what was drawn behind it), and offers the drawing
// operations the other layers use.

#include <array>
#include <span>
#include <utility>
#include <vector>

#include "scene/ABRender.h"
#include "params/ControlSet.h"
#include "params/FileLink.h"
#include "scene/Camera.h"
#include "scene/RenderTargetPair.h"
#include "scene/ScreenQuads.h"

namespace lumetra {

class DS_DocResManager;
class DS_Frame;
struct SceneContext;

class DS_2D_Light : public DS_ABRender {
public:
    LUMETRA_STORED_CLASS(DS_2D_Light, 3)

    DS_2D_Light();
    ~DS_2D_Light() override;
    void Fields(FieldVisitor& v) override;

    void BeginTarget(const Texture& target, int mode) override;
    void EndTarget() override;
    void DrawQuadPasses(PlacedQuad& quad, Effect& effect) override;
    const std::shared_ptr<Texture>& BackgroundTexture() const override { return background_; }
    PlacedQuad& PictureQuad() override { return pictureQuad_; }
    // The border quads as last drawn (left, top, right, bottom).
    const std::array<PlacedQuad, 4>& BorderQuads() const { return borderQuads_; }
    unsigned PictureWidth() const override { return pictureWidth_; }
    unsigned PictureHeight() const override { return pictureHeight_; }
    void CreateDeviceObjects() override;
    void ResetDeviceObjects() override;
    void LostDeviceObjects() override;
    void DrawBorders() override;
    void DrawBackground(float frame) override;
    void Advance(double t) override;
    void SetScreenSize(unsigned width, unsigned height) override;
    void SetPlacementMode(int mode) override;
    bool IsCameraPanning() const override { return camera.panMode.value == 1; }
    void DrawColorOverlay(ColorOverlayQuad& quad) override;
    void DrawTexturedOverlay(TexturedOverlayQuad& quad) override;
    void DrawObjects(const std::vector<std::shared_ptr<DS_ABObj>>& objects, int users) override;
    void BeginSceneCopy() override;
    std::shared_ptr<Texture> SwapSceneCopy() override;
    RenderTargetPair& EndSceneCopy(bool clear) override;
    void PictureChanged() override;
    void DrawTexturedMesh(TexturedSpriteMesh& mesh) override;
    void DrawMeshParts(MeshEntry& mesh) override;
    void DrawMeshPartsTwoSided(MeshEntry& mesh) override;

    // False for a light whose own drawing is not built yet: it draws as the plain light.
    virtual bool DrawsItsKind() const { return true; }

    // The scene the light draws in; set by its slide before the device objects are made.
    void SetScene(SceneContext* scene) { scene_ = scene; }
    SceneContext* Scene() const { return scene_; }

    DS_ImageFileLink picture;  // default: library picture 5
    DSM_Camera camera;

    unsigned CurrentWidth() const { return currentWidth_; }
    unsigned CurrentHeight() const { return currentHeight_; }
    bool InsideTarget() const { return insideTarget_; }

protected:
    void LoadPicture();
    Device* DrawingDevice() const;
    DS_DocResManager* Resources() const;
    // Binds a mesh's texture, indices and vertex stream with the stage taking colour and
    // alpha from the texture; false (nothing bound) when there is nothing to draw.
    bool BindMesh(Device& device, const MeshEntry& mesh);
    // Draws the bound mesh at every part with world := the part's matrix.
    void DrawMeshAtParts(Device& device, const MeshEntry& mesh, std::span<DS_Frame* const> parts,
                         DWORD (*cull)(const DS_Frame&));

    SceneContext* scene_ = nullptr;
    PlacedQuad pictureQuad_;
    std::shared_ptr<Texture> pictureTexture_;
    unsigned pictureWidth_ = 0, pictureHeight_ = 0;
    float pictureAspect_ = 1.0f;
    std::array<PlacedQuad, 4> borderQuads_;
    std::array<std::shared_ptr<Texture>, 5> sharedTextures_;  // library 54, 55, 56, 57, 61
    std::shared_ptr<Texture> background_;
    int displayMode_ = 1;
    int targetMode_ = 1;
    RenderTargetPair sceneCopy_;
    unsigned currentWidth_ = 0, currentHeight_ = 0;
    bool insideTarget_ = false;
    ControlSet<DS_2D_Light> controls_{this};
};

}  // namespace lumetra
