#pragma once
// The drawing interface of a 2D light, through which the layers of a slide put themselves on
// the screen: targets, quads drawn through effect passes, overlays, the background texture
// (what was drawn before the layer) and the picture's size.

#include <memory>
#include <vector>

#include "document/Item.h"

namespace lumetra {

class DS_ABObj;
class Effect;
class Texture;
struct ColorOverlayQuad;
struct PlacedQuad;
struct TexturedOverlayQuad;
class RenderTargetPair;
class TexturedSpriteMesh;
struct MeshEntry;

class DS_ABRender : public DS_IOF_Item {
public:
    // Draws into a render target from now on, with the view fitted to its size in `mode`.
    // Pairs nest; each must be closed by EndTarget.
    virtual void BeginTarget(const Texture& target, int mode) = 0;
    virtual void EndTarget() = 0;
    // Draws a placed quad through every pass of an effect.
    virtual void DrawQuadPasses(PlacedQuad& quad, Effect& effect) = 0;
    // What was drawn before the layer now drawing, for layers that read the background.
    virtual const std::shared_ptr<Texture>& BackgroundTexture() const = 0;
    virtual PlacedQuad& PictureQuad() = 0;
    virtual unsigned PictureWidth() const = 0;
    virtual unsigned PictureHeight() const = 0;
    virtual void CreateDeviceObjects() = 0;
    virtual void ResetDeviceObjects() = 0;
    virtual void LostDeviceObjects() = 0;
    virtual void DrawBorders() = 0;
    virtual void DrawBackground(float frame) = 0;
    virtual void Advance(double t) = 0;
    virtual void SetScreenSize(unsigned width, unsigned height) = 0;
    virtual void SetPlacementMode(int mode) = 0;
    virtual bool IsCameraPanning() const = 0;
    virtual void DrawColorOverlay(ColorOverlayQuad& quad) = 0;
    virtual void DrawTexturedOverlay(TexturedOverlayQuad& quad) = 0;
    virtual void DrawObjects(const std::vector<std::shared_ptr<DS_ABObj>>& objects, int users) = 0;
    virtual void BeginSceneCopy() = 0;
    virtual std::shared_ptr<Texture> SwapSceneCopy() = 0;
    virtual RenderTargetPair& EndSceneCopy(bool clear) = 0;
    virtual bool UsesSceneCopy() const { return false; }
    virtual void PictureChanged() = 0;
    // Draws a sprite mesh with its current picture frame modulated by the vertex colours,
    // then once more with its second-layer texture when it has one; additive meshes add
    // their light to what is behind.
    virtual void DrawTexturedMesh(TexturedSpriteMesh& mesh) = 0;
    // Draws a mesh once at each of its parts, culled by each part's front-face flag; a
    // translucent mesh is drawn a second time with the opposite culling (both sides show).
    virtual void DrawMeshParts(MeshEntry& /*mesh*/) {}
    // Draws a mesh at each of its parts from both sides, blended by its texture's alpha.
    virtual void DrawMeshPartsTwoSided(MeshEntry& /*mesh*/) {}
};

}  // namespace lumetra
