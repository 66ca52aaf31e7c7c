/*
 * Sets up the clock object: a face picture and a hands picture on one shared library mesh, inside
 * a screen rectangle centred on the origin. BuildMeshes gives entry 0 the face and entry 1 the
 * hands, both translucent, and keeps a pointer to the list so that a later change of the face
 * picture reloads entry 0. CreateInstance builds a clock frame with two hand frames under it, and
 * AttachInstances gives each entry its matching frames.
 */
#include "objects3d/ClockConstructor.h"

#include <numbers>

#include "objects3d/ClockHands.h"
#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kFacePicture = 71;
constexpr uint64_t kHandsPicture = 72;
constexpr uint64_t kClockMesh = 70;
constexpr unsigned int kClockWidth = 400;

}  // namespace

// The clock stands at the centre of the screen, whose size a description does not know before
// it plays: until then the screen counts as 0 × 0, as for every layer's rectangle.
DS_ClockConstructor::DS_ClockConstructor() : handsPicture(kResourceLibraryName, kHandsPicture) {
    picture.path = kResourceLibraryName;
    picture.ident = kFacePicture;
    mesh.path = kResourceLibraryName;
    mesh.ident = kClockMesh;
    // A width of 400 makes the rectangle run from −200 to 200 on both axes around the centre.
    size.value = kClockWidth;
    const int half = static_cast<int>(kClockWidth / 2);
    const int centreX = 0, centreY = 0;
    rectangle.extra1.value = centreX;
    rectangle.extra2.value = centreY;
    rectangle.left.value = centreX - half;
    rectangle.right.value = centreX + half;
    rectangle.top.value = centreY - half;
    rectangle.bottom.value = centreY + half;
}

void DS_ClockConstructor::Fields(FieldVisitor& v) {
    Param(v, "rectangle", rectangle);
    Param(v, "handsPicture", handsPicture);
    BaseRecord<DS_3D_Obj_Ctrl>(v, *this);
}

Quad DS_ClockConstructor::CornerQuad() const {
    const auto l = static_cast<float>(rectangle.left.value), r = static_cast<float>(rectangle.right.value);
    const auto t = static_cast<float>(rectangle.top.value), b = static_cast<float>(rectangle.bottom.value);
    // The corners come in the order left-bottom, left-top, right-bottom, right-top. v is 1 at the
    // bottom edge and 0 at the top, so the picture's top row lies along the rectangle's top.
    return {{{l, b, 1, 0, 1}, {l, t, 1, 0, 0}, {r, b, 1, 1, 1}, {r, t, 1, 1, 0}}};
}

bool DS_ClockConstructor::HitTest(float x, float y) const {
    // Edges count as inside. A rectangle whose left exceeds its right, or whose top exceeds its
    // bottom, hits nothing.
    return x >= static_cast<float>(rectangle.left.value) && x <= static_cast<float>(rectangle.right.value) &&
           y >= static_cast<float>(rectangle.top.value) && y <= static_cast<float>(rectangle.bottom.value);
}

void DS_ClockConstructor::BuildMeshes(std::vector<MeshEntry>& meshes) {
    meshes.assign(2, MeshEntry{});
    LoadMeshEntry(meshes[0], picture, mesh);
    LoadMeshEntry(meshes[1], handsPicture, mesh);
    meshes[0].translucent = meshes[1].translucent = true;
    // The pointer refers to the caller's list. FacePictureChanged reloads only entry 0, so the
    // hands keep their own picture.
    meshes_ = &meshes;
    controls_.BindCall(&DS_ClockConstructor::FacePictureChanged, picture);
}

void DS_ClockConstructor::FacePictureChanged() {
    if (meshes_ && !meshes_->empty()) LoadMeshEntry((*meshes_)[0], picture, mesh);
}

std::unique_ptr<DS_FrameTree> DS_ClockConstructor::CreateInstance() {
    auto clock = std::make_unique<DS_FrameTree>();
    D3DXMATRIX small, upright;
    D3DXMatrixScaling(&small, 0.01f, 0.01f, 0.01f);
    // The flat mesh lies in x–z; a quarter turn about x stands it up, +z to the top.
    D3DXMatrixRotationX(&upright, std::numbers::pi_v<float> / 2);
    // The clock is scaled to a hundredth first and then stood up.
    clock->local = small * upright;
    clock->animation = std::make_unique<AC_Static>(*this);
    // Each hand a strip of the mesh, its pivot at the clock's centre.
    const struct {
        bool hour;
        float length, offset;
    } hands[] = {{true, 0.3f, 10}, {false, 0.38f, 13}};
    for (const auto& hand : hands) {
        auto frame = std::make_unique<DS_Frame>();
        D3DXMATRIX squeeze, shift;
        // Each hand is the mesh squeezed to a hundredth in x and scaled to its length in z, then
        // shifted along z by its offset. The hour hand is 0.3 long and shifted 10; the minute hand
        // is 0.38 long and shifted 13.
        D3DXMatrixScaling(&squeeze, 0.01f, 1, hand.length);
        D3DXMatrixTranslation(&shift, 0, 0, hand.offset);
        frame->local = squeeze * shift;
        // Each hand's animation is told whether it is the hour hand.
        frame->animation = std::make_unique<AC_ClockArrow>(hand.hour);
        clock->Append(std::move(frame));
    }
    return clock;
}

void DS_ClockConstructor::AttachInstances(const InstanceList& instances,
                                          std::vector<MeshEntry>& meshes) {
    if (meshes.size() < 2) return;
    meshes[0].parts.clear();
    meshes[1].parts.clear();
    for (const auto& clock : instances) {
        // The hands go to entry 1 and the clock to entry 0; with fewer than two entries nothing is
        // attached.
        for (DS_Frame* hand : clock->children) meshes[1].parts.push_back(hand);
        meshes[0].parts.push_back(clock.get());
    }
}

}  // namespace lumetra
