#include "player/PlayerLibrary.h"
#include "player/DesktopRun.h"

#include <chrono>
#include <iostream>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "platform/audio/SoundDevice.h"
#include "platform/posix/ShutdownSignals.h"
#include "platform/render/Device.h"
#include "platform/render/GlContext.h"
#include "platform/window/HostWindow.h"
#include "player/DesktopControls.h"
#include "player/DesktopIcons.h"
#include "player/Messages.h"
#include "player/ScenePlayer.h"
#include "shell/FrameIntervals.h"
#include "shell/FramePacer.h"
#include "shell/UserSettings.h"
#include "show/Document.h"

namespace lumetra {

namespace {

// One monitor's scene: a device over the context of that monitor's window, and the scene
// played on it. Several live on one thread, so each use begins with its device's MakeCurrent;
// the scene goes before its device, in its device's context.
struct MonitorScene {
    std::unique_ptr<Device> device;
    std::unique_ptr<ScenePlayer> scene;
    HostRect rect;

    MonitorScene() = default;
    MonitorScene(const MonitorScene&) = delete;
    MonitorScene& operator=(const MonitorScene&) = delete;
    ~MonitorScene() { StopScene(); }
    void StopScene() {
        if (!scene) return;
        device->MakeCurrent();
        scene.reset();
    }
};

class DesktopPlayer final : public LoopHost {
public:
    DesktopPlayer(HostWindow& host, Settings& settings, audio::SoundDevice& sound,
                  std::shared_ptr<const std::vector<uint8_t>> document, const PlayerOptions& options,
                  std::chrono::steady_clock::time_point started)
        : host_(host), settings_(settings), sound_(sound), document_(document), options_(options),
          started_(started), start_(std::chrono::steady_clock::now()) {}

    // Makes a device for every monitor's window; false when the first cannot have one (a
    // monitor after it that cannot is left black, and said).
    bool OpenMonitors() {
        for (int i = static_cast<int>(monitors_.size()); i < host_.MonitorCount(); ++i) {
            auto monitor = std::make_unique<MonitorScene>();
            monitor->rect = host_.MonitorRect(i);
            auto context = host_.CreateGlContext(i);
            if (context && options_.verbose && i == 0) {
                std::cerr << "lumetra: frames are presented by " << context->PresentPath() << "\n";
            }
            monitor->device = CreateGlDevice(std::move(context), static_cast<UINT>(monitor->rect.width),
                                             static_cast<UINT>(monitor->rect.height));
            if (!monitor->device) {
                std::cerr << "lumetra: no rendering device could be made for the window"
                          << (i > 0 ? " of monitor " + std::to_string(i + 1) : std::string()) << " (OpenGL 3.3)\n";
                if (i == 0) return false;
            }
            monitors_.push_back(std::move(monitor));
        }
        return true;
    }

