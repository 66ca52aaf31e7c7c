/*
 * Animates one butterfly body and drives its two wings. On each frame AC_Butterfly::Apply builds
 * the body's world matrix from heading, bank, nose-up pitch, a fixed tilt and the wing-beat bob.
 * It then moves the position along the heading, steps its four Trackers, steers back into the
 * controller's area and makes random decisions. It also writes the matrix and visible side of each
 * AC_ButterflyWing, which applies them in its own Apply, so a wing applied before the body shows
 * the previous frame's flap.
 */
#include "objects3d/ButterflyFlight.h"

#include <cmath>
#include <numbers>

#include "base/Random.h"
#include "objects3d/ButterflyConstructor.h"

namespace lumetra {

namespace {

// The helpers below take their angles in degrees.
constexpr float kRadians = std::numbers::pi_v<float> / 180.0f;

D3DXMATRIX RotationX(float degrees) {
    D3DXMATRIX m;
    D3DXMatrixRotationX(&m, degrees * kRadians);
    return m;
}
D3DXMATRIX RotationY(float degrees) {
    D3DXMATRIX m;
    D3DXMatrixRotationY(&m, degrees * kRadians);
    return m;
}
D3DXMATRIX RotationZ(float degrees) {
    D3DXMATRIX m;
    D3DXMatrixRotationZ(&m, degrees * kRadians);
    return m;
}
D3DXMATRIX Translation(float x, float y, float z) {
    D3DXMATRIX m;
    D3DXMatrixTranslation(&m, x, y, z);
    return m;
}

}  // namespace

void AC_ButterflyWing::Apply(DS_Frame& frame) {
    frame.world = frame.local * wing;
    frame.frontFace = frontFace;
}

AC_Butterfly::AC_Butterfly(DS_ButterflyConstructor& owner) : controller(&owner) {
    const D3DXVECTOR3 start = owner.RandomPoint();
    x = start.x, y = start.y, z = start.z;
    // The heading starts at rest on a random angle, with a turn rate of 350 degrees per unit of
    // time.
    const float h = RandomBetween(0, 360);
    heading = {h, h, 350};
    // 0.17453292 radians is 10 degrees, a fixed forward tilt about x.
    D3DXMatrixRotationX(&tilt, 0.17453292f);
    // Negating x mirrors the second wing onto the other side of the body.
    D3DXMatrixScaling(&mirror, -1, 1, 1);
    controls.BindValue(&AC_Butterfly::SizeChanged, owner.size);
}

void AC_Butterfly::SizeChanged(unsigned int size) {
    // A size of 250 gives a uniform scale of 2.5.
    const float s = static_cast<float>(size) / 100.0f;
    D3DXMatrixScaling(&scale, s, s, s);
}

void AC_Butterfly::Apply(DS_Frame& frame) {
    const float dt = controller->step;
    const float now = static_cast<float>(controller->time);
    D3DXMATRIX& world = frame.world;
    world = frame.local;
    // A matrix multiplied on the left applies before what is already there, so these rotations act
    // in the body's own frame, ahead of local.
    world = RotationY(heading.value) * world;
    // Banking into a turn.
    if (heading.value - heading.target < -5) {
        bank.Aim(25, 0);
    } else if (heading.value - heading.target > 5) {
        bank.Aim(-25, 0);
    }
    // Slow flight raises the nose: a speed of 50 gives (1 − 0.5) × 15 = 7.5 degrees, while a speed
    // of 100 or more gives none.
    if (speed.value < 100) world = RotationX((1 - speed.value / 100) * 15) * world;  // nose up
    world = tilt * world;
    world = RotationZ(bank.value) * world;
    if (bank.value == bank.target) bank.Aim(0, 0);

    // The wing beat, and the body bobbing with it.
    wingAngle += dt * 7 * wingSpeed;
    if (wingAngle > wingMax) {
        wingSpeed = -160;
    } else if (wingAngle < wingMin) {
        wingSpeed = 100;
    }
    // The body bobs with the wings: at 45 degrees it moves −3 in y.
    world = Translation(0, -3 * wingAngle / 45, 0) * world;
    if (wingA) {
        wingA->wing = RotationZ(wingAngle);
        // Each wing shows its front only on its own side of the beat: wing A above 0 degrees,
        // mirrored wing B below 0.
        wingA->frontFace = wingAngle > 0;
    }
    if (wingB) {
        wingB->wing = RotationZ(wingAngle) * mirror;
        wingB->frontFace = wingAngle < 0;
    }

    // Forward along the heading, vertically at the climb rate.
    D3DXVECTOR3 forward{speed.value, 0, 0};
    D3DXVECTOR3 v;
    const D3DXMATRIX turn = RotationY(heading.value);
    // The forward speed rotated by the heading gives the step along x; heading 0 moves towards +x
    // and heading 180 towards −x.
    D3DXVec3TransformNormal(&v, &forward, &turn);
    x += dt * v.x;
    y += dt * climb.value;
    z = 0;
    // The translation on the right applies after all the rotations and places the body at its
    // position.
    world = world * Translation(x, y, z);

    // The Trackers advance after this frame's matrix is built, so their changes show one frame
    // later.
    climb.Step(dt);
    bank.Step(dt);
    heading.Step(dt);
    speed.Step(dt);

    // Back into the area.
    const float left = controller->AreaLeft(), right = controller->AreaRight();
    const float top = controller->AreaTop(), bottom = controller->AreaBottom();
    // Above the area's top it enters mode 1 with a climb of 100, which is downward on screen.
    // Below the bottom it returns to mode 0 and climbs up at 190.
    if (top > y) {
        mode = 1;
        climb.Aim(100, 0);
    } else if (bottom < y) {
        mode = 0;
        climb.Aim(-190, 0);
    }
    // Past a side it turns back inwards at 350 and speeds up to 300.
    if (left > x) {
        heading.Aim(0, 350);
        speed.Aim(300, 0);
    } else if (right < x) {
        heading.Aim(-180, 350);
        speed.Aim(300, 0);
    }

    // Decisions, four times a unit of time.
    if (mode == gliding) {
        if (now - decisionTime > 0.25f) {
            switch (ds_rand() % 5) {
                case 0:
                    mode = 0;
                    climb.Aim(RandomBetween(-190, 0), 0);
                    break;
                case 1:
                    mode = 1;
                    climb.Aim(RandomBetween(100, 150), 0);
                    break;
                case 2:
                    mode = 0;
                    speed.Aim(RandomBetween(-25, 300), 0);
                    break;
                default:
                    // A turn starts only when gliding is 0 and no turn is under way. It aims at
                    // about 0 degrees (−25 to 25) or about 180 (155 to 205), at 50 to 350 degrees
                    // per unit of time.
                    if (gliding == 0 && heading.value == heading.target) {
                        const float rate = RandomBetween(50, 350);
                        if (RandomCoin()) {
                            heading.Aim(RandomBetween(-25, 25), rate);
                        } else {
                            heading.Aim(RandomBetween(155, 205), rate);
                        }
                    }
                    break;
            }
            decisionTime = now;
        }
    } else if (mode == 1) {
        // Descending: the wings come to rest low, then it glides.
        wingMax = 0;
        if (wingAngle < wingMin * 0.5f) {
            gliding = 1;
            wingSpeed = -std::fabs(wingSpeed) / 100;
        }
    } else {
        gliding = 0;
        wingMax = -wingMin;
        // In mode 0 the wing speed is drawn anew on every frame: at speed 300 it lies between −160
        // and 50, and at speed 20 or less it is a fixed 160.
        wingSpeed = speed.value > 20 ? RandomBetween(-160, speed.value / 3 - 50) : 160;
    }

    // The size scale applies before everything else.
    world = scale * world;
}

}  // namespace lumetra
