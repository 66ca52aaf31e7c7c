#pragma once
// Scaled parameters: an unsigned value (what the document stores and the user edits) with a
// derived `result` = T(offset + scale × value), computed in float. The parameter is its own
// control, attached after its undo control, so every SetValue recomputes the result before
// bound controls are told.
//
// Configuration: set `scale` and `offset` (or construct with them), then assign the value.
// Changing `scale` or `offset` alone does not recompute the result until the next change of
// value or an explicit OnChange.

#include <concepts>
#include <cstdint>
#include <type_traits>

#include "base/Types.h"
#include "params/MediaParamT.h"

namespace lumetra {

template <class T>
class UINTSclaleTo : public MediaParamT<unsigned int>,
                     public MediaControlT<MediaParamT<unsigned int>> {
public:
    using Control = MediaControlT<MediaParamT<unsigned int>>;

    UINTSclaleTo() : Control(this) { AttachSelf(); }
    UINTSclaleTo(float initialScale, float initialOffset, unsigned int initialValue = 0)
        : MediaParamT<unsigned int>(initialValue),
          Control(this),
          scale(initialScale),
          offset(initialOffset) {
        AttachSelf();
    }
    // The copy watches itself, not the original, and keeps the original's result.
    UINTSclaleTo(const UINTSclaleTo& other)
        : MediaParamT<unsigned int>(other),
          Control(this),
          result(other.result),
          scale(other.scale),
          offset(other.offset) {
        Attach(this);
    }
    UINTSclaleTo& operator=(const UINTSclaleTo& other) {
        result = other.result;
        scale = other.scale;
        offset = other.offset;
        Assign(other);
        return *this;
    }

    void OnChange(MediaControl*) override { result = Convert(offset + scale * float(value)); }

    T result{};
    float scale = 1.0f;
    float offset = 0.0f;

private:
    void AttachSelf() {
        Attach(this);
        OnChange(nullptr);
    }

    // Integer results keep the low bits of the truncated sum (so a transparency above 100
    // wraps around); TruncToInt32 keeps the conversion defined for any stored value.
    static T Convert(float sum) {
        if constexpr (std::floating_point<T>) {
            return static_cast<T>(sum);
        } else {
            static_assert(std::is_unsigned_v<T>, "integer results wrap modulo their width");
            return static_cast<T>(static_cast<uint32_t>(TruncToInt32(sum)));
        }
    }
};

// A scaled parameter with a float result; the stored value type is the template argument.
template <class T>
class MediaFloat : public UINTSclaleTo<float> {
    static_assert(std::same_as<T, unsigned int>, "only unsigned values are stored");

public:
    using UINTSclaleTo<float>::UINTSclaleTo;
};

// A speed: the scaled result is a rate, and AdvanceClock integrates it over time.
class MediaSpeedParam : public UINTSclaleTo<float> {
public:
    using UINTSclaleTo<float>::UINTSclaleTo;

    static constexpr float kMaxStep = 0.2f;

    // Moves `phase` on by the time since the last call (at most kMaxStep seconds) times the
    // speed. A time earlier than the last one restarts the clock there.
    void AdvanceClock(double t);

    float step = 0.0f;
    double phase = 0.0;
    double lastTime = 0.0;
};

}  // namespace lumetra
