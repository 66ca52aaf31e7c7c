#pragma once
// One field list per stored class drives every form of the class: reading a document,
// writing it (Save), and the JSON form of the document tool. A class lists its fields once,
// in record order, as calls on a FieldVisitor; the visitor either fills the fields (a
// loading visitor: reading a document or a JSON form) or takes their values (a storing
// visitor: writing a document or a JSON form). Because the three forms come from the same
// list, they cannot drift apart.
//
// Names given to the calls are the field names of the JSON form; the archive ignores them.
// A name of nullptr means "the current element" inside a list.

#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <memory>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/DsString.h"
#include "base/Types.h"
#include "document/FileBlock.h"

namespace lumetra {

class DS_IOF_Item;
template <class Base>
class Registry;

// What one document may hold of a list's elements: a loading visit refuses an empty list
// when `whenEmpty` gives the reason, and a count that takes the visit's running total of
// `what` (summed over every list that names it) past `most`.
struct ListLimits {
    const char* what = nullptr;  // "slides", "layers"; null: no total is kept
    uint64_t most = 0;
    const char* whenEmpty = nullptr;
};

class FieldVisitor {
public:
    virtual ~FieldVisitor() = default;

    // True when the visit fills the fields; false when it takes values from them.
    virtual bool Loading() const = 0;

    // Primitives: a loading visitor stores into the reference, a storing visitor reads it.
    virtual void Int(const char* name, int32_t& v) = 0;
    virtual void UInt(const char* name, uint32_t& v) = 0;
    virtual void ULong(const char* name, uint32_t& v) = 0;
    virtual void Float(const char* name, float& v) = 0;
    virtual void Qword(const char* name, uint64_t& v) = 0;
    virtual void Bool(const char* name, bool& v) = 0;
    virtual void Char(const char* name, char& v) = 0;
    virtual void Point(const char* name, tagPOINT& v) = 0;
    virtual void String(const char* name, ds_string& v) = 0;
    // A string of single bytes (file names some records keep as the authoring platform's
    // narrow text); one char per stored byte.
    virtual void NarrowString(const char* name, std::string& v) = 0;
    virtual void Blob(const char* name, BlobRecord& v) = 0;
    virtual void File(const char* name, FileBlock& v) = 0;

    // A value made of several primitives (a rectangle, a file reference): one JSON object,
    // nothing in the archive.
    virtual void BeginGroup(const char* name) = 0;
    virtual void EndGroup() = 0;

    // A record: class name and version, then its fields. Loading visitors fill both.
    virtual void BeginRecord(const char* name, ds_string& className, int32_t& version) = 0;
    virtual void EndRecord() = 0;

    // A counted list. Loading visitors fill count; a reading archive refuses a negative count
    // and one that the rest of the document cannot hold at minElementBytes an element.
    virtual void BeginList(const char* name, uint32_t& count, size_t minElementBytes) = 0;
    virtual void BeginElement() = 0;
    virtual void EndElement() = 0;
    virtual void EndList() = 0;

    // Raises the error of this visitor's form (the document error for an archive).
    [[noreturn]] virtual void Fail(const std::string& reason) = 0;
    // As Fail, placed at the start of the record last begun (a reading archive names the
    // offset of its class name), or at the count of the list last begun.
    [[noreturn]] virtual void FailAtRecord(const std::string& reason) {
        Fail(reason);
        std::abort();  // Fail does not return
    }
    [[noreturn]] virtual void FailAtCount(const std::string& reason) {
        Fail(reason);
        std::abort();
    }

    // Told of a registry position (a field whose class the document names) before its
    // record. A visitor that describes record layouts rather than values returns true: the
    // position is then noted and no item there is created or written.
    virtual bool AtRegistryPosition(const char* /*name*/, const char* /*registry*/) {
        return false;
    }

    // ---- helpers built on the operations above ----

    // The version of the record being visited.
    int32_t Version() const { return versions_.empty() ? 0 : versions_.back(); }

    // A record of a known class at a fixed position: its class name is written, and read
    // but not tested. `newest` is the version a storing visitor writes.
    template <class Fn>
    void Record(const char* name, const char16_t* className, int32_t newest, Fn&& fields) {
        ds_string cls = className;
        int32_t version = newest;
        BeginRecord(name, cls, version);
        versions_.push_back(version);
        fields(*this);
        versions_.pop_back();
        EndRecord();
    }

    // As Record, for a position whose layout the stored class name tells apart: a loading
    // visit fails when the stored name is another one, instead of reading on out of step.
    template <class Fn>
    void RecordNamed(const char* name, const char16_t* className, int32_t newest, Fn&& fields) {
        ds_string cls = className;
        int32_t version = newest;
        BeginRecord(name, cls, version);
        if (Loading() && cls != className) {
            FailAtRecord("expected a \"" + Utf16ToUtf8(className) + "\" record, found \"" +
                 Utf16ToUtf8(cls) + "\"");
        }
        versions_.push_back(version);
        fields(*this);
        versions_.pop_back();
        EndRecord();
    }

