// The software loopback device. Wave buffers hold their sound as stereo floats at its own
// rate and are mixed at the device's rate with linear interpolation; the level of a buffer is
// its volume times the master level, and its stereo position attenuates the far side, as the
// OpenAL Soft device applies them. The music is streamed like that device's: a few chunks
// decoded ahead, topped up on every Update, its end noticed on the Update after its last
// sample was mixed.
//
// Everything, Render included, runs on the caller's thread: nothing is locked.

#include "platform/audio/SoftwareMixer.h"

#include <algorithm>
#include <cmath>
#include <deque>
#include <string>
#include <vector>

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/PcmConvert.h"
#include "platform/audio/SoundDiagnostics.h"
#include "platform/audio/Volume.h"

namespace lumetra::audio {

namespace {

class MixWaveBuffer;

// What the device and every buffer made on it share, so that buffers may outlive the device.
struct MixOutput {
    explicit MixOutput(uint32_t r) : rate(r) {}
    uint32_t rate;
    float masterGain = 1.0f;
    std::vector<MixWaveBuffer*> buffers;  // live wave buffers, mixed by Render
};

class MixSamples final : public SoundSamples {
public:
    MixSamples(std::vector<float> stereo, uint32_t rate) : stereo_(std::move(stereo)), rate_(rate) {}
    size_t DecodedBytes() const override { return stereo_.size() * sizeof(float); }
    size_t Frames() const { return stereo_.size() / 2; }
    uint32_t Rate() const { return rate_; }
    const float* Frame(size_t i) const { return &stereo_[2 * i]; }

private:
    std::vector<float> stereo_;  // the sound at full level, centred
    uint32_t rate_;
};

class MixWaveBuffer final : public WaveBuffer {
public:
    MixWaveBuffer(std::shared_ptr<MixOutput> output, std::shared_ptr<MixSamples> samples)
        : output_(std::move(output)), samples_(std::move(samples)) {
        output_->buffers.push_back(this);
    }
    ~MixWaveBuffer() override { std::erase(output_->buffers, this); }
    MixWaveBuffer(const MixWaveBuffer&) = delete;
    MixWaveBuffer& operator=(const MixWaveBuffer&) = delete;

    void SetVolume(int32_t millibels) override {
        gain_ = MillibelsToGain(std::clamp(millibels, kSilentMillibels, 0));
    }
    void SetPan(int32_t pan) override { sides_ = PanToGains(pan); }
    void SetCurrentPosition(uint32_t frame) override {
        position_ = static_cast<double>(std::min<size_t>(frame, samples_->Frames() - 1));
    }
    // A paused buffer goes on where it stopped; one that played to its end starts over (from
    // a position set since).
    void Play(bool looping) override {
        looping_ = looping;
        playing_ = true;
    }
    void Stop() override { playing_ = false; }
    bool IsPlaying() const override { return playing_; }

    // Adds `frames` frames at the output's rate to `out`.
    void MixInto(float* out, size_t frames) {
        if (!playing_) return;
        const float gain = output_->masterGain * gain_;
        const float left = gain * sides_.left;
        const float right = gain * sides_.right;
        const size_t length = samples_->Frames();
        const double step = static_cast<double>(samples_->Rate()) / output_->rate;
        for (size_t i = 0; i < frames; ++i) {
            const auto at = static_cast<size_t>(position_);
            const double fraction = position_ - static_cast<double>(at);
            const float* frame = samples_->Frame(at);
            float l = frame[0];
            float r = frame[1];
            if (fraction > 0) {
                // Towards the next frame: the first again in a loop, silence past the end.
                const size_t next = at + 1 < length ? at + 1 : 0;
                const bool there = at + 1 < length || looping_;
                const float nl = there ? samples_->Frame(next)[0] : 0.0f;
                const float nr = there ? samples_->Frame(next)[1] : 0.0f;
                l += static_cast<float>((nl - l) * fraction);
                r += static_cast<float>((nr - r) * fraction);
            }
            out[2 * i] += l * left;
            out[2 * i + 1] += r * right;
            position_ += step;
            if (position_ >= static_cast<double>(length)) {
                if (looping_) {
                    position_ = std::fmod(position_, static_cast<double>(length));
                } else {
                    playing_ = false;
                    position_ = 0;
                    return;
                }
            }
        }
    }

private:
    std::shared_ptr<MixOutput> output_;
    std::shared_ptr<MixSamples> samples_;
    float gain_ = 1.0f;
    ChannelGains sides_;
    double position_ = 0;  // in frames of the sound
    bool looping_ = false;
    bool playing_ = false;
};

class MixMusicPlayer final : public MusicPlayer {
public:
    explicit MixMusicPlayer(std::shared_ptr<MixOutput> output) : output_(std::move(output)) {}

    bool Play(const std::filesystem::path& file) override {
        Stop();
        std::string error;
        decoder_ = OpenMusicDecoder(file, error);
        if (!decoder_) {
            ReportSoundProblem("music file not played", file.string() + ": " + error);
            return false;
        }
        Fill();
        if (queued_.empty()) {
            decoder_.reset();
            ReportSoundProblem("music file not played", file.string() + ": no sound in it");
            return false;
        }
        return true;
    }

