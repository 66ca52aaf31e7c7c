/*
 * Resolves each audio file of the document to a file on disk and plays those files one after
 * another through the music player. Prepare keeps exactly one entry per audio file, in input
 * order: the stored path when it names an existing regular file, else a copy written from the
 * carried bytes, else an empty path. Start and FrameMove then call PlayAtCursor, which moves a
 * wrapping cursor over those entries, skipping empty ones. Prepare must run before Start;
 * FrameMove starts the next file only when the player reports a completion event.
 */
#include "sound/MusicPlaylist.h"

#include "platform/audio/SoundDevice.h"
#include "platform/audio/SoundDiagnostics.h"

namespace lumetra {

namespace {

// The stored path when it names an existing regular file (links followed).
std::filesystem::path ExistingFile(const ds_string& storedPath) {
    // An empty name, or one holding a NUL character, counts as no file, so nothing is looked up on
    // disk for it.
    if (storedPath.empty() || storedPath.find(u'\0') != storedPath.npos) return {};
    std::filesystem::path path(Utf16ToUtf8(storedPath));
    std::error_code ec;
    // The error_code overload keeps a failed lookup from throwing; any error simply means no file.
    return std::filesystem::is_regular_file(path, ec) ? path : std::filesystem::path{};
}

}  // namespace

MusicPlaylist::MusicPlaylist(audio::MusicPlayer& player) : player_(player) {}

void MusicPlaylist::Prepare(std::vector<std::shared_ptr<DS_AudioFile>>& audioFiles) {
    files_.clear();
    for (const auto& audio : audioFiles) {
        // A null entry still gets an empty path, so positions in files_ keep matching positions in
        // audioFiles.
        std::filesystem::path file = audio ? ExistingFile(audio->file.name) : "";
        if (audio && file.empty() && !audio->file.bytes.empty()) {
            std::string error;
            if (auto written = folder_.Write(audio->file.name, audio->file.bytes, error)) {
                file = *written;
                // The stored name now points at the written copy, so a later Prepare finds it on
                // disk instead of writing it again.
                audio->file.name = Utf8ToUtf16(file.string());
            } else {
                audio::ReportSoundProblem(
                    "music file \"" + Utf16ToUtf8(audio->title) + "\" skipped", error);
            }
        } else if (audio && file.empty()) {
            audio::ReportSoundProblem("music file \"" + Utf16ToUtf8(audio->title) + "\" skipped",
                                      "no such file: " + Utf16ToUtf8(audio->file.name));
        }
        // Bytes are cleared for every non-null entry, whether it was written out, failed, or
        // already existed on disk.
        if (audio) audio->file.bytes = {};  // its bytes were written out, or are no use
        files_.push_back(std::move(file));
    }
    cursor_ = 0;
}

void MusicPlaylist::Start() {
    player_.SetVolume(0, true);
    cursor_ = 0;
    PlayAtCursor();
}

void MusicPlaylist::FrameMove() {
    player_.Update();
    // All pending events are drained each frame; only a completion starts the next file, and other
    // codes are ignored.
    for (int code = player_.NextEvent(); code != audio::kNoMusicEvent; code = player_.NextEvent()) {
        if (code == audio::kMusicComplete) PlayAtCursor();
    }
}

void MusicPlaylist::PlayAtCursor() {
    // At most one pass over the list: with only empty or failing entries the loop ends without
    // playing, and with no entries it never reaches the modulo by zero. Example with 3 files,
    // cursor 2 and entry 2 empty: entry 2 is skipped, entry 0 plays and the cursor ends at 1. With
    // a single file the cursor stays 0, so that file repeats.
    for (size_t tries = 0; tries < files_.size(); ++tries) {
        const size_t index = cursor_;
        cursor_ = (cursor_ + 1) % files_.size();
        if (files_[index].empty()) continue;
        if (player_.Play(files_[index])) return;
        files_[index].clear();  // the player has said why; not tried again
    }
}

}  // namespace lumetra
