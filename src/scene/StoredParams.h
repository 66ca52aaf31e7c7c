#pragma once
// How parameters appear inside their owner's record: as their bare value, with no header and
// no version. Plain parameters are read straight into their value; parameters that keep a
// derived value (the scaled family) are read into a temporary and stored with SetValue, so
// that their result is recomputed and bound owners are told. File references are read into a
// temporary and copied without telling anyone.

#include "document/FieldVisitor.h"
#include "params/FileLink.h"
#include "params/MediaParamT.h"
#include "params/ScaledParams.h"
#include "params/FontMediaParam.h"
#include "params/MediaColor.h"
#include "params/MediaQuad.h"
#include "params/MediaRectangle.h"

namespace lumetra {

inline void Param(FieldVisitor& v, const char* name, MediaParamTB<int>& p) { v.Int(name, p.value); }
inline void Param(FieldVisitor& v, const char* name, MediaParamTB<unsigned int>& p) {
    v.UInt(name, p.value);
}
inline void Param(FieldVisitor& v, const char* name, MediaParamTB<ds_string>& p) {
    v.String(name, p.value);
}
inline void Param(FieldVisitor& v, const char* name, MediaParamTB<tagPOINT>& p) {
    v.Point(name, p.value);
}
inline void Param(FieldVisitor& v, const char* name, MediaParamTB<D3DXVECTOR3>& p) {
    v.BeginGroup(name);
    v.Float("x", p.value.x);
    v.Float("y", p.value.y);
    v.Float("z", p.value.z);
    v.EndGroup();
}

// A colour, stored as a signed 32-bit 0x00BBGGRR.
inline void Param(FieldVisitor& v, const char* name, MediaColor& p) {
    auto stored = static_cast<int32_t>(p.value);
    v.Int(name, stored);
    if (v.Loading()) p.value = static_cast<uint32_t>(stored);
}

template <class T>
void Param(FieldVisitor& v, const char* name, UINTSclaleTo<T>& p) {
    unsigned int stored = p.value;
    v.UInt(name, stored);
    if (v.Loading()) p.SetValue(stored, nullptr);
}
inline void Param(FieldVisitor& v, const char* name, MediaSpeedParam& p) {
    Param(v, name, static_cast<UINTSclaleTo<float>&>(p));
}

inline void Param(FieldVisitor& v, const char* name, ColourAlpha& p) {
    v.BeginGroup(name);
    Param(v, "colour", p.colour);
    Param(v, "transparency", p.transparency);
    v.EndGroup();
}

inline void Param(FieldVisitor& v, const char* name, MediaRectangle& p) {
    v.BeginGroup(name);
    Param(v, "left", p.left);
    Param(v, "right", p.right);
    Param(v, "top", p.top);
    Param(v, "bottom", p.bottom);
    Param(v, "extra1", p.extra1);
    Param(v, "extra2", p.extra2);
    v.EndGroup();
}

inline void Param(FieldVisitor& v, const char* name, MediaQuad& p) {
    v.BeginGroup(name);
    Param(v, "corner1", p.corner1);
    Param(v, "corner2", p.corner2);
    Param(v, "corner3", p.corner3);
    Param(v, "corner4", p.corner4);
    v.EndGroup();
}

inline void Param(FieldVisitor& v, const char* name, FontMediaParam& p) {
    v.BeginGroup(name);
    v.Int("height", p.height);
    v.UInt("weight", p.weight);
    v.Int("italic", p.italic);
    v.String("face", p.face);
    v.EndGroup();
}

inline void Param(FieldVisitor& v, const char* name, DS_FileLink3& link) {
    ds_string path = link.path;
    uint64_t ident = link.ident;
    v.BeginGroup(name);
    v.String("path", path);
    v.Qword("ident", ident);
    v.EndGroup();
    if (v.Loading()) {
        link.path = std::move(path);
        link.ident = ident;
    }
}

}  // namespace lumetra