    void Stop() override {
        decoder_.reset();
        queued_.clear();
        position_ = 0;
        ended_ = false;
        events_.clear();  // an end noticed before belongs to the previous file
    }

    void SetVolume(uint32_t volume, bool mute) override {
        gain_ = MillibelsToGain(MusicVolumeMillibels(volume, mute));
    }

    void Update() override {
        if (!decoder_) return;
        const auto mixed = std::min(static_cast<size_t>(position_), queued_.size() / 2);
        queued_.erase(queued_.begin(), queued_.begin() + static_cast<std::ptrdiff_t>(2 * mixed));
        position_ -= static_cast<double>(mixed);
        Fill();
        if (ended_ && queued_.empty()) {
            // Every sample has been mixed: the file is over.
            decoder_.reset();
            events_.push_back(kMusicComplete);
        }
    }

    int NextEvent() override {
        if (events_.empty()) return kNoMusicEvent;
        const int code = events_.front();
        events_.pop_front();
        return code;
    }

    // Adds the next `frames` frames to `out`; where the decoded samples run out before the
    // next Update, silence.
    void MixInto(float* out, size_t frames) {
        if (!decoder_) return;
        const size_t length = queued_.size() / 2;
        const double step = static_cast<double>(decoder_->SampleRate()) / output_->rate;
        for (size_t i = 0; i < frames; ++i) {
            const auto at = static_cast<size_t>(position_);
            if (at >= length) return;
            const double fraction = position_ - static_cast<double>(at);
            float l = queued_[2 * at];
            float r = queued_[2 * at + 1];
            if (fraction > 0 && at + 1 < length) {
                l += static_cast<float>((queued_[2 * at + 2] - l) * fraction);
                r += static_cast<float>((queued_[2 * at + 3] - r) * fraction);
            }
            out[2 * i] += l * gain_;
            out[2 * i + 1] += r * gain_;
            position_ += step;
        }
    }

private:
    static constexpr size_t kChunkFrames = 8192;
    static constexpr size_t kQueuedFrames = 4 * kChunkFrames;

    // Decodes ahead until a few chunks are waiting or the file has given its last sample.
    void Fill() {
        while (!ended_ && queued_.size() / 2 < kQueuedFrames) {
            const size_t before = queued_.size();
            queued_.resize(before + 2 * kChunkFrames);
            const size_t frames = decoder_->Read(queued_.data() + before, kChunkFrames);
            queued_.resize(before + 2 * frames);
            if (frames == 0) ended_ = true;
        }
    }

    std::shared_ptr<MixOutput> output_;
    std::unique_ptr<MusicDecoder> decoder_;
    std::vector<float> queued_;  // decoded stereo frames not yet mixed, from position_ on
    double position_ = 0;        // in frames of the file, from the first queued one
    bool ended_ = false;         // the decoder has given its last sample
    float gain_ = 0.0f;          // silent until the player sets the user's volume and mute
    std::deque<int> events_;
};

class SoftwareLoopbackDevice final : public LoopbackSoundDevice {
public:
    explicit SoftwareLoopbackDevice(uint32_t rate)
        : output_(std::make_shared<MixOutput>(rate)), music_(output_) {}

    bool IsSilent() const override { return false; }

    std::shared_ptr<SoundSamples> DecodeSamples(const PcmFormat& format,
                                                std::span<const uint8_t> data) override {
        if (!WaveSamplesAccepted(format, data)) return nullptr;
        return std::make_shared<MixSamples>(ToStereoFloat(format, data), format.sampleRate);
    }

    std::shared_ptr<WaveBuffer> CreateWaveBuffer(std::shared_ptr<SoundSamples> samples) override {
        auto ours = std::dynamic_pointer_cast<MixSamples>(std::move(samples));
        if (!ours) return nullptr;
        return std::make_shared<MixWaveBuffer>(output_, std::move(ours));
    }
    using LoopbackSoundDevice::CreateWaveBuffer;

    void SetMasterVolume(uint32_t volume, bool mute) override {
        output_->masterGain = MillibelsToGain(MasterVolumeMillibels(volume, mute));
    }

    void StopOutput() override {
        for (MixWaveBuffer* buffer : output_->buffers) buffer->Stop();
        music_.Stop();
        output_->masterGain = 1.0f;
    }

    MusicPlayer& Music() override { return music_; }

    uint32_t SampleRate() const override { return output_->rate; }

    void Render(float* out, size_t frames) override {
        std::fill(out, out + 2 * frames, 0.0f);
        for (MixWaveBuffer* buffer : output_->buffers) buffer->MixInto(out, frames);
        music_.MixInto(out, frames);
    }

private:
    std::shared_ptr<MixOutput> output_;
    MixMusicPlayer music_;
};

}  // namespace

std::unique_ptr<LoopbackSoundDevice> CreateSoftwareLoopbackDevice(uint32_t sampleRate) {
    if (sampleRate == 0 || sampleRate > kMaxSampleRate) return nullptr;
    return std::make_unique<SoftwareLoopbackDevice>(sampleRate);
}

}  // namespace lumetra::audio
