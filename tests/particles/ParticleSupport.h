#pragma once
// A recording device and a picture size for particle tests, and a way to read back what a
// sprite array wrote.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/Random.h"
#include "particles/ParticleSystemCtrl.h"
#include "particles/SpriteArrayObj.h"
#include "platform/render/RecordingDevice.h"
#include "scene/SceneContext.h"
#include "scene/SceneView.h"

namespace lumetra::test {

class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override {
        CurrentScene().device = &device;
        SharedScreenGeometry().pictureWidth = 1000;
        SharedScreenGeometry().pictureHeight = 600;
        ds_srand(7);
    }
    void TearDown() override {
        CurrentScene().device = nullptr;
        SharedScreenGeometry().pictureWidth = SharedScreenGeometry().pictureHeight = 0;
    }

    static std::unique_ptr<DS_SpriteArrayObj> Make(DS_ParticleSystemCtrl& description) {
        auto object = description.CreateObject();
        return std::unique_ptr<DS_SpriteArrayObj>(
            static_cast<DS_SpriteArrayObj*>(object.release()));
    }

    static std::vector<DX_V::PCT> Vertices(const DS_SpriteArrayObj& object) {
        std::vector<DX_V::PCT> out;
        if (!object.vertexBuffer) return out;
        out.resize(object.vertexBuffer->Length() / sizeof(DX_V::PCT));
        std::memcpy(out.data(), object.vertexBuffer->Data(), out.size() * sizeof(DX_V::PCT));
        return out;
    }

    RecordingDevice device{320, 180};
};

}  // namespace lumetra::test
