/*
 * Lays a rippling water grid over the slide and refracts an image through it. The parameters are
 * turned into gain, drop strength, damping and depth for water_ whenever the grid is rebuilt, on
 * device creation and reset. Advance adds a drop each time the drop interval has passed and steps
 * the field once per call. DrawWater writes the field's vertices into a dynamic buffer each frame
 * and draws them from a fixed camera above the grid. When the light uses the scene copy, the water
 * is drawn in DrawBorders over the copied slide; otherwise it is drawn in DrawBackground over the
 * plain picture.
 */
#include "lights/WaterRingLight.h"

#include <algorithm>
#include <cmath>

#include "platform/render/Device.h"
#include "scene/SceneContext.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

// Where the eye looks down on the water from (the camera's place).
const D3DXVECTOR3 kEye{0.0f, 120.0f, 0.0f};
// The gain above which the height field grows without bound (about 7.9 at full damping):
// stored values above 300 are taken as 300.
constexpr unsigned kMaxWaveGain = 300;
// Damping reaches 1 (a field that never settles) at 106: stored values above 105 are 105.
constexpr unsigned kMaxDamping = 105;

}  // namespace

// Records older than version 2 hold only sceneMode and the base record, so the water parameters
// keep their defaults on loading.
void DS_WaterRingLight::Fields(FieldVisitor& v) {
    if (v.Version() >= 2) {
        Param(v, "waveGain", waveGain);
        Param(v, "rowFactor", rowFactor);
        Param(v, "resolution", resolution);
        Param(v, "dropStrength", dropStrength);
        Param(v, "damping", damping);
        Param(v, "refractionDepth", refractionDepth);
        Param(v, "dropRate", dropRate);
        Param(v, "specularLevel", specularLevel);
        Param(v, "specularPower", specularPower);
    }
    Param(v, "sceneMode", sceneMode);
    BaseRecord<DS_2D_Light>(v, *this);
}

// Example: waveGain 50 gives 1 + 50 × 0.02 = 2.0; the cap of 300 gives at most 7.0.
float DS_WaterRingLight::Gain() const {
    return 1.0f + static_cast<float>(std::min(waveGain.value, kMaxWaveGain)) * 0.02f;
}

// Maps 0…100 onto 0.1…0.8: 0 gives 0.1, 50 gives 0.45, 100 gives 0.8.
float DS_WaterRingLight::DropStrength() const {
    return static_cast<float>(dropStrength.value) * 0.01f * 0.7f + 0.1f;
}

// Two straight pieces that meet at 50: 0 gives 0.9, 49 gives 0.9882, 50 gives 0.99, and the cap of
// 105 gives 0.99 + 55 × 0.00018 = 0.9999.
float DS_WaterRingLight::Damping() const {
    const float value = static_cast<float>(std::min(damping.value, kMaxDamping));
    if (value < 50) return 0.9f + value * 0.09f * 0.02f;
    return 0.99f + (value - 50) * 0.009f * 0.02f;
}

float DS_WaterRingLight::RefractionDepth() const {
    return static_cast<float>(refractionDepth.value) * 0.01f;
}

// A rate of 4 gives 0.25 between drops. A zero, negative or NaN rate fails the test and gives
// infinity, so Advance never drops.
double DS_WaterRingLight::DropInterval() const {
    const double rate = dropRate.result;
    return rate > 0 ? 1.0 / rate : std::numeric_limits<double>::infinity();
}

// Reached through BuildGrid, so a parameter change reaches water_ when the grid is next rebuilt.
void DS_WaterRingLight::ApplyParameters() {
    water_.gain = Gain();
    water_.dropStrength = DropStrength();
    water_.damping = Damping();
    water_.depth = RefractionDepth();
}

