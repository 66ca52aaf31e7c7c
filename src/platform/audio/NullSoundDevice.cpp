// The null backend: for machines without sound output. Nothing is heard; wave buffers are
// not made (the layers stay silent), and the music player accepts every file and never
// reports an end, so the playlist rests on its first file.

#include "platform/audio/SoundDevice.h"

namespace lumetra::audio {

namespace {

class NullMusicPlayer : public MusicPlayer {
public:
    bool Play(const std::filesystem::path&) override { return true; }
    void Stop() override {}
    void SetVolume(uint32_t, bool) override {}
    void Update() override {}
    int NextEvent() override { return kNoMusicEvent; }
};

class NullSoundDevice : public SoundDevice {
public:
    bool IsSilent() const override { return true; }
    std::shared_ptr<SoundSamples> DecodeSamples(const PcmFormat&,
                                                std::span<const uint8_t>) override {
        return nullptr;
    }
    std::shared_ptr<WaveBuffer> CreateWaveBuffer(std::shared_ptr<SoundSamples>) override {
        return nullptr;
    }
    using SoundDevice::CreateWaveBuffer;
    void SetMasterVolume(uint32_t, bool) override {}
    void StopOutput() override {}
    MusicPlayer& Music() override { return music_; }

private:
    NullMusicPlayer music_;
};

}  // namespace

std::unique_ptr<SoundDevice> CreateNullSoundDevice() {
    return std::make_unique<NullSoundDevice>();
}

}  // namespace lumetra::audio
