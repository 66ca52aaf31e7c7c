// The Windows sound output: DirectSound 8 for the wave buffers (one secondary buffer each,
// the primary buffer's level as the master level of the layers) and Media Foundation's
// player (mfplay) for the music. Without a device (no card, no audio driver) the null device,
// after one diagnostic: the player runs silent.
//
// Samples are converted once at load into 16-bit stereo at their own rate, the form every
// DirectSound device takes; DirectSound's own pan and volume scales are the player's
// (hundredths of a decibel, the far side attenuated), so levels pass through unchanged.
// Buffers play with global focus: the player's window is never the focused one, and the
// layers must be heard whichever program has the focus.

#include <windows.h>
#include <mmsystem.h>
#include <mmreg.h>
#include <dsound.h>
#include <mfapi.h>
#include <mfidl.h>
#include <mfplay.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstring>
#include <deque>
#include <mutex>
#include <string>
#include <vector>

#include "platform/audio/MusicDecoder.h"
#include "platform/audio/PcmConvert.h"
#include "platform/audio/SoftwareMixer.h"
#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"
#include "platform/audio/Volume.h"

namespace lumetra::audio {
namespace {

template <typename T>
void ReleaseCom(T*& object) {
    if (object) object->Release();
    object = nullptr;
}

std::string HexResult(HRESULT result) {
    char text[16];
    std::snprintf(text, sizeof text, "0x%08lx", static_cast<unsigned long>(result));
    return text;
}

// 16-bit stereo samples at the sound's rate.
class DsSamples final : public SoundSamples {
public:
    DsSamples(uint32_t rate, std::vector<int16_t> samples) : rate_(rate), samples_(std::move(samples)) {}
    size_t DecodedBytes() const override { return samples_.size() * sizeof(int16_t); }
    uint32_t Rate() const { return rate_; }
    const std::vector<int16_t>& Samples() const { return samples_; }

private:
    uint32_t rate_;
    std::vector<int16_t> samples_;
};

class DsWaveBuffer final : public WaveBuffer {
public:
    DsWaveBuffer(IDirectSoundBuffer* buffer, uint32_t frames) : buffer_(buffer), frames_(frames) {}
    ~DsWaveBuffer() override {
        buffer_->Stop();
        buffer_->Release();
    }
    void SetVolume(int32_t millibels) override {
        buffer_->SetVolume(std::clamp<LONG>(millibels, DSBVOLUME_MIN, DSBVOLUME_MAX));
    }
    void SetPan(int32_t pan) override { buffer_->SetPan(std::clamp<LONG>(pan, DSBPAN_LEFT, DSBPAN_RIGHT)); }
    void SetCurrentPosition(uint32_t frame) override {
        buffer_->SetCurrentPosition(std::min(frame, frames_) * 4);
    }
    void Play(bool looping) override { buffer_->Play(0, 0, looping ? DSBPLAY_LOOPING : 0); }
    void Stop() override { buffer_->Stop(); }
    bool IsPlaying() const override {
        DWORD status = 0;
        return SUCCEEDED(buffer_->GetStatus(&status)) && (status & DSBSTATUS_PLAYING);
    }

private:
    IDirectSoundBuffer* buffer_;
    uint32_t frames_;
};

// The end-of-file events of Media Foundation's player. They come through window messages of
// the thread that made the player, which the player's loop dispatches, and are queued for
// MusicPlayer::NextEvent. A COM object of its own, counted: the system's player may hold it
// past our player's end.
class MusicEvents final : public IMFPMediaPlayerCallback {
public:
    HRESULT STDMETHODCALLTYPE QueryInterface(REFIID id, void** object) override {
        if (id == __uuidof(IUnknown) || id == __uuidof(IMFPMediaPlayerCallback)) {
            *object = static_cast<IMFPMediaPlayerCallback*>(this);
            AddRef();
            return S_OK;
        }
        *object = nullptr;
        return E_NOINTERFACE;
    }
    ULONG STDMETHODCALLTYPE AddRef() override { return ++references_; }
    ULONG STDMETHODCALLTYPE Release() override {
        const ULONG left = --references_;
        if (left == 0) delete this;
        return left;
    }
    void STDMETHODCALLTYPE OnMediaPlayerEvent(MFP_EVENT_HEADER* header) override {
        // The item is set asynchronously: it plays once it is there, at the level set (a level
        // set before had no item to apply to).
        if (header && header->eEventType == MFP_EVENT_TYPE_MEDIAITEM_SET && SUCCEEDED(header->hrEvent) &&
            header->pMediaPlayer) {
            header->pMediaPlayer->SetVolume(gain.load());
            header->pMediaPlayer->Play();
        }
        if (header && header->eEventType == MFP_EVENT_TYPE_PLAYBACK_ENDED) {
            std::lock_guard lock(mutex_);
            events_.push_back(kMusicComplete);
        }
    }
    int Next() {
        std::lock_guard lock(mutex_);
        if (events_.empty()) return kNoMusicEvent;
        const int event = events_.front();
        events_.pop_front();
        return event;
    }
    void Clear() {
        std::lock_guard lock(mutex_);
        events_.clear();
    }
    std::atomic<float> gain{0};  // the music level, silent until the settings are applied

private:
    ~MusicEvents() = default;
    std::atomic<ULONG> references_{1};
    std::mutex mutex_;
    std::deque<int> events_;
};

// The music through Media Foundation's player (mfplay), one file at a time.
class MfMusicPlayer final : public MusicPlayer {
public:
    MfMusicPlayer() : events_(new MusicEvents) {}
    ~MfMusicPlayer() override {
        Close();
        events_->Release();
    }

