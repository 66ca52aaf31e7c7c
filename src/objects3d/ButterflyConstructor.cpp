/*
 * Sets up the flying butterfly object: the base class's wing picture and mesh plus a body picture
 * and mesh of its own, all taken from the resource library. BuildMeshes makes entry 0 the body and
 * entry 1 the wings, and AttachInstances relies on that order to give each entry its matching
 * frames. CreateInstance builds one body frame driven by AC_Butterfly, with two wing frames under
 * it that are each driven by an AC_ButterflyWing the flight steers.
 */
#include "objects3d/ButterflyConstructor.h"

#include <cmath>
#include <numbers>

#include "objects3d/ButterflyFlight.h"
#include "scene/LibraryNames.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

constexpr uint64_t kBodyPicture = 6;
constexpr uint64_t kBodyMesh = 68;
constexpr uint64_t kWingMesh = 69;

}  // namespace

DS_ButterflyConstructor::DS_ButterflyConstructor()
    : bodyPicture(kResourceLibraryName, kBodyPicture), bodyMesh(kResourceLibraryName, kBodyMesh) {
    mesh.path = kResourceLibraryName;
    mesh.ident = kWingMesh;
    // A size of 100 gives the flight a scale of 1.
    size.value = 100;
    flag = true;
}

void DS_ButterflyConstructor::Fields(FieldVisitor& v) {
    Param(v, "bodyPicture", bodyPicture);
    Param(v, "bodyMesh", bodyMesh);
    Param(v, "setting1", setting1);
    Param(v, "setting2", setting2);
    // Documents below version 2 carry no wing scale, so it stays at 1.
    if (v.Version() >= 2) v.Float("wingScale", wingScale);
    BaseRecord<DS_3D_Obj_Ctrl>(v, *this);
}

void DS_ButterflyConstructor::BuildMeshes(std::vector<MeshEntry>& meshes) {
    meshes.assign(2, MeshEntry{});
    LoadMeshEntry(meshes[0], bodyPicture, bodyMesh);
    LoadMeshEntry(meshes[1], picture, mesh);
    meshes[1].translucent = true;
}

std::unique_ptr<DS_FrameTree> DS_ButterflyConstructor::CreateInstance() {
    auto body = std::make_unique<DS_FrameTree>();
    auto flight = std::make_unique<AC_Butterfly>(*this);
    AC_Butterfly& butterfly = *flight;
    body->animation = std::move(flight);
    // The body mesh's nose (+z) turned to +x, the flight direction, at half its size.
    D3DXMATRIX turn, half;
    D3DXMatrixRotationY(&turn, std::numbers::pi_v<float> / 2);
    D3DXMatrixScaling(&half, 0.5f, 0.5f, 0.5f);
    // D3DX composes row vectors, so the body is turned first and then halved.
    body->local = turn * half;
    // A wing scale that is not a number would leave the wings nowhere.
    const float s = std::isfinite(wingScale) ? wingScale : 1.0f;
    // The flight keeps raw pointers to the two wing animations. The wing frames own those
    // animations, and both frames sit under the body frame that owns the flight.
    for (AC_ButterflyWing** wing : {&butterfly.wingA, &butterfly.wingB}) {
        auto frame = std::make_unique<DS_Frame>();
        D3DXMatrixScaling(&frame->local, s, s, s);
        auto animation = std::make_unique<AC_ButterflyWing>();
        *wing = animation.get();
        frame->animation = std::move(animation);
        body->Append(std::move(frame));
    }
    return body;
}

void DS_ButterflyConstructor::AttachInstances(const InstanceList& instances,
                                              std::vector<MeshEntry>& meshes) {
    if (meshes.size() < 2) return;
    meshes[0].parts.clear();
    meshes[1].parts.clear();
    for (const auto& body : instances) {
        // Each body's child frames, its two wings, go to entry 1 and the body itself to entry 0.
        // With fewer than two entries nothing is attached.
        for (DS_Frame* wing : body->children) meshes[1].parts.push_back(wing);
        meshes[0].parts.push_back(body.get());
    }
}

}  // namespace lumetra
