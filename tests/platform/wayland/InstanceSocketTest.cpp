// The instance socket through which --quit, --suspend, --resume and a newer player reach a
// player on a Wayland desktop: its path, the messages both ways, a socket left behind by a
// player that crashed, and senders the player must not hang on or obey.

#include <gtest/gtest.h>

#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <fstream>
#include <thread>

#include "platform/wayland/InstanceSocket.h"
#include "support/TempDir.h"

namespace lumetra::wayland {
namespace {

TEST(InstanceSocket, PathIsInTheRuntimeFolderNamedAfterTheDisplay) {
    struct Case {
        const char* runtime;
        const char* display;
        const char* path;
    };
    const Case cases[] = {
        {"/run/user/1000", "wayland-1", "/run/user/1000/lumetra-wayland-1.socket"},
        {"/run/user/1000/", "wayland-1", "/run/user/1000/lumetra-wayland-1.socket"},
        {"/run/user/1000", "", "/run/user/1000/lumetra-wayland-0.socket"},
        // An absolute display path counts by its last part; odd characters cannot make the
        // name reach another folder.
        {"/run/user/1000", "/tmp/other/wayland-5", "/run/user/1000/lumetra-wayland-5.socket"},
        {"/run/user/1000", "a b$c", "/run/user/1000/lumetra-a_b_c.socket"},
        {"/run/user/1000", "..", "/run/user/1000/lumetra-wayland.socket"},
        // No runtime folder, or a relative one: no socket.
        {"", "wayland-1", ""},
        {"run/user", "wayland-1", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.runtime) + " " + c.display);
        EXPECT_EQ(InstanceSocketPath(c.runtime, c.display), c.path);
    }
}

class InstanceSocketTest : public ::testing::Test {
protected:
    test::TempDir dir;
    std::string path = dir / "lumetra-wayland-1.socket";

    // Sends on another thread (the player's end answers from this one) and returns the result.
    bool SendWhileTaking(InstanceListener& listener, PlayerMessage message,
                         std::optional<PlayerMessage>* taken, std::string* error) {
        bool sent = false;
        std::thread sender([&] { sent = SendInstanceMessage(path, message, error); });
        for (int i = 0; i < 200 && !*taken; ++i) {
            *taken = listener.Take();
            if (!*taken) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        }
        sender.join();
        return sent;
    }
};

TEST_F(InstanceSocketTest, EveryMessageArrivesAndIsAnswered) {
    InstanceListener listener;
    std::string error;
    ASSERT_TRUE(listener.Listen(path, &error)) << error;
    struct stat info {};
    ASSERT_EQ(lstat(path.c_str(), &info), 0);
    EXPECT_EQ(info.st_mode & 077, 0u) << "only the user may connect";
    EXPECT_FALSE(listener.Take()) << "nobody sent anything";
    for (PlayerMessage message : {PlayerMessage::Suspend, PlayerMessage::Resume, PlayerMessage::Close}) {
        SCOPED_TRACE(static_cast<long>(message));
        std::optional<PlayerMessage> taken;
        EXPECT_TRUE(SendWhileTaking(listener, message, &taken, &error)) << error;
        EXPECT_EQ(taken, message);
    }
}

TEST_F(InstanceSocketTest, WithoutAPlayerTheSenderIsToldSo) {
    std::string error;
    EXPECT_FALSE(SendInstanceMessage(path, PlayerMessage::Close, &error));
    EXPECT_EQ(error, "no player is running on this Wayland desktop");
    EXPECT_FALSE(SendInstanceMessage("", PlayerMessage::Close, &error));
    EXPECT_NE(error.find("XDG_RUNTIME_DIR"), std::string::npos) << error;
}

TEST_F(InstanceSocketTest, ASocketLeftBehindIsTakenOverAndOnlyOurOwnIsRemoved) {
    std::string error;
    {
        // A player killed without removing its socket.
        const int stale = socket(AF_UNIX, SOCK_STREAM, 0);
        sockaddr_un address{};
        address.sun_family = AF_UNIX;
        path.copy(address.sun_path, path.size());
        ASSERT_EQ(bind(stale, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        close(stale);
    }
    std::optional<InstanceListener> first(std::in_place);
    ASSERT_TRUE(first->Listen(path, &error)) << error;
    std::optional<PlayerMessage> taken;
    EXPECT_TRUE(SendWhileTaking(*first, PlayerMessage::Resume, &taken, &error)) << error;
    {
        // A newer player takes over while the first is still leaving; the first, ending
        // then, leaves the newer one's socket alone.
        InstanceListener second;
        ASSERT_TRUE(second.Listen(path, &error)) << error;
        first.reset();
        EXPECT_TRUE(std::filesystem::exists(path)) << "the first player removed the second's socket";
        taken.reset();
        EXPECT_TRUE(SendWhileTaking(second, PlayerMessage::Suspend, &taken, &error)) << error;
        EXPECT_EQ(taken, PlayerMessage::Suspend);
    }
    EXPECT_FALSE(std::filesystem::exists(path)) << "the player's own socket goes with it";
}

TEST_F(InstanceSocketTest, AFileThatIsNotASocketIsLeftAlone) {
    std::ofstream(path) << "somebody's file";
    InstanceListener listener;
    std::string error;
    EXPECT_FALSE(listener.Listen(path, &error));
    EXPECT_NE(error.find("not a socket"), std::string::npos) << error;
    std::ifstream in(path);
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(in), {}), "somebody's file");
}

TEST_F(InstanceSocketTest, SilentOrUnknownSendersAreDroppedWithoutHangingThePlayer) {
    InstanceListener listener;
    std::string error;
    ASSERT_TRUE(listener.Listen(path, &error)) << error;
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    path.copy(address.sun_path, path.size());
    for (const char* said : {"", "quit\n", "close", "suspendsuspendsuspend\n"}) {
        SCOPED_TRACE(said);
        const int fd = socket(AF_UNIX, SOCK_STREAM, 0);
        ASSERT_EQ(connect(fd, reinterpret_cast<const sockaddr*>(&address), sizeof address), 0);
        ASSERT_EQ(write(fd, said, std::strlen(said)), static_cast<ssize_t>(std::strlen(said)));
        const auto before = std::chrono::steady_clock::now();
        EXPECT_FALSE(listener.Take());
        EXPECT_LT(std::chrono::steady_clock::now() - before, std::chrono::seconds(1));
        close(fd);
    }
    // The listener still works.
    std::optional<PlayerMessage> taken;
    EXPECT_TRUE(SendWhileTaking(listener, PlayerMessage::Close, &taken, &error)) << error;
    EXPECT_EQ(taken, PlayerMessage::Close);
}

}  // namespace
}  // namespace lumetra::wayland
