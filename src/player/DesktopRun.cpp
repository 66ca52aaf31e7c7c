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
#include "player/DesktopControls.h"
#include "player/Messages.h"
#include "player/ScenePlayer.h"
#include "shell/FrameIntervals.h"
#include "shell/FramePacer.h"
#include "shell/SettingsStore.h"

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
        if (!host_.PollEvent(&event)) {
            // Tray and dialog: their waiting work runs when the window has none, and never
            // keeps the loop from its wait (their events are seen within one idle wait).
            if (controls_) controls_->Dispatch();
            return false;
        }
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
                sound_.PauseOutput(true);
                if (controls_) controls_->ShowTray(false);
                break;
            case HostEvent::Resume:
                if (scene_) break;
                sound_.PauseOutput(false);
                host_.Show();
                if (controls_) controls_->ShowTray(true);
                try {
                    StartScene();  // the document is read again: the scene plays from the start
                } catch (const std::exception& e) {
                    std::cerr << "lumetra: cannot play the document again: " << e.what() << "\n";
                }
                break;
        }
        return true;
    }
    void WaitForEvents(int timeoutMs) override {
        if (controls_) {
            controls_->WaitForEvents(host_, timeoutMs);
        } else {
            host_.WaitForEvents(timeoutMs);
        }
    }
    void RunFrame() override {
        if (!scene_ || lost_) return;
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start_;
        scene_->FrameMove(t.count());
        scene_->Render();
        if (device_.Present() == D3D_OK) ++presented_;
        if (options_.verbose) {
            intervals_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        }
        if (options_.verbose && !firstFrameSaid_) {
            firstFrameSaid_ = true;
            firstFrame_ = std::chrono::steady_clock::now();
            const std::chrono::duration<double, std::milli> since =
                std::chrono::steady_clock::now() - started_;
            std::cerr << "lumetra: first frame presented " << static_cast<long>(since.count())
                      << " ms after start-up\n";
        }
    }
    // Suspended (or the display gone): nothing is drawn, and the loop sleeps until a message.
    bool Suspended() override { return !scene_ || lost_; }
    uint32_t CurrentFramePeriodMs() override { return FramePeriodMs(settings_.GetSleepTime()); }
    bool QuitRequested() override { return quit_; }
    bool DisplayLost() const { return lost_; }

    // The tray and the dialog, acting on this player.
    void UseControls(DesktopControls* controls) { controls_ = controls; }
    ScenePlayer* Scene() { return scene_.get(); }
    void RequestQuit() { quit_ = true; }

    void Stop() {
        scene_.reset();
        if (options_.verbose && presented_ > 1) {
            // Frames after the first, over the time since it: the rate the screen saw.
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - firstFrame_;
            std::cerr << "lumetra: " << presented_ << " frames presented, "
                      << static_cast<double>(presented_ - 1) / since.count()
                      << " a second after the first\n";
            const FrameIntervalSummary s = intervals_.Summary();
            std::cerr << "lumetra: frame interval " << s.meanMs << " ms on average, standard deviation "
                      << s.deviationMs << " ms, 99th percentile " << s.p99Ms << " ms, longest "
                      << s.maxMs << " ms\n";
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
    FrameIntervals intervals_;
    bool quit_ = false;
    bool lost_ = false;
    DesktopControls* controls_ = nullptr;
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
    // One player at a time: the running one is asked to close and given time to leave.
    if (CloseRunningInstances() > 0) {
        std::this_thread::sleep_for(std::chrono::milliseconds(kInstanceLeaveMs));
    }
    InstallShutdownSignals();
    // The tray and the dialog open the display first: the window's handling of a lost
    // display is then the one in force.
    std::unique_ptr<DesktopControls> controls;
    if (!options.window && !options.noTray) controls = DesktopControls::Open();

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
    if (!LoadOrReport([&] { player.StartScene(); }, source)) {
        if (!options.noTray) ShowErrorBox(kMessageTitle, kWrongFormat);
        return 1;
    }
    // The dialog, the tray icon and the notification before the window shows: a shown window
    // is a player that has started.
    if (controls) {
        controls->Start(settings, settings.ReadShowDialog(),
                        {[&player] { return player.Scene(); }, [&player] { player.RequestQuit(); }});
        player.UseControls(controls.get());
    }
    host->Show();
    SteadyFrameClock clock;
    FramePacer pacer(clock);
    pacer.ArmTimer(FramePeriodMs(settings.GetSleepTime()));
    RunFrameLoop(player, pacer);
    player.Stop();
    sound->StopOutput();
    return player.DisplayLost() ? 1 : 0;
}

}  // namespace lumetra
