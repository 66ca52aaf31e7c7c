// The butterflies' flight and the clock's hands on the recording device: wing beat, area
// rules and decisions with a seeded random sequence, world matrices worked by hand, hand
// angles at fixed times, and the instance trees following the count.

#include <gtest/gtest.h>

#include <cmath>
#include <ctime>

#include "base/Random.h"
#include "objects3d/ButterflyConstructor.h"
#include "objects3d/ButterflyFlight.h"
#include "objects3d/ClockConstructor.h"
#include "objects3d/ClockHands.h"
#include "objects3d/Obj3DArray.h"
#include "support/TestScene.h"

namespace lumetra {
namespace {

D3DXVECTOR3 Apply(const D3DXMATRIX& m, float x, float y, float z) {
    const D3DXVECTOR3 p{x, y, z};
    D3DXVECTOR3 out;
    D3DXVec3TransformCoord(&out, &p, &m);
    return out;
}

// A layer's runtime object made in a 1000 × 600 picture scene.
template <class Layer>
std::unique_ptr<DS_3DObjArray> Make(Layer& layer, test::TestScene& scene) {
    auto object = layer.CreateObject(scene.scene);
    return std::unique_ptr<DS_3DObjArray>(static_cast<DS_3DObjArray*>(object.release()));
}

TEST(Tracker, StepsTowardsItsTargetAndStopsThere) {
    Tracker t{0, 10, 4};
    t.Step(1);
    EXPECT_FLOAT_EQ(t.value, 4);
    t.Step(2);
    EXPECT_FLOAT_EQ(t.value, 10);  // would have passed it
    t.Aim(-5, 0);                  // the rate keeps its size and turns towards the target
    EXPECT_FLOAT_EQ(t.rate, -4);
    t.Aim(20, 7);
    EXPECT_FLOAT_EQ(t.rate, 7);
}

class Butterfly : public ::testing::Test {
protected:
    void SetUp() override {
        ds_srand(11);
        layer.count.value = 1;
        array = Make(layer, scene);
        body = array->Instances().front().get();
        flight = static_cast<AC_Butterfly*>(body->animation.get());
        controller = static_cast<DS_ButterflyConstructor*>(&array->Controller());
        // Inside the area, no decision due: the controller's clock stands at 0.
        flight->x = 500, flight->y = 300;
        controller->time = 0;
    }
    void Frame(float dt) {
        controller->step = dt;
        body->UpdateWorld(nullptr);
    }

