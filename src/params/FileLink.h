#pragma once
// File references held as parameters: a path and a 64-bit identifier (a file's modification
// time, or a resource number in the shared resource library). The document resource manager
// turns them into pictures, effects and meshes; the class says which.

#include <cstdint>
#include <utility>

#include "base/DsString.h"
#include "params/MediaParam.h"
#include "params/UndoCtrl.h"

namespace lumetra {

class DS_FileLink3 : public MediaParam {
public:
    DS_FileLink3() = default;
    DS_FileLink3(ds_string p, uint64_t id) : path(std::move(p)), ident(id) {}

    // Takes the other reference's path and identifier and notifies every control but
    // `source` when either differs.
    void SetValue(const DS_FileLink3& other, MediaControl* source = nullptr);

    // The same file: both fields equal.
    friend bool operator==(const DS_FileLink3& a, const DS_FileLink3& b) {
        return a.ident == b.ident && a.path == b.path;
    }

    ds_string path;
    uint64_t ident = 0;
};

// The value an UndoImage records.
struct FileLinkValue {
    ds_string path;
    uint64_t ident = 0;
    friend bool operator==(const FileLinkValue&, const FileLinkValue&) = default;
};

// A picture reference, with its undo control attached first to its own list.
class DS_ImageFileLink : public DS_FileLink3 {
public:
    class UndoImage : public UndoSteps<FileLinkValue> {
    public:
        explicit UndoImage(DS_ImageFileLink* link) : param(link) {}
        void OnChange(MediaControl* source) override;

        DS_ImageFileLink* param;

    private:
        void Restore() override;
    };

    DS_ImageFileLink() : undo(this) { AttachUndo(); }
    DS_ImageFileLink(ds_string p, uint64_t id) : DS_FileLink3(std::move(p), id), undo(this) {
        AttachUndo();
    }
    DS_ImageFileLink(const DS_ImageFileLink& other) : DS_FileLink3(other), undo(this) {
        AttachUndo();
    }
    // Copies the reference and tells only the undo control.
    DS_ImageFileLink& operator=(const DS_ImageFileLink& other);
    ~DS_ImageFileLink() override { Remove(&undo); }

    UndoImage undo;

private:
    void AttachUndo();
};

class DS_HLSLEffectFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
};

class DS_MeshFile : public DS_FileLink3 {
public:
    using DS_FileLink3::DS_FileLink3;
};

}  // namespace lumetra
