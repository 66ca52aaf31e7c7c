// The render layer's Direct3D names beside the Windows headers. A Windows build sees the
// system's global DWORD, RECT, ... and the macros TRUE, FALSE, FAILED, SUCCEEDED, E_FAIL and
// S_OK before our headers; they are declared here the way the Windows headers declare them,
// so that a clash is a compile error on every build, not only on Windows.

#include <cstdint>
#include <type_traits>

typedef unsigned long DWORD;
typedef unsigned int UINT;
typedef int INT;
typedef int BOOL;
typedef long HRESULT;
typedef unsigned long D3DCOLOR;
typedef struct tagRECT {
    long left, top, right, bottom;
} RECT;
typedef struct tagPOINT {
    long x, y;
} POINT;
#define TRUE 1
#define FALSE 0
#define _HRESULT_TYPEDEF_(sc) ((HRESULT)sc)
#define S_OK ((HRESULT)0L)
#define E_FAIL _HRESULT_TYPEDEF_(0x80004005L)
#define FAILED(hr) (((HRESULT)(hr)) < 0)
#define SUCCEEDED(hr) (((HRESULT)(hr)) >= 0)

#include <gtest/gtest.h>

#include "base/Types.h"
#include "platform/render/D3D9Types.h"
#include "platform/render/D3DXMath.h"
#include "platform/render/Device.h"
#include "platform/render/Effect.h"
#include "platform/render/RecordingDevice.h"
#include "platform/render/StateDevice.h"

// Ours keep Direct3D's values; the macros came back after our headers.
#pragma push_macro("E_FAIL")
#pragma push_macro("S_OK")
#pragma push_macro("TRUE")
#pragma push_macro("FAILED")
#pragma push_macro("SUCCEEDED")
#undef E_FAIL
#undef S_OK
#undef TRUE
#undef FAILED
#undef SUCCEEDED
static_assert(lumetra::E_FAIL == static_cast<int32_t>(0x80004005u));
static_assert(lumetra::S_OK == 0 && lumetra::D3D_OK == 0);
static_assert(lumetra::TRUE == 1);
static_assert(lumetra::FAILED(lumetra::D3DERR_INVALIDCALL) && lumetra::SUCCEEDED(lumetra::D3D_OK));
static_assert(sizeof(lumetra::DWORD) == 4 && sizeof(lumetra::RECT) == 16);
#pragma pop_macro("E_FAIL")
#pragma pop_macro("S_OK")
#pragma pop_macro("TRUE")
#pragma pop_macro("FAILED")
#pragma pop_macro("SUCCEEDED")
static_assert(TRUE == 1 && FALSE == 0, "the Windows macros are back");

namespace lumetra {
namespace {

// Scene code inside the namespace, written as it is everywhere, gets our types and the
// macros' values.
TEST(WindowsNamesTest, SceneCodeReadsTheSameBesideTheWindowsNames) {
    RecordingDevice device(64, 64);
    EXPECT_TRUE(SUCCEEDED(device.SetRenderState(D3DRS_LIGHTING, FALSE)));
    DWORD lighting = TRUE;
    EXPECT_TRUE(SUCCEEDED(device.GetRenderState(D3DRS_LIGHTING, &lighting)));
    EXPECT_EQ(lighting, DWORD(FALSE));
    RECT rect{0, 0, 1, 1};
    EXPECT_TRUE(FAILED(device.Clear(1, &rect, D3DCLEAR_TARGET, D3DCOLOR_XRGB(1, 2, 3), 1, 0)));
    HRESULT hr = E_FAIL;
    EXPECT_TRUE(FAILED(hr));
    EXPECT_EQ(hr, static_cast<int32_t>(0x80004005u));
    EXPECT_EQ(device.Present(), S_OK);
    EXPECT_EQ(DwordToFloat(FloatToDword(2.5f)), 2.5f);
    static_assert(std::is_same_v<DWORD, uint32_t> && std::is_same_v<HRESULT, int32_t>);
}

}  // namespace
}  // namespace lumetra
