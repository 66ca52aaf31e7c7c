// The music playlist: the files it plays from, the private folder for carried files, the
// cursor rules, and (on the loopback device) real ends of files advancing it.

#include <gtest/gtest.h>

#include <deque>
#include <fstream>

#include "platform/audio/AudioTestSupport.h"
#include "sound/MusicPlaylist.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;

// Records what it is asked to play; refuses files whose name starts with "bad".
class RecordingPlayer : public audio::MusicPlayer {
public:
    explicit RecordingPlayer(audio::MusicPlayer* inner = nullptr) : inner_(inner) {}
    bool Play(const fs::path& file) override {
        played.push_back(file.filename().string());
        if (inner_) return inner_->Play(file);
        events.clear();
        return file.filename().string().rfind("bad", 0) != 0;
    }
    void Stop() override {}
    void SetVolume(uint32_t volume, bool mute) override {
        volumes.push_back(mute ? -1 : static_cast<int>(volume));
        if (inner_) inner_->SetVolume(volume, mute);
    }
    void Update() override {
        if (inner_) inner_->Update();
    }
    int NextEvent() override {
        if (inner_) return inner_->NextEvent();
        if (events.empty()) return audio::kNoMusicEvent;
        const int code = events.front();
        events.pop_front();
        return code;
    }
    std::vector<std::string> played;
    std::vector<int> volumes;
    std::deque<int> events;

private:
    audio::MusicPlayer* inner_;
};

std::string Utf8(const fs::path& path) {
    const std::u8string text = path.u8string();
    return {text.begin(), text.end()};
}

// A music file of the document, stored under `path` (a file of this system or a stored name).
std::shared_ptr<DS_AudioFile> Audio(const fs::path& path, test::Bytes bytes = {}) {
    auto audio = std::make_shared<DS_AudioFile>();
    audio->title = Utf8ToUtf16("title of " + Utf8(path));
    audio->file = {std::move(bytes), Utf8ToUtf16(Utf8(path))};
    return audio;
}

// Points the temporary directory at a scratch folder for the life of the object.
class TempDirOverride {
public:
    explicit TempDirOverride(const fs::path& dir) : variable_(kVariable, dir.string()) {}

private:
#ifdef _WIN32
    static constexpr const char* kVariable = "TMP";  // the first that GetTempPath reads
#else
    static constexpr const char* kVariable = "TMPDIR";
#endif
    test::ScopedEnv variable_;
};

class MusicPlaylistTest : public ::testing::Test {
protected:
    fs::path Existing(const std::string& name) {
        std::ofstream(scratch.path / name) << "music";
        return scratch.path / name;
    }
    test::ScratchDir scratch;
    RecordingPlayer player;
};

TEST_F(MusicPlaylistTest, PlaysInDocumentOrderAndStartsOver) {
    std::vector<std::shared_ptr<DS_AudioFile>> audio = {
        Audio(Existing("a.mp3")), Audio(Existing("b.ogg")), Audio(Existing("c.wav"))};
    MusicPlaylist playlist(player);
    playlist.Prepare(audio);
    playlist.Start();
    EXPECT_EQ(player.volumes, std::vector<int>{-1});  // silent until the settings apply
    EXPECT_EQ(playlist.Cursor(), 1u);
    for (int i = 0; i < 4; ++i) {
        player.events.push_back(audio::kMusicComplete);
        playlist.FrameMove();
    }
    EXPECT_EQ(player.played,
              (std::vector<std::string>{"a.mp3", "b.ogg", "c.wav", "a.mp3", "b.ogg"}));
    EXPECT_EQ(playlist.Cursor(), 2u);
    playlist.FrameMove();  // no event: nothing changes
    EXPECT_EQ(player.played.size(), 5u);
}

TEST_F(MusicPlaylistTest, ASingleFileRepeatsAndNoFilesPlayNothing) {
    std::vector<std::shared_ptr<DS_AudioFile>> one = {Audio(Existing("a.mp3"))};
    MusicPlaylist playlist(player);
    playlist.Prepare(one);
    playlist.Start();
    for (int i = 0; i < 2; ++i) {
        player.events.push_back(audio::kMusicComplete);
        playlist.FrameMove();
    }
    EXPECT_EQ(player.played, (std::vector<std::string>{"a.mp3", "a.mp3", "a.mp3"}));
    EXPECT_EQ(playlist.Cursor(), 0u);

    std::vector<std::shared_ptr<DS_AudioFile>> none;
    RecordingPlayer idle;
    MusicPlaylist empty(idle);
    empty.Prepare(none);
    empty.Start();
    empty.FrameMove();
    EXPECT_TRUE(idle.played.empty());
}

TEST_F(MusicPlaylistTest, AStoredPathThatExistsIsPlayedAndItsBytesDropped) {
    const fs::path stored = Existing("theme.mp3");
    std::vector<std::shared_ptr<DS_AudioFile>> audio = {Audio(stored, {1, 2, 3})};
    MusicPlaylist playlist(player);
    playlist.Prepare(audio);
    EXPECT_EQ(playlist.Files()[0], stored);
    EXPECT_TRUE(audio[0]->file.bytes.empty());
    EXPECT_TRUE(playlist.Folder().Path().empty());  // nothing written
    playlist.Start();
    EXPECT_EQ(player.played, std::vector<std::string>{"theme.mp3"});
}

