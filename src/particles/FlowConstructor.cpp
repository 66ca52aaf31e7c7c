#include "particles/FlowConstructor.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <limits>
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
    Place(p);
    SizeFromScale(p);
    Colour(p);
    Orient(p);
}

void DS_FlowConstructor::Place(Particle& p) {
    // A particle placed anew is no longer held by an edge (else a drop respawned while it
    // waited outside would stay stopped where it lands).
    p.edge = -1;
    p.reappearing = false;
    p.stopped = false;
    p.edgeFade = 1;
    p.motion = {1, 1, 0};
    p.velocity = {0, 0, RandomBetween(-1, 1)};
    p.position = RandomPoint();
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
    RunLanes<false>(particles, quads);
}

void DS_FlowConstructor::LaneBlock::Load(const Particle& p, size_t j) {
    LaneBlock& k = *this;
    k.x[j] = p.position.x, k.y[j] = p.position.y, k.z[j] = p.position.z;
    k.drift[j] = p.velocity.z;
    k.motionX[j] = p.motion.x, k.motionY[j] = p.motion.y;
    k.scale[j] = p.scale;
    k.halfWidth[j] = p.halfWidth, k.halfHeight[j] = p.halfHeight;
    k.clock[j] = p.edgeClock;
    k.pulse[j] = p.pulse, k.pulseStep[j] = p.pulseStep, k.edgeFade[j] = p.edgeFade;
    k.rightX[j] = p.right.x, k.rightY[j] = p.right.y, k.rightZ[j] = p.right.z;
    k.upX[j] = p.up.x, k.upY[j] = p.up.y, k.upZ[j] = p.up.z;
    k.u0[j] = p.uRange[0], k.u1[j] = p.uRange[1], k.v0[j] = p.vRange[0], k.v1[j] = p.vRange[1];
    k.colour[j] = p.colour;
    k.lastChange[j] = p.lastChange;
    k.edge[j] = p.edge;
    k.stopped[j] = p.stopped ? 1 : 0;
    k.resumeTime[j] = p.resumeTime, k.waitClock[j] = p.waitClock;
    k.aspect[j] = p.aspect;
    k.motionZ[j] = p.motion.z, k.velocityX[j] = p.velocity.x, k.velocityY[j] = p.velocity.y;
    k.reappearing[j] = p.reappearing ? 1 : 0;
    if (shared) {
        const float frame[11] = {p.right.x, p.right.y,   p.right.z,   p.up.x,      p.up.y,    p.up.z,
                                 p.uRange[0], p.uRange[1], p.vRange[0], p.vRange[1], p.position.z};
        shared = std::memcmp(frame, sharedFrame, sizeof frame) == 0;
    }
}

void DS_FlowConstructor::LaneBlock::Share(const Particle& p) {
    const float frame[11] = {p.right.x, p.right.y,   p.right.z,   p.up.x,      p.up.y,    p.up.z,
                             p.uRange[0], p.uRange[1], p.vRange[0], p.vRange[1], p.position.z};
    std::memcpy(sharedFrame, frame, sizeof frame);
    shared = true;
}

void DS_FlowConstructor::LaneBlock::Store(Particle& p, size_t j) const {
    const LaneBlock& k = *this;
    p.position = {k.x[j], k.y[j], k.z[j]};
    p.velocity = {k.velocityX[j], k.velocityY[j], k.drift[j]};
    p.motion = {k.motionX[j], k.motionY[j], k.motionZ[j]};
    p.scale = k.scale[j];
    p.halfWidth = k.halfWidth[j], p.halfHeight = k.halfHeight[j];
    p.edgeClock = k.clock[j];
    p.pulse = k.pulse[j], p.pulseStep = k.pulseStep[j], p.edgeFade = k.edgeFade[j];
    p.right = {k.rightX[j], k.rightY[j], k.rightZ[j]};
    p.up = {k.upX[j], k.upY[j], k.upZ[j]};
    p.uRange[0] = k.u0[j], p.uRange[1] = k.u1[j], p.vRange[0] = k.v0[j], p.vRange[1] = k.v1[j];
    p.colour = k.colour[j];
    p.lastChange = k.lastChange[j];
    p.edge = k.edge[j];
    p.stopped = k.stopped[j] != 0;
    p.resumeTime = k.resumeTime[j], p.waitClock = k.waitClock[j];
    p.aspect = k.aspect[j];
    p.reappearing = k.reappearing[j] != 0;
}