    bool Play(const std::filesystem::path& file) override {
        Close();
        events_->Clear();  // an end still queued belongs to the file before
        // The media source is resolved here and handed to the player as an object, so that it
        // is ours to shut down when the file is closed (see Close).
        IMFSourceResolver* resolver = nullptr;
        IUnknown* object = nullptr;
        IMFPMediaItem* item = nullptr;
        MF_OBJECT_TYPE type = MF_OBJECT_INVALID;
        HRESULT result = MFCreateSourceResolver(&resolver);
        if (SUCCEEDED(result)) {
            result = resolver->CreateObjectFromURL(file.wstring().c_str(), MF_RESOLUTION_MEDIASOURCE, nullptr,
                                                   &type, &object);
        }
        ReleaseCom(resolver);
        if (SUCCEEDED(result)) result = object->QueryInterface(__uuidof(IMFMediaSource), reinterpret_cast<void**>(&source_));
        ReleaseCom(object);
        if (SUCCEEDED(result)) result = MFPCreateMediaPlayer(nullptr, FALSE, 0, events_, nullptr, &player_);
        if (SUCCEEDED(result)) result = player_->CreateMediaItemFromObject(source_, TRUE, 0, &item);
        if (SUCCEEDED(result)) result = player_->SetMediaItem(item);
        ReleaseCom(item);
        if (FAILED(result)) {
            const std::u8string name = file.u8string();
            ReportSoundProblem("cannot play the music file " + std::string(name.begin(), name.end()),
                               "Media Foundation refused it (" + HexResult(result) + ")");
            Close();
            return false;
        }
        ApplyVolume();
        return true;
    }
    // Closes the file: a file is always played from its start, and a player merely stopped
    // would still start when its item arrives.
    void Stop() override {
        Close();
        events_->Clear();
    }
    void SetVolume(uint32_t volume, bool mute) override {
        gain_ = MillibelsToGain(MusicVolumeMillibels(volume, mute));
        ApplyVolume();
    }
    void Update() override {}
    int NextEvent() override { return events_->Next(); }

private:
    void ApplyVolume() {
        events_->gain = gain_;
        if (player_) player_->SetVolume(gain_);
    }
    // The player first (it stops the session), then the source: the player does not shut down
    // a source it was given, and a source left running keeps its decoding threads (under wine,
    // GStreamer's, which then crash the process at exit).
    void Close() {
        if (player_) player_->Shutdown();
        ReleaseCom(player_);
        if (source_) source_->Shutdown();
        ReleaseCom(source_);
    }

    MusicEvents* events_;
    IMFPMediaPlayer* player_ = nullptr;
    IMFMediaSource* source_ = nullptr;
    float gain_ = 0;  // silent until the settings are applied
};

class DirectSoundDevice final : public SoundDevice {
public:
    // Null, with the reason in *error, when there is no output.
    static std::unique_ptr<DirectSoundDevice> Open(std::string* error) {
        std::unique_ptr<DirectSoundDevice> device(new DirectSoundDevice);
        HRESULT result = DirectSoundCreate8(nullptr, &device->sound_, nullptr);
        if (FAILED(result)) {
            *error = "no DirectSound output device (" + HexResult(result) + ")";
            return nullptr;
        }
        result = device->sound_->SetCooperativeLevel(GetDesktopWindow(), DSSCL_PRIORITY);
        if (FAILED(result)) result = device->sound_->SetCooperativeLevel(GetDesktopWindow(), DSSCL_NORMAL);
        DSBUFFERDESC primary{};
        primary.dwSize = sizeof primary;
        primary.dwFlags = DSBCAPS_PRIMARYBUFFER | DSBCAPS_CTRLVOLUME;
        if (SUCCEEDED(result)) result = device->sound_->CreateSoundBuffer(&primary, &device->primary_, nullptr);
        if (SUCCEEDED(result)) result = device->primary_->Play(0, 0, DSBPLAY_LOOPING);
        if (FAILED(result)) {
            *error = "the DirectSound output cannot be started (" + HexResult(result) + ")";
            return nullptr;
        }
        // Media Foundation's player is a COM object of this (the player's one) thread.
        device->com_ = SUCCEEDED(CoInitializeEx(nullptr, COINIT_APARTMENTTHREADED));
        device->mediaFoundation_ = SUCCEEDED(MFStartup(MF_VERSION, MFSTARTUP_LITE));
        return device;
    }
    ~DirectSoundDevice() override {
        music_.reset();
        if (mediaFoundation_) MFShutdown();
        ReleaseCom(primary_);
        ReleaseCom(sound_);
        if (com_) CoUninitialize();
    }

