// The OpenAL Soft backend. Wave buffers are stereo float sources played on the output
// channels as they are (AL_SOFT_direct_channels), so that levels and stereo positions are
// exactly the ones asked for: a mono sound is copied to both sides at load, and its stereo
// position is applied to the samples. The decoded samples are held once per sound, and the
// samples scaled for one stereo position once per sound and position, whatever the number
// of sources playing them (a change of position switches a source to another such buffer,
// which the layers do once, when they load). The master level multiplies every wave source's gain; the
// music source has its own.

#include <AL/al.h>
#include <AL/alc.h>
#include <AL/alext.h>

#include <algorithm>
#include <array>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/PcmConvert.h"
#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"
#include "platform/audio/Volume.h"

namespace lumetra::audio {

namespace {

class AlWaveBuffer;

// The device and context, shared by the device object and every buffer made on it, so that
// they are released last whatever the order of destruction.
class AlOutput {
public:
    AlOutput(ALCdevice* device, ALCcontext* context) : device_(device), context_(context) {
        MakeCurrent();
    }
    ~AlOutput() {
        if (alcGetCurrentContext() == context_) alcMakeContextCurrent(nullptr);
        alcDestroyContext(context_);
        alcCloseDevice(device_);
    }
    AlOutput(const AlOutput&) = delete;
    AlOutput& operator=(const AlOutput&) = delete;

    // Several devices may exist at once (tests); the AL calls go to the current context.
    void MakeCurrent() const {
        if (alcGetCurrentContext() != context_) alcMakeContextCurrent(context_);
    }
    ALCdevice* Device() const { return device_; }

    float masterGain = 1.0f;
    std::vector<AlWaveBuffer*> buffers;  // live wave buffers, which follow the master level

private:
    ALCdevice* device_;
    ALCcontext* context_;
};

// A source that plays its buffers on the output channels unchanged.
ALuint NewDirectSource() {
    ALuint source = 0;
    alGenSources(1, &source);
    alSourcei(source, AL_DIRECT_CHANNELS_SOFT, AL_TRUE);
    alSourcei(source, AL_SOURCE_RELATIVE, AL_TRUE);
    alSourcef(source, AL_ROLLOFF_FACTOR, 0.0f);
    return source;
}

ALint SourceState(ALuint source) {
    ALint state = AL_INITIAL;
    alGetSourcei(source, AL_SOURCE_STATE, &state);
    return state;
}

// One AL buffer of samples, deleted when the last source using it has let it go.
class AlBuffer {
public:
    AlBuffer(std::shared_ptr<AlOutput> output, std::span<const float> stereo, uint32_t rate)
        : output_(std::move(output)) {
        output_->MakeCurrent();
        alGenBuffers(1, &name_);
        alBufferData(name_, AL_FORMAT_STEREO_FLOAT32, stereo.data(),
                     static_cast<ALsizei>(stereo.size() * sizeof(float)),
                     static_cast<ALsizei>(rate));
    }
    ~AlBuffer() {
        output_->MakeCurrent();
        alDeleteBuffers(1, &name_);
    }
    AlBuffer(const AlBuffer&) = delete;
    AlBuffer& operator=(const AlBuffer&) = delete;
    ALuint Name() const { return name_; }

private:
    std::shared_ptr<AlOutput> output_;
    ALuint name_ = 0;
};

class AlSamples : public SoundSamples {
public:
    AlSamples(std::shared_ptr<AlOutput> output, std::vector<float> stereo, uint32_t rate)
        : output_(std::move(output)), stereo_(std::move(stereo)), rate_(rate) {}

    size_t DecodedBytes() const override { return stereo_.size() * sizeof(float); }
    size_t Frames() const { return stereo_.size() / 2; }
    const std::shared_ptr<AlOutput>& Output() const { return output_; }