    test::TestScene scene;
    DS_ButterflyConstructor layer;
    std::unique_ptr<DS_3DObjArray> array;
    DS_FrameTree* body = nullptr;
    AC_Butterfly* flight = nullptr;
    DS_ButterflyConstructor* controller = nullptr;
};

TEST_F(Butterfly, WingsBeatUpToTheMaximumAndBackAsMirrorImages) {
    const float up = 7 * 100 / 60.0f, down = 7 * 160 / 60.0f;  // 11.67 and 18.67 a frame
    const float expected[] = {up, 2 * up, 3 * up, 4 * up, 5 * up, 5 * up - down, 5 * up - 2 * down};
    for (float angle : expected) {
        Frame(1 / 60.0f);
        EXPECT_NEAR(flight->wingAngle, angle, 1e-3);
        EXPECT_EQ(flight->wingA->frontFace, angle > 0);
        EXPECT_EQ(flight->wingB->frontFace, angle < 0);
        // Each wing frame shows its own side.
        EXPECT_EQ(body->children[0]->frontFace, flight->wingA->frontFace);
    }
    // Wing B is wing A mirrored in x: a point out along the wing lands on the other side.
    const D3DXVECTOR3 a = Apply(flight->wingA->wing, 100, 0, 0);
    const D3DXVECTOR3 b = Apply(flight->wingB->wing, 100, 0, 0);
    EXPECT_NEAR(a.x, -b.x, 1e-4);
    EXPECT_NEAR(a.y, b.y, 1e-4);
    // At rest both wings count as back-facing.
    flight->wingAngle = 0, controller->step = 0;
    Frame(0);
    EXPECT_FALSE(flight->wingA->frontFace);
    EXPECT_FALSE(flight->wingB->frontFace);
}

TEST_F(Butterfly, WorldMatrixWorkedByHand) {
    // Heading 0, level, full speed, wings at rest, no step, size 200 (scale 2): the nose of the
    // body (mesh +z) is tilted up by 10 degrees and turned to +x, at half size.
    controller->size.SetValue(200);
    flight->heading = {0, 0, 350};
    flight->speed = {100, 100, 350};
    Frame(0);
    const D3DXVECTOR3 nose = Apply(body->world, 0, 0, 1);
    EXPECT_NEAR(nose.x, 500 + 2 * 0.5f * std::cos(0.17453292f), 1e-3);
    EXPECT_NEAR(nose.y, 300 - 2 * 0.5f * std::sin(0.17453292f), 1e-3);
    EXPECT_NEAR(nose.z, 0, 1e-4);
    // Half the size draws it at half the scale.
    controller->size.SetValue(100);
    Frame(0);
    const D3DXVECTOR3 half = Apply(body->world, 0, 0, 1);
    EXPECT_NEAR(half.x - 500, (nose.x - 500) / 2, 1e-4);
}

TEST_F(Butterfly, FliesAlongItsHeadingWithZAlwaysZero) {
    for (float heading : {0.0f, 180.0f, -180.0f}) {
        SCOPED_TRACE(heading);
        flight->x = 500, flight->y = 300;
        flight->heading = {heading, heading, 350};
        flight->speed = {100, 100, 350};
        flight->climb = {0, 0, 250};
        Frame(0.1f);
        EXPECT_NEAR(flight->x, heading == 0 ? 510 : 490, 1e-3);
        EXPECT_FLOAT_EQ(flight->y, 300);
        EXPECT_EQ(flight->z, 0);
    }
}

TEST_F(Butterfly, TurnsBackIntoTheAreaAndGlidesDownFromAboveIt) {
    flight->x = 2000;  // right of the area (the whole 1000-pixel picture)
    Frame(0.01f);
    EXPECT_FLOAT_EQ(flight->heading.target, -180);
    EXPECT_FLOAT_EQ(std::fabs(flight->heading.rate), 350);
    EXPECT_LT(flight->heading.rate, 0);
    EXPECT_FLOAT_EQ(flight->speed.target, 300);

    flight->x = 500, flight->y = -50;  // above the top
    Frame(0.01f);
    EXPECT_EQ(flight->mode, 1);
    EXPECT_FLOAT_EQ(flight->climb.target, 100);
    // Descending: the wings come down and rest low, and it glides.
    for (int i = 0; i < 60 && flight->gliding == 0; ++i) Frame(1 / 60.0f);
    EXPECT_EQ(flight->gliding, 1);
    EXPECT_EQ(flight->wingMax, 0);
    EXPECT_LT(flight->wingAngle, flight->wingMin * 0.5f);
}

TEST_F(Butterfly, DecidesFourTimesAUnitOfTimeFromTheRandomSequence) {
    // For each decision kind, a seed whose first draw picks it.
    const auto seedFor = [](int kind) {
        for (uint32_t seed = 1;; ++seed) {
            ds_srand(seed);
            if (ds_rand() % 5 == kind) return seed;
        }
    };
    flight->climb = {0, 0, 250};
    controller->time = 0.2;  // not yet a quarter since the last decision
    ds_srand(seedFor(1));
    Frame(0);
    EXPECT_EQ(flight->mode, 0);

    controller->time = 0.3;
    ds_srand(seedFor(1));
    Frame(0);
    EXPECT_EQ(flight->mode, 1);  // climbing down
    EXPECT_GE(flight->climb.target, 100);
    EXPECT_LE(flight->climb.target, 150);
    EXPECT_FLOAT_EQ(flight->decisionTime, 0.3f);

    flight->mode = 0;
    controller->time = 0.6;
    ds_srand(seedFor(2));
    Frame(0);
    EXPECT_GE(flight->speed.target, -25);
    EXPECT_LE(flight->speed.target, 300);
}

TEST(Object3DArray, FollowsTheCountOldestFirstUpToTheCeiling) {
    test::TestScene scene;
    DS_ButterflyConstructor layer;
    layer.count.value = 3;
    auto array = Make(layer, scene);
    ASSERT_EQ(array->Instances().size(), 3u);
    DS_FrameTree* newest = array->Instances()[2].get();
    array->Controller().count.SetValue(1);
    ASSERT_EQ(array->Instances().size(), 1u);
    EXPECT_EQ(array->Instances()[0].get(), newest);
    const auto& meshes = array->Meshes();
    EXPECT_EQ(meshes[0].parts, std::vector<DS_Frame*>{newest});
    EXPECT_EQ(meshes[1].parts, newest->children);
    EXPECT_TRUE(meshes[1].translucent);
    array->Controller().count.SetValue(0);
    EXPECT_TRUE(array->Meshes()[0].parts.empty());
    EXPECT_TRUE(array->HasNothingToDraw());
    for (unsigned huge : {100000u, 4000000000u}) {
        array->Controller().count.SetValue(huge);
        EXPECT_EQ(array->Instances().size(), kMax3DInstances);
    }
}

TEST(Object3DArray, NotANumberWingScaleKeepsTheWingsInPlace) {
    test::TestScene scene;
    DS_ButterflyConstructor layer;
    layer.wingScale = std::nanf("");
    auto array = Make(layer, scene);
    array->Update(0.5);
    for (DS_Frame* wing : array->Instances()[0]->children) {
        EXPECT_TRUE(std::isfinite(wing->world._11) && std::isfinite(wing->world._41));
    }
}

// A fixed local time for the clock, put back afterwards.
class FixedTime {
public:
    explicit FixedTime(int h, int m, int s) {
        previous_ = SetLocalTimeSource([this](std::tm& out) {
            if (!works) return false;
            out = time;
            return true;
        });
        Set(h, m, s);
    }
    ~FixedTime() { SetLocalTimeSource(std::move(previous_)); }
    void Set(int h, int m, int s) { time.tm_hour = h, time.tm_min = m, time.tm_sec = s; }

