/*
 * Supplies the local time through a replaceable function and animates the clock's frames with it.
 * AC_Static keeps the owner's rectangle edges centred on extra1 and extra2 at the owner's size,
 * and turns the size and the centre into the scale and placement matrices that its Apply combines.
 * AC_ClockArrow reads the time on every Apply and turns its hand about y.
 */
#include "objects3d/ClockHands.h"

#include <algorithm>
#include <cstdint>
#include <numbers>

#include "objects3d/ClockConstructor.h"
#include "scene/SpriteGeometry.h"

namespace lumetra {

namespace {

// The player draws on one thread, so the C runtime's shared breakdown is safe to read here.
bool SystemLocalTime(std::tm& out) {
    const std::time_t now = std::time(nullptr);
    // std::localtime returns shared storage or null, so the result is copied out at once.
    const std::tm* local = std::localtime(&now);
    if (!local) return false;
    out = *local;
    return true;
}

LocalTimeSource& Source() {
    static LocalTimeSource source = SystemLocalTime;
    return source;
}

// centre ± half, held to the int range (a huge size from a document must not wrap).
int Edge(int centre, int64_t offset) {
    const int64_t v = static_cast<int64_t>(centre) + offset;
    // E.g. a centre of 2,000,000,000 plus a half of 2,000,000,000 is 4e9 in 64 bits, held at
    // INT32_MAX.
    return static_cast<int>(std::clamp<int64_t>(v, INT32_MIN, INT32_MAX));
}

}  // namespace

LocalTimeSource SetLocalTimeSource(LocalTimeSource source) {
    LocalTimeSource previous = std::move(Source());
    Source() = source ? std::move(source) : LocalTimeSource(SystemLocalTime);
    return previous;
}

bool ReadLocalTime(std::tm& out) { return Source()(out); }

AC_Static::AC_Static(DS_ClockConstructor& owner) : controller(&owner) {
    // BindValue calls SizeChanged at once, so scale and placement are set before the first Apply.
    controls.BindValue(&AC_Static::SizeChanged, owner.size);
    controls.BindCall(&AC_Static::RectangleChanged, owner.rectangle);
    RectangleChanged();
}

void AC_Static::SizeChanged(unsigned int size) {
    RectangleChanged();
    const float s = static_cast<float>(size);
    D3DXMatrixScaling(&scale, s, s, s);
}

void AC_Static::RectangleChanged() {
    MediaRectangle& r = controller->rectangle;
    const int cx = r.extra1.value, cy = r.extra2.value;
    const int64_t half = controller->size.value / 2;
    r.left.SetValue(Edge(cx, -half));
    r.right.SetValue(Edge(cx, half));
    r.top.SetValue(Edge(cy, -half));
    r.bottom.SetValue(Edge(cy, half));
    D3DXMatrixTranslation(&placement, static_cast<float>(cx), static_cast<float>(cy), 0);
}

void AC_Static::Apply(DS_Frame& frame) { frame.world = scale * frame.local * placement; }

float AC_ClockArrow::Angle(bool hourHand, const std::tm& t) {
    // E.g. 15:30:20 gives the hour hand (3 + 0.5) × 30 = 105 degrees and the minute hand (0.333 +
    // 30) × 6 = 182 degrees.
    if (hourHand) return (static_cast<float>(t.tm_hour % 12) + t.tm_min / 60.0f) * 30.0f;
    return (t.tm_sec / 60.0f + static_cast<float>(t.tm_min)) * 6.0f;
}

void AC_ClockArrow::Apply(DS_Frame& frame) {
    std::tm now{};
    if (ReadLocalTime(now)) angle = Angle(which, now);
    D3DXMATRIX turn;
    D3DXMatrixRotationY(&turn, angle * std::numbers::pi_v<float> / 180.0f);
    frame.world = frame.local * turn;
}

}  // namespace lumetra
