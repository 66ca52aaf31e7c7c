/*
 * Moves each leaf by its own animation and draws the layer as one mesh at every leaf frame. Update
 * stores the time in g_streamClock and updates the frame tree. Each leaf's Apply first runs Drift,
 * which moves the placement by the clock step, then builds the world matrix from scale, tumble,
 * sway and placement.
 */
#include "objects3d/LeafFall.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Random.h"
#include "scene/ABRender.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"

namespace lumetra {

namespace {

constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

float Sign(bool negative) { return negative ? -1.0f : 1.0f; }

}  // namespace

DS_SreamAnim::DS_SreamAnim(const StreamBlock& block, float w, float h)
    : stream(&block), width(w), height(h) {
    // A random start on the picture, a drift d between -1 and 1, and a pace factor between 0.07
    // and 0.13.
    const float x = RandomBetween(0, 1) * width;
    const float y = RandomBetween(0, 1) * height;
    d = RandomBetween(0, 1) * 2 - 1;
    D3DXMatrixTranslation(&placement, x, y, 0);
    speedFactor = RandomBetween(0, 1) * 0.06f + 0.07f;
}

void DS_SreamAnim::Apply(DS_Frame&) { Drift(); }

void DS_SreamAnim::Drift() {
    const float clock = g_streamClock;
    // fabs keeps a clock that jumps back from giving a negative step, and the cap keeps a long
    // pause from moving leaves far.
    step = std::min(std::fabs(clock - lastClock), 0.2f);
    lastClock = clock;
    const float speed = static_cast<float>(stream->speed.value);
    // E.g. step 0.02, speedFactor 0.1 and speed 50 give 0.02 × 0.1 × 50 × 50 = 5 pixels along the
    // stream in this call.
    const float base = step * speedFactor * speed * 50;
    // The sideways share: with drift 50 and d 0.5, f = 0.5, so the leaf moves half as far across
    // as along.
    const float f = d * static_cast<float>(stream->drift.value) * 0.02f;
    const float dx = base * (stream->along.x + stream->across.x * f);
    const float dy = base * (stream->along.y + stream->across.y * f);
    const float h = static_cast<float>(stream->size.value) * 0.5f;
    float& x = placement._41;
    float& y = placement._42;
    // A leaf that has left the picture comes back at the opposite edge (and does not move in
    // that frame).
    if (dy > 0 && y > height + h) {
        x = RandomBetween(0, width), y = -h;
    } else if (dy < 0 && y < -h) {
        x = RandomBetween(0, width), y = height + h;
    } else if (dx > 0 && x > width + h) {
        x = -h, y = RandomBetween(0, height);
    } else if (dx < 0 && x < -h) {
        x = width + h, y = RandomBetween(0, height);
    } else {
        x += dx, y += dy;
    }
    // Now and then a new drift; in floating point, so a change rate of 0 never changes it.
    const float rate = static_cast<float>(stream->changeRate.value);
    // The wait grows as the rate falls: speed 50 and rate 10 need 100/10 = 10, which is reached
    // after 2 clock units.
    if ((clock - lastChange) * speed * 0.1f > 100.0f / rate) {
        lastChange = clock;
        if (RandomCoin()) d = RandomBetween(-1, 1);
    }
}

DS_LeafFallAnim::DS_LeafFallAnim(const StreamBlock& block, float w, float h)
    : DS_SreamAnim(block, w, h) {
    bool lastSignNegative = false;
    for (Turn* tumble : {&tumbleX, &tumbleY, &tumbleZ}) {
        lastSignNegative = RandomCoin();
        // Rate and starting angle share one draw of 7 to 10 degrees with a random sign.
        tumble->rate = tumble->angle = RandomBetween(7, 10) * Sign(lastSignNegative);
    }
    // About half the leaves do not sway about an axis: the first sway's choice is the last
    // tumble sign's draw, the second's a draw of its own.
    bool sways = lastSignNegative;
    for (Turn* sway : {&swayY, &swayX}) {
        if (sway == &swayX) sways = RandomCoin();
        const float sign = Sign(RandomCoin());
        // A leaf that does not sway gets rate and angle 0, so its sway rotation stays the
        // identity.
        sway->rate = sway->angle = RandomBetween(3, 7) * (sways ? 1.0f : 0.0f) * sign;
    }
}

void DS_LeafFallAnim::Apply(DS_Frame& frame) {
    Drift();
    // A mesh without size (none loaded) has nothing to scale: the leaf is not drawn.
    const float radius = frame.bounds[0];
    // Maps the mesh's radius to half the leaf size: size 40 and radius 2 give a scale of 10.
    const float s = radius > 0 && std::isfinite(radius)
                        ? static_cast<float>(stream->size.value) * 0.5f / radius
                        : 0.0f;
    // Each call the angles grow by rate × this amount: spin 100 and step 0.02 give 0.8 × rate
    // degrees.
    const float spin = static_cast<float>(stream->spin.value) * 0.4f * step;
    const float sway = static_cast<float>(stream->drift.value) * 0.4f * step;
    for (Turn* t : {&tumbleX, &tumbleY, &tumbleZ}) t->angle += t->rate * spin;
    for (Turn* t : {&swayY, &swayX}) t->angle += t->rate * sway;

    D3DXMATRIX m, r;
    // D3DX row vectors apply the factors from left to right: scale, tumble about x, z and y, then
    // the offset of 50, the sway, and last the placement.
    D3DXMatrixScaling(&m, s, s, s);
    D3DXMatrixRotationX(&r, tumbleX.angle * kRadians), m = m * r;
    D3DXMatrixRotationZ(&r, tumbleZ.angle * kRadians), m = m * r;
    D3DXMatrixRotationY(&r, tumbleY.angle * kRadians), m = m * r;
    // The sway swings the leaf on a radius of 50 about a vertical axis.
    D3DXMatrixTranslation(&r, 0, 0, 50), m = m * r;
    D3DXMatrixRotationY(&r, swayY.angle * kRadians), m = m * r;
    D3DXMatrixRotationX(&r, swayX.angle * kRadians), m = m * r;
    frame.world = frame.local * (m * placement);
}

DS_3D_in_2D_array::DS_3D_in_2D_array(std::unique_ptr<DS_3D_in_2D_array_Constructor> controller)
    : DS_ABObj(std::move(controller)),
      controller_(static_cast<DS_3D_in_2D_array_Constructor*>(Description())) {
    controller_->runtime = this;
    if (DS_DocResManager* resources =
            controller_->scene ? controller_->scene->resources : nullptr) {
        // Without a scene or a resource manager, mesh and texture stay empty and HasNothingToDraw
        // holds.
        mesh_.texture = resources->PictureForName(controller_->textureFile).First();
        mesh_.mesh = resources->MeshForName(controller_->meshFile);
    }
    if (mesh_.mesh) {
        meshObject_.bounds[0] = mesh_.mesh->radius;
        for (int i = 0; i < 3; ++i) meshObject_.bounds[i + 1] = mesh_.mesh->centre[i];
    }
    mesh_.translucent = true;
    SetLeafCount(controller_->count.value);
}

void DS_3D_in_2D_array::SetLeafCount(unsigned int n) {
    n = std::min<unsigned int>(n, kMax3DInstances);
    const SceneContext* scene = controller_->scene;
    // Without a scene the picture is 0 × 0, and the leaves start at the origin.
    const float w = scene ? static_cast<float>(scene->geometry.pictureWidth) : 0.0f;
    const float h = scene ? static_cast<float>(scene->geometry.pictureHeight) : 0.0f;
    while (meshObject_.children.size() < n) {
        auto leaf = std::make_unique<DS_Frame>();
        std::copy(std::begin(meshObject_.bounds), std::end(meshObject_.bounds), leaf->bounds);
        leaf->animation = std::make_unique<DS_LeafFallAnim>(controller_->stream, w, h);
        // Centred on the mesh's middle.
        leaf->local._41 = -meshObject_.bounds[1];
        leaf->local._42 = -meshObject_.bounds[2];
        leaf->local._43 = -meshObject_.bounds[3];
        meshObject_.Append(std::move(leaf));
    }
    mesh_.parts = meshObject_.children;
}

void DS_3D_in_2D_array::Update(double t) {
    // Every leaf reads this global, so it is set before UpdateWorld runs the leaves' Apply.
    g_streamClock = static_cast<float>(t);
    meshObject_.UpdateWorld(nullptr);
}

void DS_3D_in_2D_array::Draw(DS_ABRender& render) { render.DrawMeshPartsTwoSided(mesh_); }

bool DS_3D_in_2D_array::HasNothingToDraw() const {
    return !mesh_.mesh || !mesh_.texture || mesh_.parts.empty() || controller_->stream.size.value == 0;
}

}  // namespace lumetra