    // The samples scaled for a stereo position, shared by every source playing them there.
    std::shared_ptr<AlBuffer> BufferAt(int32_t pan) {
        std::erase_if(atPan_, [](const auto& entry) { return entry.second.expired(); });
        if (auto held = atPan_[pan].lock()) return held;
        std::shared_ptr<AlBuffer> fresh;
        if (pan == 0) {
            fresh = std::make_shared<AlBuffer>(output_, stereo_, rate_);
        } else {
            fresh = std::make_shared<AlBuffer>(output_, Scaled(stereo_, PanToGains(pan)), rate_);
        }
        atPan_[pan] = fresh;
        return fresh;
    }

private:
    std::shared_ptr<AlOutput> output_;
    std::vector<float> stereo_;  // the sound at full level, centred
    uint32_t rate_;
    std::map<int32_t, std::weak_ptr<AlBuffer>> atPan_;
};

class AlWaveBuffer : public WaveBuffer {
public:
    explicit AlWaveBuffer(std::shared_ptr<AlSamples> samples)
        : output_(samples->Output()), samples_(std::move(samples)) {
        output_->MakeCurrent();
        source_ = NewDirectSource();
        Upload();
        ApplyGain();
        output_->buffers.push_back(this);
    }
    ~AlWaveBuffer() override {
        output_->MakeCurrent();
        alDeleteSources(1, &source_);  // before the buffer it plays is let go
        std::erase(output_->buffers, this);
    }

    void SetVolume(int32_t millibels) override {
        volume_ = std::clamp(millibels, kSilentMillibels, 0);
        ApplyGain();
    }

    void SetPan(int32_t pan) override {
        pan = std::clamp(pan, kSilentMillibels, -kSilentMillibels);
        if (pan == pan_) return;
        pan_ = pan;
        Upload();
    }

    void SetCurrentPosition(uint32_t frame) override {
        output_->MakeCurrent();
        const size_t frames = samples_->Frames();
        alSourcei(source_, AL_SAMPLE_OFFSET,
                  static_cast<ALint>(std::min<size_t>(frame, frames - 1)));
    }

    void Play(bool looping) override {
        output_->MakeCurrent();
        alSourcei(source_, AL_LOOPING, looping ? AL_TRUE : AL_FALSE);
        if (SourceState(source_) != AL_PLAYING) alSourcePlay(source_);
    }

    void Stop() override {
        output_->MakeCurrent();
        if (SourceState(source_) == AL_PLAYING) alSourcePause(source_);
    }

    bool IsPlaying() const override {
        output_->MakeCurrent();
        return SourceState(source_) == AL_PLAYING;
    }

    void ApplyGain() {
        output_->MakeCurrent();
        alSourcef(source_, AL_GAIN, output_->masterGain * MillibelsToGain(volume_));
    }

private:
    // Plays the samples scaled for the stereo position; a playing or paused source keeps its
    // position and state.
    void Upload() {
        std::shared_ptr<AlBuffer> fresh = samples_->BufferAt(pan_);
        output_->MakeCurrent();
        ALint state = AL_INITIAL;
        ALint offset = 0;
        if (buffer_) {
            state = SourceState(source_);
            alGetSourcei(source_, AL_SAMPLE_OFFSET, &offset);
            alSourceStop(source_);
        }
        alSourcei(source_, AL_BUFFER, static_cast<ALint>(fresh->Name()));
        buffer_ = std::move(fresh);  // the one played before is let go after it is detached
        if (state == AL_PLAYING || state == AL_PAUSED) {
            alSourcei(source_, AL_SAMPLE_OFFSET, offset);
            if (state == AL_PLAYING) alSourcePlay(source_);
        }
    }

    std::shared_ptr<AlOutput> output_;
    std::shared_ptr<AlSamples> samples_;
    ALuint source_ = 0;
    std::shared_ptr<AlBuffer> buffer_;
    int32_t volume_ = 0;
    int32_t pan_ = 0;
};

// Streams one decoded file through a few queued buffers, fed once a frame.
class AlMusicPlayer : public MusicPlayer {
public:
    explicit AlMusicPlayer(std::shared_ptr<AlOutput> output) : output_(std::move(output)) {
        output_->MakeCurrent();
        source_ = NewDirectSource();
        // Silent until the player sets the user's volume and mute.
        alSourcef(source_, AL_GAIN, 0.0f);
        alGenBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    }
    ~AlMusicPlayer() override {
        output_->MakeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);
        alDeleteSources(1, &source_);
        alDeleteBuffers(static_cast<ALsizei>(buffers_.size()), buffers_.data());
    }

