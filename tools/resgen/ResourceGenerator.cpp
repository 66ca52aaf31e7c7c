// lumetra-resgen: makes the resource library directory (common_res/) from our own
// generators: every picture and texture of the library is drawn here, procedurally, so the
// library holds nothing copied from elsewhere.
//
//   lumetra-resgen OUTDIR
//
// Layout: OUTDIR/DDS/<number> and OUTDIR/RCDATA/<number>, one file a resource. Pictures are
// stored as a list of frames (int32 count, then that many file blocks); shared textures as
// one image file.

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <string>
#include <vector>

#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb/stb_image_write.h>

#include "GlowLightningResources.h"
#include "Noise.h"
#include "MotionEffectResources.h"
#include "Object3DResources.h"
#include "ParticleSprites.h"
#include "ScreenEffectResources.h"
#include "LightPictures.h"
#include "document/Archive.h"

namespace {

namespace fs = std::filesystem;
using lumetra::resgen::Smooth;
using lumetra::resgen::TiledFractal;

struct Rgba {
    float r = 0, g = 0, b = 0, a = 1;
};

Rgba Mix(const Rgba& x, const Rgba& y, float t) {
    t = std::clamp(t, 0.0f, 1.0f);
    return {x.r + (y.r - x.r) * t, x.g + (y.g - x.g) * t, x.b + (y.b - x.b) * t,
            x.a + (y.a - x.a) * t};
}

std::vector<uint8_t> Png(int width, int height, const std::function<Rgba(float, float)>& shade) {
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const Rgba c = shade((x + 0.5f) / width, (y + 0.5f) / height);
            uint8_t* p = &pixels[(static_cast<size_t>(y) * width + x) * 4];
            p[0] = static_cast<uint8_t>(std::clamp(c.r, 0.0f, 1.0f) * 255 + 0.5f);
            p[1] = static_cast<uint8_t>(std::clamp(c.g, 0.0f, 1.0f) * 255 + 0.5f);
            p[2] = static_cast<uint8_t>(std::clamp(c.b, 0.0f, 1.0f) * 255 + 0.5f);
            p[3] = static_cast<uint8_t>(std::clamp(c.a, 0.0f, 1.0f) * 255 + 0.5f);
        }
    }
    std::vector<uint8_t> file;
    stbi_write_png_to_func(
        [](void* context, void* data, int size) {
            auto* out = static_cast<std::vector<uint8_t>*>(context);
            const auto* bytes = static_cast<const uint8_t*>(data);
            out->insert(out->end(), bytes, bytes + size);
        },
        &file, width, height, 4, pixels.data(), width * 4);
    return file;
}

// The default picture: hills over a lake at dusk.
Rgba DefaultPicture(float u, float v) {
    const float horizon = 0.58f;
    const Rgba zenith{0.10f, 0.16f, 0.38f}, glow{0.98f, 0.66f, 0.38f};
    const auto sky = [&](float height) {  // height: 0 at the horizon, 1 at the top
        Rgba c = Mix(glow, zenith, std::pow(height, 0.6f));
        const float clouds = TiledFractal(u * 0.6f, height * 0.25f, 4, 4, 11);
        c = Mix(c, Rgba{0.95f, 0.55f, 0.45f}, Smooth(0.55f, 0.8f, clouds) * 0.5f * (1 - height));
        const float d = std::hypot((u - 0.62f) * 1.6f, height - 0.08f);
        return Mix(c, Rgba{1.0f, 0.92f, 0.75f}, Smooth(0.09f, 0.02f, d));  // the sun
    };
    const auto ridge = [&](float x, float base, float amplitude, int seed) {
        return base - amplitude * TiledFractal(x, 0.5f, 3, 5, seed);
    };
    if (v < horizon) {
        const float far = ridge(u, horizon, 0.16f, 3), near = ridge(u, horizon, 0.09f, 7);
        if (v > near) return Rgba{0.09f, 0.10f, 0.16f};
        if (v > far) return Rgba{0.22f, 0.20f, 0.32f};
        return sky((horizon - v) / horizon);
    }
    // The lake mirrors the sky and hills, darker and broken by ripples.
    const float depth = (v - horizon) / (1 - horizon);
    const float ripple = (TiledFractal(u * 2.0f, depth * 8.0f, 6, 3, 21) - 0.5f) * 0.02f;
    const float mirrored = std::clamp(2 * horizon - v + ripple, 0.0f, horizon - 0.001f);
    Rgba c = DefaultPicture(u + ripple, mirrored);
    c = Mix(c, Rgba{0.04f, 0.06f, 0.12f}, 0.35f + 0.45f * depth);
    return c;
}

