/*
 * Puts a DeviceState into its starting configuration in one call. The render-state, stage-state
 * and sampler-state tables are zeroed, and then only their non-zero entries are written.
 * Transforms become identity, light 0 and the material are cleared, and the texture, stream and
 * index bindings are dropped. The viewport, render target and depth-stencil fields are left as
 * they were.
 */
#include "platform/render/DeviceState.h"

namespace lumetra {

void DeviceState::SetDefaults(bool autoDepth) {
    // Zeroing first means every render state not named below starts at 0, so only the non-zero
    // defaults need a line each.
    renderStates.fill(0);
    auto& rs = renderStates;
    // Depth testing starts on only when autoDepth is true; with false it stays at the 0 written by
    // fill.
    rs[D3DRS_ZENABLE] = autoDepth ? 1 : 0;
    rs[D3DRS_FILLMODE] = D3DFILL_SOLID;
    rs[D3DRS_SHADEMODE] = D3DSHADE_GOURAUD;
    rs[D3DRS_ZWRITEENABLE] = 1;
    rs[D3DRS_LASTPIXEL] = 1;
    rs[D3DRS_SRCBLEND] = D3DBLEND_ONE;
    rs[D3DRS_DESTBLEND] = D3DBLEND_ZERO;
    rs[D3DRS_CULLMODE] = D3DCULL_CCW;
    rs[D3DRS_ZFUNC] = D3DCMP_LESSEQUAL;
    rs[D3DRS_ALPHAFUNC] = D3DCMP_ALWAYS;
    rs[D3DRS_TEXTUREFACTOR] = 0xFFFFFFFF;
    rs[D3DRS_CLIPPING] = 1;
    rs[D3DRS_LIGHTING] = 1;
    rs[D3DRS_COLORVERTEX] = 1;
    rs[D3DRS_LOCALVIEWER] = 1;
    rs[D3DRS_DIFFUSEMATERIALSOURCE] = D3DMCS_COLOR1;
    rs[D3DRS_SPECULARMATERIALSOURCE] = D3DMCS_COLOR2;
    rs[D3DRS_AMBIENTMATERIALSOURCE] = D3DMCS_MATERIAL;
    rs[D3DRS_EMISSIVEMATERIALSOURCE] = D3DMCS_MATERIAL;
    // Float-valued render states hold the float's bit pattern in their DWORD slot; assigning 1.0f
    // directly would store the integer 1 instead.
    rs[D3DRS_POINTSIZE] = FloatToDword(1.0f);
    rs[D3DRS_POINTSIZE_MIN] = FloatToDword(1.0f);
    rs[D3DRS_POINTSCALE_A] = FloatToDword(1.0f);
    rs[D3DRS_MULTISAMPLEANTIALIAS] = 1;
    rs[D3DRS_MULTISAMPLEMASK] = 0xFFFFFFFF;
    rs[D3DRS_POINTSIZE_MAX] = FloatToDword(64.0f);
    // 0xF sets all four colour-channel write bits.
    rs[D3DRS_COLORWRITEENABLE] = 0xF;
    rs[D3DRS_BLENDOP] = D3DBLENDOP_ADD;

    // Only stage 0 modulates its texture with the current colour and takes alpha from the texture;
    // every later stage starts disabled, so a one-texture draw needs no stage setup.
    for (DWORD s = 0; s < kStageCount; ++s) {
        auto& st = stageStates[s];
        st.fill(0);
        st[D3DTSS_COLOROP] = s == 0 ? D3DTOP_MODULATE : D3DTOP_DISABLE;
        st[D3DTSS_COLORARG1] = D3DTA_TEXTURE;
        st[D3DTSS_COLORARG2] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAOP] = s == 0 ? D3DTOP_SELECTARG1 : D3DTOP_DISABLE;
        st[D3DTSS_ALPHAARG1] = D3DTA_TEXTURE;
        st[D3DTSS_ALPHAARG2] = D3DTA_CURRENT;
        // Each stage reads the texture coordinate set with its own index, e.g. stage 2 reads set
        // 2.
        st[D3DTSS_TEXCOORDINDEX] = s;
        st[D3DTSS_TEXTURETRANSFORMFLAGS] = D3DTTFF_DISABLE;
        st[D3DTSS_COLORARG0] = D3DTA_CURRENT;
        st[D3DTSS_ALPHAARG0] = D3DTA_CURRENT;
        st[D3DTSS_RESULTARG] = D3DTA_CURRENT;
    }
    // Every sampler wraps on all three axes and point-samples without mipmaps; MAXANISOTROPY is
    // raised to 1 from the 0 that fill leaves.
    for (auto& sampler : samplerStates) {
        sampler.fill(0);
        sampler[D3DSAMP_ADDRESSU] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSV] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_ADDRESSW] = D3DTADDRESS_WRAP;
        sampler[D3DSAMP_MAGFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MINFILTER] = D3DTEXF_POINT;
        sampler[D3DSAMP_MIPFILTER] = D3DTEXF_NONE;
        sampler[D3DSAMP_MAXANISOTROPY] = 1;
    }
    D3DXMatrixIdentity(&world);
    D3DXMatrixIdentity(&view);
    D3DXMatrixIdentity(&projection);
    for (auto& m : textureTransforms) D3DXMatrixIdentity(&m);
    // The light is zeroed, then given white diffuse light pointing along +z; lightEnabled false
    // keeps it off until it is enabled.
    light = {};
    light.Diffuse = {1, 1, 1, 0};
    light.Direction = {0, 0, 1};
    lightEnabled = false;
    material = {};
    // Resetting the shared_ptr bindings drops this state's hold on the textures, vertex buffer and
    // index buffer.
    textures.fill(nullptr);
    fvf = 0;
    stream = nullptr;
    streamOffset = streamStride = 0;
    indices = nullptr;
}

}  // namespace lumetra