    bool IsSilent() const override { return false; }
    std::shared_ptr<SoundSamples> DecodeSamples(const PcmFormat& format,
                                                std::span<const uint8_t> data) override {
        if (format.channels < 1 || format.channels > 2 || format.sampleRate < DSBFREQUENCY_MIN ||
            format.sampleRate > DSBFREQUENCY_MAX) {
            ReportSoundProblem("cannot play a sound of " + std::to_string(format.channels) +
                                   " channels at " + std::to_string(format.sampleRate) + " Hz",
                               "it stays silent");
            return nullptr;
        }
        const std::vector<float> stereo = ToStereoFloat(format, data);
        std::vector<int16_t> samples(stereo.size());
        for (size_t i = 0; i < stereo.size(); ++i) {
            samples[i] = static_cast<int16_t>(std::lround(std::clamp(stereo[i], -1.0f, 1.0f) * 32767.0f));
        }
        if (samples.empty()) return nullptr;
        return std::make_shared<DsSamples>(format.sampleRate, std::move(samples));
    }
    std::shared_ptr<WaveBuffer> CreateWaveBuffer(std::shared_ptr<SoundSamples> samples) override {
        auto* decoded = dynamic_cast<DsSamples*>(samples.get());
        if (!decoded) return nullptr;
        WAVEFORMATEX format{};
        format.wFormatTag = WAVE_FORMAT_PCM;
        format.nChannels = 2;
        format.nSamplesPerSec = decoded->Rate();
        format.wBitsPerSample = 16;
        format.nBlockAlign = 4;
        format.nAvgBytesPerSec = decoded->Rate() * 4;
        DSBUFFERDESC description{};
        description.dwSize = sizeof description;
        description.dwFlags = DSBCAPS_GLOBALFOCUS | DSBCAPS_CTRLPAN | DSBCAPS_CTRLVOLUME |
                              DSBCAPS_GETCURRENTPOSITION2;
        description.dwBufferBytes = static_cast<DWORD>(decoded->DecodedBytes());
        description.lpwfxFormat = &format;
        IDirectSoundBuffer* buffer = nullptr;
        HRESULT result = sound_->CreateSoundBuffer(&description, &buffer, nullptr);
        void* first = nullptr;
        void* second = nullptr;
        DWORD firstBytes = 0, secondBytes = 0;
        if (SUCCEEDED(result)) {
            result = buffer->Lock(0, 0, &first, &firstBytes, &second, &secondBytes, DSBLOCK_ENTIREBUFFER);
        }
        if (FAILED(result)) {
            ReportSoundProblem("a sound buffer cannot be made (" + HexResult(result) + ")", "it stays silent");
            ReleaseCom(buffer);
            return nullptr;
        }
        std::memcpy(first, decoded->Samples().data(), std::min<size_t>(firstBytes, decoded->DecodedBytes()));
        buffer->Unlock(first, firstBytes, second, secondBytes);
        auto wave = std::make_shared<DsWaveBuffer>(buffer, static_cast<uint32_t>(decoded->Samples().size() / 2));
        buffers_.push_back(wave);
        return wave;
    }
    using SoundDevice::CreateWaveBuffer;
    void SetMasterVolume(uint32_t volume, bool mute) override {
        primary_->SetVolume(std::clamp<LONG>(MasterVolumeMillibels(volume, mute), DSBVOLUME_MIN, DSBVOLUME_MAX));
    }
    void StopOutput() override {
        for (auto& weak : buffers_) {
            if (auto buffer = weak.lock()) buffer->Stop();
        }
        buffers_.clear();
        Music().Stop();
        primary_->SetVolume(0);
        primary_->Stop();
    }
    MusicPlayer& Music() override {
        if (mediaFoundation_) {
            if (!music_) music_ = std::make_unique<MfMusicPlayer>();
            return *music_;
        }
        if (!silentMusic_) {
            ReportSoundProblem("Media Foundation cannot be started", "the music stays silent");
            silentMusic_ = CreateNullSoundDevice();
        }
        return silentMusic_->Music();
    }

private:
    DirectSoundDevice() = default;

    IDirectSound8* sound_ = nullptr;
    IDirectSoundBuffer* primary_ = nullptr;
    bool com_ = false;
    bool mediaFoundation_ = false;
    std::vector<std::weak_ptr<DsWaveBuffer>> buffers_;
    std::unique_ptr<MfMusicPlayer> music_;
    std::unique_ptr<SoundDevice> silentMusic_;  // without Media Foundation: the null player
};

}  // namespace

std::unique_ptr<SoundDevice> StartSoundDevice() {
    std::string error;
    if (auto device = DirectSoundDevice::Open(&error)) return device;
    ReportSoundProblem(error, "playing without sound");
    return CreateNullSoundDevice();
}

// DirectSound has no loopback device: our own mixer stands in for it.
std::unique_ptr<LoopbackSoundDevice> OpenLoopbackSoundDevice(uint32_t sampleRate) {
    return CreateSoftwareLoopbackDevice(sampleRate);
}

}  // namespace lumetra::audio
