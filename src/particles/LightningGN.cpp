/*
 * Generates a branching lightning bolt, animates its brightness over a millisecond cycle and draws
 * it in two offscreen passes. PrepareObject makes the first shape, sizes the layer's render target
 * to the back buffer and gives the object three vertex arrays. Update advances `elapsed`; once it
 * passes CycleLength, Update draws a new pause and delay and a new shape, then rebuilds all quads.
 * MakeShape builds a fork plan with MakePlan and passes it to the recursive MakeBolt, which fills
 * `bolt` and adds to `nodeCount`. BuildGeometry puts glow ribbons and caps in array 0, core
 * ribbons in array 1 and end dots in array 2, colouring each quad by Brightness. Draw composites
 * arrays 1 and 2 by blend mode, then lays array 0 over them.
 */
#include "particles/LightningGN.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/FractalNoise.h"
#include "base/Random.h"
#include "particles/ShaderDrawn.h"
#include "platform/render/Effect.h"
#include "scene/ABRender.h"
#include "scene/StoredParams.h"

namespace lumetra {

namespace {

D3DXVECTOR3 Sub(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
D3DXVECTOR3 Add(const D3DXVECTOR3& a, const D3DXVECTOR3& b) { return {a.x + b.x, a.y + b.y, a.z + b.z}; }
D3DXVECTOR3 Mul(const D3DXVECTOR3& a, float k) { return {a.x * k, a.y * k, a.z * k}; }
float Length(const D3DXVECTOR3& a) { return std::sqrt(a.x * a.x + a.y * a.y + a.z * a.z); }
// A zero, infinite or NaN length gives the zero vector instead of a division, so callers get no
// NaN; {3, 4, 0} gives {0.6, 0.8, 0}.
D3DXVECTOR3 Unit(const D3DXVECTOR3& a) {
    const float l = Length(a);
    return l > 0 && std::isfinite(l) ? Mul(a, 1 / l) : D3DXVECTOR3{0, 0, 0};
}
// Non-finite components become 0, which keeps infinite or NaN stored end points out of the
// subdivision maths.
D3DXVECTOR3 Finite(const D3DXVECTOR3& v) {
    const auto f = [](float x) { return std::isfinite(x) ? x : 0.0f; };
    return {f(v.x), f(v.y), f(v.z)};
}

// Each call consumes one value of the shared ds_rand sequence, so adding or removing a call
// changes the shape a given seed makes.
float Rand01() { return static_cast<float>(ds_rand()) / static_cast<float>(kRandMax); }

// 0 … 1 to a byte: 255 at 1 and above, 0 at 0 and below (and for a value that is not a
// number), else 255 × value + 0.5 truncated.
uint32_t ToByte(float value) {
    // Written as !(value > 0) so that NaN, for which every comparison is false, lands here too;
    // 0.5 gives 127.5 + 0.5 = 128.
    if (!(value > 0)) return 0;
    if (value >= 1) return 255;
    return static_cast<uint32_t>(255 * value + 0.5f);
}

// A ribbon colour at a brightness: the colour (red in the low byte) with its alpha scaled.
D3DCOLOR VertexColour(const ColourAlpha& c, float brightness) {
    // The input has red in the low byte, but the result is packed alpha, red, green, blue from the
    // high byte down, so the channels are reordered here; alpha 255 at brightness 0.5 becomes 128
    // in the top byte.
    const uint32_t v = c.colour.value;
    const float r = static_cast<float>(v & 0xFF) / 255.0f, g = static_cast<float>((v >> 8) & 0xFF) / 255.0f,
                b = static_cast<float>((v >> 16) & 0xFF) / 255.0f;
    const float a = static_cast<float>(c.Alpha()) * brightness / 255.0f;
    return (ToByte(a) << 24) | (ToByte(r) << 16) | (ToByte(g) << 8) | ToByte(b);
}

// Keeps the colour and zeroes alpha, so a cap fades from the lit node to a transparent tip.
D3DCOLOR WithoutAlpha(D3DCOLOR c) { return c & 0x00FFFFFFu; }

// Counts bolts and nodes of a shape, forks included.
void Count(const std::vector<DS_LightningGN::BoltNode>& bolt, uint32_t& ends, uint32_t& segments) {
    // A bolt of fewer than two nodes counts nothing and its forks are not visited; write in
    // BuildGeometry skips the same bolts, so these counts match the quads it writes.
    if (bolt.size() < 2) return;
    ends += 2;
    segments += static_cast<uint32_t>(bolt.size() - 1);
    for (const auto& node : bolt) Count(node.fork, ends, segments);
}

// The nodes a bolt of `levels` subdivisions has after the corner cutting.
size_t NodesOfBolt(int levels) {
    // Subdivision turns P points into 2P − 1, starting from 2, and corner cutting turns P into 2P
    // − 2; levels 3 gives 9 points and 16 nodes, and a negative level count acts as 0, giving 2
    // nodes.
    const size_t before = (size_t{1} << std::max(levels, 0)) + 1;
    return 2 * before - 2;
}

// One cursor per vertex array, four vertices a quad; a quad is dropped when its array is not
// locked or already holds `limits` quads, so `counts` ends as the number actually written.
struct QuadWriter {
    DX_V::PCT* vertices[3] = {nullptr, nullptr, nullptr};
    uint32_t counts[3] = {0, 0, 0};
    uint32_t limits[3] = {0, 0, 0};

    // Writes a quad whose four corners are lower-left, upper-left, lower-right, upper-right.
    void Quad(int array, const DX_V::PCT (&q)[4]) {
        if (!vertices[array] || counts[array] >= limits[array]) return;
        std::copy(q, q + 4, vertices[array] + 4 * counts[array]);
        ++counts[array];
    }
};

}  // namespace

void DS_LightningGN::Fields(FieldVisitor& v) {
    Param(v, "glowWidth", glowWidth);
    Param(v, "levels", levels);
    Param(v, "jitter", jitter);
    Param(v, "seed", seed);
    Param(v, "branchLength", branchLength);
    Param(v, "branchAngle", branchAngle);
    Param(v, "taper", taper);
    Param(v, "forks1", forks1);
    Param(v, "forks2", forks2);
    Param(v, "forks3", forks3);
    Param(v, "growTime", growTime);
    Param(v, "fadeTime", fadeTime);
    Param(v, "flickerTime", flickerTime);
    Param(v, "pauseMin", pauseMin);
    Param(v, "pauseMax", pauseMax);
    Param(v, "delayMin", delayMin);
    Param(v, "delayMax", delayMax);
    Param(v, "flicker", flicker);
    Param(v, "coreWidth", coreWidth);
    Param(v, "varyShape", varyShape);
    BaseRecord<DS_StringGenerator>(v, *this);
}

void DS_LightningGN::ResetHook() {
    elapsed = 0;
    previousTime = 0;
}

// Brightness is dark before `delay` and after delay + grow + flicker + fade, so `pause` is the
// dark tail before the next cycle.
uint64_t DS_LightningGN::CycleLength() const {
    // Summed without wrapping: five stored times near 2³² make a long cycle, not a short one.
    return uint64_t{flickerTime.value} + fadeTime.value + growTime.value + pause + delay;
}

void DS_LightningGN::DrawPauseAndDelay() {
    // In floating point, so that a maximum below the minimum gives a value between them.
    const auto between = [](unsigned lo, unsigned hi) {
        const double r = static_cast<double>(ds_rand()) / kRandMax;
        const double value = lo + r * (static_cast<double>(hi) - lo);
        return static_cast<uint32_t>(std::clamp(value, 0.0, 4294967295.0));
    };
    pause = between(pauseMin.value, pauseMax.value);
    delay = between(delayMin.value, delayMax.value);
}

void DS_LightningGN::PrepareObject(DS_ParticlesObj& object) {
    DS_TexParticleGenerator::PrepareObject(object);
    MakeShape();
    if (scene && scene->resources && scene->device) {
        // The bolt target covers the back buffer.
        RenderTargetPair& target = scene->resources->TargetFor(guid);
        if (const auto back = scene->device->GetBackBuffer()) {
            const UINT w = back->Desc().Width, h = back->Desc().Height;
            // The target is recreated only when its size differs from the back buffer's, so
            // repeated preparation keeps an existing target.
            if (target.Width() != w || target.Height() != h) target.CreateAtSize(*scene->device, w, h);
        }
    }
    DrawPauseAndDelay();
    // BuildGeometry and Draw both do nothing when the object has fewer than these three arrays.
    object.SetArrayCount(3);
}

// With forks1 2, forks2 3 and forks3 4, four empty entries are dealt at random among three
// second-generation entries, which are then dealt among two first-generation ones; node indices
// are chosen later, in MakeBolt.
std::vector<DS_LightningGN::PlanEntry> DS_LightningGN::MakePlan() const {
    const unsigned f1 = std::min(forks1.value, kMaxForks), f2 = std::min(forks2.value, kMaxForks),
                   f3 = std::min(forks3.value, kMaxForks);
    // No first generation means no forks at all, whatever forks2 and forks3 hold.
    if (f1 == 0) return {};
    std::vector<PlanEntry> second;
    // forks3 is ignored when forks2 is 0, so the modulo below never divides by zero.
    if (f2 != 0) {
        second.resize(f2);
        for (unsigned i = 0; i < f3; ++i) second[static_cast<unsigned>(ds_rand()) % f2].plan.push_back({});
    }
    std::vector<PlanEntry> first(f1);
    for (const PlanEntry& entry : second) first[static_cast<unsigned>(ds_rand()) % f1].plan.push_back(entry);
    return first;
}

void DS_LightningGN::MakeShape() {
    // Reseeding gives the same sequence of ds_rand values, so the same stored values make the same
    // bolt.
    if (varyShape.value == 0) ds_srand(seed.value);
    bolt.clear();
    // Restarted because MakeBolt adds to it and checks each fork against kMaxNodes.
    nodeCount = 0;
    std::vector<PlanEntry> plan = MakePlan();
    MakeBolt(Finite(start.value), Finite(end.value), bolt,
             static_cast<int>(std::min(levels.value, kMaxLevels)), 1.0f, plan, 1.0f);
}

void DS_LightningGN::MakeBolt(const D3DXVECTOR3& a, const D3DXVECTOR3& b, std::vector<BoltNode>& list,
                              int g, float h, std::vector<PlanEntry>& plan, float s) {
    // A non-finite jitter is treated as 0, giving an undisplaced bolt.
    const float j = std::isfinite(jitter.result) ? jitter.result : 0.0f;
    std::vector<D3DXVECTOR3> points{a, b};
    // Each pass puts a midpoint between every neighbouring pair and pushes it along n, the segment
    // turned a quarter in the xy plane, by Rand01() × jitter on a random side; the shift is thus a
    // fraction of the segment's xy length, z is never displaced, and 2 points become 3, then 5.
    for (int pass = 0; pass < g; ++pass) {
        std::vector<D3DXVECTOR3> next;
        next.reserve(2 * points.size() - 1);
        for (size_t i = 0; i + 1 < points.size(); ++i) {
            const D3DXVECTOR3& p = points[i];
            const D3DXVECTOR3& q = points[i + 1];
            const D3DXVECTOR3 d = Sub(q, p);
            const D3DXVECTOR3 n{d.y, -d.x, 0};
            const float amount = Rand01() * j;
            const float sign = (ds_rand() & 1) ? -1.0f : 1.0f;
            next.push_back(p);
            next.push_back(Add(Mul(Add(p, q), 0.5f), Mul(n, sign * amount)));
        }
        next.push_back(points.back());
        points = std::move(next);
    }
    // Corner cutting: each node moves to two thirds of the way from the one before it (as it
    // was), and every segment after the first gains a node at one third of the way back.
    std::vector<D3DXVECTOR3> cut;
    cut.reserve(2 * points.size());
    // With points A, B, C the nodes are A, two thirds from A to B, two thirds from C back to B,
    // and two thirds from B to C; C itself is not a node, so the bolt stops short of b.
    cut.push_back(points[0]);
    for (size_t k = 1; k < points.size(); ++k) {
        const D3DXVECTOR3& before = points[k - 1];
        const D3DXVECTOR3& here = points[k];
        if (k >= 2) cut.push_back(Add(here, Mul(Sub(before, here), 0.67f)));
        cut.push_back(Add(before, Mul(Sub(here, before), 0.67f)));
    }
    const size_t n = cut.size();
    nodeCount += n;
    // Each plan entry at this level picks a random node; where several pick the same node only the
    // first forks, and the others, with their sub-plans, are dropped.
    for (PlanEntry& entry : plan) entry.node = static_cast<int32_t>(static_cast<unsigned>(ds_rand()) % n);
    // The first plan entry naming a node forks there.
    std::vector<int32_t> forkAt(n, -1);
    for (size_t e = 0; e < plan.size(); ++e) {
        int32_t& at = forkAt[static_cast<size_t>(plan[e].node)];
        if (at < 0) at = static_cast<int32_t>(e);
    }
    list.resize(n);
    // p is a quarter turn of the unit vector from b to a; forks lean along it on a random side.
    const D3DXVECTOR3 e = Unit(Sub(a, b));
    const D3DXVECTOR3 p{e.y, -e.x, 0};
    const float t = taper.result;
    const float angle = branchAngle.result;
    // Widths are set from the far end back: the last node gets h × taper, each step towards the
    // start adds h(1 − taper)/n, capped at 1; with h 1, taper 0.5 and 4 nodes the widths from the
    // end are 0.5, 0.625, 0.75, 0.875.
    float w = h * t;
    for (size_t i = n; i-- > 0;) {
        BoltNode& node = list[i];
        node.position = cut[i];
        node.width = w;
        // Reach runs from s at the first node to 0 at the last; n is at least 2, so n − 1 is never
        // 0.
        node.reach = s * static_cast<float>(n - 1 - i) / static_cast<float>(n - 1);
        if (forkAt[i] >= 0) {
            PlanEntry& entry = plan[static_cast<size_t>(forkAt[i])];
            const D3DXVECTOR3 v = Sub(b, node.position);
            const float l = Length(v);
            const float sign = (ds_rand() & 1) ? -1.0f : 1.0f;
            // Mixes the line to b, scaled by cos(angle), with p scaled by l·sin(angle), turning
            // the fork off that line towards a random side.
            const D3DXVECTOR3 direction =
                Add(Mul(v, std::cos(angle)), Mul(p, sign * l * std::sin(angle)));
            // The fork is between half and all of branchLength times this direction vector long.
            const float reachOut = branchLength.result * (0.5f + 0.5f * Rand01());
            const D3DXVECTOR3 forkEnd = Add(node.position, Mul(direction, reachOut));
            // A fork of no length (branch length 0, a node at the bolt's end) would have no
            // direction; one that would pass the node ceiling is not made.
            const bool fits = nodeCount + NodesOfBolt(g - 1) <= kMaxNodes;
            if (fits && Length(Sub(forkEnd, node.position)) > 0 && std::isfinite(forkEnd.x) &&
                std::isfinite(forkEnd.y)) {
                // A fork starts at the node's width and reach, so it carries on the taper and the
                // growth timing where it leaves, and follows only its entry's sub-plan.
                MakeBolt(node.position, forkEnd, node.fork, g - 1, node.width, entry.plan, node.reach);
            }
        }
        w = std::min(w + h * (1 - t) / static_cast<float>(n), 1.0f);
    }
}

float DS_LightningGN::Brightness(float x) const {
    const double e = elapsed, d = delay, grow = growTime.value, flick = flickerTime.value,
                 fade = fadeTime.value;
    // Phases in milliseconds from the cycle start: dark until delay, growing for growTime,
    // flickering for flickerTime, fading for fadeTime, then dark for the pause.
    if (e < d) return 0;
    // Tested before the fade, so a fadeTime of 0 never reaches the division below.
    if (e > d + flick + fade + grow) return 0;
    if (e > d + flick + grow) {
        // The remaining fraction is squared: halfway through the fade gives 0.25.
        const double r = 1 - (e - d - flick - grow) / fade;
        return static_cast<float>(r * r);
    }
    if (e > d + grow) {
        // The noise follows previousTime in milliseconds, not the cycle clock; for noise in −1 … 1
        // the brightness moves between 1 and 1 − flicker.
        const float noise = FractalNoise(static_cast<float>(previousTime * 1000), 75, 0.5f, 4);
        return 1 - (noise + 1) * flicker.result * 0.5f;
    }
    // Growing; a growth of no length is complete at once.
    if (grow <= 0) return 1;
    const float b = static_cast<float>((e - d) / grow);
    // b is the fraction grown; nodes with reach above 1 − b are fully lit, the rest ramp down: at
    // b 0.5, reach 0.6 gives 1, 0.4 gives 0.702 and 0.1 gives −0.198, which ToByte turns into
    // alpha 0.
    if (1 - x < b) return 1;
    return (x - 0.666f + b) * 3;
}

void DS_LightningGN::Update(double t, DS_ParticlesObj& object) {
    // Seconds between calls become milliseconds; after a reset the first Update measures from time
    // 0.
    elapsed += static_cast<float>((t - previousTime) * 1000);
    previousTime = t;
    // The clock restarts at 0, dropping the overshoot, before the new pause, delay and shape are
    // made.
    if (static_cast<double>(elapsed) > static_cast<double>(CycleLength())) {
        elapsed = 0;
        DrawPauseAndDelay();
        MakeShape();
    }
    // Rebuilt on every update because vertex colours carry the current brightness.
    BuildGeometry(object);
}

void DS_LightningGN::BuildGeometry(DS_ParticlesObj& object) {
    if (object.arrays.size() < 3) return;
    uint32_t ends = 0, segments = 0;
    Count(bolt, ends, segments);
    // Array 0 holds a glow quad per segment plus a cap at each bolt end, array 1 a core quad per
    // segment, array 2 a dot per end.
    object.EnsureQuads(0, segments + ends);
    object.EnsureQuads(1, segments);
    object.EnsureQuads(2, ends);
    QuadWriter out;
    for (int i = 0; i < 3; ++i) {
        out.limits[i] = object.quadCounts[static_cast<size_t>(i)];
        // An array with no room is not locked, and QuadWriter then drops its quads.
        out.vertices[i] = out.limits[i] ? object.LockArray(static_cast<size_t>(i)) : nullptr;
    }
    const float wg = static_cast<float>(glowWidth.value), wc = static_cast<float>(coreWidth.value);
    // The texture advance: picture 0's height ÷ width (1 without a usable picture).
    float aspect = 1;
    if (!entries.empty() && entries[0].width > 0 && entries[0].height > 0) {
        aspect = static_cast<float>(entries[0].height) / static_cast<float>(entries[0].width);
    }
    const float advanceWidth = wg > 0 ? wg : 1.0f;

    // Each side of the quad lies half the width out along that point's normal; v is 1 on the
    // normal's side and 0 on the other.
    const auto strip = [](const D3DXVECTOR3& p, const D3DXVECTOR3& np, float wp, float u0,
                          const D3DXVECTOR3& q, const D3DXVECTOR3& nq, float wq, float u1,
                          D3DCOLOR cp, D3DCOLOR cq, DX_V::PCT (&quad)[4]) {
        const D3DXVECTOR3 p1 = Add(p, Mul(np, wp / 2)), p0 = Sub(p, Mul(np, wp / 2));
        const D3DXVECTOR3 q1 = Add(q, Mul(nq, wq / 2)), q0 = Sub(q, Mul(nq, wq / 2));
        quad[0] = {p1.x, p1.y, p1.z, cp, u0, 1};
        quad[1] = {p0.x, p0.y, p0.z, cp, u0, 0};
        quad[2] = {q1.x, q1.y, q1.z, cq, u1, 1};
        quad[3] = {q0.x, q0.y, q0.z, cq, u1, 0};
    };
    const auto normalOf = [](const D3DXVECTOR3& d) { return Unit({-d.y, d.x, 0}); };

    std::function<void(const std::vector<BoltNode>&, float&)> write;
    // u is shared by reference, so a fork's texture coordinate carries on from the node it leaves
    // and the parent resumes after the fork's full length.
    write = [&](const std::vector<BoltNode>& nodes, float& u) {
        if (nodes.size() < 2) return;
        const size_t m = nodes.size() - 1;
        const BoltNode& first = nodes[0];
        const BoltNode& last = nodes[m];
        // End dots.
        for (const BoltNode* node : {&first, &last}) {
            const float half = wc * node->width / 2;
            const D3DCOLOR c = VertexColour(coreColour, Brightness(node->reach));
            const D3DXVECTOR3& at = node->position;
            const DX_V::PCT quad[4] = {{at.x - half, at.y + half, at.z, c, 0, 1},
                                       {at.x - half, at.y - half, at.z, c, 0, 0},
                                       {at.x + half, at.y + half, at.z, c, 1, 1},
                                       {at.x + half, at.y - half, at.z, c, 1, 0}};
            out.Quad(2, quad);
        }
        // The fork at the first node is written before this bolt's ribbons, and each segment's
        // quads go in after the fork at its far node, so forks precede their parent's ribbons in
        // each array.
        if (!first.fork.empty()) write(first.fork, u);
        // Each node's sides: the mean of the normals of the segments that meet there, so the
        // ribbon has no gaps.
        std::vector<D3DXVECTOR3> normals(nodes.size());
        for (size_t k = 0; k <= m; ++k) {
            const D3DXVECTOR3 before = k > 0 ? normalOf(Sub(nodes[k].position, nodes[k - 1].position)) : D3DXVECTOR3{0, 0, 0};
            const D3DXVECTOR3 after = k < m ? normalOf(Sub(nodes[k + 1].position, nodes[k].position)) : D3DXVECTOR3{0, 0, 0};
            normals[k] = k == 0 ? after : k == m ? before : Mul(Add(before, after), 0.5f);
        }
        // Start cap, reaching back from the first node.
        {
            const float w = wg * first.width;
            // The start cap reaches half the glow width back over half a texture repeat and leaves
            // u unchanged, so the first segment starts at the same u.
            const D3DXVECTOR3 back = Unit(Sub(first.position, nodes[1].position));
            const D3DXVECTOR3 tip = Add(first.position, Mul(back, w / 2));
            const D3DCOLOR lit = VertexColour(glowColour, Brightness(first.reach));
            DX_V::PCT quad[4];
            strip(first.position, normals[0], w, u, tip, normals[0], w, u + 0.5f * aspect, lit,
                  WithoutAlpha(lit), quad);
            out.Quad(0, quad);
        }
        for (size_t k = 0; k < m; ++k) {
            const BoltNode& a = nodes[k];
            const BoltNode& b = nodes[k + 1];
            const float length = Length(Sub(b.position, a.position));
            // u advances by width × length ÷ glow width × aspect, keeping texture proportions as
            // the ribbon narrows: length 20 at width 1, glow width 10 and aspect 2 advance u by 4.
            const float u1 = u + b.width * length / advanceWidth * aspect;
            const float brightness = Brightness(a.reach);
            DX_V::PCT glow[4], core[4];
            const D3DCOLOR cg = VertexColour(glowColour, brightness);
            const D3DCOLOR cc = VertexColour(coreColour, brightness);
            strip(a.position, normals[k], wg * a.width, u, b.position, normals[k + 1], wg * b.width, u1, cg, cg, glow);
            strip(a.position, normals[k], wc * a.width, u, b.position, normals[k + 1], wc * b.width, u1, cc, cc, core);
            u = u1;
            if (!b.fork.empty()) write(b.fork, u);
            out.Quad(0, glow);
            out.Quad(1, core);
        }
        // End cap, reaching on from the last node.
        {
            const float w = wg * last.width;
            const D3DXVECTOR3 on = Unit(Sub(last.position, nodes[m - 1].position));
            // The end cap reaches 0.7 of the glow width past the last node and narrows to 0.7 of
            // that width there.
            const D3DXVECTOR3 tip = Add(last.position, Mul(on, 0.7f * w));
            const D3DCOLOR lit = VertexColour(glowColour, Brightness(last.reach));
            DX_V::PCT quad[4];
            strip(last.position, normals[m], w, u, tip, normals[m], 0.7f * w, u + 0.7f * aspect, lit,
                  WithoutAlpha(lit), quad);
            out.Quad(0, quad);
            u += 0.7f * aspect;
        }
    };
    float u = 0;
    write(bolt, u);
    for (size_t i = 0; i < 3; ++i) {
        if (out.vertices[i]) object.UnlockArray(i);
        // Quads not written (a lock that failed) are not drawn.
        object.quadCounts[i] = out.counts[i];
    }
}

void DS_LightningGN::Draw(DS_ABRender& render, DS_ParticlesObj& object) {
    if (!scene || !scene->resources || !loadedEffect || object.arrays.size() < 3) return;
    // The three pictures must be there, each with a texture.
    if (entries.size() < 3) return;
    for (size_t i = 0; i < 3; ++i) {
        if (!entries[i].First()) return;
    }
    Effect& effect = *loadedEffect;
    RenderTargetPair& target = scene->resources->TargetFor(guid);
    // Renders the listed arrays, each with the picture of its own index, into the layer's target
    // after clearing it to transparent black; false when the target cannot be made current.
    const auto gather = [&](std::initializer_list<size_t> arrays) {
        TargetScope into(*scene, render, target);
        if (!into.Active()) return false;
        effect.SetTechnique("BlendMask_Max");
        scene->device->Clear(0, nullptr, D3DCLEAR_TARGET, 0x00000000, 1.0f, 0);
        for (size_t i : arrays) {
            effect.SetTexture("Texture1", entries[i].First());
            DrawMeshPasses(*scene, *object.arrays[i], object.quadCounts[i], effect);
        }
        return true;
    };
    // Cores and dots go first, composited over the scene by the layer's mode; an unknown mode
    // skips that composite but the glow is still drawn.
    if (!gather({1, 2})) return;
    bool composite = true;
    switch (mode.value) {
        case kCommon:
            effect.SetTechnique("CommonTex");
            effect.SetTexture("Texture1", target.Current());
            break;
        case kScreen:
        case kColorDodge:
            effect.SetTechnique(mode.value == kScreen ? "Blend_ScreenTex" : "Blend_ColorDodgeTex");
            effect.SetTexture("Texture1", render.BackgroundTexture());
            effect.SetTexture("Texture2", target.Current());
            break;
        case kSum:
            effect.SetTechnique("Blend_SumTex");
            effect.SetTexture("Texture1", target.Current());
            break;
        default:
            composite = false;
    }
    if (composite) render.DrawQuadPasses(render.PictureQuad(), effect);
    // The glow is gathered alone into the same target, whose clear removes the cores, then drawn
    // over with CommonTex whatever the mode.
    if (!gather({0})) return;
    effect.SetTechnique("CommonTex");
    effect.SetTexture("Texture1", target.Current());
    render.DrawQuadPasses(render.PictureQuad(), effect);
}

}  // namespace lumetra