    // A stored item of a known class at a fixed position (framing and the item's fields).
    // A loading visit ends with the item's AfterLoad.
    void Item(const char* name, DS_IOF_Item& item);

    // An item at a registry position: loading creates it by its class name through the
    // registry (an unknown name fails) and ends with its AfterLoad; storing writes the
    // item's own class.
    template <class Base, class Ptr>
    void RegisteredItem(const char* name, const Registry<Base>& registry, Ptr& item);

    // A counted list of items at registry positions.
    template <class Base, class Ptr>
    void RegisteredItems(const char* name, const Registry<Base>& registry, std::vector<Ptr>& items,
                         const ListLimits& limits = {});

    // A counted list of items of one known class.
    template <class T, class Ptr>
    void Items(const char* name, std::vector<Ptr>& items);

    // A counted list of plain elements, each visited by element(visitor, element). A loading
    // visit holds the count to `limits` before it creates any element.
    template <class T, class Fn>
    void List(const char* name, std::vector<T>& elements, size_t minElementBytes, Fn&& element,
              const ListLimits& limits = {}) {
        uint32_t count = static_cast<uint32_t>(elements.size());
        BeginList(name, count, minElementBytes);
        if (Loading()) {
            CheckCount(count, limits);
            elements.clear();
            for (uint32_t i = 0; i < count; ++i) {
                BeginElement();
                element(*this, elements.emplace_back());
                EndElement();
            }
        } else {
            for (auto& e : elements) {
                BeginElement();
                element(*this, e);
                EndElement();
            }
        }
        EndList();
    }

protected:
    void PushVersion(int32_t version) { versions_.push_back(version); }

private:
    void CheckCount(uint32_t count, const ListLimits& limits) {
        if (limits.whenEmpty && count == 0) FailAtCount(limits.whenEmpty);
        if (!limits.what) return;
        uint64_t* total = nullptr;
        for (auto& [what, n] : totals_) {
            if (std::string_view(what) == limits.what) total = &n;
        }
        if (!total) total = &totals_.emplace_back(limits.what, 0).second;
        *total += count;
        if (*total > limits.most) {
            FailAtCount(std::to_string(*total) + " " + limits.what + " are more than a document may hold (" +
                        std::to_string(limits.most) + ")");
        }
    }

    std::vector<int32_t> versions_;
    std::vector<std::pair<const char*, uint64_t>> totals_;  // running totals of ListLimits::what
};

// The complete record of a class's base, written after the class's own fields: its name,
// its newest version, its fields.
template <class Base>
void BaseRecord(FieldVisitor& v, Base& self) {
    v.Record("base", Base::kClassName, Base::kVersion, [&self](FieldVisitor& v) { self.Base::Fields(v); });
}

// The smallest record: an empty class name (4 bytes) and a version (4 bytes).
constexpr size_t kMinRecordBytes = 8;

}  // namespace lumetra

#include "document/Item.h"
#include "document/Registry.h"

namespace lumetra {

inline void FieldVisitor::Item(const char* name, DS_IOF_Item& item) {
    Record(name, item.ClassName(), item.NewestVersion(), [&](FieldVisitor& v) { item.Fields(v); });
    if (Loading()) item.AfterLoad();
}

template <class Base, class Ptr>
void FieldVisitor::RegisteredItem(const char* name, const Registry<Base>& registry, Ptr& item) {
    if (AtRegistryPosition(name, registry.Name())) return;
    if (!Loading()) {
        if (!item) Fail("an empty item cannot be written");
        Item(name, *item);
        return;
    }
    ds_string cls;
    int32_t version = 0;
    BeginRecord(name, cls, version);
    auto created = registry.New(cls);
    if (!created) {
        FailAtRecord(cls.empty() ? std::string("the class name is missing")
                                 : "unknown class name \"" + Utf16ToUtf8(cls) + "\"");
    }
    versions_.push_back(version);
    created->Fields(*this);
    versions_.pop_back();
    EndRecord();
    created->AfterLoad();
    item = Ptr(created.release());
}

template <class Base, class Ptr>
void FieldVisitor::RegisteredItems(const char* name, const Registry<Base>& registry,
                                   std::vector<Ptr>& items, const ListLimits& limits) {
    List(name, items, kMinRecordBytes,
         [&](FieldVisitor& v, Ptr& item) { v.RegisteredItem(nullptr, registry, item); }, limits);
}

template <class T, class Ptr>
void FieldVisitor::Items(const char* name, std::vector<Ptr>& items) {
    List(name, items, kMinRecordBytes, [](FieldVisitor& v, Ptr& item) {
        if (v.Loading()) item = Ptr(new T());
        v.Item(nullptr, *item);
    });
}

}  // namespace lumetra
