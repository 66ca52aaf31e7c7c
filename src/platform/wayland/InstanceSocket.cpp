#include "platform/wayland/InstanceSocket.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace lumetra::wayland {

namespace {

constexpr int kAnswerWaitMs = 1000;  // a sender waits this long for the player's "ok"
constexpr int kLineWaitMs = 200;     // the player waits this long for a sender's line

// Fills a socket address; false when the path does not fit.
bool MakeAddress(const std::string& path, sockaddr_un* address) {
    *address = {};
    address->sun_family = AF_UNIX;
    if (path.empty() || path.size() >= sizeof address->sun_path) return false;
    std::memcpy(address->sun_path, path.data(), path.size());
    return true;
}

const char* MessageWord(PlayerMessage message) {
    switch (message) {
        case PlayerMessage::Suspend: return "suspend";
        case PlayerMessage::Resume: return "resume";
        case PlayerMessage::Close: break;
    }
    return "close";
}

// Reads one line of at most `limit` bytes within `waitMs`; nothing on a timeout or an end
// before the newline.
std::optional<std::string> ReadLine(int fd, size_t limit, int waitMs) {
    std::string line;
    while (line.size() <= limit) {
        pollfd readable{fd, POLLIN, 0};
        if (poll(&readable, 1, waitMs) != 1) return std::nullopt;
        char c = 0;
        const ssize_t got = read(fd, &c, 1);
        if (got < 0 && errno == EINTR) continue;
        if (got != 1) return std::nullopt;
        if (c == '\n') return line;
        line += c;
    }
    return std::nullopt;
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t wrote = send(fd, text.data() + done, text.size() - done, MSG_NOSIGNAL);
        if (wrote < 0 && errno == EINTR) continue;
        if (wrote <= 0) return false;
        done += static_cast<size_t>(wrote);
    }
    return true;
}

}  // namespace

std::string InstanceSocketPath(const std::string& runtimeDir, const std::string& waylandDisplay) {
    if (runtimeDir.empty() || runtimeDir[0] != '/') return {};
    std::string name = waylandDisplay.empty() ? "wayland-0" : waylandDisplay;
    name = name.substr(name.find_last_of('/') + 1);
    // The display's name becomes part of a file name: nothing but plain characters.
    for (char& c : name) {
        const bool plain = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') ||
                           c == '-' || c == '_' || c == '.';
        if (!plain) c = '_';
    }
    if (name.empty() || name == "." || name == "..") name = "wayland";
    return runtimeDir + (runtimeDir.back() == '/' ? "" : "/") + "lumetra-" + name + ".socket";
}

std::string InstanceSocketPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    const char* display = std::getenv("WAYLAND_DISPLAY");
    return InstanceSocketPath(runtime ? runtime : "", display ? display : "");
}

InstanceListener::~InstanceListener() {
    if (fd_ < 0) return;
    close(fd_);
    // Only our own socket file goes: a newer player may have put its own at the path.
    struct stat now {};
    if (lstat(path_.c_str(), &now) == 0 && S_ISSOCK(now.st_mode) && now.st_ino == inode_)
        unlink(path_.c_str());
}

bool InstanceListener::Listen(const std::string& path, std::string* error) {
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        *error = path.empty() ? "no runtime folder ($XDG_RUNTIME_DIR) for the player's socket"
                              : "the socket path is too long: " + path;
        return false;
    }
    // A file at the path: an old player's socket (left by a crash, or one still leaving after
    // it was asked to close) is taken over; anything else is not ours to remove.
    struct stat existing {};
    if (lstat(path.c_str(), &existing) == 0) {
        if (!S_ISSOCK(existing.st_mode)) {
            *error = path + " exists and is not a socket";
            return false;
        }
        unlink(path.c_str());
    }
    fd_ = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd_ < 0) {
        *error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    // Made for the user alone from the start: no moment in which another user could connect.
    const mode_t previous = umask(077);
    const bool bound = bind(fd_, reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
    const int bindError = errno;
    umask(previous);
    struct stat made {};
    if (!bound || listen(fd_, 8) != 0 || lstat(path.c_str(), &made) != 0) {
        *error = "cannot listen at " + path + ": " + std::strerror(bound ? errno : bindError);
        close(fd_);
        fd_ = -1;
        return false;
    }
    path_ = path;
    inode_ = made.st_ino;
    return true;
}

std::optional<PlayerMessage> InstanceListener::Take() {
    if (fd_ < 0) return std::nullopt;
    const int peer = accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (peer < 0) return std::nullopt;
    std::optional<PlayerMessage> message;
    ucred credentials{};
    socklen_t size = sizeof credentials;
    if (getsockopt(peer, SOL_SOCKET, SO_PEERCRED, &credentials, &size) == 0 &&
        credentials.uid == geteuid()) {
        const auto line = ReadLine(peer, 16, kLineWaitMs);
        if (line == "close") message = PlayerMessage::Close;
        else if (line == "suspend") message = PlayerMessage::Suspend;
        else if (line == "resume") message = PlayerMessage::Resume;
        if (message) WriteAll(peer, "ok\n");
    }
    close(peer);
    return message;
}

bool SendInstanceMessage(const std::string& path, PlayerMessage message, std::string* error) {
    sockaddr_un address;
    if (!MakeAddress(path, &address)) {
        *error = path.empty() ? "no runtime folder ($XDG_RUNTIME_DIR) to find the player in"
                              : "the socket path is too long: " + path;
        return false;
    }
    const int fd = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        *error = std::string("no socket: ") + std::strerror(errno);
        return false;
    }
    bool answered = false;
    if (connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0) {
        *error = "no player is running on this Wayland desktop";
    } else if (!WriteAll(fd, std::string(MessageWord(message)) + "\n")) {
        *error = "the player did not take the message";
    } else {
        answered = ReadLine(fd, 4, kAnswerWaitMs) == "ok";
        if (!answered) *error = "the player did not answer";
    }
    close(fd);
    return answered;
}

}  // namespace lumetra::wayland
