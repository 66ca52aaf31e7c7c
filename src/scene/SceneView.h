#pragma once
// How the picture of a slide meets the screen. The layers draw in picture pixels (origin at
// the picture's top-left, y down, one unit a pixel of the picture as stored); the view fits
// the picture onto the surface being drawn (the back buffer or a render target), zooms it by
// the placement mode, moves it by the camera drift, and keeps the four border quads that
// cover the area around a letter-boxed picture.

#include <array>
#include <cstdint>

#include "platform/render/D3DXMath.h"

namespace lumetra {

class MediaRectangle;

class Device;

// Placement modes: how a picture of one size is fitted onto a surface of another.
enum PlacementMode : int32_t {
    kPlacementStretch = 0,  // each axis scaled on its own: the picture covers the surface
    kPlacementFit = 1,      // letter-boxed, borders around it
    kPlacementFill = 2,     // both axes alike until the surface is covered; overflow cut
    kPlacementSceneCopy = 3 // drawing into the scene copy: as stretch, without the camera
};

// A vertex of the quads drawn through the view: position and one texture pair (20 bytes).
struct QuadVertex {
    float x, y, z, u, v;
};
using Quad = std::array<QuadVertex, 4>;  // a triangle strip: (l,b) (l,t) (r,b) (r,t)

// A quad at the given place with the strip's texture coordinates.
Quad MakeQuad(float left, float top, float width, float height, float z = 1.0f);

// The picture fitted, aspect kept and centred, onto a surface.
struct FittedQuad {
    float ox, oy, width, height;
};
FittedQuad FitQuad(float pictureWidth, float pictureHeight, float surfaceWidth,
                   float surfaceHeight);

// The screen geometry the scene objects read: the picture as placed on the back buffer.
struct ScreenGeometry {
    float scaleX = 1, scaleY = 1;  // back-buffer width ÷ picture width, height ÷ height
    Quad pictureQuad = MakeQuad(0, 0, 0, 0);
    int32_t pictureWidth = 0, pictureHeight = 0;
};

class SceneView {
public:
    SceneView();

    // Fits a picture of the given size onto a surface, applies the placement zoom of `mode`
    // and sets the pixel projection of the surface. A picture of 0 × 0 (one that could not be
    // loaded) is placed as 1 × 1.
    void ComputeView(uint32_t pictureWidth, uint32_t pictureHeight, float surfaceWidth,
                     float surfaceHeight, int32_t mode);

    // The camera drift: zoom z about the picture's centre and an offset x, y in [-1, 1] that
    // moves the zoomed picture across its margin.
    void SetCameraOffset(float zoom, float x, float y);

    // Sets the device's world transform for an object placed by `object` (picture pixels).
    void Transform(Device& device, const D3DXMATRIX& object) const;
    // The matrix effects get as their world-view-projection for that object.
    D3DXMATRIX WorldViewProjection(const D3DXMATRIX& object) const;
    // World, view and projection onto the device: identity world, the view, the projection.
    void ApplyView(Device& device) const;
    // The placement of picture pixels on the surface (camera included unless in the
    // scene-copy mode).
    D3DXMATRIX Placement() const;
    // The camera and placement zoom without their translation.
    D3DXMATRIX CameraPlacement() const;
    // A point on the surface (surface pixels) back to picture pixels.
    D3DXVECTOR2 ScreenToPicture(float x, float y) const;

    int32_t Mode() const { return mode_; }
    uint32_t PictureWidth() const { return pictureWidth_; }
    uint32_t PictureHeight() const { return pictureHeight_; }
    const FittedQuad& Fitted() const { return fitted_; }
    float FitScale() const { return fitScale_; }
    float BackScale() const { return backScale_; }
    const D3DXMATRIX& Projection() const { return projection_; }
    const D3DXMATRIX& Base() const { return base_; }
    const D3DXMATRIX& World() const { return world_; }
    const D3DXMATRIX& Camera() const { return camera_; }
    // Left, top, right and bottom border quads, in picture pixels.
    const std::array<Quad, 4>& Borders() const { return borders_; }

private:
    D3DXMATRIX world_, base_, deviceWorld_, viewMatrix_, projection_, camera_, extra_;
    std::array<Quad, 4> borders_{};
    int32_t mode_ = kPlacementFit;
    uint32_t pictureWidth_ = 1, pictureHeight_ = 1;
    FittedQuad fitted_{0, 0, 1, 1};
    float fitScale_ = 1, backScale_ = 1;
    float zoomX_ = 1, zoomY_ = 1;  // the placement zoom
};

// Whether a quad placed by `object` (picture pixels) lies wholly outside the surface, so
// that drawing it could not change a pixel: every corner beyond the same edge.
bool IsOffSurface(const SceneView& view, const Quad& quad, const D3DXMATRIX& object);

// Whether a point on the back buffer (pixels) lies on a rectangle of the picture (picture
// pixels, edges included), through the view.
bool Contains(const SceneView& view, const MediaRectangle& rectangle, float x, float y);

}  // namespace lumetra
