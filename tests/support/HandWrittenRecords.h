#pragma once
// Records written by hand, primitive by primitive, the way documents hold them; and items read
// back through their registry with the bytes they left over, or the document error a cut
// record raises.

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "document/ArchiveVisitors.h"
#include "lights/Light2D.h"
#include "scene/ABObjConstructor.h"
#include "show/Registries.h"

namespace lumetra::test {

class HandWritten {
public:
    HandWritten& Str(ds_string s) { return archive_.WriteString(&s), *this; }
    HandWritten& Narrow(std::string s) { return archive_.WriteNarrowString(&s), *this; }
    HandWritten& I32(int32_t v) { return archive_.WriteInt(&v), *this; }
    HandWritten& U32(uint32_t v) { return archive_.WriteUInt(&v), *this; }
    HandWritten& F32(float v) { return archive_.WriteFloat(&v), *this; }
    HandWritten& Byte(char v) { return archive_.WriteChar(&v), *this; }
    // A file reference: its path, then its 64-bit identifier.
    HandWritten& Link(ds_string path, uint64_t ident) {
        Str(std::move(path));
        return archive_.WriteQword(&ident), *this;
    }
    HandWritten& Head(ds_string className, int32_t version) {
        return Str(std::move(className)).I32(version);
    }
    // A plain light's complete record, as the embedded document holds one: its picture, then
    // its camera (drift 0, zoom 130, speed 50, the library border).
    HandWritten& PlainLight() {
        Head(u"DS_2D_Light", 3).Link(u"C:\\pictures\\lake.png", 0x01D2A3B4C5D6E7F8);
        return Head(u"DSM_Camera", 2).I32(0).U32(130).U32(50).Link(u"common_res.dll", 6);
    }
    std::vector<uint8_t> Bytes() const { return sink_.Bytes(); }

private:
    ByteSink sink_;
    DS_IOF_W<ByteSink> archive_{&sink_};
};

// An item read through a registry; `left` is what it did not read.
template <class Base>
std::unique_ptr<Base> ReadThrough(const Registry<Base>& registry, const std::vector<uint8_t>& bytes,
                                  size_t& left) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    auto item = ReadRegisteredItem(archive, registry);
    left = buffer.Remaining();
    return item;
}

// Read as T through the registry, with nothing left over.
template <class T, class Base>
std::unique_ptr<T> ReadWhole(const Registry<Base>& registry, const std::vector<uint8_t>& bytes) {
    size_t left = 1;
    auto item = ReadThrough(registry, bytes, left);
    EXPECT_EQ(left, 0u);
    auto* typed = dynamic_cast<T*>(item.get());
    if (!typed) {
        ADD_FAILURE() << "read as another class";
        return nullptr;
    }
    item.release();
    return std::unique_ptr<T>(typed);
}

// Every cut of the record (every length from its class name's head to one byte short) raises
// the document error at or before the cut.
template <class Base>
void ExpectEveryCutFails(const Registry<Base>& registry, const std::vector<uint8_t>& bytes) {
    for (size_t cut = 1; cut < bytes.size(); ++cut) {
        const std::vector<uint8_t> part(bytes.begin(), bytes.begin() + static_cast<ptrdiff_t>(cut));
        size_t left = 0;
        try {
            ReadThrough(registry, part, left);
            ADD_FAILURE() << "a record cut after " << cut << " bytes read without error";
            return;
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.Code(), kDocumentErrorCode);
            EXPECT_LE(e.Offset(), cut);
        }
    }
}

}  // namespace lumetra::test
