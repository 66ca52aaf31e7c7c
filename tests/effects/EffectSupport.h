#pragma once
// A slide's light on the recording device over a 40 × 32 stored picture (aspect 1.25), with
// the resource library the build generates, for tests of what the screen effects and the
// water lights feed their effects and draw.

#include <gtest/gtest.h>

#include <filesystem>
#include <memory>
#include <string_view>
#include <vector>

#include "effects/FXConstructor.h"
#include "lights/Light2D.h"
#include "platform/render/Effect.h"
#include "scene/DocResManager.h"
#include "scene/ResourceLibrary.h"
#include "scene/TextureFactory.h"
#include "support/Pictures.h"
#include "support/TestScene.h"

namespace lumetra::test {

inline constexpr const char16_t* kStoredPicture = u"C:\\Pictures\\shore.bmp";

class EffectScene : public ::testing::Test {
protected:
    EffectScene()
        : library(std::filesystem::path(LUMETRA_BIN_DIR) / "common_res"),
          textures(test.device, library) {}

    // Loads the stored tables and shows the stored picture through `light` (the plain light
    // unless a test gives its own).
    void Load(DS_2D_Light* own = nullptr) {
        resources.storedImages.push_back({{kStoredPicture, 1}, {{0, u"", Bmp(40, 32, 0x336699), u""}}});
        resources.LoadStored(test.device, textures, library);
        test.scene.resources = &resources;
        test.scene.textures = &textures;
        light = own ? own : &plainLight;
        light->picture.path = kStoredPicture;
        light->picture.ident = 1;
        light->SetScene(&test.scene);
        light->CreateDeviceObjects();
        light->SetScreenSize(320, 180);
        light->ResetDeviceObjects();
    }

    DS_BrushObj& Make(DS_FX_Constructor& fx) {
        objects.push_back(fx.CreateObject(test.scene));
        auto* brush = dynamic_cast<DS_BrushObj*>(objects.back().get());
        EXPECT_NE(brush, nullptr) << "the layer makes no brush object";
        return *brush;
    }

    // The floats an effect parameter holds now.
    static std::vector<float> Value(const Effect& effect, std::string_view name) {
        const int i = effect.Description().FindParameter(name);
        if (i < 0) return {};
        const int n = FloatCount(effect.Description().parameters[size_t(i)].type);
        const auto values = effect.Values().subspan(size_t(effect.ValueOffset(i)), size_t(n));
        return {values.begin(), values.end()};
    }
    static std::vector<float> Value(const DS_BrushObj& brush, std::string_view name) {
        const auto& effect = brush.Fx().EffectInstance();
        return effect ? Value(*effect, name) : std::vector<float>{};
    }

    TestScene test{40, 32};
    ResourceLibrary library;
    TextureFactory textures;
    DS_DocResManager resources;
    DS_2D_Light plainLight;
    DS_2D_Light* light = nullptr;
    std::vector<std::unique_ptr<DS_ABObj>> objects;
};

}  // namespace lumetra::test
