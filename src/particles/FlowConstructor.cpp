#include "particles/FlowConstructor.h"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "base/Random.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_BoundControl::Fields(FieldVisitor& v) {
    Param(v, "mode", mode);
    Param(v, "fadeOut", fadeOut);
    Param(v, "fadeIn", fadeIn);
    Param(v, "minWait", minWait);
    Param(v, "maxWait", maxWait);
}

namespace {

constexpr const char* kEdgeNames[4] = {"top", "bottom", "left", "right"};

float Milliseconds(unsigned int ms) {
    return static_cast<float>(ms) * 0.001f;
}

D3DXVECTOR3 TurnedAxis(float x, float y, const D3DXMATRIX& m) {
    const D3DXVECTOR3 axis{x, y, 0};
    D3DXVECTOR3 out;
    D3DXVec3TransformNormal(&out, &axis, &m);
    return out;
}

}  // namespace

DS_FlowConstructor::DS_FlowConstructor() {
    for (int i = 0; i < 4; ++i) edges[i].edgeIndex = i;
    bindings_.BindValue(&DS_FlowConstructor::SetDirection, direction);
}

void DS_FlowConstructor::Fields(FieldVisitor& v) {
    const int32_t version = v.Version();
    Param(v, "direction", direction);
    Param(v, "driftAmplitude", driftAmplitude);
    Param(v, "driftRate", driftRate);
    v.Float("flowSpeed", flowSpeed);
    if (version == 2) {
        // Stored as a yes/no: along the flow or upright.
        int32_t along = orientation.value != 0 ? 1 : 0;
        v.Int("orientation", along);
        if (v.Loading()) orientation.value = along != 0 ? kAlongFlow : kUpright;
    } else if (version >= 3) {
        Param(v, "orientation", orientation);
    }
    if (version >= 4) {
        for (int i = 0; i < 4; ++i) v.Item(kEdgeNames[i], edges[i]);
    }
    BaseRecord<DS_BaseSpriteProp>(v, *this);
}

void DS_FlowConstructor::AfterLoad() { SetDirection(direction.value); }

void DS_FlowConstructor::SetDirection(unsigned int degrees) {
    const float angle = (360.0f - static_cast<float>(degrees)) * std::numbers::pi_v<float> / 180.0f;
    D3DXMatrixRotationZ(&directionMatrix, angle);
    const D3DXVECTOR3 a{flowSpeed, 0, 0}, b{0, 1, 0};
    D3DXVec3Transform(&along, &a, &directionMatrix);
    D3DXVec3Transform(&across, &b, &directionMatrix);
}

void DS_FlowConstructor::Orient(Particle& p) const {
    if (orientation.value == kAlongFlow) {
        p.right = TurnedAxis(1, 0, directionMatrix);
        p.up = TurnedAxis(0, 1, directionMatrix);
    } else if (orientation.value == kUpright) {
        p.right = {1, 0, 0};
        p.up = {0, 1, 0};
    }
}

void DS_FlowConstructor::Spawn(Particle& p) {
    // A particle placed anew is no longer held by an edge (else a drop respawned while it
    // waited outside would stay stopped where it lands).
    p.edge = -1;
    p.reappearing = false;
    p.stopped = false;
    p.edgeFade = 1;
    p.motion = {1, 1, 0};
    p.velocity = {0, 0, RandomBetween(-1, 1)};
    p.position = RandomPoint();
    SizeFromScale(p);
    Colour(p);
    Orient(p);
}

DS_FlowConstructor::Frame DS_FlowConstructor::ThisFrame() const {
    Frame f;
    f.step = step;
    f.driftAmplitude = driftAmplitude.result;
    f.alongX = along.x;
    f.alongY = along.y;
    f.acrossX = across.x;
    f.acrossY = across.y;
    f.turn = kTurnSeconds * static_cast<float>(speed.value) * 0.02f;
    f.turnLimit = f.turn * 0.999f;
    for (int edge = kTop; edge <= kRight; ++edge) {
        if (edges[edge].mode.value == DS_BoundControl::kFadeAndReappear) f.fadingEdges |= 1u << edge;
    }
    // A rate of 0 gives an infinite period: the drift never changes.
    f.driftPeriod = 1.0f / driftRate.result;
    f.time = time;
    f.orientation = orientation.value;
    f.opacity = static_cast<float>(transparency.result);
    f.rgb = VertexRgb(colour.value);
    f.pulseMin = pulseMin;
    f.pulseMax = pulseMax;
    return f;
}

