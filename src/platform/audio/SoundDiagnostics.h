#pragma once
// One line on stderr for a sound problem that leaves something silent: a device that will not
// open, a sound layer whose file cannot be used, a music file that cannot be played. Each
// is reported once, where it is found, never per frame. Tests redirect the lines.

#include <functional>
#include <string>
#include <string_view>

namespace lumetra::audio {

void ReportSoundProblem(std::string_view what, std::string_view detail);

// Sends the lines to `sink` instead of stderr (an empty function restores stderr); returns
// the previous sink.
using SoundDiagnosticSink = std::function<void(const std::string& line)>;
SoundDiagnosticSink SetSoundDiagnosticSink(SoundDiagnosticSink sink);

}  // namespace lumetra::audio