// A rainy day: low grey clouds, dark wooded hills and a stream running across the meadow
// in front of them.
Rgba RainyPicture(float u, float v) {
    const float horizon = 0.5f;
    if (v < horizon) {
        const float ridge = horizon - 0.14f * TiledFractal(u, 0.5f, 3, 5, 41);
        if (v > ridge) {
            const float trees = TiledFractal(u * 4.0f, v * 4.0f, 8, 3, 43);
            return Mix(Rgba{0.10f, 0.16f, 0.13f}, Rgba{0.16f, 0.22f, 0.18f}, trees);
        }
        const float clouds = TiledFractal(u * 0.8f, v * 1.6f, 4, 5, 47);
        Rgba c = Mix(Rgba{0.62f, 0.65f, 0.70f}, Rgba{0.36f, 0.39f, 0.45f}, clouds);
        return Mix(c, Rgba{0.70f, 0.72f, 0.76f}, Smooth(0.2f, horizon, v) * 0.4f);
    }
    // The stream: a band that bends gently, lighter where it mirrors the sky.
    const float centre = 0.79f + 0.03f * std::sin(u * 6.2831853f * 1.5f);
    const float distance = std::fabs(v - centre);
    const float grass = TiledFractal(u * 3.0f, v * 6.0f, 8, 4, 53);
    Rgba meadow = Mix(Rgba{0.16f, 0.28f, 0.14f}, Rgba{0.26f, 0.38f, 0.20f}, grass);
    meadow = Mix(meadow, Rgba{0.10f, 0.18f, 0.10f}, (v - horizon) * 0.8f);
    const float ripple = TiledFractal(u * 6.0f, v * 24.0f, 8, 3, 59);
    const Rgba water = Mix(Rgba{0.30f, 0.38f, 0.46f}, Rgba{0.55f, 0.60f, 0.66f}, ripple);
    return Mix(water, meadow, Smooth(0.045f, 0.06f, distance));
}

// A falling drop: a thin bright streak, faint at its tail (top) and strongest near its head.
Rgba RainDrop(float u, float v) {
    const float across = std::exp(-std::pow((u - 0.5f) * 5.0f, 2.0f));
    const float along = Smooth(0.0f, 0.8f, v) * Smooth(1.0f, 0.9f, v);
    return {1, 1, 1, across * along};
}

// A glint on the stream: a soft round spark with a bright core.
Rgba Glint(float u, float v) {
    const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
    const float halo = Smooth(1.0f, 0.2f, d) * 0.6f, core = Smooth(0.35f, 0.0f, d);
    return {1, 1, 1, std::min(1.0f, halo + core)};
}

// A corner bracket of the editing aids, opening towards the picture's inside.
Rgba CornerMarker(float u, float v, bool right, bool bottom) {
    const float x = right ? 1 - u : u, y = bottom ? 1 - v : v;
    const float arm = 0.16f, length = 0.8f;
    const bool inside = (x < arm && y < length) || (y < arm && x < length);
    const float edge = std::min(x, y);
    return {1, 1, 1, inside ? Smooth(0.0f, 0.05f, edge + 0.05f) : 0.0f};
}

std::vector<uint8_t> PictureResource(const std::vector<std::vector<uint8_t>>& frames) {
    lumetra::ByteSink sink;
    lumetra::DS_IOF_W<lumetra::ByteSink> archive(&sink);
    int32_t count = static_cast<int32_t>(frames.size());
    archive.WriteInt(&count);
    for (const auto& frame : frames) {
        lumetra::FileBlock block;
        block.bytes = frame;
        archive.WriteFileRecord(&block);
    }
    return sink.Take();
}