    // Reads the document on every monitor, prepares it and applies the settings; the first
    // monitor's scene plays the sound and the music. Throws DocumentError.
    void StartScenes() {
        playing_ = true;
        for (size_t i = 0; i < monitors_.size(); ++i) StartScene(i);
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
                // The scenes go (the music with them); nothing is drawn until resumed, and the
                // sound output pauses, so that no thread of the player wakes meanwhile.
                StopScenes();
                host_.Hide();
                covered_ = false;  // shown again, the window reports its visibility afresh
                sound_.PauseOutput(true);
                if (controls_) controls_->ShowTray(false);
                break;
            case HostEvent::Covered:
            case HostEvent::Uncovered:
                // Nobody sees a covered scene: no frames, and the sound pauses with them
                // (the music is fed by the frames). The scene clock runs on.
                if (covered_ == (event == HostEvent::Covered)) break;
                covered_ = !covered_;
                if (playing_) sound_.PauseOutput(covered_);
                break;
            case HostEvent::Resize:
                FollowMonitors();
                break;
            case HostEvent::Resume:
                if (playing_) break;
                sound_.PauseOutput(false);
                host_.Show();
                if (controls_) controls_->ShowTray(true);
                try {
                    StartScenes();  // the document is read again: the scenes play from the start
                } catch (const std::exception& e) {
                    StopScenes();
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
        if (!playing_ || lost_) return;
        const std::chrono::duration<double> t = std::chrono::steady_clock::now() - start_;
        for (size_t i = 0; i < monitors_.size(); ++i) {
            MonitorScene& monitor = *monitors_[i];
            if (!monitor.scene) continue;
            monitor.device->MakeCurrent();
            // Every scene moves (the first feeds the music); only those that show are drawn.
            monitor.scene->FrameMove(t.count());
            if (host_.MonitorCovered(static_cast<int>(i))) continue;
            if (i == 0 && icons_ && icons_->Shown()) {
                // The desktop icons over the first monitor's scene, painted again only when
                // something drawn changed and uploaded only then.
                icons_->Update();
                Device& device = *monitor.device;
                monitor.scene->Render([this, &device](DS_SlideShow_Light& root) {
                    icons_->Layer().Draw(device, root, iconSmoothing_);
                });
            } else {
                monitor.scene->Render();
            }
            if (monitor.device->Present() != D3D_OK) {
                // Frames can no longer reach the screen: playing on would only burn the CPU.
                quit_ = presentFailed_ = true;
                return;
            }
            if (i == 0) ++presented_;
        }
        if (options_.verbose && presented_ > 0) {
            intervals_.Add(std::chrono::duration<double>(std::chrono::steady_clock::now() - start_).count());
        }
        if (options_.verbose && !firstFrameSaid_ && presented_ > 0) {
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
    bool Suspended() override { return !playing_ || lost_ || covered_; }
    uint32_t CurrentFramePeriodMs() override { return FramePeriodMs(settings_.GetSleepTime()); }
    bool QuitRequested() override { return quit_; }
    bool DisplayLost() const { return lost_; }
    bool PresentFailed() const { return presentFailed_; }
    bool Failed() const { return failed_ || presentFailed_; }

    // The tray and the dialog, acting on this player: the picture position on every
    // monitor's scene, the sound on the first's (it plays the sound for all).
    void UseControls(DesktopControls* controls) { controls_ = controls; }
    void SetPicturePosition(int mode) {
        for (auto& monitor : monitors_) {
            if (!monitor->scene) continue;
            monitor->device->MakeCurrent();
            monitor->scene->SetPicturePosition(mode);
        }
    }
    void ApplySound(uint32_t volume, bool mute) {
        if (!monitors_.empty() && monitors_[0]->scene) monitors_[0]->scene->ApplySound(volume, mute);
    }
    void RequestQuit() { quit_ = true; }

    // The desktop icons over the first monitor's scene (desktop mode; the folder must be
    // readable): input of the window goes to them, and the window stacks above the icon
    // program's while they show.
    void OpenIcons(bool shown) {
        if (options_.window || monitors_.empty() || !monitors_[0]->device) return;
        iconSmoothing_ = settings_.GetIconSmoothing();
        DesktopIcons::Services services;
        icons_ = DesktopIcons::OpenForUser(host_, UserDataFolder(), std::move(services));
        if (!icons_) return;
        icons_->SetShown(shown);
        host_.SetDrawsIcons(shown);
        host_.SetInputHandler([this](const HostInput& in) {
            if (!icons_) return;
            icons_->OnInput(in, [this](const HostInput& press) { return host_.ForwardToRoot(press); });
            if (playing_ && !covered_) RunFrame();  // the answer to a click shows at once
        });
        host_.SetDropHandler([this](const std::vector<std::string>& uris, int x, int y) {
            if (icons_) icons_->OnDrop(uris, x, y);
        });
    }
    bool HasIcons() const { return icons_ != nullptr; }
    bool IconsShown() const { return icons_ && icons_->Shown(); }
    void ToggleIcons() {
        if (!icons_) return;
        icons_->SetShown(!icons_->Shown());
        host_.SetDrawsIcons(icons_->Shown());
        settings_.WriteSetting(kShowDesktopIconsName, icons_->Shown() ? 1 : 0);
        if (playing_ && !covered_) RunFrame();
    }
    void SetIconSmoothing(bool smooth) { iconSmoothing_ = smooth; }
    uint64_t IconUploads() const { return icons_ ? icons_->Layer().Uploads() : 0; }

    void Stop() {
        StopScenes();
        if (options_.verbose && presented_ > 1) {
            // Frames after the first, over the time since it: the rate the screen saw.
            const std::chrono::duration<double> since = std::chrono::steady_clock::now() - firstFrame_;
            std::cerr << "lumetra: " << presented_ << " frames presented, "
                      << static_cast<double>(presented_ - 1) / since.count()
                      << " a second after the first\n";
            if (icons_) {
                std::cerr << "lumetra: desktop icons painted " << icons_->Paints() << " and uploaded "
                          << icons_->Layer().Uploads() << " time(s)\n";
            }
            const FrameIntervalSummary s = intervals_.Summary();
            std::cerr << "lumetra: frame interval " << s.meanMs << " ms on average, standard deviation "
                      << s.deviationMs << " ms, 99th percentile " << s.p99Ms << " ms, longest "
                      << s.maxMs << " ms\n";
        }
    }

private:
    void StartScene(size_t i) {
        MonitorScene& monitor = *monitors_[i];
        monitor.StopScene();
        if (!monitor.device) return;
        monitor.device->MakeCurrent();
        auto scene = std::make_unique<ScenePlayer>(*monitor.device, OpenPlayerLibrary(options_.library));
        if (i == 0) scene->UseSound(&sound_);  // one sound for all monitors
        scene->Load(document_);
        scene->SetPicturePosition(options_.picturePosition.value_or(
            static_cast<int>(ClampPicPos(settings_.GetPicPos()))));
        if (i == 0) scene->ApplySound(ClampSoundVolume(settings_.GetSoundVolume()), settings_.GetMute());
        monitor.scene = std::move(scene);
    }
    void StopScenes() {
        playing_ = false;
        for (auto& monitor : monitors_) monitor->StopScene();
    }

    // The monitors changed (the screen was resized, a monitor came or went): each window's
    // back buffer and scene follow its new size, new monitors get a scene, removed ones lose
    // theirs; a frame of the new sizes is drawn at once (the windows' old pixels would show).
    void FollowMonitors() {
        const auto changed = std::chrono::steady_clock::now();
        const int count = host_.MonitorCount();
        while (static_cast<int>(monitors_.size()) > count) monitors_.pop_back();
        for (int i = 0; i < static_cast<int>(monitors_.size()); ++i) {
            const HostRect rect = host_.MonitorRect(i);
            if (rect == monitors_[static_cast<size_t>(i)]->rect) continue;
            if (!ResizeMonitor(static_cast<size_t>(i), rect)) return;
        }
        const size_t known = monitors_.size();
        if (!OpenMonitors()) {
            quit_ = failed_ = true;
            return;
        }
        for (size_t i = known; playing_ && i < monitors_.size(); ++i) {
            if (!LoadOrReport([&] { StartScene(i); }, "the document")) monitors_[i]->StopScene();
        }
        if (!playing_) return;
        RunFrame();
        if (options_.verbose) {
            const std::chrono::duration<double, std::milli> took =
                std::chrono::steady_clock::now() - changed;
            std::cerr << "lumetra: " << count << " monitor(s), the first now " << host_.Rect().width
                      << "x" << host_.Rect().height << "; first frame of that size presented "
                      << took.count() << " ms later\n";
        }
    }
    // As a device reset does; when the scene holds device objects a reset cannot keep, it goes
    // and is made again at the new size, playing on from the same clock. False when the back
    // buffer cannot be made (the player ends).
    bool ResizeMonitor(size_t i, const HostRect& rect) {
        MonitorScene& monitor = *monitors_[i];
        monitor.rect = rect;
        if (!monitor.device) return true;
        monitor.device->MakeCurrent();
        if (i == 0 && icons_) {
            // The icon texture is a default-pool object: it goes before the reset, and the
            // icons are laid out and painted again at the new size.
            icons_->Layer().ReleaseDeviceObjects();
            icons_->SetScreen(rect);
        }
        const UINT width = static_cast<UINT>(rect.width), height = static_cast<UINT>(rect.height);
        if (monitor.scene && monitor.scene->ResizeScreen(width, height)) return true;
        const bool hadScene = monitor.scene != nullptr;
        monitor.StopScene();
        monitor.device->MakeCurrent();
        if (monitor.device->Reset(width, height) != D3D_OK) {
            std::cerr << "lumetra: the back buffer cannot be made at " << width << "x" << height
                      << "; the player ends\n";
            quit_ = failed_ = true;
            return false;
        }
        if (hadScene) LoadOrReport([&] { StartScene(i); }, "the document");
        return true;
    }

    HostWindow& host_;
    Settings& settings_;
    audio::SoundDevice& sound_;
    std::shared_ptr<const std::vector<uint8_t>> document_;
    const PlayerOptions& options_;
    std::chrono::steady_clock::time_point started_, start_;
    std::vector<std::unique_ptr<MonitorScene>> monitors_;
    bool playing_ = false;
    bool firstFrameSaid_ = false;
    std::chrono::steady_clock::time_point firstFrame_;
    uint64_t presented_ = 0;
    FrameIntervals intervals_;
    bool quit_ = false;
    bool lost_ = false;
    bool presentFailed_ = false;
    bool failed_ = false;  // said where it happened
    bool covered_ = false;
    DesktopControls* controls_ = nullptr;
    std::unique_ptr<DesktopIcons> icons_;  // goes before the monitors' devices
    bool iconSmoothing_ = false;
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
    if (!LoadOrReport([&] { (void)ReadDocument(document); }, source)) {
        if (!options.noTray) ShowErrorBox(kMessageTitle, kWrongFormat);
        return 1;
    }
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
    const auto userSettings = OpenUserSettings();
    Settings& settings = *userSettings;
    // --span, or the stored setting (read before the key is opened: reading needs no folder).
    windowOptions.span = options.span || (!options.window && settings.ReadSpanMonitors());
    std::string error;
    auto host = HostWindow::Create(windowOptions, &error);
    if (!host) {
        std::cerr << "lumetra: cannot open the window: " << error << "\n";
        return 1;
    }
    if (!settings.OpenKey()) {
        std::cerr << "lumetra: cannot use the settings " << UserSettingsPlace() << "\n";
        return 1;
    }
    auto sound = audio::StartSoundDevice();  // silent, never failing, without a sound card
    DesktopPlayer player(*host, settings, *sound, document, options, started);
    if (!player.OpenMonitors()) return 1;
    if (!LoadOrReport([&] { player.StartScenes(); }, source)) {
        if (!options.noTray) ShowErrorBox(kMessageTitle, kWrongFormat);
        return 1;
    }
    // The dialog, the tray icon and the notification before the window shows: a shown window
    // is a player that has started.
    if (!options.noIcons)
        player.OpenIcons(settings.ReadSetting(kShowDesktopIconsName, kShowDesktopIconsDefault) != 0);
    if (controls) {
        DesktopControls::Player calls{[&player](int mode) { player.SetPicturePosition(mode); },
                                      [&player](uint32_t volume, bool mute) { player.ApplySound(volume, mute); },
                                      [&player] { player.RequestQuit(); },
                                      [&player](bool smooth) { player.SetIconSmoothing(smooth); },
                                      nullptr, nullptr};
        if (player.HasIcons()) {
            calls.iconsShown = [&player] { return player.IconsShown(); };
            calls.toggleIcons = [&player] { player.ToggleIcons(); };
        }
        controls->Start(settings, settings.ReadShowDialog(), std::move(calls));
        player.UseControls(controls.get());
    }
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
