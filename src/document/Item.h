#pragma once
// The base of every stored class. A stored item is framed as its class name, a 32-bit
// version, then its fields, whose presence may depend on the version. Each class lists its
// fields once (Fields), and that list serves reading, Save and the JSON form alike.

#include <cstdint>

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

protected:
    DS_IOF_Item() = default;
    // Stored items are not copied by accident: their parameters carry observer lists.
    DS_IOF_Item(const DS_IOF_Item&) = delete;
    DS_IOF_Item& operator=(const DS_IOF_Item&) = delete;
};

// Declares the class name and newest version of a stored class.
#define LUMETRA_STORED_CLASS(name, version)                                     \
    static constexpr const char16_t* kClassName = u## #name;                    \
    static constexpr int32_t kVersion = version;                                \
    const char16_t* ClassName() const override { return kClassName; }           \
    int32_t NewestVersion() const override { return kVersion; }

}  // namespace lumetra
