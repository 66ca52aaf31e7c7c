/*
 * Implements the row-vector matrix and vector routines declared in the header. Fixed-layout
 * matrices are built directly, and multiplication, transpose, inverse and determinant are handed
 * to GLM by copying the 16 floats across unchanged. Every out-parameter routine writes its result
 * and returns the same pointer so calls can nest; the inverse instead returns null on a zero or
 * non-finite determinant. The four vector transforms share one row-times-matrix helper and differ
 * only in the w they feed in and how they use the fourth result. The look-at builder relies on the
 * normalize, cross and dot helpers defined further down.
 */
#include "platform/render/D3DXMath.h"

#include <cmath>
#include <cstring>

#include <glm/mat4x4.hpp>
#include <glm/matrix.hpp>

// A row-major D3DX matrix read as column-major is its transpose, and a GLM matrix applied to
// a column vector (M^T v) is v × M: the bytes carry over unchanged in both directions.
namespace lumetra {
namespace {

glm::mat4 ToGlm(const D3DXMATRIX& m) {
    glm::mat4 g;
    // Row-major floats copied straight into GLM's column storage, so g holds the transpose of m;
    // every caller depends on that.
    std::memcpy(&g[0][0], m.Data(), sizeof(float) * 16);
    return g;
}

D3DXMATRIX FromGlm(const glm::mat4& g) {
    D3DXMATRIX m;
    std::memcpy(&m.m[0][0], &g[0][0], sizeof(float) * 16);
    return m;
}

}  // namespace

// Compares raw bits, so +0 and -0 differ and NaN entries match when their bits match.
bool operator==(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    return std::memcmp(a.Data(), b.Data(), sizeof(float) * 16) == 0;
}

// Swapping the operands keeps the row-vector order, so a * b applies a first.
D3DXMATRIX operator*(const D3DXMATRIX& a, const D3DXMATRIX& b) {
    // (A × B)^T = B^T A^T.
    return FromGlm(ToGlm(b) * ToGlm(a));
}

D3DXMATRIX* D3DXMatrixIdentity(D3DXMATRIX* out) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixMultiply(D3DXMATRIX* out, const D3DXMATRIX* a, const D3DXMATRIX* b) {
    *out = *a * *b;
    return out;
}

// The translation sits in row 4, so (1, 2, 3, 1) × Translation(10, 0, 0) gives (11, 2, 3, 1).
D3DXMATRIX* D3DXMatrixTranslation(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX(1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, x, y, z, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixScaling(D3DXMATRIX* out, float x, float y, float z) {
    *out = D3DXMATRIX(x, 0, 0, 0, 0, y, 0, 0, 0, 0, z, 0, 0, 0, 0, 1);
    return out;
}

// With angle π/2, (0, 1, 0) × M picks row 2, (0, c, s), giving (0, 0, 1): y turns toward z.
D3DXMATRIX* D3DXMatrixRotationX(D3DXMATRIX* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(1, 0, 0, 0, 0, c, s, 0, 0, -s, c, 0, 0, 0, 0, 1);
    return out;
}

// With angle π/2, (0, 0, 1) × M picks row 3, (s, 0, c), giving (1, 0, 0): z turns toward x.
D3DXMATRIX* D3DXMatrixRotationY(D3DXMATRIX* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, 0, -s, 0, 0, 1, 0, 0, s, 0, c, 0, 0, 0, 0, 1);
    return out;
}

// With angle π/2, (1, 0, 0) × M picks row 1, (c, s, 0), giving (0, 1, 0): x turns toward y.
D3DXMATRIX* D3DXMatrixRotationZ(D3DXMATRIX* out, float angle) {
    float c = std::cos(angle), s = std::sin(angle);
    *out = D3DXMATRIX(c, s, 0, 0, -s, c, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1);
    return out;
}

D3DXMATRIX* D3DXMatrixTranspose(D3DXMATRIX* out, const D3DXMATRIX* m) {
    *out = FromGlm(glm::transpose(ToGlm(*m)));
    return out;
}

D3DXMATRIX* D3DXMatrixInverse(D3DXMATRIX* out, float* determinant, const D3DXMATRIX* m) {
    glm::mat4 g = ToGlm(*m);
    float det = glm::determinant(g);
    // The determinant is stored before the singular test, so callers get it even when null comes
    // back.
    if (determinant) *determinant = det;
    if (det == 0.0f || !std::isfinite(det)) return nullptr;
    *out = FromGlm(glm::inverse(g));
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterLH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zf - zn), 0,
                      (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoOffCenterRH(D3DXMATRIX* out, float l, float r, float b, float t,
                                       float zn, float zf) {
    *out = D3DXMATRIX(2 / (r - l), 0, 0, 0, 0, 2 / (t - b), 0, 0, 0, 0, 1 / (zn - zf), 0,
                      (l + r) / (l - r), (t + b) / (b - t), zn / (zn - zf), 1);
    return out;
}

D3DXMATRIX* D3DXMatrixOrthoLH(D3DXMATRIX* out, float w, float h, float zn, float zf) {
    // A box centred on the origin: w = 800 gives l = −400, r = 400.
    return D3DXMatrixOrthoOffCenterLH(out, -w / 2, w / 2, -h / 2, h / 2, zn, zf);
}

D3DXMATRIX* D3DXMatrixPerspectiveFovLH(D3DXMATRIX* out, float fovy, float aspect, float zn,
                                       float zf) {
    // yScale is cot(fovy/2); fovy = π/2 gives 1.
    float yScale = 1.0f / std::tan(fovy / 2);
    // Column 4 copies z into w, so after the divide, depth zf/(zf − zn) − zn·zf/((zf − zn)·z) is 0
    // at z = zn and 1 at z = zf.
    float xScale = yScale / aspect;
    *out = D3DXMATRIX(xScale, 0, 0, 0, 0, yScale, 0, 0, 0, 0, zf / (zf - zn), 1, 0, 0,
                      -zn * zf / (zf - zn), 0);
    return out;
}

D3DXMATRIX* D3DXMatrixLookAtLH(D3DXMATRIX* out, const D3DXVECTOR3* eye, const D3DXVECTOR3* at,
                               const D3DXVECTOR3* up) {
    // Forward axis, from eye toward at.
    D3DXVECTOR3 zaxis{at->x - eye->x, at->y - eye->y, at->z - eye->z};
    D3DXVec3Normalize(&zaxis, &zaxis);
    D3DXVECTOR3 xaxis;
    // up × forward gives the right axis; normalized because up need not be perpendicular, and it
    // becomes zero when up is parallel to forward.
    D3DXVec3Cross(&xaxis, up, &zaxis);
    D3DXVec3Normalize(&xaxis, &xaxis);
    // Two perpendicular unit vectors already give a unit cross product, so yaxis is not
    // normalized; the axes go into the columns and row 4 holds −dot(axis, eye), which sends eye to
    // the origin.
    D3DXVECTOR3 yaxis;
    D3DXVec3Cross(&yaxis, &zaxis, &xaxis);
    *out = D3DXMATRIX(xaxis.x, yaxis.x, zaxis.x, 0, xaxis.y, yaxis.y, zaxis.y, 0, xaxis.z, yaxis.z,
                      zaxis.z, 0, -D3DXVec3Dot(&xaxis, eye), -D3DXVec3Dot(&yaxis, eye),
                      -D3DXVec3Dot(&zaxis, eye), 1);
    return out;
}

namespace {

// Component j is the row vector's dot product with column j of m.
D3DXVECTOR4 RowTimes(float x, float y, float z, float w, const D3DXMATRIX& m) {
    return {x * m._11 + y * m._21 + z * m._31 + w * m._41,
            x * m._12 + y * m._22 + z * m._32 + w * m._42,
            x * m._13 + y * m._23 + z * m._33 + w * m._43,
            x * m._14 + y * m._24 + z * m._34 + w * m._44};
}

}  // namespace

D3DXVECTOR4* D3DXVec3Transform(D3DXVECTOR4* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    *out = RowTimes(v->x, v->y, v->z, 1, *m);
    return out;
}

D3DXVECTOR4* D3DXVec2Transform(D3DXVECTOR4* out, const D3DXVECTOR2* v, const D3DXMATRIX* m) {
    *out = RowTimes(v->x, v->y, 0, 1, *m);
    return out;
}

D3DXVECTOR3* D3DXVec3TransformCoord(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    D3DXVECTOR4 r = RowTimes(v->x, v->y, v->z, 1, *m);
    // A zero w yields the zero vector rather than infinities.
    float inv = r.w != 0 ? 1.0f / r.w : 0.0f;
    *out = {r.x * inv, r.y * inv, r.z * inv};
    return out;
}

D3DXVECTOR3* D3DXVec3TransformNormal(D3DXVECTOR3* out, const D3DXVECTOR3* v, const D3DXMATRIX* m) {
    // w = 0 cancels row 4, so the translation has no effect.
    D3DXVECTOR4 r = RowTimes(v->x, v->y, v->z, 0, *m);
    *out = {r.x, r.y, r.z};
    return out;
}

D3DXVECTOR3* D3DXVec3Normalize(D3DXVECTOR3* out, const D3DXVECTOR3* v) {
    float len = D3DXVec3Length(v);
    if (len == 0) {
        *out = {};
        return out;
    }
    *out = {v->x / len, v->y / len, v->z / len};
    return out;
}

float D3DXVec3Length(const D3DXVECTOR3* v) {
    return std::sqrt(D3DXVec3Dot(v, v));
}

float D3DXVec3Dot(const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    return a->x * b->x + a->y * b->y + a->z * b->z;
}

// Right-handed formula: (1, 0, 0) × (0, 1, 0) = (0, 0, 1).
D3DXVECTOR3* D3DXVec3Cross(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b) {
    *out = {a->y * b->z - a->z * b->y, a->z * b->x - a->x * b->z, a->x * b->y - a->y * b->x};
    return out;
}

// s = 0 gives a and s = 1 gives b; s is not clamped, so other values extrapolate.
D3DXVECTOR3* D3DXVec3Lerp(D3DXVECTOR3* out, const D3DXVECTOR3* a, const D3DXVECTOR3* b, float s) {
    *out = {a->x + s * (b->x - a->x), a->y + s * (b->y - a->y), a->z + s * (b->z - a->z)};
    return out;
}

}  // namespace lumetra
