#include "player/PlayerLibrary.h"
#include "player/DesktopRun.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <thread>

#include "platform/audio/SoundDevice.h"
#include "platform/posix/ShutdownSignals.h"
#include "platform/render/Device.h"
#include "platform/render/GlContext.h"
#include "platform/window/HostWindow.h"
#include "player/Messages.h"
#include "player/ScenePlayer.h"
#include "shell/FramePacer.h"
#include "shell/SettingsStore.h"
#include "show/Document.h"

namespace lumetra {

namespace {

class DesktopPlayer final : public LoopHost {
public:
    DesktopPlayer(HostWindow& host, Device& device, SettingsStore& settings,
                  audio::SoundDevice& sound, std::shared_ptr<const std::vector<uint8_t>> document,
                  const PlayerOptions& options, std::chrono::steady_clock::time_point started)
        : host_(host), device_(device), settings_(settings), sound_(sound), document_(document),
          options_(options), started_(started), start_(std::chrono::steady_clock::now()) {}

    // Reads the document, prepares it and applies the settings. Throws DocumentError.
    void StartScene() {
        scene_.reset();
        auto scene = std::make_unique<ScenePlayer>(device_, OpenPlayerLibrary(options_.library));
        scene->UseSound(&sound_);
        scene->Load(document_);
        scene->SetPicturePosition(options_.picturePosition.value_or(
            static_cast<int>(ClampPicPos(settings_.GetPicPos()))));
        scene->ApplySound(ClampSoundVolume(settings_.GetSoundVolume()), settings_.GetMute());
        scene_ = std::move(scene);
    }

    bool DispatchEvent() override {
        HostEvent event;
        if (!host_.PollEvent(&event)) return false;
        switch (event) {
            case HostEvent::Close:
                quit_ = true;
                break;
            case HostEvent::Lost:
                // The window already said why; the scene and the sound go as on a close.
                quit_ = lost_ = true;
                break;
            case HostEvent::Redraw:
                RunFrame();
                break;
            case HostEvent::Suspend:
                // The scene goes (its music with it); nothing is drawn until resumed, and the
                // sound output pauses, so that no thread of the player wakes meanwhile.
                scene_.reset();
                host_.Hide();
                covered_ = false;  // shown again, the window reports its visibility afresh
                sound_.PauseOutput(true);
                break;
            case HostEvent::Covered:
            case HostEvent::Uncovered:
                // Nobody sees a covered scene: no frames, and the sound pauses with them
                // (the music is fed by the frames). The scene clock runs on.
                if (covered_ == (event == HostEvent::Covered)) break;
                covered_ = !covered_;
                if (scene_) sound_.PauseOutput(covered_);
                break;
            case HostEvent::Resize:
                ResizeScreen();
                break;
            case HostEvent::Resume:
                if (scene_) break;
                sound_.PauseOutput(false);
                host_.Show();
                try {
                    StartScene();  // the document is read again: the scene plays from the start
                } catch (const std::exception& e) {
                    std::cerr << "lumetra: cannot play the document again: " << e.what() << "\n";
                }
                break;
        }
        return true;
    }
    // The window has a new size: the back buffer and the scene follow, and a frame of the
    // new size is drawn at once (the window's old pixels would show otherwise).
    void ResizeScreen() {
        const auto changed = std::chrono::steady_clock::now();
        const HostRect rect = host_.Rect();
        const UINT width = static_cast<UINT>(rect.width), height = static_cast<UINT>(rect.height);
        if (!scene_ || !scene_->ResizeScreen(width, height)) {
            // No scene (suspended), or one holding device objects a reset cannot keep: the
            // scene goes and is made again at the new size, playing on from the same clock.
            const bool playing = scene_ != nullptr;
            scene_.reset();
            if (device_.Reset(width, height) != D3D_OK) {
                std::cerr << "lumetra: the back buffer cannot be made at " << width << "x" << height
                          << "; the player ends\n";
                quit_ = failed_ = true;
                return;
            }
            if (playing && !LoadOrReport([&] { StartScene(); }, "the document")) return;
        }
        if (!scene_) return;
        RunFrame();
        if (options_.verbose) {
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - changed;
            std::cerr << "lumetra: screen is now " << width << "x" << height
                      << "; first frame of that size presented " << took.count() << " ms later\n";
        }
    }
    void WaitForEvents(int timeoutMs) override { host_.WaitForEvents(timeoutMs); }
    void RunFrame() override {
        if (!scene_ || lost_) return;
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start_;
        scene_->FrameMove(t.count());
        scene_->Render();
        if (device_.Present() != D3D_OK) {
            // Frames can no longer reach the screen: playing on would only burn the CPU.
            quit_ = presentFailed_ = true;
            return;
        }
        ++presented_;
        if (options_.verbose && !firstFrameSaid_) {
            firstFrameSaid_ = true;
            firstFrame_ = std::chrono::steady_clock::now();
            const std::chrono::duration<double, std::milli> since =
                std::chrono::steady_clock::now() - started_;
            std::cerr << "lumetra: first frame presented " << static_cast<long>(since.count())
                      << " ms after start-up\n";
        }
    }
    // Suspended, covered or the display gone: nothing is drawn, and the loop sleeps until a
    // message or an event.
    bool Suspended() override { return !scene_ || lost_ || covered_; }
    uint32_t CurrentFramePeriodMs() override { return FramePeriodMs(settings_.GetSleepTime()); }
    bool QuitRequested() override { return quit_; }
    bool DisplayLost() const { return lost_; }
    bool PresentFailed() const { return presentFailed_; }
    bool Failed() const { return failed_ || presentFailed_; }