    bool Play(const std::filesystem::path& file) override {
        Stop();
        std::string error;
        decoder_ = OpenMusicDecoder(file, error);
        if (!decoder_) {
            ReportSoundProblem("music file not played", file.string() + ": " + error);
            return false;
        }
        for (ALuint buffer : buffers_) {
            if (!Fill(buffer)) break;
        }
        if (QueuedBuffers() == 0) {
            decoder_.reset();
            ReportSoundProblem("music file not played", file.string() + ": no sound in it");
            return false;
        }
        alSourcePlay(source_);
        return true;
    }

    void Stop() override {
        output_->MakeCurrent();
        alSourceStop(source_);
        alSourcei(source_, AL_BUFFER, 0);  // unqueues every buffer
        decoder_.reset();
        ended_ = false;
        events_.clear();  // an end noticed before belongs to the previous file
    }

    void SetVolume(uint32_t volume, bool mute) override {
        output_->MakeCurrent();
        alSourcef(source_, AL_GAIN, MillibelsToGain(MusicVolumeMillibels(volume, mute)));
    }

    void Update() override {
        if (!decoder_) return;
        output_->MakeCurrent();
        ALint processed = 0;
        alGetSourcei(source_, AL_BUFFERS_PROCESSED, &processed);
        for (ALint i = 0; i < processed; ++i) {
            ALuint buffer = 0;
            alSourceUnqueueBuffers(source_, 1, &buffer);
            if (!ended_) Fill(buffer);
        }
        if (QueuedBuffers() == 0) {
            // Every sample has been mixed: the file is over.
            decoder_.reset();
            events_.push_back(kMusicComplete);
        } else if (SourceState(source_) != AL_PLAYING) {
            alSourcePlay(source_);  // the stream ran dry between two frames: go on
        }
    }

    int NextEvent() override {
        if (events_.empty()) return kNoMusicEvent;
        const int code = events_.front();
        events_.pop_front();
        return code;
    }

private:
    static constexpr size_t kChunkFrames = 8192;

    // Decodes the next chunk into `buffer` and queues it; false at the end of the file.
    bool Fill(ALuint buffer) {
        chunk_.resize(kChunkFrames * 2);
        const size_t frames = decoder_->Read(chunk_.data(), kChunkFrames);
        if (frames == 0) {
            ended_ = true;
            return false;
        }
        alBufferData(buffer, AL_FORMAT_STEREO_FLOAT32, chunk_.data(),
                     static_cast<ALsizei>(frames * 2 * sizeof(float)),
                     static_cast<ALsizei>(decoder_->SampleRate()));
        alSourceQueueBuffers(source_, 1, &buffer);
        return true;
    }

    ALint QueuedBuffers() const {
        ALint queued = 0;
        alGetSourcei(source_, AL_BUFFERS_QUEUED, &queued);
        return queued;
    }

    std::shared_ptr<AlOutput> output_;
    ALuint source_ = 0;
    std::array<ALuint, 4> buffers_{};
    std::unique_ptr<MusicDecoder> decoder_;
    std::vector<float> chunk_;
    bool ended_ = false;  // the decoder has given its last sample
    std::deque<int> events_;
};

template <class Interface>
class AlDevice : public Interface {
public:
    explicit AlDevice(std::shared_ptr<AlOutput> output)
        : output_(std::move(output)), music_(output_) {}

    bool IsSilent() const override { return false; }

    std::shared_ptr<SoundSamples> DecodeSamples(const PcmFormat& format,
                                                std::span<const uint8_t> data) override {
        if (!WaveSamplesAccepted(format, data)) return nullptr;
        return std::make_shared<AlSamples>(output_, ToStereoFloat(format, data),
                                           format.sampleRate);
    }

    std::shared_ptr<WaveBuffer> CreateWaveBuffer(std::shared_ptr<SoundSamples> samples) override {
        auto ours = std::dynamic_pointer_cast<AlSamples>(std::move(samples));
        if (!ours) return nullptr;
        return std::make_shared<AlWaveBuffer>(std::move(ours));
    }
    using Interface::CreateWaveBuffer;

