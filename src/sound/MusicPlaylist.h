#pragma once
// The slide show's music: its audio files played one after the other, in document order,
// starting over after the last; a single file repeats. Files the document carries are
// played from copies in a private folder, unless their stored path names an existing
// regular file. A file that cannot be played is reported once and passed over from then on.
//
// The player prepares and starts the playlist after preparing the slides, applies the
// user's music volume through the music player, and calls FrameMove once a frame: the end
// of a file is noticed there, on the frame loop, and the next file started.

#include <filesystem>
#include <memory>
#include <vector>

#include "scene/AudioFile.h"
#include "sound/MusicFolder.h"

namespace lumetra {

namespace audio {
class MusicPlayer;
}

class MusicPlaylist {
public:
    explicit MusicPlaylist(audio::MusicPlayer& player);

    // Finds the file each audio file plays from, writing carried bytes to the private folder
    // when needed; the carried bytes are then dropped and the audio file's path is the file
    // played.
    void Prepare(std::vector<std::shared_ptr<DS_AudioFile>>& audioFiles);
    // Silences the music (until the user's volume is applied) and plays the first file.
    void Start();
    // Feeds the music stream; when a file has ended, plays the next.
    void FrameMove();

    // The next file to play.
    size_t Cursor() const { return cursor_; }
    // The file each audio file plays from; empty for one that cannot be played.
    const std::vector<std::filesystem::path>& Files() const { return files_; }
    const MusicFolder& Folder() const { return folder_; }

private:
    void PlayAtCursor();

    audio::MusicPlayer& player_;
    MusicFolder folder_;
    std::vector<std::filesystem::path> files_;
    size_t cursor_ = 0;
};

}  // namespace lumetra