    void Stop() {
        scene_.reset();
        if (options_.verbose && presented_ > 1) {
            // Frames after the first, over the time since it: the rate the screen saw.
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - firstFrame_;
            std::cerr << "lumetra: " << presented_ << " frames presented, "
                      << static_cast<double>(presented_ - 1) / since.count()
                      << " a second after the first\n";
        }
    }

private:
    HostWindow& host_;
    Device& device_;
    SettingsStore& settings_;
    audio::SoundDevice& sound_;
    std::shared_ptr<const std::vector<uint8_t>> document_;
    const PlayerOptions& options_;
    std::chrono::steady_clock::time_point started_, start_;
    std::unique_ptr<ScenePlayer> scene_;
    bool firstFrameSaid_ = false;
    std::chrono::steady_clock::time_point firstFrame_;
    uint64_t presented_ = 0;
    bool quit_ = false;
    bool lost_ = false;
    bool presentFailed_ = false;
    bool failed_ = false;  // said where it happened
    bool covered_ = false;
};

}  // namespace

int SendMessageToPlayer(PlayerOptions::Message message) {
    const PlayerMessage which = message == PlayerOptions::Message::Suspend ? PlayerMessage::Suspend
                                : message == PlayerOptions::Message::Resume ? PlayerMessage::Resume
                                                                             : PlayerMessage::Close;
    std::string error;
    if (SendPlayerMessage(which, &error)) return 0;
    std::cerr << "lumetra: " << error << "\n";
    return 1;
}

int RunDesktop(const PlayerOptions& options, std::shared_ptr<const std::vector<uint8_t>> document,
               const std::string& source, std::chrono::steady_clock::time_point started) {
    // A document this player cannot play leaves the running one alone: it is read (and
    // refused) before the running player is asked to leave.
    if (!LoadOrReport([&] { (void)ReadDocument(document); }, source)) return 1;
    // One player at a time: the running one is asked to close and given time to leave.
    if (CloseRunningInstances() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kInstanceLeaveMs));
    }
    InstallShutdownSignals();

    HostWindowOptions windowOptions;
    windowOptions.preview = options.window;
    windowOptions.width = static_cast<int>(options.width);
    windowOptions.height = static_cast<int>(options.height);
    std::string error;
    auto host = HostWindow::Create(windowOptions, &error);
    if (!host) {
        std::cerr << "lumetra: cannot open the window: " << error << "\n";
        return 1;
    }
    SettingsStore settings(SettingsStore::DefaultDirectory());
    if (!settings.OpenKey()) {
        std::cerr << "lumetra: cannot use the settings folder " << SettingsStore::DefaultDirectory()
                  << "\n";
        return 1;
    }
    auto sound = audio::StartSoundDevice();  // silent, never failing, without a sound card
    const HostRect rect = host->Rect();
    auto context = host->CreateGlContext();
    if (context && options.verbose) {
        std::cerr << "lumetra: frames are presented by " << context->PresentPath() << "\n";
    }
    auto device = CreateGlDevice(std::move(context), static_cast<UINT>(rect.width),
                                 static_cast<UINT>(rect.height));
    if (!device) {
        std::cerr << "lumetra: no rendering device could be made for the window (OpenGL 3.3)\n";
        return 1;
    }

    DesktopPlayer player(*host, *device, settings, *sound, document, options, started);
    if (!LoadOrReport([&] { player.StartScene(); }, source)) return 1;
    host->Show();
    SteadyFrameClock clock;
    FramePacer pacer(clock);
    pacer.ArmTimer(FramePeriodMs(settings.GetSleepTime()));
    RunFrameLoop(player, pacer);
    bool lost = player.DisplayLost();
    if (player.PresentFailed()) {
        // The usual cause is the display going away: that has its own message.
        for (HostEvent event; !lost && host->PollEvent(&event);) lost = event == HostEvent::Lost;
        if (!lost) std::cerr << "lumetra: a frame could not be shown on the window; the player ends\n";
    }
    player.Stop();
    sound->StopOutput();
    return lost || player.Failed() ? 1 : 0;
}

}  // namespace lumetra
