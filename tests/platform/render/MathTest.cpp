/*
 * Checks the D3DX-style matrix and vector helpers against worked numbers: row-vector
 * multiplication order, rotation direction, orthographic and perspective depth ranges, inversion
 * with refusal of a singular matrix, and normalising zero. Known points go through the transform
 * helpers, so a change in convention shows up as one wrong coordinate.
 */
#include <cmath>
#include <numbers>

#include <gtest/gtest.h>

#include "platform/render/D3DXMath.h"

namespace lumetra {
namespace {

void ExpectNear(const D3DXVECTOR4& v, float x, float y, float z, float w) {
    EXPECT_NEAR(v.x, x, 1e-5f);
    EXPECT_NEAR(v.y, y, 1e-5f);
    EXPECT_NEAR(v.z, z, 1e-5f);
    EXPECT_NEAR(v.w, w, 1e-5f);
}

TEST(D3DXMath, RowVectorsApplyTheLeftMatrixFirst) {
    D3DXMATRIX scale, move, both;
    D3DXMatrixScaling(&scale, 2, 3, 4);
    D3DXMatrixTranslation(&move, 10, 20, 30);
    D3DXMatrixMultiply(&both, &scale, &move);  // scale, then move
    D3DXVECTOR3 p{1, 1, 1};
    D3DXVECTOR4 out;
    // (1, 1, 1) is scaled to (2, 3, 4), then moved to (12, 23, 34); w stays 1.
    D3DXVec3Transform(&out, &p, &both);
    ExpectNear(out, 12, 23, 34, 1);
    EXPECT_EQ(both._41, 10);  // translation in row 4
    D3DXVECTOR3 direction;
    // TransformNormal skips the translation row, so only the scaling reaches the direction.
    D3DXVec3TransformNormal(&direction, &p, &both);
    EXPECT_EQ(direction, (D3DXVECTOR3{2, 3, 4}));
}

TEST(D3DXMath, RotationsTurnTheWayD3DXDoes) {
    const float quarter = std::numbers::pi_v<float> / 2;
    struct Case {
        D3DXMATRIX* (*rotate)(D3DXMATRIX*, float);
        D3DXVECTOR3 in;
        D3DXVECTOR3 out;
    };
    // Each quarter turn carries one unit axis onto the next: x to y, y to z, z to x.
    const Case cases[] = {
        {D3DXMatrixRotationZ, {1, 0, 0}, {0, 1, 0}},
        {D3DXMatrixRotationX, {0, 1, 0}, {0, 0, 1}},
        {D3DXMatrixRotationY, {0, 0, 1}, {1, 0, 0}},
    };
    for (const auto& c : cases) {
        D3DXMATRIX m;
        c.rotate(&m, quarter);
        D3DXVECTOR4 out;
        D3DXVec3Transform(&out, &c.in, &m);
        ExpectNear(out, c.out.x, c.out.y, c.out.z, 1);
    }
}

TEST(D3DXMath, OrthoOffCenterLHMapsPicturePixelsToClipSpace) {
    D3DXMATRIX m;
    // Bottom 480 and top 0 make y grow downward like picture rows; z from -5000 to 5000 maps to
    // 0..1.
    D3DXMatrixOrthoOffCenterLH(&m, 0, 640, 480, 0, -5000, 5000);
    D3DXVECTOR4 out;
    D3DXVECTOR3 topLeft{0, 0, -5000}, bottomRight{640, 480, 5000};
    D3DXVec3Transform(&out, &topLeft, &m);
    ExpectNear(out, -1, 1, 0, 1);
    D3DXVec3Transform(&out, &bottomRight, &m);
    ExpectNear(out, 1, -1, 1, 1);
}

TEST(D3DXMath, InverseUndoesAndRefusesSingularMatrices) {
    D3DXMATRIX rotate, move, m, inverse, product, identity;
    D3DXMatrixRotationX(&rotate, -std::numbers::pi_v<float> / 2);
    D3DXMatrixTranslation(&move, 0, 120, 0);
    m = rotate * move;
    float det = 0;
    // Rotation followed by translation is a rigid motion, so the determinant is 1.
    ASSERT_NE(D3DXMatrixInverse(&inverse, &det, &m), nullptr);
    EXPECT_NEAR(det, 1, 1e-5f);
    product = m * inverse;
    D3DXMatrixIdentity(&identity);
    for (int i = 0; i < 16; ++i) EXPECT_NEAR(product.Data()[i], identity.Data()[i], 1e-5f);

    D3DXMATRIX singular;  // all zero
    D3DXMATRIX untouched = identity;
    // A null determinant pointer is accepted; on failure the output matrix keeps its identity
    // contents.
    EXPECT_EQ(D3DXMatrixInverse(&untouched, nullptr, &singular), nullptr);
    EXPECT_EQ(untouched, identity);
}

TEST(D3DXMath, PerspectiveFovLHPutsNearAtZeroAndFarAtOne) {
    D3DXMATRIX m;
    D3DXMatrixPerspectiveFovLH(&m, std::numbers::pi_v<float> / 4, 1.5f, 1, 3000);
    D3DXVECTOR3 nearPoint{0, 0, 1}, farPoint{0, 0, 3000}, out;
    // TransformCoord divides by w, so depth lands in 0..1.
    D3DXVec3TransformCoord(&out, &nearPoint, &m);
    EXPECT_NEAR(out.z, 0, 1e-5f);
    D3DXVec3TransformCoord(&out, &farPoint, &m);
    EXPECT_NEAR(out.z, 1, 1e-5f);
}

TEST(D3DXMath, NormalizeLeavesZeroAlone) {
    D3DXVECTOR3 zero, out{5, 5, 5};
    D3DXVec3Normalize(&out, &zero);
    EXPECT_EQ(out, (D3DXVECTOR3{0, 0, 0}));
    D3DXVECTOR3 v{3, 0, 4};
    D3DXVec3Normalize(&out, &v);
    // (3, 0, 4) has length 5 and becomes (0.6, 0, 0.8).
    EXPECT_NEAR(D3DXVec3Length(&out), 1, 1e-6f);
}

}  // namespace
}  // namespace lumetra