TEST_F(MusicPlaylistTest, CarriedFilesGoOnlyIntoThePrivateFolderUnderSafeNames) {
    const fs::path temp = scratch.path / "tmp";
    fs::create_directory(temp);
    TempDirOverride override(temp);
    test::DiagnosticLog log;
    const test::Bytes bytes = {'I', 'D', '3', 4};
    std::vector<std::shared_ptr<DS_AudioFile>> audio = {
        Audio("C:\\Music\\song.mp3", bytes),
        Audio("..\\..\\x", bytes),
        Audio("a/../../x", bytes),
        Audio("", bytes),
        Audio(".", bytes),
        Audio("C:\\Music\\..", bytes),
        Audio("C:\\Music\\", bytes),
        Audio(scratch.path, bytes),           // a directory, not a file: written instead
        Audio("/dev/null"),                   // not a regular file, nothing carried
        Audio("C:\\Music\\gone.mp3"),         // neither carried nor present
    };
    {
        MusicPlaylist playlist(player);
        playlist.Prepare(audio);
        const fs::path folder = playlist.Folder().Path();
        ASSERT_EQ(folder.parent_path(), temp);
#ifndef _WIN32
        // Windows has no permission bits: the folder is the user's through the ACL of the
        // temporary directory, and held open so that it cannot be swapped.
        EXPECT_EQ(fs::status(folder).permissions(), fs::perms::owner_all);
#endif

        const std::vector<std::string> expected = {
            "song.mp3", "x", "2-x", "", "", "", "", scratch.path.filename().string(), "", ""};
        ASSERT_EQ(playlist.Files().size(), expected.size());
        for (size_t i = 0; i < expected.size(); ++i) {
            SCOPED_TRACE(i);
            const fs::path& file = playlist.Files()[i];
            if (expected[i].empty()) {
                EXPECT_TRUE(file.empty());
            } else {
                EXPECT_EQ(file, folder / expected[i]);
                EXPECT_EQ(audio[i]->file.name, Utf8ToUtf16(Utf8(file)));
                std::ifstream in(file, std::ios::binary);
                EXPECT_EQ(test::Bytes(std::istreambuf_iterator<char>(in), {}), bytes);
            }
            EXPECT_TRUE(audio[i]->file.bytes.empty());
        }
        EXPECT_EQ(log.lines.size(), 6u);  // one for each file passed over

        // Every file written lies in the private folder.
        for (const auto& entry : fs::recursive_directory_iterator(temp)) {
            if (entry.is_regular_file()) {
                EXPECT_EQ(entry.path().parent_path(), folder);
            }
        }
        EXPECT_FALSE(fs::exists(scratch.path / "x"));
        EXPECT_FALSE(fs::exists(temp / "x"));

        playlist.Start();
        EXPECT_EQ(player.played, std::vector<std::string>{"song.mp3"});
    }
    EXPECT_TRUE(fs::is_empty(temp));  // the folder went with the playlist
}

TEST_F(MusicPlaylistTest, FilesThatCannotBePlayedArePassedOverOnce) {
    std::vector<std::shared_ptr<DS_AudioFile>> audio = {Audio(Existing("bad.mp3")),
                                                        Audio(Existing("good.mp3"))};
    MusicPlaylist playlist(player);
    playlist.Prepare(audio);
    playlist.Start();
    for (int i = 0; i < 2; ++i) {
        player.events.push_back(audio::kMusicComplete);
        playlist.FrameMove();
    }
    EXPECT_EQ(player.played,
              (std::vector<std::string>{"bad.mp3", "good.mp3", "good.mp3", "good.mp3"}));

    // Nothing playable: one try each, then silence.
    std::vector<std::shared_ptr<DS_AudioFile>> bad = {Audio(Existing("bad1.mp3")),
                                                      Audio(Existing("bad2.mp3"))};
    RecordingPlayer other;
    MusicPlaylist none(other);
    none.Prepare(bad);
    none.Start();
    other.events.push_back(audio::kMusicComplete);
    none.FrameMove();
    EXPECT_EQ(other.played.size(), 2u);
}

TEST(MusicPlaylistLoopback, EndsOfFilesAdvanceThePlaylistOnTheFrameLoop) {
    auto device = audio::OpenLoopbackSoundDevice(48000);
    ASSERT_NE(device, nullptr);
    test::ScratchDir scratch;
    TempDirOverride override(scratch.path);
    RecordingPlayer player(&device->Music());
    std::vector<std::shared_ptr<DS_AudioFile>> audio = {
        Audio("C:\\m\\one.wav", test::MonoWav(0.3, 48000, 0.5)),
        Audio("C:\\m\\two.wav", test::MonoWav(0.2, 48000, 0.25)),
        Audio("C:\\m\\bad.wav", {'n', 'o', 'p', 'e'})};
    test::DiagnosticLog log;
    MusicPlaylist playlist(player);
    playlist.Prepare(audio);
    playlist.Start();
    player.SetVolume(100, false);
    for (int frame = 0; frame < 72; ++frame) {  // 1.2 s at 60 frames a second
        test::Render(*device, 1.0 / 60);
        playlist.FrameMove();
    }
    // one 0.3 s, two 0.2 s, (bad passed over), one, two, one: the sixth play at about 1.0 s.
    EXPECT_EQ(player.played, (std::vector<std::string>{"one.wav", "two.wav", "bad.wav", "one.wav",
                                                       "two.wav", "one.wav"}));
    EXPECT_EQ(log.lines.size(), 1u);
}

}  // namespace
}  // namespace lumetra