    std::tm time{};
    bool works = true;

private:
    LocalTimeSource previous_;
};

TEST(ClockHands, AnglesAtChosenTimes) {
    const struct {
        int h, m, s;
        float hour, minute;
    } cases[] = {
        {3, 0, 0, 90, 0},       {3, 30, 0, 105, 180},     {15, 30, 0, 105, 180},
        {9, 30, 0, 285, 180},   {12, 0, 30, 0, 3},        {23, 59, 59, 359.5f, 359.9f},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.h << ":" << c.m << ":" << c.s);
        std::tm t{};
        t.tm_hour = c.h, t.tm_min = c.m, t.tm_sec = c.s;
        EXPECT_NEAR(AC_ClockArrow::Angle(true, t), c.hour, 1e-3);
        EXPECT_NEAR(AC_ClockArrow::Angle(false, t), c.minute, 1e-3);
    }
}

class Clock : public ::testing::Test {
protected:
    Clock() {
        layer.rectangle.extra1.value = 500, layer.rectangle.extra2.value = 400;
        layer.count.value = 2;
        array = Make(layer, scene);
        controller = static_cast<DS_ClockConstructor*>(&array->Controller());
    }
    // The tip of a hand (the top of its strip of the square) on the picture.
    D3DXVECTOR3 Tip(int hand) {
        array->Update(1.0);
        return Apply(array->Instances()[0]->children[hand]->world, 0, 0, 50);
    }

    FixedTime clockTime{3, 0, 0};
    test::TestScene scene;
    DS_ClockConstructor layer;
    std::unique_ptr<DS_3DObjArray> array;
    DS_ClockConstructor* controller = nullptr;
};

TEST_F(Clock, HandsStandOnThePictureAsWorkedByHand) {
    // Size 400: the square is 400 pixels; the hour hand reaches 100 pixels from the centre,
    // the minute hand 128 (its strip ends 25 and 32 units out, × 0.01 × 400).
    const D3DXVECTOR3 hour = Tip(0), minute = Tip(1);
    EXPECT_NEAR(hour.x, 600, 1e-2);  // three o'clock
    EXPECT_NEAR(hour.y, 400, 1e-2);
    EXPECT_NEAR(minute.x, 500, 1e-2);  // twelve
    EXPECT_NEAR(minute.y, 272, 1e-2);
    const D3DXVECTOR3 corner = Apply(array->Instances()[0]->world, 50, 0, 50);  // face, top right
    EXPECT_NEAR(corner.x, 700, 1e-2);
    EXPECT_NEAR(corner.y, 200, 1e-2);
}

TEST_F(Clock, HandsStayWhenTheTimeCannotBeRead) {
    clockTime.Set(9, 30, 0);
    const D3DXVECTOR3 before = Tip(0);
    clockTime.works = false;
    for (int i = 0; i < 3; ++i) {
        const D3DXVECTOR3 after = Tip(0);
        EXPECT_NEAR(after.x, before.x, 1e-3);
        EXPECT_NEAR(after.y, before.y, 1e-3);
    }
}

TEST_F(Clock, SizeMovesTheRectangleAboutItsCentre) {
    controller->size.SetValue(300);
    EXPECT_EQ(controller->rectangle.left.value, 350);
    EXPECT_EQ(controller->rectangle.right.value, 650);
    EXPECT_EQ(controller->rectangle.top.value, 250);
    EXPECT_EQ(controller->rectangle.bottom.value, 550);
    EXPECT_TRUE(controller->HitTest(400, 300));
    EXPECT_FALSE(controller->HitTest(340, 300));
    EXPECT_TRUE(controller->PlainMarkers());
    // A size from a document beyond the int range holds the edges at its ends.
    controller->rectangle.extra1.value = 2000000000;
    controller->size.SetValue(4000000000u);
    EXPECT_EQ(controller->rectangle.left.value, 0);
    EXPECT_EQ(controller->rectangle.right.value, INT32_MAX);
}

TEST_F(Clock, CountTwoToOneLeavesOneFaceWithTwoHands) {
    ASSERT_EQ(array->Instances().size(), 2u);
    controller->count.SetValue(1);
    const auto& meshes = array->Meshes();
    EXPECT_EQ(meshes[0].parts.size(), 1u);
    EXPECT_EQ(meshes[1].parts.size(), 2u);
    EXPECT_TRUE(meshes[0].translucent && meshes[1].translucent);
}

}  // namespace
}  // namespace lumetra
