// Run with a driver list naming no real driver: starting the sound device gives the null
// device and one diagnostic, never a failure.

#include <gtest/gtest.h>

#include "AudioTestSupport.h"
#include "platform/audio/SoundDevice.h"

namespace lumetra::audio {
namespace {

TEST(StartSoundDevice, WithoutAnyOutputRunsSilent) {
    test::DiagnosticLog log;
    auto device = StartSoundDevice();
    ASSERT_NE(device, nullptr);
    EXPECT_TRUE(device->IsSilent());
    EXPECT_EQ(log.lines.size(), 1u);
    device->SetMasterVolume(100, false);
    device->StopOutput();
}

}  // namespace
}  // namespace lumetra::audio
