#pragma once
// The host window on a Wayland desktop: a surface on the compositor's background layer (the
// layer-shell protocol of wlroots compositors and KDE) on every output, drawn into through
// EGL on Wayland. Outputs that come or go give HostEvent::Resize; an output whose surface the
// compositor stops asking frames for (a full-screen window, a locked session) counts as
// covered. Messages from other programs arrive through the instance socket
// (InstanceSocket.h). No Wayland header is needed to use it.

#include <memory>
#include <string>

#include "platform/window/HostWindow.h"

namespace lumetra {

// Whether the session's compositor can be reached and offers the background layer; the
// reason, said to a user, when not (GNOME's session has no layer-shell).
bool WaylandHasBackgroundLayer(std::string* why);

class WaylandHostWindow final : public HostWindow {
public:
    // The desktop mode only (the preview window goes through XWayland). Null, with the reason
    // in *error, when the compositor cannot be reached, offers no background layer, has no
    // output, or the instance socket cannot be made.
    static std::unique_ptr<WaylandHostWindow> Create(const HostWindowOptions& options,
                                                     std::string* error);
    ~WaylandHostWindow() override;
    WaylandHostWindow(const WaylandHostWindow&) = delete;
    WaylandHostWindow& operator=(const WaylandHostWindow&) = delete;

    HostRect Rect() const override { return MonitorRect(0); }
    bool IsPreview() const override { return false; }

    void Show() override;
    void Hide() override;
    bool IsShown() const override { return shown_; }

    // The compositor's own desktop, if any, draws no icons under a background surface.
    bool IconsShown() override { return false; }
    bool ToggleIcons() override { return false; }

    bool PollEvent(HostEvent* event) override;
    void WaitForEvents(int timeoutMs) override;
    void WaitForEventsOr(int timeoutMs, std::span<const int> alsoReadable) override;

    int MonitorCount() const override;
    HostRect MonitorRect(int monitor) const override;
    bool MonitorCovered(int monitor) const override;

    std::unique_ptr<GlContext> CreateGlContext() override { return CreateGlContext(0); }
    std::unique_ptr<GlContext> CreateGlContext(int monitor) override;

    struct Impl;

private:
    explicit WaylandHostWindow(std::shared_ptr<Impl> impl) : impl_(std::move(impl)) {}

    std::shared_ptr<Impl> impl_;
    bool shown_ = false;
};

}  // namespace lumetra
