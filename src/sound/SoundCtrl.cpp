// The stored forms and the playing of the sound layers.

#include "sound/SoundCtrl.h"

#include "base/Random.h"
#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"
#include "platform/audio/Volume.h"
#include "platform/audio/WaveFile.h"
#include "scene/StoredParams.h"
#include "sound/Sound.h"
#include "scene/DocResManager.h"
#include "scene/SceneContext.h"

namespace lumetra {

void DS_Sound_Ctrl::Fields(FieldVisitor& v) {
    Param(v, "volume", volume);
    Param(v, "pan", pan);
    // The play mode is stored as an unsigned long.
    auto mode = static_cast<uint32_t>(playMode.value);
    v.ULong("playMode", mode);
    if (v.Loading()) playMode.value = static_cast<int>(mode);
    Param(v, "minInterval", minInterval);
    Param(v, "maxInterval", maxInterval);
    BaseRecord<DS_ABObj_Constructor>(v, *this);
}

std::unique_ptr<DS_ABObj> DS_Sound_Ctrl::CreateObject(SceneContext& scene) {
    auto copy = CloneOf<DS_Sound_Ctrl>(*this);
    copy->scene = &scene;
    DS_Sound_Ctrl& sound = *copy;
    auto object = std::make_unique<DS_Sound>(std::move(copy));
    sound.LoadAndStart();
    return object;
}

void DS_WAV_Constructor::Fields(FieldVisitor& v) {
    Param(v, "soundFile", soundFile);
    BaseRecord<DS_Sound_Ctrl>(v, *this);
}

void DS_WAV_Constructor::LoadAndStart() {
    buffer.reset();
    audio::SoundDevice* device = scene ? scene->sound : nullptr;
    if (!device || device->IsSilent()) return;
    const std::string layer = "sound layer \"" + Utf16ToUtf8(name) + "\" is silent";
    const std::vector<FileBlock>* blocks =
        scene->resources ? scene->resources->FileBytes(soundFile) : nullptr;
    if (!blocks || blocks->empty()) {
        audio::ReportSoundProblem(layer, "its file is not in the document");
        return;
    }
    // The sound is decoded once for every layer of the document that plays it.
    bool overBudget = false;
    std::string error;
    auto samples = scene->resources->SharedDecoded<audio::SoundSamples>(blocks, [&] {
        std::shared_ptr<audio::SoundSamples> decoded;
        const auto wave = audio::ParseWave((*blocks)[0].bytes, error);
        if (!wave) return decoded;
        decoded = device->DecodeSamples(wave->format, wave->samples);  // the device says why not
        if (decoded && !scene->resources->ChargeSound(decoded->DecodedBytes())) {
            overBudget = true;
            decoded.reset();
        }
        return decoded;
    });
    if (!error.empty()) audio::ReportSoundProblem(layer, error);
    if (overBudget) {
        audio::ReportSoundProblem(
            layer, "the document's sounds would take more than " +
                       std::to_string(DS_DocResManager::kSoundBudgetBytes >> 20) +
                       " MB decoded");
    }
    buffer = device->CreateWaveBuffer(std::move(samples));
    if (!buffer) return;
    buffer->SetVolume(audio::LayerVolumeMillibels(volume.value));
    buffer->SetPan(audio::LayerPanMillibels(pan.value));
    // A looping layer starts when its slide is shown (Start), not here: every slide is
    // loaded at start-up, and only the shown one may sound.
}

void DS_WAV_Constructor::Start() {
    if (!buffer || playMode.value != 0) return;
    buffer->SetCurrentPosition(0);
    buffer->Play(true);
}

void DS_WAV_Constructor::Stop() {
    if (buffer) buffer->Stop();
}

void DS_WAV_Constructor::PlayOnce() {
    if (!buffer) return;
    buffer->SetCurrentPosition(0);
    buffer->Play(false);
}

void DS_WAV_Constructor::Tick(double t) {
    if (playMode.value == 0 || !(t > nextPlayTime)) return;
    PlayOnce();
    // The bounds are made floats before the difference is taken, so that a maximum below
    // the minimum gives a time between the two instead of an unsigned wrap. The random
    // value is drawn with or without a sound, so that other layers see the same sequence.
    const float r = static_cast<float>(ds_rand()) / static_cast<float>(kRandMax);
    const auto lo = static_cast<float>(minInterval.value);
    const auto hi = static_cast<float>(maxInterval.value);
    nextPlayTime = t + lo + r * (hi - lo);
}

}  // namespace lumetra
