#pragma once
// A recording device and a picture size for particle tests, and a way to read back what a
// sprite array wrote.

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "base/Random.h"
#include "particles/ParticleSystemCtrl.h"
#include "particles/SpriteArrayObj.h"
#include "support/TestScene.h"

namespace lumetra::test {

class ParticleFixture : public ::testing::Test {
protected:
    void SetUp() override { ds_srand(7); }

    std::unique_ptr<DS_SpriteArrayObj> Make(DS_ParticleSystemCtrl& description) {
        auto object = description.CreateObject(test.scene);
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

    TestScene test;  // pictures of 1000 × 600
    RecordingDevice& device = test.device;
};

}  // namespace lumetra::test