void Write(const fs::path& path, const std::vector<uint8_t>& bytes) {
    fs::create_directories(path.parent_path());
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw std::runtime_error("cannot write " + path.string());
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        std::cerr << "usage: lumetra-resgen OUTDIR\n";
        return 2;
    }
    const fs::path out = argv[1];
    try {
        const fs::path dds = out / "DDS";
        // 5: the picture a light shows when its document names none.
        Write(dds / "5", PictureResource({Png(1280, 800, DefaultPicture)}));
        // 6: the picture drawn in the borders around a letter-boxed picture.
        Write(dds / "6", PictureResource({Png(4, 4, [](float, float) {
                  return Rgba{0.06f, 0.06f, 0.07f};
              })}));
        // 2: a tileable height field for the lake's bump map.
        Write(dds / "2", Png(256, 256, [](float u, float v) {
                  const float h = lumetra::resgen::LakeRippleHeight(u, v);
                  return Rgba{h, h, h};
              }));
        // 110: the rainy-day picture of the demo's second slide.
        Write(dds / "110", PictureResource({Png(1280, 800, RainyPicture)}));
        // 111: a rain drop; 112: a glint on flowing water (sprites of particle layers).
        Write(dds / "111", PictureResource({Png(8, 64, RainDrop)}));
        Write(dds / "112", PictureResource({Png(32, 32, Glint)}));
        // 54, 55, 56, 57: corner markers (top left, top right, bottom left, bottom right).
        Write(dds / "54", Png(64, 64, [](float u, float v) { return CornerMarker(u, v, false, false); }));
        Write(dds / "55", Png(64, 64, [](float u, float v) { return CornerMarker(u, v, true, false); }));
        Write(dds / "56", Png(64, 64, [](float u, float v) { return CornerMarker(u, v, false, true); }));
        Write(dds / "57", Png(64, 64, [](float u, float v) { return CornerMarker(u, v, true, true); }));
        // 61: a soft round marker.
        Write(dds / "61", Png(64, 64, [](float u, float v) {
                  const float d = std::hypot(u - 0.5f, v - 0.5f) * 2;
                  return Rgba{1, 1, 1, Smooth(1.0f, 0.6f, d)};
              }));
        // 75–78, 88, 90: the screen effects; 89: the water effect's bump image.
        for (const auto& [number, text] : lumetra::resgen::ScreenEffectFiles()) {
            Write(out / "RCDATA" / std::to_string(number), std::vector<uint8_t>(text.begin(), text.end()));
        }
        Write(dds / "89", PictureResource({Png(256, 256, [](float u, float v) {
                  float c[4];
                  lumetra::resgen::WaterBumpTexel(u, v, c);
                  return Rgba{c[0], c[1], c[2], c[3]};
              })}));
        // 63, 91, 92, 102–106: the moving, fire and shimmer effects; 7, 8, 62, 93, 124: their pictures.
        for (const auto& [number, text] : lumetra::resgen::MotionEffectFiles()) {
            Write(out / "RCDATA" / std::to_string(number), std::vector<uint8_t>(text.begin(), text.end()));
        }
        for (const auto& picture : lumetra::resgen::MotionPictures()) {
            Write(dds / std::to_string(picture.number), PictureResource({Png(picture.width, picture.height, [&](float u, float v) {
                      float c[4];
                      picture.texel(u, v, c);
                      return Rgba{c[0], c[1], c[2], c[3]};
                  })}));
        }
        // 113 to 122: sprites of the creature, swaying and atmosphere layers; 123 a meadow.
        for (const auto& [number, text] : lumetra::resgen::GlowLightningEffectFiles()) {
            Write(out / "RCDATA" / std::to_string(number), std::vector<uint8_t>(text.begin(), text.end()));
        }
        for (const auto& p : lumetra::resgen::GlowLightningPictures()) {
            Write(dds / std::to_string(p.number), PictureResource({Png(p.width, p.height, [&](float u, float v) {
                      float c[4];
                      p.texel(u, v, c);
                      return Rgba{c[0], c[1], c[2], c[3]};
                  })}));
        }
        for (const auto& sprite : lumetra::resgen::ParticleSprites()) {
            Write(dds / std::to_string(sprite.number), PictureResource({Png(sprite.width, sprite.height, [&](float u, float v) {
                      float c[4];
                      sprite.texel(u, v, c);
                      return Rgba{c[0], c[1], c[2], c[3]};
                  })}));
        }
        // 68, 69, 70, 136: the 3D layers' meshes; 71, 72, 135, 137: their pictures.
        for (const auto& [number, text] : lumetra::resgen::Object3DMeshes()) Write(dds / std::to_string(number), std::vector<uint8_t>(text.begin(), text.end()));
        for (const auto& p : lumetra::resgen::Object3DPictures()) Write(dds / std::to_string(p.number), PictureResource({Png(p.width, p.height, [&](float u, float v) { float c[4]; p.texel(u, v, c); return Rgba{c[0], c[1], c[2], c[3]}; })}));
        // 40, 58, 59, 60: the lights' pictures (glyph strip, highlights, ball shadow).
        for (const auto& p : lumetra::resgen::LightPictures()) {
            Write(dds / std::to_string(p.number), PictureResource({Png(p.width, p.height, [&](float u, float v) {
                      const auto c = p.shade(u, v);
                      return Rgba{c[0], c[1], c[2], c[3]};
                  })}));
        }
    } catch (const std::exception& e) {
        std::cerr << "lumetra-resgen: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
