/*
 * Formats each sound problem as one prefixed line and passes it to a replaceable sink, or writes
 * it to stderr when no sink is set.
 */
#include "platform/audio/SoundDiagnostics.h"

#include <cstdio>
#include <utility>

namespace lumetra::audio {

namespace {
SoundDiagnosticSink& Sink() {
    static SoundDiagnosticSink sink;
    return sink;
}
}  // namespace

void ReportSoundProblem(std::string_view what, std::string_view detail) {
    std::string line = "lumetra: sound: ";
    line += what;
    if (!detail.empty()) {
        line += ": ";
        line += detail;
    }
    // An empty function converts to false, so clearing the sink falls back to stderr.
    if (Sink()) {
        Sink()(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
    }
}

SoundDiagnosticSink SetSoundDiagnosticSink(SoundDiagnosticSink sink) {
    return std::exchange(Sink(), std::move(sink));
}

}  // namespace lumetra::audio
