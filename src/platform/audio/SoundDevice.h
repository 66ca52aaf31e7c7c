#pragma once
// The player's sound output: wave buffers for the sound layers, one music player, and the
// master level of the layers. This interface is all that the scene code sees of audio; the
// OpenAL Soft backend and the null backend (no output) sit behind it.
//
// Everything is called from the player's one thread. The backend mixes on its own thread,
// but nothing calls back into the caller: the end of a music file is queued and taken with
// MusicPlayer::NextEvent on the frame loop.
//
// Checklist of the OpenAL Soft backend:
//   [x] default output device; none (or no card) gives the null device and one diagnostic
//   [x] loopback device rendering into memory (tests, benchmarks)
//   [x] wave buffers: 8-bit unsigned, 16/24/32-bit signed and 32-bit float PCM, mono or
//       stereo, any rate; level and stereo position in hundredths of a decibel; loop, once,
//       stop (position kept), set position
//   [x] master level of the wave buffers (not of the music)
//   [x] music streamed from WAV, FLAC, Ogg (libsndfile) and MP3 (libmpg123); mono is played
//       on both sides, files of more than two channels play their first two
//   [ ] multichannel wave buffers (refused: the layers' files are mono or stereo)

#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <memory>
#include <span>

namespace lumetra::audio {

enum class SampleType { U8, S16, S24, S32, F32 };

struct PcmFormat {
    SampleType type = SampleType::S16;
    uint16_t channels = 1;
    uint32_t sampleRate = 44100;
};

// Bytes of one frame (one sample of every channel).
size_t BytesPerFrame(const PcmFormat& format);

// One sound decoded into the output's form, held once however many wave buffers play it
// (each stereo position a buffer plays at is held once too).
class SoundSamples {
public:
    virtual ~SoundSamples() = default;
    // Bytes of the decoded samples.
    virtual size_t DecodedBytes() const = 0;
};

// One sound held whole in the output, like a secondary buffer: it starts at full level, in
// the centre, stopped at position 0.
class WaveBuffer {
public:
    virtual ~WaveBuffer() = default;

    // Level, −10000 (silent) to 0 hundredths of a decibel; values outside are clamped.
    virtual void SetVolume(int32_t millibels) = 0;
    // Stereo position, −10000 (left only) to +10000 (right only); clamped.
    virtual void SetPan(int32_t pan) = 0;
    // Moves the play position to a frame (clamped to the sound's length).
    virtual void SetCurrentPosition(uint32_t frame) = 0;
    // Plays from the current position, once to the end or in a loop. On a buffer that is
    // already playing only the looping choice changes.
    virtual void Play(bool looping) = 0;
    // Stops; the position is kept.
    virtual void Stop() = 0;
    virtual bool IsPlaying() const = 0;
};

constexpr int kNoMusicEvent = -1;
constexpr int kMusicComplete = 1;  // the file played to its end

// Plays one music file at a time, streamed from disk.
class MusicPlayer {
public:
    virtual ~MusicPlayer() = default;

    // Stops what plays and plays `file` from its start. False when the file cannot be
    // decoded (reported once here); nothing plays then and no event follows.
    virtual bool Play(const std::filesystem::path& file) = 0;
    virtual void Stop() = 0;
    // The user's volume (0 to 100) and mute setting, by the music rule (Volume.h).
    virtual void SetVolume(uint32_t volume, bool mute) = 0;
    // Once a frame: keeps the stream fed and notices the end of the file.
    virtual void Update() = 0;
    // The oldest event not yet taken (kMusicComplete), or kNoMusicEvent.
    virtual int NextEvent() = 0;
};

class SoundDevice {
public:
    virtual ~SoundDevice() = default;

    // True for the null device: nothing is heard and no wave buffer can be made.
    virtual bool IsSilent() const = 0;
    // The sound decoded once, for any number of wave buffers; null when the device is silent
    // or the format cannot be played (reported once). It may outlive the device object.
    virtual std::shared_ptr<SoundSamples> DecodeSamples(const PcmFormat& format,
                                                        std::span<const uint8_t> data) = 0;
    // A buffer playing decoded samples of this device; null for null samples.
    virtual std::shared_ptr<WaveBuffer> CreateWaveBuffer(std::shared_ptr<SoundSamples> samples) = 0;
    // A buffer holding a sound of its own (decoded for it alone).
    std::shared_ptr<WaveBuffer> CreateWaveBuffer(const PcmFormat& format,
                                                 std::span<const uint8_t> data) {
        return CreateWaveBuffer(DecodeSamples(format, data));
    }
    // The master level of the wave buffers for the user's volume and mute (Volume.h).
    virtual void SetMasterVolume(uint32_t volume, bool mute) = 0;
    // At shutdown: the master level back to full, every sound and the music stopped.
    virtual void StopOutput() = 0;
    // While the player is suspended the output is paused: the device's mixing thread stops,
    // so that nothing in the process wakes until the player resumes. Where the device cannot
    // pause (no ALC_SOFT_pause_device), it plays on silently as before.
    virtual void PauseOutput(bool /*paused*/) {}
    virtual MusicPlayer& Music() = 0;
};

// A device that mixes into memory, driven by the caller instead of a clock.
class LoopbackSoundDevice : public SoundDevice {
public:
    virtual uint32_t SampleRate() const = 0;
    // Mixes the next `frames` frames as interleaved stereo floats into `out`.
    virtual void Render(float* out, size_t frames) = 0;
};

// The default output. Without one (no device, no card, no audio library support) the null
// device, after one diagnostic: the player runs silent.
std::unique_ptr<SoundDevice> StartSoundDevice();

std::unique_ptr<SoundDevice> CreateNullSoundDevice();

// A loopback device at `sampleRate`: OpenAL Soft's where the build has it, else our own
// software mixer (SoftwareMixer.h); null when none can be had.
std::unique_ptr<LoopbackSoundDevice> OpenLoopbackSoundDevice(uint32_t sampleRate = 48000);

}  // namespace lumetra::audio
