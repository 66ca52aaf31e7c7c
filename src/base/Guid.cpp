/*
 * Builds random version 4 GUID text from two 64-bit draws, taken under a mutex from a generator
 * seeded once from std::random_device.
 */
#include "base/Guid.h"

#include <mutex>
#include <random>

namespace lumetra {

ds_string NewGuidText() {
    static std::mutex mutex;
    static std::mt19937_64 generator{std::random_device{}()};
    uint64_t high, low;
    {
        std::lock_guard lock(mutex);
        high = generator();
        low = generator();
    }
    // A random (version 4, variant 1) GUID.
    high = (high & ~uint64_t{0xF000}) | 0x4000;
    // The top two bits of low become binary 10 (the variant), and the nibble at bits 12..15 of
    // high becomes 4.
    low = (low & ~(uint64_t{0xC} << 60)) | (uint64_t{0x8} << 60);
    static constexpr char16_t kHex[] = u"0123456789ABCDEF";
    ds_string text = u"{";
    const auto put = [&](uint64_t value, int digits) {
        for (int i = digits - 1; i >= 0; --i) text += kHex[(value >> (4 * i)) & 0xF];
    };
    // Groups of 8, 4, 4, 4 and 12 hex digits from bits 63..32, 31..16 and 15..0 of high, then
    // 63..48 and 47..0 of low.
    put(high >> 32, 8);
    text += u'-';
    put(high >> 16, 4);
    text += u'-';
    put(high, 4);
    text += u'-';
    put(low >> 48, 4);
    text += u'-';
    put(low, 12);
    text += u'}';
    return text;
}

}  // namespace lumetra
