#pragma once
// Flowing layers: sprites stream across the layer's area in one direction, drifting
// sideways, and each edge of the area decides what happens to a sprite that reaches it (fade
// out and come back on the other side after a pause, bounce, or wait outside and come back
// reversed). Rain is a flow with rain defaults: straight down, fast, drops along the fall,
// twinkling.

#include <array>
#include <vector>

#include "params/ControlSet.h"
#include "params/ScaledParams.h"
#include "particles/ParticleSystemCtrl.h"

namespace lumetra {

// The behaviour at one edge of a flow's area.
class DS_BoundControl : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_BoundControl, 1)

    enum Mode : int { kFadeAndReappear = 0, kBounce = 1, kWaitAndReturn = 2 };

    void Fields(FieldVisitor& v) override;

    int32_t edgeIndex = -1;  // 0 top, 1 bottom, 2 left, 3 right; set by the flow
    MediaParamT<int> mode{kFadeAndReappear};
    MediaParamT<unsigned int> fadeOut{0};  // milliseconds
    MediaParamT<unsigned int> fadeIn{0};
    MediaParamT<unsigned int> minWait{0};
    MediaParamT<unsigned int> maxWait{0};
};

class DS_FlowConstructor : public DS_ParticleSystemCtrl {
public:
    LUMETRA_STORED_CLASS(DS_FlowConstructor, 4)

    enum Edge : int { kTop = 0, kBottom = 1, kLeft = 2, kRight = 3 };
    enum Orientation : int { kUpright = 0, kAlongFlow = 1, kMirroredByX = 2, kFlippedByY = 3 };

    DS_FlowConstructor();
    void Fields(FieldVisitor& v) override;
    // The reader stores the direction without telling its binding: the vectors are
    // recomputed here, with the speed read alongside.
    void AfterLoad() override;

    void Spawn(Particle& p) override;
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override;
    void SyncRecords(std::span<Particle> records) override;
    void RecordsChanged() override { lanes_.current = false; }

    // The direction vectors for a direction in degrees (counter-clockwise, 0 right, 270
    // down); called when the direction changes and after loading.
    void SetDirection(unsigned int degrees);

    MediaParamT<unsigned int> direction{0};
    UINTSclaleTo<float> driftAmplitude{3.0f, 0.0f, 0};  // strength of the sideways drift
    UINTSclaleTo<float> driftRate{0.25f, 0.0f, 0};      // drift changes per unit of time
    float flowSpeed = 0;                                // pixels per unit of layer time
    MediaParamT<int> orientation{kUpright};
    std::array<DS_BoundControl, 4> edges;  // top, bottom, left, right

    D3DXVECTOR4 along, across;  // derived from direction and flow speed
    D3DXMATRIX directionMatrix;

protected:
    // What the rules read of the description, taken once a frame: the rules then run on
    // values the compiler can keep at hand instead of reloading the description's fields
    // after every write to a particle.
    struct Frame {
        float step = 0;
        float driftAmplitude = 0;
        float alongX = 0, alongY = 0, acrossX = 0, acrossY = 0;
        float turn = 0;         // layer time of one edge turn; 0 or less: no turns
        float turnLimit = 0;    // a clock this far is a turn (a frame a hair short counts)
        unsigned fadingEdges = 0;  // bit e: edge e fades out and back
        float driftPeriod = 0;  // layer time between chances of a new drift
        double time = 0;
        int orientation = kUpright;
        float opacity = 0;      // the layer's transparency as a factor of 255
        uint32_t rgb = 0;       // the vertex colour's RGB bits
        float pulseMin = 0, pulseMax = 1;
    };
    Frame ThisFrame() const;

    // A spawn's placing: edge state, motion, drift and place, drawn in that order; the
    // size, colour and axes are left to the caller.
    void Place(Particle& p);
    void Orient(Particle& p) const;
    // One frame of every particle on the lanes: see FlowLanes.
    template <bool kRain>
    void RunLanes(std::span<Particle> records, ParticleQuads* quads);
    // One frame of one particle: the flow's rules (for a rain around its own edge fade, then
    // its twinkle) and its colour.
    template <bool kRain>
    void Step(Particle& p, const Frame& f);

private:
    // The fading edges move in turns of one default frame (30 ms of real time at the layer's
    // speed) whatever the frame period, each turn a step of their rules: the time a sprite
    // spends between leaving the area and coming back, and with it the density of a rain,
    // is then a matter of time and not of frames. At the default frame period a turn is a
    // frame.
    static constexpr int kMaxTurns = 8;
    static constexpr float kTurnSeconds = 0.03f;
    // The edge rules of a particle held by an edge or not wholly inside the area.
    void EdgeTurns(Particle& p, const Frame& f);
    static bool Fades(const Frame& f, int edge) { return (f.fadingEdges >> edge & 1u) != 0; }
    // The turn clock of a free particle inside the area, where no edge rule acts.
    static void FreeTurns(Particle& p, const Frame& f);
    bool EdgeStep(Particle& p, int edge, float dt);
    void Continue(Particle& p, int edge, float dt);
    bool Leaves(const Particle& p, int edge) const;
    bool Touches(const Particle& p, int edge) const;

