/*
 * Builds the matrices that carry picture pixels onto a surface. ComputeView fits and zooms the
 * picture and sets the projection. SetCameraOffset reads the base and world it made, so it must
 * come after. Placement combines them for Transform, WorldViewProjection and ScreenToPicture.
 */
#include "scene/SceneView.h"

#include <algorithm>

#include "params/MediaRectangle.h"
#include "platform/render/Device.h"

namespace lumetra {

namespace {

D3DXMATRIX Identity() {
    D3DXMATRIX m;
    D3DXMatrixIdentity(&m);
    return m;
}

// The translation by (tx, ty) followed by the scaling by (sx, sy).
D3DXMATRIX TranslateThenScale(float tx, float ty, float sx, float sy) {
    D3DXMATRIX t, s, out;
    D3DXMatrixTranslation(&t, tx, ty, 0);
    D3DXMatrixScaling(&s, sx, sy, 1);
    D3DXMatrixMultiply(&out, &t, &s);
    return out;
}

}  // namespace

// Strip order with v = 1 on the bottom edge, so the texture shows upright with y down.
Quad MakeQuad(float left, float top, float width, float height, float z) {
    const float right = left + width, bottom = top + height;
    return {{{left, bottom, z, 0, 1}, {left, top, z, 0, 0}, {right, bottom, z, 1, 1},
             {right, top, z, 1, 0}}};
}

// An 800 × 600 picture on 1920 × 1080 has aspect 0.75 > 0.5625 and takes the second branch: width
// 1440, height 1080, ox 240. A 1600 × 600 picture takes the first branch: 1920 × 720, oy 180.
FittedQuad FitQuad(float w, float h, float W, float H) {
    const float aspect = h / w;
    if (aspect <= H / W) return {0, (H - W * aspect) * 0.5f, W, W * aspect};
    return {(W - H / aspect) * 0.5f, 0, H / aspect, H};
}

SceneView::SceneView()
    : world_(Identity()),
      base_(Identity()),
      deviceWorld_(Identity()),
      viewMatrix_(Identity()),
      projection_(Identity()),
      camera_(Identity()),
      extra_(Identity()) {}

// The clamps keep FitQuad and the zoom divisions from dividing by zero.
void SceneView::ComputeView(uint32_t pictureWidth, uint32_t pictureHeight, float surfaceWidth,
                            float surfaceHeight, int32_t mode) {
    mode_ = mode;
    pictureWidth_ = std::max(pictureWidth, 1u);
    pictureHeight_ = std::max(pictureHeight, 1u);
    const float w = static_cast<float>(pictureWidth_), h = static_cast<float>(pictureHeight_);
    const float W = std::max(surfaceWidth, 1.0f), H = std::max(surfaceHeight, 1.0f);

    fitted_ = FitQuad(w, h, W, H);
    // For the 800 × 600 on 1920 × 1080 case, fitScale_ is 1440 / 800 = 1.8 and backScale_ is 1920
    // / 1440 ≈ 1.33.
    fitScale_ = fitted_.width / w;
    backScale_ = W / fitted_.width;
    // Picture pixels onto the surface: scale by the fit, then move to the fitted place.
    D3DXMATRIX scale, move;
    D3DXMatrixScaling(&scale, fitScale_, fitScale_, 1);
    D3DXMatrixTranslation(&move, fitted_.ox, fitted_.oy, 0);
    D3DXMatrixMultiply(&world_, &scale, &move);
    // A pixel projection of the surface, y down, depth from -5000 to 5000.
    D3DXMatrixOrthoOffCenterLH(&projection_, 0, W, H, 0, -5000, 5000);

    // The borders reach three times the picture's larger side beyond each edge.
    const float m = 3 * std::max(w, h);
    // Left and right quads span the full height plus both margins; the top and bottom quads fill
    // the gaps between them over the picture's width.
    borders_ = {MakeQuad(-m, -m, m, h + 2 * m), MakeQuad(0, -m, w, m),
                MakeQuad(w, -m, m, h + 2 * m), MakeQuad(0, h, w, m)};

    // The placement zoom of the mode, about the picture's centre.
    const float stretchX = (2 * fitted_.ox + fitted_.width) / fitted_.width;
    const float stretchY = (2 * fitted_.oy + fitted_.height) / fitted_.height;
    switch (mode) {
        case kPlacementStretch:
        case kPlacementSceneCopy:
            zoomX_ = stretchX, zoomY_ = stretchY;
            break;
        case kPlacementFill:
            zoomX_ = zoomY_ = fitted_.ox == 0 ? stretchY : stretchX;
            break;
        default:
            zoomX_ = zoomY_ = 1;
    }
    // The translation keeps the centre fixed: (w/2 + (1 − z)·w/(2z))·z = w/2.
    base_ = TranslateThenScale((1 - zoomX_) * 0.5f * w / zoomX_, (1 - zoomY_) * 0.5f * h / zoomY_,
                               zoomX_, zoomY_);
}

// u and v are the placement's offset in the camera's unzoomed units, and mx, my the centring shift
// of the zoom as in base_. x = 0 gives tx = mx, the centred zoom; x = −1 gives −u and x = 1 gives
// 2·mx + u.
void SceneView::SetCameraOffset(float z, float x, float y) {
    D3DXMATRIX placement;
    D3DXMatrixMultiply(&placement, &base_, &world_);
    const float u = placement._41 / placement._11 / z;
    const float v = placement._42 / placement._22 / z;
    const float mx = (1 - z) * 0.5f * static_cast<float>(pictureWidth_) / z;
    const float my = (1 - z) * 0.5f * static_cast<float>(pictureHeight_) / z;
    const float tx = (u + mx) * (x + 1) - u;
    const float ty = (v + my) * (y + 1) - v;
    camera_ = TranslateThenScale(tx, ty, z, z);
}

// Applied to a point in the order object, extra, camera, base, world; the scene-copy mode leaves
// out extra and camera.
D3DXMATRIX SceneView::Placement() const {
    D3DXMATRIX a = base_ * world_;
    if (mode_ != kPlacementSceneCopy) a = (extra_ * camera_) * a;
    return a;
}

void SceneView::Transform(Device& device, const D3DXMATRIX& object) const {
    const D3DXMATRIX m = object * Placement();
    device.SetTransform(D3DTS_WORLD, &m);
}

D3DXMATRIX SceneView::WorldViewProjection(const D3DXMATRIX& object) const {
    return object * Placement() * viewMatrix_ * projection_;
}

// Objects get their own world matrix through Transform; this sets the plain world.
void SceneView::ApplyView(Device& device) const {
    device.SetTransform(D3DTS_WORLD, &deviceWorld_);
    device.SetTransform(D3DTS_VIEW, &viewMatrix_);
    device.SetTransform(D3DTS_PROJECTION, &projection_);
}

// Zeroing the translation row leaves only the combined scales of extra, camera and base.
D3DXMATRIX SceneView::CameraPlacement() const {
    D3DXMATRIX m = extra_ * camera_ * base_;
    m._41 = 0;
    m._42 = 0;
    return m;
}

// A singular placement gives (0, 0).
D3DXVECTOR2 SceneView::ScreenToPicture(float x, float y) const {
    // Undo everything the placement does: it is an axis-aligned scale and move.
    D3DXMATRIX inverse;
    const D3DXMATRIX placement = Placement();
    if (!D3DXMatrixInverse(&inverse, nullptr, &placement)) return {0, 0};
    D3DXVECTOR2 p{x, y};
    D3DXVECTOR4 out;
    D3DXVec2Transform(&out, &p, &inverse);
    return {out.x, out.y};
}

// Edges count as inside on all four sides.
bool Contains(const SceneView& view, const MediaRectangle& rectangle, float x, float y) {
    const D3DXVECTOR2 p = view.ScreenToPicture(x, y);
    return static_cast<float>(rectangle.left.value) <= p.x && p.x <= static_cast<float>(rectangle.right.value) &&
           static_cast<float>(rectangle.top.value) <= p.y && p.y <= static_cast<float>(rectangle.bottom.value);
}

}  // namespace lumetra

namespace lumetra {

// A corner counts beyond a clip plane when it lies on or past it. The quad is off only when all
// four corners pass the same plane; corners spread past different planes still count as on.
bool IsOffSurface(const SceneView& view, const Quad& quad, const D3DXMATRIX& object) {
    const D3DXMATRIX m = view.WorldViewProjection(object);
    // Corners beyond each edge of clip space: left, right, bottom, top.
    int beyond[4] = {0, 0, 0, 0};
    for (const QuadVertex& corner : quad) {
        const D3DXVECTOR3 p{corner.x, corner.y, corner.z};
        D3DXVECTOR4 clip;
        D3DXVec3Transform(&clip, &p, &m);
        // The negated test also catches a NaN w.
        if (!(clip.w > 0)) return false;  // not a flat placement: leave it to the clipper
        beyond[0] += clip.x <= -clip.w;
        beyond[1] += clip.x >= clip.w;
        beyond[2] += clip.y <= -clip.w;
        beyond[3] += clip.y >= clip.w;
    }
    for (int count : beyond) {
        if (count == 4) return true;
    }
    return false;
}

}  // namespace lumetra