void DS_WaterRingLight::BuildGrid() {
    ApplyParameters();
    // Resolution and row factor scale the grid by 1 + value / 100 (50 gives 1.5). The drop right
    // after the build starts the new field with a ripple.
    water_.Build(1.0 + resolution.value * 0.01, 1.0 + rowFactor.value * 0.01, pictureAspect_);
    water_.Drop();
    vertices_.reset();
    indices_.reset();
    Device* device = DrawingDevice();
    if (!device) return;
    const UINT count = water_.VertexCount();
    vertices_ = device->CreateVertexBuffer(count * UINT(sizeof(WaterVertex)),
                                           D3DUSAGE_DYNAMIC | D3DUSAGE_WRITEONLY,
                                           WaterVertex::kFvf, D3DPOOL_DEFAULT);
    // The strip indices are written once here. The vertices are rewritten each frame in DrawWater,
    // hence the dynamic buffer.
    const std::vector<uint16_t> strip = WaterStripIndices(water_.Columns(), water_.Rows());
    indices_ = device->CreateIndexBuffer(UINT(strip.size() * sizeof(uint16_t)),
                                         D3DUSAGE_WRITEONLY, D3DFMT_INDEX16, D3DPOOL_DEFAULT);
    void* data = nullptr;
    if (indices_ && SUCCEEDED(indices_->Lock(0, 0, &data, 0)) && data) {
        std::copy(strip.begin(), strip.end(), static_cast<uint16_t*>(data));
        indices_->Unlock();
    } else {
        // Without indices DrawWater returns early, so a failed lock shows no water rather than
        // drawing garbage.
        indices_.reset();
    }
}

void DS_WaterRingLight::CreateDeviceObjects() {
    DS_2D_Light::CreateDeviceObjects();
    (void)RefractionTable();
    // The camera looks straight down on the water from 120 units above it.
    D3DXMATRIX rotation, translation, camera;
    // A turn of −π/2 about x points the camera down; view_ is the inverse of that camera's
    // placement at kEye.
    D3DXMatrixRotationX(&rotation, -1.5707964f);
    D3DXMatrixTranslation(&translation, kEye.x, kEye.y, kEye.z);
    camera = rotation * translation;
    D3DXMatrixInverse(&view_, nullptr, &camera);
    BuildGrid();
}

// A black diffuse material with the texture selected alone leaves the lighting only its specular
// highlight, whose level and power are read from the parameters at this point.
void DS_WaterRingLight::ResetDeviceObjects() {
    DS_2D_Light::ResetDeviceObjects();
    Device* device = DrawingDevice();
    if (device) {
        D3DLIGHT9 light;
        light.Type = D3DLIGHT_DIRECTIONAL;
        light.Diffuse = {1, 1, 1, 1};
        light.Specular = {1, 1, 1, 0};
        light.Direction = {0.5f, -1.0f, 1.0f};
        device->SetLight(0, &light);
        device->LightEnable(0, TRUE);
        D3DMATERIAL9 material;
        material.Diffuse = {0, 0, 0, 1};
        const float level = specularLevel.result;
        material.Specular = {level, level, level, 1};
        material.Power = specularPower.result;
        device->SetMaterial(&material);
        device->SetRenderState(D3DRS_ZFUNC, D3DCMP_LESSEQUAL);
        device->SetRenderState(D3DRS_CULLMODE, D3DCULL_NONE);
        device->SetRenderState(D3DRS_SHADEMODE, D3DSHADE_GOURAUD);
    }
    BuildGrid();
    // Puts back the size remembered from the last call outside a render target once the device has
    // been reset.
    if (storedWidth_ != 0 && storedHeight_ != 0) SetScreenSize(storedWidth_, storedHeight_);
}

void DS_WaterRingLight::LostDeviceObjects() {
    DS_2D_Light::LostDeviceObjects();
    // The default-pool buffers cannot outlive a lost device; they come back through
    // ResetDeviceObjects.
    vertices_.reset();
    indices_.reset();
    copyOpen_ = false;
}

void DS_WaterRingLight::SetScreenSize(unsigned width, unsigned height) {
    // Only sizes set outside a render target are remembered, and a zero size is remembered but
    // never passed on to the base.
    if (!insideTarget_) storedWidth_ = width, storedHeight_ = height;
    if (width == 0 || height == 0) return;
    DS_2D_Light::SetScreenSize(width, height);
}

void DS_WaterRingLight::SetPlacementMode(int mode) {
    DS_2D_Light::SetPlacementMode(mode);
    if (storedWidth_ != 0 && storedHeight_ != 0) SetScreenSize(storedWidth_, storedHeight_);
}

void DS_WaterRingLight::BeginSceneCopy() {
    DS_2D_Light::BeginSceneCopy();
    copyOpen_ = sceneCopy_.Exists();
}

RenderTargetPair& DS_WaterRingLight::EndSceneCopy(bool clear) {
    copyOpen_ = false;
    return DS_2D_Light::EndSceneCopy(clear);
}

