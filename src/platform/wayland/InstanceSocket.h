#pragma once
// How `lumetra --quit`, `--suspend` and `--resume` (and a newly started player) reach a player
// on a Wayland desktop, where no X window can carry the message: a Unix socket of the user's
// in $XDG_RUNTIME_DIR, "lumetra-<Wayland display>.socket", on which the player listens. A
// message is one line ("close", "suspend" or "resume"); the player answers "ok". Only
// processes of the same user are heard (the peer's credentials are checked, beside the
// folder's own 0700).

#include <optional>
#include <string>

#include "platform/window/HostWindow.h"

namespace lumetra::wayland {

// The socket's path for the session's Wayland display, from $XDG_RUNTIME_DIR and
// $WAYLAND_DISPLAY; empty when the runtime folder is not an absolute path.
std::string InstanceSocketPath();
// The same from explicit values (the display's name: a name in the runtime folder or an
// absolute path, of which the last part counts).
std::string InstanceSocketPath(const std::string& runtimeDir, const std::string& waylandDisplay);

// The running player's end.
class InstanceListener {
public:
    InstanceListener() = default;
    ~InstanceListener();
    InstanceListener(const InstanceListener&) = delete;
    InstanceListener& operator=(const InstanceListener&) = delete;

    // Listens at `path`, taking it over from a player that left without removing it (or one
    // still leaving). False, with the reason in *error, when the socket cannot be made.
    bool Listen(const std::string& path, std::string* error);
    // Readable when a sender waits; -1 before Listen.
    int Fd() const { return fd_; }
    // Takes one waiting sender's message without blocking (a sender that says nothing within
    // a moment, says something else, or is another user is dropped). Nothing when none is
    // waiting or it was dropped.
    std::optional<PlayerMessage> Take();

private:
    int fd_ = -1;
    std::string path_;
    unsigned long long inode_ = 0;  // the socket file we made; removed at the end only if so
};

// Sends one message to the player listening at `path`. False, with the reason in *error,
// when none listens there or it did not answer.
bool SendInstanceMessage(const std::string& path, PlayerMessage message, std::string* error);

}  // namespace lumetra::wayland