template <bool kRain>
void DS_FlowConstructor::Step(Particle& p, const Frame& f) {
    const float drift = p.velocity.z * f.driftAmplitude;
    const float dx = p.scale * (f.alongX * p.motion.x + f.acrossX * drift);
    const float dy = p.scale * (f.alongY * p.motion.y + f.acrossY * drift);
    if (!p.stopped) {
        p.position.x += f.step * dx;
        p.position.y += f.step * dy;
    }
    if (p.edge == -1 && InsideArea(p)) {
        // Most particles, most frames: no edge rule acts, only the turn clock runs.
        FreeTurns(p, f);
    } else if constexpr (kRain) {
        // A drop's edge rules fade its edge fade; its pulse is its twinkle.
        const float twinkle = p.pulse;
        p.pulse = p.edgeFade;
        EdgeTurns(p, f);
        p.edgeFade = p.pulse;
        p.pulse = twinkle;
    } else {
        EdgeTurns(p, f);
    }
    if (f.orientation == kMirroredByX) {
        p.right = {std::copysign(1.0f, dx), 0, 0};
        p.up = {0, 1, 0};
    } else if (f.orientation == kFlippedByY) {
        p.right = {1, 0, 0};
        p.up = {0, std::copysign(1.0f, dy), 0};
    }
    if (f.driftPeriod < f.time - p.lastChange) {
        p.lastChange = f.time;
        if (RandomCoin()) p.velocity.z = RandomBetween(-1, 1);
    }
    if constexpr (kRain) Pulse(p, true, f.step, f.pulseMin, f.pulseMax);
    p.colour = ParticleColour(f.opacity, p, f.rgb);
}

void DS_FlowConstructor::UpdateParticle(Particle& p) {
    Step<false>(p, ThisFrame());
}

void DS_FlowConstructor::UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) {
    const Frame f = ThisFrame();
    RunRules(particles, quads, [this, &f](Particle& p) { Step<false>(p, f); });
}

void DS_FlowConstructor::FreeTurns(Particle& p, const Frame& f) {
    if (!(f.turn > 0)) return;
    // The first turn is taken without a branch: whether a frame completes a turn follows
    // each particle's own clock, which no branch predictor can guess.
    float clock = p.edgeClock + f.step;
    const float taken = std::max(0.0f, clock - f.turn);
    clock = clock >= f.turnLimit ? taken : clock;
    for (int i = 1; i < kMaxTurns && clock >= f.turnLimit; ++i) clock = std::max(0.0f, clock - f.turn);
    p.edgeClock = std::min(clock, f.turn);
}

void DS_FlowConstructor::EdgeTurns(Particle& p, const Frame& f) {
    // Bouncing and waiting follow the particle's place every frame.
    if (p.edge != -1) {
        if (!Fades(f, p.edge)) {
            Continue(p, p.edge, f.step);
            return;
        }
    } else {
        for (int edge = kTop; edge <= kRight; ++edge) {
            if (!Fades(f, edge) && EdgeStep(p, edge, f.step)) return;
        }
    }
    // Fading out, coming back and fading in take turns. A frame can take several (the
    // first frame of a slide may be 0.2 s long); beyond these the time is dropped, as the
    // frame step itself is capped.
    if (!(f.turn > 0)) return;
    p.edgeClock += f.step;
    // A frame of the default period is a turn, even when its step rounds a hair below.
    for (int i = 0; i < kMaxTurns && p.edgeClock >= f.turnLimit; ++i) {
        p.edgeClock = std::max(0.0f, p.edgeClock - f.turn);
        if (p.edge != -1) {
            Continue(p, p.edge, f.turn);  // a fading edge holds it
            continue;
        }
        for (int edge = kTop; edge <= kRight; ++edge) {
            if (Fades(f, edge) && EdgeStep(p, edge, f.turn)) break;
        }
    }
    p.edgeClock = std::min(p.edgeClock, f.turn);
}

bool DS_FlowConstructor::Leaves(const Particle& p, int edge) const {
    switch (edge) {
        case kTop:
            return GoneUp(p);
        case kBottom:
            return GoneDown(p);
        case kLeft:
            return GoneLeft(p);
        default:
            return GoneRight(p);
    }
}

bool DS_FlowConstructor::Touches(const Particle& p, int edge) const {
    switch (edge) {
        case kTop:
            return TouchesTop(p);
        case kBottom:
            return TouchesBottom(p);
        case kLeft:
            return TouchesLeft(p);
        default:
            return TouchesRight(p);
    }
}

