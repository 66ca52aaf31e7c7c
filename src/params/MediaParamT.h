#pragma once
// Typed parameters: MediaParamTB<T> holds one value; MediaParamT<T> adds the embedded undo
// control, attached first to its own list.
//
// Copying copies the value only (see MediaParam). Assignment of a MediaParamT is Assign:
// the value is copied and only the undo control is told. Bound controls learn of a new
// value through SetValue.

#include <concepts>
#include <cstdint>

#include "base/DsString.h"
#include "base/Types.h"
#include "params/MediaParam.h"
#include "params/UndoCtrl.h"

namespace lumetra {

template <class T>
class MediaParamTB : public MediaParam {
public:
    using ValueType = T;

    // Numbers start at 0 (the owner assigns its defaults), strings empty.
    MediaParamTB() = default;
    explicit MediaParamTB(const T& v) : value(v) {}

    // Stores `v` and notifies every control but `source` when `v` differs from the value;
    // an equal value changes nothing and notifies nobody.
    void SetValue(const T& v, MediaControl* source = nullptr) {
        if (v == value) return;
        value = v;
        Notify(source);
    }

    T value{};
};

template <class T>
class MediaParamT : public MediaParamTB<T> {
public:
    MediaParamT() : undo(this) { AttachUndo(); }
    explicit MediaParamT(const T& v) : MediaParamTB<T>(v), undo(this) { AttachUndo(); }
    // A member template, so that explicit instantiations for other value types skip it.
    template <class U = T>
    requires std::same_as<U, D3DXVECTOR3> MediaParamT(float x, float y, float z)
        : MediaParamTB<T>(U{x, y, z}), undo(this) {
        AttachUndo();
    }
    MediaParamT(const MediaParamT& other) : MediaParamTB<T>(other), undo(this) { AttachUndo(); }
    MediaParamT& operator=(const MediaParamT& other) {
        Assign(other);
        return *this;
    }
    ~MediaParamT() override {
        // The undo control dies before the base list is walked: take it out first.
        this->Remove(&undo);
    }

    // Takes the other's value and tells only the undo control; other controls are not told.
    void Assign(const MediaParamTB<T>& other) {
        this->value = other.value;
        undo.OnChange(nullptr);
    }

    UndoCtrlT<T> undo;

private:
    void AttachUndo() {
        this->Attach(&undo);
        undo.OnChange(nullptr);
    }
};

}  // namespace lumetra
