#pragma once
// The water ring light: the slide's picture seen through a rippling water surface. Drops fall
// at random points at a set rate; their rings spread, reflect at the edges and die away. In
// scene mode the water refracts the whole slide as drawn so far, else the picture alone.

#include <limits>

#include "lights/Light2D.h"
#include "lights/WaterSimulation.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"

namespace lumetra {

class IndexBuffer;
class VertexBuffer;

class DS_WaterRingLight : public DS_2D_Light {
public:
    LUMETRA_STORED_CLASS(DS_WaterRingLight, 2)

    void Fields(FieldVisitor& v) override;

    void CreateDeviceObjects() override;
    void ResetDeviceObjects() override;
    void LostDeviceObjects() override;
    void DrawBackground(float frame) override;
    void DrawBorders() override;
    void Advance(double t) override;
    void SetScreenSize(unsigned width, unsigned height) override;
    void SetPlacementMode(int mode) override;
    bool UsesSceneCopy() const override { return sceneMode.value == 1; }
    void BeginSceneCopy() override;
    RenderTargetPair& EndSceneCopy(bool clear) override;

    // What the parameters mean to the simulation and the lighting.
    float Gain() const;
    float DropStrength() const;
    float Damping() const;
    float RefractionDepth() const;
    // Seconds between drops; infinite at a rate of 0.
    double DropInterval() const;

    const WaterSimulation& Simulation() const { return water_; }
    WaterSimulation& Simulation() { return water_; }

    MediaParamT<int> sceneMode{0};                         // 1: the water refracts the whole slide
    MediaParamT<unsigned int> waveGain{0};                 // velocity gain 1 + value × 0.02
    MediaParamT<unsigned int> rowFactor{0};                // grid rows × (1 + value × 0.01)
    MediaParamT<unsigned int> resolution{0};               // grid columns × (1 + value × 0.01)
    MediaParamT<unsigned int> dropStrength{50};            // depth of a drop: value × 0.007 + 0.1
    MediaParamT<unsigned int> damping{50};                 // velocity damping, 0.99 at 50
    MediaParamT<unsigned int> refractionDepth{20};         // value × 0.01
    UINTSclaleTo<float> dropRate{1.0f / 60.0f, 0.0f, 30};  // drops a minute -> drops a second
    UINTSclaleTo<float> specularLevel{0.01f, 0.0f, 90};    // grey of the specular colour
    UINTSclaleTo<float> specularPower{0.8f, 0.0f, 50};

private:
    void ApplyParameters();
    void BuildGrid();
    void DrawWater(const std::shared_ptr<Texture>& texture);

    WaterSimulation water_;
    std::shared_ptr<VertexBuffer> vertices_;
    std::shared_ptr<IndexBuffer> indices_;
    D3DXMATRIX view_;
    double lastDrop_ = 0;
    unsigned storedWidth_ = 0, storedHeight_ = 0;
    bool copyOpen_ = false;
};

}  // namespace lumetra