bool DS_FlowConstructor::EdgeStep(Particle& p, int edge, float dt) {
    if (p.edge != -1) {
        if (p.edge != edge) return false;
        Continue(p, edge, dt);
        return true;
    }
    const DS_BoundControl& bound = edges[edge];
    const bool vertical = edge == kTop || edge == kBottom;
    switch (bound.mode.value) {
        case DS_BoundControl::kFadeAndReappear:
            if (!Leaves(p, edge)) return false;
            if (p.pulse <= 0) {
                // Just beyond the opposite edge, at a new place along it.
                switch (edge) {
                    case kTop:
                        p.position.y = Bottom() + p.halfHeight - 1;
                        break;
                    case kBottom:
                        p.position.y = Top() - p.halfHeight + 1;
                        break;
                    case kLeft:
                        p.position.x = Right() + p.halfWidth - 1;
                        break;
                    default:
                        p.position.x = Left() - p.halfWidth + 1;
                        break;
                }
                if (vertical) {
                    p.position.x = RandomBetween(Left(), Right());
                } else {
                    p.position.y = RandomBetween(Top(), Bottom());
                }
                p.reappearing = true;
            }
            p.edge = edge;
            return true;
        case DS_BoundControl::kBounce:
            if (!Touches(p, edge)) return false;
            (vertical ? p.motion.y : p.motion.x) *= -1;
            p.edge = edge;
            return true;
        case DS_BoundControl::kWaitAndReturn:
            if (!Leaves(p, edge)) return false;
            (vertical ? p.motion.y : p.motion.x) *= -1;
            p.resumeTime = time + RandomBetween(Milliseconds(bound.minWait.value),
                                                Milliseconds(bound.maxWait.value));
            p.stopped = true;
            p.waitClock = time;
            p.edge = edge;
            return true;
        default:
            return false;
    }
}

void DS_FlowConstructor::Continue(Particle& p, int edge, float dt) {
    const DS_BoundControl& bound = edges[edge];
    const bool vertical = edge == kTop || edge == kBottom;
    float& coordinate = vertical ? p.position.y : p.position.x;
    const float half = vertical ? p.halfHeight : p.halfWidth;
    const float low = vertical ? Top() : Left();
    const float high = vertical ? Bottom() : Right();
    switch (bound.mode.value) {
        case DS_BoundControl::kFadeAndReappear:
            if (p.reappearing) {
                p.waitClock += dt;
                if (p.resumeTime < p.waitClock) {
                    p.stopped = false;
                    if (p.pulse < 1) {
                        p.pulse =
                            bound.fadeIn.value == 0
                                ? 1.0f
                                : std::min(1.0f,
                                           p.pulse + dt * 1000.0f /
                                                         static_cast<float>(bound.fadeIn.value));
                    } else {
                        p.edge = -1;
                        p.reappearing = false;
                    }
                }
            } else if (p.pulse > 0) {
                p.pulse =
                    bound.fadeOut.value == 0
                        ? 0.0f
                        : std::max(0.0f, p.pulse - dt * 1000.0f /
                                                       static_cast<float>(bound.fadeOut.value));
            } else {
                p.edge = -1;
                p.resumeTime = time + RandomBetween(Milliseconds(bound.minWait.value),
                                                    Milliseconds(bound.maxWait.value));
                p.stopped = true;
                p.waitClock = time;
            }
            break;
        case DS_BoundControl::kBounce:
            if (high - half < coordinate) coordinate = high - half - 1;
            if (low + half > coordinate) coordinate = low + half + 1;
            if (!Touches(p, edge)) p.edge = -1;
            break;
        case DS_BoundControl::kWaitAndReturn:
            if (coordinate > high + half) coordinate = high + half - 1;
            if (low - half > coordinate) coordinate = low - half + 1;
            p.waitClock += dt;
            if (p.resumeTime >= p.waitClock) break;
            p.stopped = false;
            if (!Leaves(p, edge)) p.edge = -1;
            break;
        default:
            p.edge = -1;  // the mode changed while the edge held the particle
            break;
    }
}

DS_RainConstructor::DS_RainConstructor() {
    flowSpeed = 2000.0f;
    driftAmplitude.SetValue(0);
    direction.SetValue(270);  // recomputes the vectors with the rain's speed
    scaleMin = 0.5f;
    scaleMax = 1.0f;
    orientation.value = kAlongFlow;
    D3DXMatrixRotationZ(&tilt, 4.712389f);
}

void DS_RainConstructor::Fields(FieldVisitor& v) {
    BaseRecord<DS_FlowConstructor>(v, *this);
}

void DS_RainConstructor::Spawn(Particle& p) {
    DS_FlowConstructor::Spawn(p);
    p.pulse = RandomBetween(0, 1);
    SizeFromScale(p);
    Colour(p);
    Orient(p);
    if (orientation.value == kAlongFlow) {
        p.right = [&] {
            D3DXVECTOR3 o;
            D3DXVec3TransformNormal(&o, &p.right, &tilt);
            return o;
        }();
        p.up = [&] {
            D3DXVECTOR3 o;
            D3DXVec3TransformNormal(&o, &p.up, &tilt);
            return o;
        }();
    }
}

void DS_RainConstructor::UpdateParticle(Particle& p) {
    Step<true>(p, ThisFrame());
}

void DS_RainConstructor::UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) {
    const Frame f = ThisFrame();
    RunRules(particles, quads, [this, &f](Particle& p) { Step<true>(p, f); });
}

}  // namespace lumetra