    // The particles' state, one array a field in blocks of kLaneBlock particles (a block's
    // fields lie together, so its passes stay in the first-level cache). The lanes are taken
    // from the records when these changed and written back when they are read. A frame runs
    // block by block: a straight pass moves every particle as a free particle moves (no edge
    // rule, no new drift, a pulse that stays in its range: no branch and no random number),
    // a particle at a fading edge included, and keeps those for which that is not the whole
    // rule as they were; then, in order, so that the random numbers are drawn as before,
    // the particles at a fading edge take their turn's edge rule on the lanes and the others
    // their full step on a particle made from the lanes; then the block's quads are written.
    static constexpr size_t kLaneBlock = 128;
    struct LaneBlock {
        float x[kLaneBlock], y[kLaneBlock], z[kLaneBlock];
        float drift[kLaneBlock], motionX[kLaneBlock], motionY[kLaneBlock], scale[kLaneBlock];
        float halfWidth[kLaneBlock], halfHeight[kLaneBlock], clock[kLaneBlock];
        float pulse[kLaneBlock], pulseStep[kLaneBlock], edgeFade[kLaneBlock];
        float rightX[kLaneBlock], rightY[kLaneBlock], rightZ[kLaneBlock];
        float upX[kLaneBlock], upY[kLaneBlock], upZ[kLaneBlock];
        float u0[kLaneBlock], u1[kLaneBlock], v0[kLaneBlock], v1[kLaneBlock];
        uint32_t colour[kLaneBlock];
        double lastChange[kLaneBlock];
        int32_t edge[kLaneBlock];
        int32_t stopped[kLaneBlock];
        // Read only by the full rules of a particle at an edge or respawned, and by the
        // records' update: never by the straight pass or the quads.
        double resumeTime[kLaneBlock], waitClock[kLaneBlock];
        float aspect[kLaneBlock], motionZ[kLaneBlock], velocityX[kLaneBlock], velocityY[kLaneBlock];
        uint8_t reappearing[kLaneBlock];
        // Where every particle of the block has the same axes, texture ranges and depth
        // (a rain along its fall, upright flows), the quads take them from here instead of
        // reading ten lanes: the lanes still hold them.
        bool shared = false;
        float sharedFrame[11] = {};  // right, up, u0, u1, v0, v1, z

        // The whole particle j from a record, or into one. A particle loaded with other
        // axes, texture ranges or depth than sharedFrame ends `shared`.
        void Load(const Particle& p, size_t j);
        void Store(Particle& p, size_t j) const;
        // Starts `shared` with p's axes, texture ranges and depth.
        void Share(const Particle& p);
    };
    struct FlowLanes {
        void Load(const Particle& p, size_t i) { blocks[i / kLaneBlock].Load(p, i % kLaneBlock); }
        void Store(Particle& p, size_t i) const { blocks[i / kLaneBlock].Store(p, i % kLaneBlock); }

        bool current = false;
        size_t count = 0;
        std::vector<LaneBlock> blocks;
    };
    // The quads of a block's first `count` particles, from out on.
    template <bool kShared>
    static void WriteQuads(const LaneBlock& k, size_t count, const ParticleQuads& q,
                           DX_V::PCT* out);
    // The straight pass of a block's first m particles: straight[j] is kStraight for a
    // particle whose straight step was its whole step, kEdgeTurn for one that still takes
    // its edge turn, 0 for one that takes the full rules; `rest` lists the particles that
    // are not kStraight in order, and their number is returned. It asks for the fields of
    // `next`, the block that follows, as it goes.
    template <bool kRain>
    static size_t StraightPass(LaneBlock& k, size_t m, const Frame& f, const Area& a,
                               const LaneBlock& next, int32_t* straight, uint32_t* rest);
    // What the straight pass made of a particle: its whole step, all of it but the edge
    // rule of its one edge turn (and its colour), or nothing.
    static constexpr int32_t kStraight = 1, kEdgeTurn = 2;
    // The edge rule of a particle's one turn at a fading edge, and its colour, after the
    // straight pass.
    template <bool kRain>
    void EdgeTurnOnLanes(LaneBlock& k, size_t j, const Frame& f);
    FlowLanes lanes_;

    ControlSet<DS_FlowConstructor> bindings_{this};
};

class DS_RainConstructor : public DS_FlowConstructor {
public:
    LUMETRA_STORED_CLASS(DS_RainConstructor, 1)

    DS_RainConstructor();
    void Fields(FieldVisitor& v) override;

    void Spawn(Particle& p) override;
    // The edge rules run on the drop's own edge fade, so the twinkle (its pulse) and the
    // fade at the edges do not disturb each other.
    void UpdateParticle(Particle& p) override;
    void UpdateParticles(std::span<Particle> particles, ParticleQuads* quads) override;

    D3DXMATRIX tilt;  // turns the drops along the fall; not stored
};

}  // namespace lumetra
