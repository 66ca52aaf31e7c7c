#pragma once
// Undo controls. Every editable parameter carries one: it remembers the value it last saw,
// and an editing front end records steps and walks back and forth through them. The player
// never edits after loading, so it only keeps `last` up to date.

#include <cstddef>
#include <utility>
#include <vector>

#include "params/MediaControl.h"

namespace lumetra {

class UndoCtrl : public MediaControl {
public:
    virtual void Undo() = 0;
    virtual void Redo() = 0;
    virtual void RecordStep() = 0;
};

// The history shared by the undo controls: `last` (the value last seen) and up to
// kMaxSteps recorded values, newest first, with a cursor into them. Undo and Redo exchange
// `last` with the entry at the cursor and then let the derived control put `last` back into
// its parameter.
template <class V>
class UndoSteps : public UndoCtrl {
public:
    static constexpr std::size_t kMaxSteps = 20;

    void RecordStep() final {
        history.erase(history.begin(), history.begin() + static_cast<std::ptrdiff_t>(cursor));
        history.insert(history.begin(), last);
        if (history.size() > kMaxSteps) history.pop_back();
        cursor = 0;
    }

    void Undo() final {
        if (cursor >= history.size()) return;  // empty, or nothing older
        std::swap(last, history[cursor]);
        ++cursor;
        Restore();
    }

    void Redo() final {
        if (history.empty() || cursor == 0) return;  // nothing newer
        --cursor;
        std::swap(last, history[cursor]);
        Restore();
    }

    const std::vector<V>& History() const { return history; }
    std::size_t Cursor() const { return cursor; }

    V last{};

protected:
    // Stores `last` in the parameter when it differs and notifies the other controls.
    virtual void Restore() = 0;

private:
    std::vector<V> history;
    std::size_t cursor = 0;
};

template <class T>
class MediaParamT;

// The undo control embedded in a MediaParamT<T>; it lives and dies with its parameter.
template <class T>
class UndoCtrlT : public UndoSteps<T> {
public:
    explicit UndoCtrlT(MediaParamT<T>* owner) : param(owner) {}

    void OnChange(MediaControl*) override {
        if (param) this->last = param->value;
    }

    MediaParamT<T>* param;

private:
    void Restore() override {
        if (!param || param->value == this->last) return;
        param->value = this->last;
        param->Notify(this);
    }
};

}  // namespace lumetra