    void SetMasterVolume(uint32_t volume, bool mute) override {
        output_->masterGain = MillibelsToGain(MasterVolumeMillibels(volume, mute));
        for (AlWaveBuffer* buffer : output_->buffers) buffer->ApplyGain();
    }

    void StopOutput() override {
        for (AlWaveBuffer* buffer : output_->buffers) buffer->Stop();
        music_.Stop();
        output_->masterGain = 1.0f;
        for (AlWaveBuffer* buffer : output_->buffers) buffer->ApplyGain();
    }

    MusicPlayer& Music() override { return music_; }

    void PauseOutput(bool paused) override {
        ALCdevice* device = output_->Device();
        if (!alcIsExtensionPresent(device, "ALC_SOFT_pause_device")) return;
        const char* name = paused ? "alcDevicePauseSOFT" : "alcDeviceResumeSOFT";
        auto call = reinterpret_cast<LPALCDEVICEPAUSESOFT>(alcGetProcAddress(device, name));
        if (call) call(device);
    }

protected:
    std::shared_ptr<AlOutput> output_;
    AlMusicPlayer music_;
};

class AlLoopbackDevice final : public AlDevice<LoopbackSoundDevice> {
public:
    AlLoopbackDevice(std::shared_ptr<AlOutput> output, LPALCRENDERSAMPLESSOFT render, uint32_t rate)
        : AlDevice(std::move(output)), render_(render), rate_(rate) {}

    uint32_t SampleRate() const override { return rate_; }

    void Render(float* out, size_t frames) override {
        render_(output_->Device(), out, static_cast<ALCsizei>(frames));
    }

private:
    LPALCRENDERSAMPLESSOFT render_;
    uint32_t rate_;
};

std::shared_ptr<AlOutput> NewOutput(ALCdevice* device, const ALCint* attributes) {
    ALCcontext* context = alcCreateContext(device, attributes);
    if (!context) {
        alcCloseDevice(device);
        return nullptr;
    }
    return std::make_shared<AlOutput>(device, context);
}

}  // namespace

std::unique_ptr<SoundDevice> StartSoundDevice() {
    ALCdevice* device = alcOpenDevice(nullptr);
    std::shared_ptr<AlOutput> output = device ? NewOutput(device, nullptr) : nullptr;
    if (!output) {
        ReportSoundProblem("no sound output", "playing without sound");
        return CreateNullSoundDevice();
    }
    return std::make_unique<AlDevice<SoundDevice>>(std::move(output));
}

std::unique_ptr<LoopbackSoundDevice> OpenLoopbackSoundDevice(uint32_t sampleRate) {
    if (!alcIsExtensionPresent(nullptr, "ALC_SOFT_loopback")) return nullptr;
    auto open = reinterpret_cast<LPALCLOOPBACKOPENDEVICESOFT>(
        alcGetProcAddress(nullptr, "alcLoopbackOpenDeviceSOFT"));
    auto render = reinterpret_cast<LPALCRENDERSAMPLESSOFT>(
        alcGetProcAddress(nullptr, "alcRenderSamplesSOFT"));
    if (!open || !render) return nullptr;
    ALCdevice* device = open(nullptr);
    if (!device) return nullptr;
    const ALCint attributes[] = {ALC_FORMAT_CHANNELS_SOFT,
                                 ALC_STEREO_SOFT,
                                 ALC_FORMAT_TYPE_SOFT,
                                 ALC_FLOAT_SOFT,
                                 ALC_FREQUENCY,
                                 static_cast<ALCint>(sampleRate),
                                 ALC_HRTF_SOFT,
                                 ALC_FALSE,
                                 ALC_OUTPUT_LIMITER_SOFT,
                                 ALC_FALSE,
                                 0};
    auto output = NewOutput(device, attributes);
    if (!output) return nullptr;
    return std::make_unique<AlLoopbackDevice>(std::move(output), render, sampleRate);
}

}  // namespace lumetra::audio