void DS_FlowConstructor::SyncRecords(std::span<Particle> records) {
    if (!lanes_.current || lanes_.count != records.size()) return;
    for (size_t i = 0; i < records.size(); ++i) lanes_.Store(records[i], i);
}

namespace {

// Four particles at a time, in the compilers' vector extension (no instruction-set header:
// plain 16-byte vectors, which every x86-64 processor has). The operations are those of the
// scalar rules, one for one, so each lane's results are the scalar ones bit for bit.
typedef float F4 __attribute__((vector_size(16)));
typedef int32_t I4 __attribute__((vector_size(16)));
typedef double D2 __attribute__((vector_size(16)));
typedef int64_t L2 __attribute__((vector_size(16)));

F4 Load4(const float* p) {
    F4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
I4 Load4(const int32_t* p) {
    I4 v;
    __builtin_memcpy(&v, p, sizeof v);
    return v;
}
template <class V, class T>
void Store4(T* p, V v) {
    static_assert(sizeof(V) == 4 * sizeof(T));
    __builtin_memcpy(p, &v, sizeof v);
}
F4 Splat(float v) {
    return F4{v, v, v, v};
}
I4 Splat(int32_t v) {
    return I4{v, v, v, v};
}
// mask ? a : b, lane by lane (mask lanes all ones or all zeros).
F4 Select(I4 mask, F4 a, F4 b) {
    return (F4)((mask & (I4)a) | (~mask & (I4)b));
}
I4 Select(I4 mask, I4 a, I4 b) {
    return (mask & a) | (~mask & b);
}

}  // namespace

template <bool kRain>
size_t DS_FlowConstructor::StraightPass(LaneBlock& k, size_t m, const Frame& f, const Area& a,
                                        const LaneBlock& next, int32_t* straight,
                                        uint32_t* rest) {
    // Step's arithmetic in its order, for a particle that stays free (inside the area, or
    // across an edge that only fades while it has not wholly left) or that a fading edge
    // holds between its turns; a particle for which it is not the whole step (nor all of it
    // but its one edge turn) keeps its values. A block's lanes are whole groups of four
    // (kLaneBlock is a multiple of 4); the lanes past m are worked on and never read.
    const F4 amplitude = Splat(f.driftAmplitude), step = Splat(f.step);
    const F4 alongX = Splat(f.alongX), alongY = Splat(f.alongY);
    const F4 acrossX = Splat(f.acrossX), acrossY = Splat(f.acrossY);
    const F4 left = Splat(a.left), right = Splat(a.right), top = Splat(a.top), bottom = Splat(a.bottom);
    const F4 turn = Splat(f.turn), turnLimit = Splat(f.turnLimit), zero = Splat(0.0f);
    const I4 turns = Splat(f.turn > 0 ? -1 : 0);
    const I4 allFade = Splat(f.fadingEdges == 0xFu ? -1 : 0);
    const I4 fades0 = Splat(Fades(f, kTop) ? -1 : 0), fades1 = Splat(Fades(f, kBottom) ? -1 : 0);
    const I4 fades2 = Splat(Fades(f, kLeft) ? -1 : 0), fades3 = Splat(Fades(f, kRight) ? -1 : 0);
    const F4 pulseMin = Splat(f.pulseMin), pulseMax = Splat(f.pulseMax), opacity = Splat(f.opacity);
    const I4 rgb = Splat(static_cast<int32_t>(f.rgb)), signless = Splat(0x7FFFFFFF);
    const F4 intLow = Splat(-2147483648.0f), intHigh = Splat(2147483648.0f);
    // A period that is not finite never comes round (a drift rate of 0).
    const I4 driftDue = Splat(f.driftPeriod == std::numeric_limits<float>::infinity() ? 0 : -1);
    const D2 driftPeriod = {f.driftPeriod, f.driftPeriod}, time = {f.time, f.time};
    size_t restCount = 0;
    for (size_t j = 0; j < m; j += 4) {
        if (j % 16 == 0) {
            // The next block's line of each field read here, a line a field every sixteen
            // particles: a field of a block is a run of a few lines, too short for the
            // processor's own prefetching to catch on at 100,000 particles.
            for (const float* lane : {next.drift, next.scale, next.motionX, next.motionY, next.x,
                                      next.y, next.halfWidth, next.halfHeight, next.clock,
                                      next.pulse, next.pulseStep, next.edgeFade}) {
                __builtin_prefetch(lane + j);
            }
            __builtin_prefetch(next.stopped + j), __builtin_prefetch(next.edge + j);
            __builtin_prefetch(next.lastChange + j), __builtin_prefetch(next.lastChange + j + 8);
            __builtin_prefetch(next.colour + j);
        }
        const F4 drift = Load4(k.drift + j) * amplitude;
        const F4 scale = Load4(k.scale + j);
        const F4 dx = scale * (alongX * Load4(k.motionX + j) + acrossX * drift);
        const F4 dy = scale * (alongY * Load4(k.motionY + j) + acrossY * drift);
        const I4 moves = Load4(k.stopped + j) == 0;
        const F4 x0 = Load4(k.x + j), y0 = Load4(k.y + j);
        const F4 x = Select(moves, x0 + step * dx, x0);
        const F4 y = Select(moves, y0 + step * dy, y0);
        const F4 hw = (F4)((I4)Load4(k.halfWidth + j) & signless);
        const F4 hh = (F4)((I4)Load4(k.halfHeight + j) & signless);
        const I4 inside = (left < x - hw) & (x + hw < right) & (top < y - hh) & (y + hh < bottom);
        // Where every edge fades, a particle across an edge meets no rule until it is gone.
        const I4 gone = (left > x + hw) | (right < x - hw) | (bottom < y - hh) | (top > y + hh);
        const I4 edge = Load4(k.edge + j);
        const I4 unheld = edge == -1;
        I4 free = unheld & (inside | (allFade & ~gone));
        // FreeTurns' first turn; a frame of a second turn takes the full step.
        const F4 clock0 = Load4(k.clock + j);
        F4 c = clock0 + step;
        // The fading edges act only when a turn comes round: until then a particle they
        // hold (fading out, waiting, fading in), or one outside an area where every edge
        // fades, only moves (unless stopped) and runs its clock, as a free one does. In a
        // frame of one turn the straight pass does the same and leaves the turn's edge rule
        // (and the colour) to EdgeTurnOnLanes.
        const I4 turnDue = c >= turnLimit;
        const I4 atFadingEdge = (unheld & allFade) | ((edge == 0) & fades0) |
                                ((edge == 1) & fades1) | ((edge == 2) & fades2) |
                                ((edge == 3) & fades3);
        free |= atFadingEdge & (~turns | ~turnDue);
        I4 edgeTurn = atFadingEdge & ~free & turns & turnDue;
        const F4 over = c - turn;
        const F4 taken = Select(zero < over, over, zero);  // std::max(0, c - turn)
        c = Select(turnDue, taken, c);
        free &= ~(turns & (c >= turnLimit));
        edgeTurn &= ~(c >= turnLimit);
        const F4 clock = Select(turns, Select(turn < c, turn, c), clock0);  // std::min(c, turn)
        const F4 pulse0 = Load4(k.pulse + j);
        F4 pulse = pulse0;
        if constexpr (kRain) {
            pulse = pulse0 + step * Load4(k.pulseStep + j);
            const I4 inRange = ~(pulse < pulseMin) & ~(pulse > pulseMax);
            free &= inRange;
            edgeTurn &= inRange;
        }
        // ParticleColour.
        const F4 alpha = opacity * pulse * Load4(k.edgeFade + j);
        const F4 held = Select((alpha > intLow) & (alpha < intHigh), alpha, zero);
        const I4 colour = ((__builtin_convertvector(held, I4) & 0xFF) << 24) | rgb;
        // A new drift is drawn (if it changes at all) with the rules.
        D2 last0, last1;
        __builtin_memcpy(&last0, k.lastChange + j, sizeof last0);
        __builtin_memcpy(&last1, k.lastChange + j + 2, sizeof last1);
        const L2 due0 = driftPeriod < time - last0, due1 = driftPeriod < time - last1;
        const I4 plain = ~(driftDue & __builtin_shufflevector((I4)due0, (I4)due1, 0, 2, 4, 6));
        edgeTurn &= plain;
        const I4 done = (free | edgeTurn) & plain;
        Store4(k.x + j, Select(done, x, x0));
        Store4(k.y + j, Select(done, y, y0));
        Store4(k.clock + j, Select(done, clock, clock0));
        Store4(k.pulse + j, Select(done, pulse, pulse0));
        // The rules that follow for the others end with the colour: none reads it before.
        Store4(k.colour + j, colour);
        const I4 made = Select(edgeTurn, Splat(kEdgeTurn), done & Splat(kStraight));
        Store4(straight + j, made);
        // The others, in order, for the rules that follow.
        const I4 others = made != kStraight;
        uint64_t any[2];
        __builtin_memcpy(any, &others, sizeof any);
        if ((any[0] | any[1]) == 0) continue;
        for (size_t t = j; t < std::min(j + 4, m); ++t) {
            rest[restCount] = static_cast<uint32_t>(t);
            restCount += straight[t] == kStraight ? 0 : 1;
        }
    }
    return restCount;
}

template <bool kRain>
void DS_FlowConstructor::RunLanes(std::span<Particle> records, ParticleQuads* quads) {
    const Frame f = ThisFrame();
    AreaForFrame();
    FlowLanes& l = lanes_;
    const size_t n = records.size();
    if (!l.current || l.count != n) {
        l.count = n;
        l.blocks.resize((n + kLaneBlock - 1) / kLaneBlock);
        for (size_t i = 0; i < n; ++i) {
            if (i % kLaneBlock == 0) l.blocks[i / kLaneBlock].Share(records[i]);
            l.Load(records[i], i);
        }
        l.current = true;
    }
    const size_t written = quads ? std::min<size_t>(quads->count, n) : 0;
    const ParticleQuads q = quads ? *quads : ParticleQuads{};

    int32_t straight[kLaneBlock];
    uint32_t rest[kLaneBlock];
    for (size_t b = 0; b < l.blocks.size(); ++b) {
        LaneBlock& k = l.blocks[b];
        const size_t start = b * kLaneBlock;
        const size_t m = std::min(kLaneBlock, n - start);
        const LaneBlock& next = l.blocks[std::min(b + 1, l.blocks.size() - 1)];
        const size_t restCount = StraightPass<kRain>(k, m, f, area_, next, straight, rest);
        if (f.orientation == kMirroredByX || f.orientation == kFlippedByY) {
            const bool mirrored = f.orientation == kMirroredByX;
            k.shared = false;
            for (size_t j = 0; j < m; ++j) {
                if (!straight[j]) continue;
                const float drift = k.drift[j] * f.driftAmplitude;
                if (mirrored) {
                    const float dx = k.scale[j] * (f.alongX * k.motionX[j] + f.acrossX * drift);
                    k.rightX[j] = std::copysign(1.0f, dx), k.rightY[j] = 0, k.rightZ[j] = 0;
                    k.upX[j] = 0, k.upY[j] = 1, k.upZ[j] = 0;
                } else {
                    const float dy = k.scale[j] * (f.alongY * k.motionY[j] + f.acrossY * drift);
                    k.rightX[j] = 1, k.rightY[j] = 0, k.rightZ[j] = 0;
                    k.upX[j] = 0, k.upY[j] = std::copysign(1.0f, dy), k.upZ[j] = 0;
                }
            }
        }
        // In the particles' order, so that the random numbers are drawn in the same
        // sequence: the edge turns on the lanes, and the full rules on a particle made from
        // the lanes (the records stay untouched: read here, they cost a cache miss a
        // particle).
        for (size_t c = 0; c < restCount; ++c) {
            const size_t j = rest[c];
            if (straight[j] == kEdgeTurn) {
                EdgeTurnOnLanes<kRain>(k, j, f);
                continue;
            }
            Particle p;
            k.Store(p, j);
            Step<kRain>(p, f);
            k.Load(p, j);
        }
        const size_t quadCount = written > start ? std::min(m, written - start) : 0;
        if (quadCount > 0) {
            if (k.shared) {
                WriteQuads<true>(k, quadCount, q, q.vertices + 4 * start);
            } else {
                WriteQuads<false>(k, quadCount, q, q.vertices + 4 * start);
            }
        }
    }
}

namespace {

// Four vectors a, b, c, d as four rows: row t is (a[t], b[t], c[t], d[t]).
void Transpose(F4 a, F4 b, F4 c, F4 d, F4 (&rows)[4]) {
    const F4 ab0 = __builtin_shufflevector(a, b, 0, 4, 1, 5);
    const F4 ab1 = __builtin_shufflevector(a, b, 2, 6, 3, 7);
    const F4 cd0 = __builtin_shufflevector(c, d, 0, 4, 1, 5);
    const F4 cd1 = __builtin_shufflevector(c, d, 2, 6, 3, 7);
    rows[0] = __builtin_shufflevector(ab0, cd0, 0, 1, 4, 5);
    rows[1] = __builtin_shufflevector(ab0, cd0, 2, 3, 6, 7);
    rows[2] = __builtin_shufflevector(ab1, cd1, 0, 1, 4, 5);
    rows[3] = __builtin_shufflevector(ab1, cd1, 2, 3, 6, 7);
}

}  // namespace

template <bool kShared>
void DS_FlowConstructor::WriteQuads(const LaneBlock& k, size_t count, const ParticleQuads& q,
                                    DX_V::PCT* out) {
    // ParticleQuads::WriteQuad four particles at a time: the same operations in the same
    // order. A particle's quad is 24 words (x y z colour u v, four times), stored as six
    // 16-byte pieces, each the transpose of four of the vectors across the particles.
    static_assert(sizeof(DX_V::PCT) == 6 * sizeof(float));
    const F4 two = Splat(2.0f);
    const bool flipV = q.flipV, flipH = q.flipH, sheet = q.sheet;
    const F4 cellLeft = Splat(q.cellLeft), cellRight = Splat(q.cellRight);
    F4 frame[11];
    for (int i = 0; i < 11; ++i) frame[i] = Splat(k.sharedFrame[i]);
    const auto lane = [&](const float* values, size_t j, int shared) __attribute__((always_inline)) {
        return kShared ? frame[shared] : Load4(values + j);
    };
    const auto group = [&](size_t j, size_t lanes) __attribute__((always_inline)) {
        const F4 hw = Load4(k.halfWidth + j), hh = Load4(k.halfHeight + j);
        const F4 rx = lane(k.rightX, j, 0), ry = lane(k.rightY, j, 1), rz = lane(k.rightZ, j, 2);
        const F4 ux = lane(k.upX, j, 3), uy = lane(k.upY, j, 4), uz = lane(k.upZ, j, 5);
        const F4 ox = Load4(k.x + j) - hw * rx - hh * ux;
        const F4 oy = Load4(k.y + j) - hw * ry - hh * uy;
        const F4 oz = lane(k.z, j, 10) - hw * rz - hh * uz;
        const F4 ax = two * hw * rx, ay = two * hw * ry, az = two * hw * rz;
        const F4 dx = two * hh * ux, dy = two * hh * uy, dz = two * hh * uz;
        const F4 x0 = ox + dx, y0 = oy + dy, z0 = oz + dz;
        const F4 x2 = ox + ax + dx, y2 = oy + ay + dy, z2 = oz + az + dz;
        const F4 x3 = ox + ax, y3 = oy + ay, z3 = oz + az;
        F4 vTop = lane(k.v0, j, 8), vBottom = lane(k.v1, j, 9);
        if (flipV) std::swap(vTop, vBottom);
        F4 uLeft = sheet ? cellLeft : lane(k.u0, j, 6), uRight = sheet ? cellRight : lane(k.u1, j, 7);
        if (flipH) std::swap(uLeft, uRight);
        F4 colour;
        __builtin_memcpy(&colour, k.colour + j, sizeof colour);
        // The first two vertices of each particle, then the last two (fewer values at hand
        // at once: SSE has 16 registers).
        float* v = &out[4 * j].x;
        F4 rows[3][4];
        Transpose(x0, y0, z0, colour, rows[0]);
        Transpose(uLeft, vBottom, ox, oy, rows[1]);
        Transpose(oz, colour, uLeft, vTop, rows[2]);
        for (size_t t = 0; t < lanes; ++t) {
            Store4(v + 24 * t, rows[0][t]), Store4(v + 24 * t + 4, rows[1][t]);
            Store4(v + 24 * t + 8, rows[2][t]);
        }
        Transpose(x2, y2, z2, colour, rows[0]);
        Transpose(uRight, vBottom, x3, y3, rows[1]);
        Transpose(z3, colour, uRight, vTop, rows[2]);
        for (size_t t = 0; t < lanes; ++t) {
            Store4(v + 24 * t + 12, rows[0][t]), Store4(v + 24 * t + 16, rows[1][t]);
            Store4(v + 24 * t + 20, rows[2][t]);
        }
    };
    size_t j = 0;
    for (; j + 4 <= count; j += 4) group(j, 4);
    if (j < count) group(j, count - j);
}

template <bool kRain>
void DS_FlowConstructor::EdgeTurnOnLanes(LaneBlock& k, size_t j, const Frame& f) {
    // EdgeTurns' one turn for a particle at a fading edge, after the straight pass: Continue
    // or the first fading edge's EdgeStep, as they act on a fading edge, on the lanes.
    float& fade = kRain ? k.edgeFade[j] : k.pulse[j];
    const int32_t edge = k.edge[j];
    const float dt = f.turn;
    if (edge != -1) {
        const DS_BoundControl& bound = edges[edge];
        if (k.reappearing[j]) {
            k.waitClock[j] += dt;
            if (k.resumeTime[j] < k.waitClock[j]) {
                k.stopped[j] = 0;
                if (fade < 1) {
                    fade = bound.fadeIn.value == 0
                               ? 1.0f
                               : std::min(1.0f, fade + dt * 1000.0f /
                                                           static_cast<float>(bound.fadeIn.value));
                } else {
                    k.edge[j] = -1;
                    k.reappearing[j] = 0;
                }
            }
        } else if (fade > 0) {
            fade = bound.fadeOut.value == 0
                       ? 0.0f
                       : std::max(0.0f, fade - dt * 1000.0f / static_cast<float>(bound.fadeOut.value));
        } else {
            k.edge[j] = -1;
            k.resumeTime[j] = time + RandomBetween(Milliseconds(bound.minWait.value),
                                                   Milliseconds(bound.maxWait.value));
            k.stopped[j] = 1;
            k.waitClock[j] = time;
        }
    } else {
        // Every edge fades: the first the particle has wholly left takes it.
        const float x = k.x[j], y = k.y[j];
        const float hw = std::fabs(k.halfWidth[j]), hh = std::fabs(k.halfHeight[j]);
        const Area& a = area_;
        int32_t left = -1;
        if (a.top > y + hh) {
            left = kTop;
        } else if (a.bottom < y - hh) {
            left = kBottom;
        } else if (a.left > x + hw) {
            left = kLeft;
        } else if (a.right < x - hw) {
            left = kRight;
        }
        if (left != -1) {
            if (fade <= 0) {
                // Just beyond the opposite edge, at a new place along it.
                switch (left) {
                    case kTop:
                        k.y[j] = a.bottom + k.halfHeight[j] - 1;
                        break;
                    case kBottom:
                        k.y[j] = a.top - k.halfHeight[j] + 1;
                        break;
                    case kLeft:
                        k.x[j] = a.right + k.halfWidth[j] - 1;
                        break;
                    default:
                        k.x[j] = a.left - k.halfWidth[j] + 1;
                        break;
                }
                if (left == kTop || left == kBottom) {
                    k.x[j] = RandomBetween(a.left, a.right);
                } else {
                    k.y[j] = RandomBetween(a.top, a.bottom);
                }
                k.reappearing[j] = 1;
            }
            k.edge[j] = left;
        }
    }
    k.colour[j] = ParticleColour(f.opacity, k.pulse[j], k.edgeFade[j], f.rgb);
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
    // The flow's spawn with the twinkle drawn before the size, colour and axes are set, so
    // that each is set once.
    Place(p);
    p.pulse = RandomBetween(0, 1);
    SizeFromScale(p);
    Colour(p);
    Orient(p);
    if (orientation.value == kAlongFlow) {
        const D3DXVECTOR3 right = p.right, up = p.up;
        D3DXVec3TransformNormal(&p.right, &right, &tilt);
        D3DXVec3TransformNormal(&p.up, &up, &tilt);
    }
}

void DS_RainConstructor::UpdateParticle(Particle& p) {
    Step<true>(p, ThisFrame());
}

void DS_RainConstructor::UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) {
    RunLanes<true>(particles, quads);
}

}  // namespace lumetra
