#pragma once
// Plain value types shared by the document, the parameters and the render layer. They keep
// the sizes and layouts of the stored values: a point is two signed 32-bit integers, a
// vector three 32-bit floats. Their names are those of the documents' authoring platform;
// they live in namespace lumetra, apart from that platform's own declarations.

#include <cmath>
#include <cstdint>
#include <limits>

namespace lumetra {

struct tagPOINT {
    int32_t x = 0;
    int32_t y = 0;
    friend bool operator==(const tagPOINT&, const tagPOINT&) = default;
};

struct D3DXVECTOR3 {
    float x = 0, y = 0, z = 0;
    friend bool operator==(const D3DXVECTOR3&, const D3DXVECTOR3&) = default;
};

struct D3DXVECTOR4 {
    float x = 0, y = 0, z = 0, w = 0;
    friend bool operator==(const D3DXVECTOR4&, const D3DXVECTOR4&) = default;
};

// Float to 32-bit integer, truncating toward zero, defined for every input: values outside
// the int range (and NaN) give INT32_MIN, which is what the x86 conversion instruction
// yields. Stored values can be anything, so the conversions of scaled parameters go
// through here instead of a plain cast.
inline int32_t TruncToInt32(double v) {
    if (!(v > -2147483649.0 && v < 2147483648.0)) return std::numeric_limits<int32_t>::min();
    return static_cast<int32_t>(v);
}

}  // namespace lumetra