void DS_WaterRingLight::Advance(double t) {
    DS_2D_Light::Advance(t);
    // If time runs backwards, lastDrop_ follows it so that the interval is measured from the new
    // time. Example: interval 0.25, lastDrop_ 1.0, t 1.3 gives a drop and lastDrop_ 1.3.
    if (t < lastDrop_) lastDrop_ = t;
    if (t - lastDrop_ > DropInterval()) {
        water_.Drop();
        lastDrop_ = t;
    }
    water_.Step();
}

void DS_WaterRingLight::DrawBackground(float frame) {
    // With the scene copy, the water waits for DrawBorders, where the finished slide is available
    // to refract.
    if (UsesSceneCopy()) {
        DS_2D_Light::DrawBackground(frame);  // the picture goes into the scene copy
        return;
    }
    Device* device = DrawingDevice();
    if (!device) return;
    device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
    DrawWater(pictureTexture_);
}

void DS_WaterRingLight::DrawBorders() {
    if (UsesSceneCopy()) {
        // copyOpen_ is true only when BeginSceneCopy found a copy and no EndSceneCopy or lost
        // device has closed it since.
        if (copyOpen_) {
            const std::shared_ptr<Texture> scene = EndSceneCopy(true).Current();
            DrawWater(scene);
        } else {
            // No scene copy could be made: the water refracts the picture that was drawn.
            DrawWater(pictureTexture_);
        }
    }
    DS_2D_Light::DrawBorders();
}

void DS_WaterRingLight::DrawWater(const std::shared_ptr<Texture>& texture) {
    Device* device = DrawingDevice();
    if (!device || !vertices_ || !indices_) return;
    void* data = nullptr;
    // A discard lock hands back fresh memory each frame, so the previous frame's vertices are
    // never read back.
    if (FAILED(vertices_->Lock(0, 0, &data, D3DLOCK_DISCARD)) || !data) return;
    water_.MakeVertices(kEye, static_cast<WaterVertex*>(data));
    vertices_->Unlock();

    // The grid lies in its own space (x across, z down the picture, heights up); the eye looks
    // down on it. The projection takes the eye's view of the grid to picture pixels, then on
    // through the view exactly as the plain light's picture goes, camera drift and placement
    // mode included.
    const SceneView& view = scene_->view;
    const float pw = static_cast<float>(std::max(pictureWidth_, 1u));
    const float ph = static_cast<float>(std::max(pictureHeight_, 1u));
    D3DXMATRIX toPicture;
    D3DXMatrixIdentity(&toPicture);
    // Eye-space x of ±Width/2 lands on 0 and pw; y is flipped to picture rows. Zeroing z and
    // setting _43 puts every vertex at the picture quad's depth of 1.
    toPicture._11 = pw / water_.Width();
    toPicture._22 = -ph / water_.Height();
    toPicture._33 = 0.0f;
    toPicture._41 = 0.5f * pw;
    toPicture._42 = 0.5f * ph;
    toPicture._43 = 1.0f;  // the picture quad's depth
    D3DXMATRIX identity;
    D3DXMatrixIdentity(&identity);
    const D3DXMATRIX projection = toPicture * view.WorldViewProjection(identity);
    device->SetTransform(D3DTS_WORLD, &identity);
    device->SetTransform(D3DTS_VIEW, &view_);
    device->SetTransform(D3DTS_PROJECTION, &projection);

    device->SetRenderState(D3DRS_ALPHABLENDENABLE, FALSE);
    device->SetRenderState(D3DRS_LIGHTING, TRUE);
    device->SetRenderState(D3DRS_SPECULARENABLE, TRUE);
    device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, D3DTA_TEXTURE);
    device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
    device->SetTexture(0, texture);
    device->SetFVF(WaterVertex::kFvf);
    device->SetStreamSource(0, vertices_, 0, sizeof(WaterVertex));
    device->SetIndices(indices_);
    const UINT count = water_.VertexCount();
    device->DrawIndexedPrimitive(D3DPT_TRIANGLESTRIP, 0, 0, count, 0, 2 * count - 2);
    // Lighting is for the water only: every other draw of the slide is unlit.
    device->SetRenderState(D3DRS_LIGHTING, FALSE);
    device->SetRenderState(D3DRS_SPECULARENABLE, FALSE);
    // Restores the scene's own transforms for the rest of the slide.
    view.ApplyView(*device);
}

}  // namespace lumetra
