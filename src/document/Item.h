#pragma once
// The base of every stored class. A stored item is framed as its class name, a 32-bit
// version, then its fields, whose presence may depend on the version. Each class lists its
// fields once (Fields), and that list serves reading, Save, copying and the JSON form alike.

#include <cstdint>
#include <memory>
#include <type_traits>

#include "base/DsString.h"

namespace lumetra {

class DS_IOF_Virtual;
class FieldVisitor;

class DS_IOF_Item {
public:
    virtual ~DS_IOF_Item() = default;

    // Writes the item, framed, in its newest version.
    virtual void Save(DS_IOF_Virtual& archive);

    // The exact class name the document stores, and the version Save writes.
    virtual const char16_t* ClassName() const = 0;
    virtual int32_t NewestVersion() const = 0;

    // Visits the fields of the record (after its class name and version) in record order,
    // for the version the visitor is at.
    virtual void Fields(FieldVisitor& v) = 0;

    // Computes what the item derives from its stored fields (direction vectors from an
    // angle, cached sizes). Every loading path runs it once the item's whole record is in:
    // reading a document, compiling a JSON form, copying. It must not reach for the device
    // or other run-time services: the document tool runs it on scratch items.
    virtual void AfterLoad() {}

    // A new item of this exact class with its defaults; null for an abstract class.
    // Declared by LUMETRA_STORED_CLASS.
    virtual std::unique_ptr<DS_IOF_Item> NewOfClass() const = 0;

    // A new item of the same class with every stored field copied: the item is written in
    // its newest version and read into a fresh item, which then runs AfterLoad. The copy
    // takes values only, so its parameters notify nobody of the original's. Throws
    // std::logic_error when the class cannot be copied so: it is abstract, it does not
    // declare its own stored class, or its field list reads other than it writes.
    std::unique_ptr<DS_IOF_Item> Clone();

protected:
    DS_IOF_Item() = default;
    // Stored items are not copied by accident: their parameters carry observer lists.
    DS_IOF_Item(const DS_IOF_Item&) = delete;
    DS_IOF_Item& operator=(const DS_IOF_Item&) = delete;
};

// Clone, typed as the item's own static type (Clone makes an item of the item's class).
template <class T>
std::unique_ptr<T> CloneOf(T& item) {
    auto copy = item.Clone();
    return std::unique_ptr<T>(static_cast<T*>(copy.release()));
}

// A new item of class T with its defaults, or null when T is abstract.
template <class T>
std::unique_ptr<DS_IOF_Item> NewItemOf() {
    if constexpr (std::is_abstract_v<T>) {
        return nullptr;
    } else {
        return std::make_unique<T>();
    }
}

// Declares the class name and newest version of a stored class, and makes its items.
#define LUMETRA_STORED_CLASS(name, version)                                     \
    static constexpr const char16_t* kClassName = u## #name;                    \
    static constexpr int32_t kVersion = version;                                \
    const char16_t* ClassName() const override { return kClassName; }           \
    int32_t NewestVersion() const override { return kVersion; }                 \
    std::unique_ptr<::lumetra::DS_IOF_Item> NewOfClass() const override {       \
        return ::lumetra::NewItemOf<std::remove_cvref_t<decltype(*this)>>();    \
    }

}  // namespace lumetra
