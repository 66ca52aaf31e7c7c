#pragma once
// Records written field by field, as documents hold them, for the effect and water-light
// record tests.

#include <functional>
#include <string>

#include <gtest/gtest.h>

#include "document/ArchiveVisitors.h"
#include "document/DocumentError.h"
#include "support/RecordBytes.h"

namespace lumetra::test {

class Stored {
public:
    Stored() : archive_(&sink_) {}

    Stored& Str(ds_string s) { archive_.WriteString(&s); return *this; }
    Stored& I32(int32_t v) { archive_.WriteInt(&v); return *this; }
    Stored& U32(uint32_t v) { archive_.WriteUInt(&v); return *this; }
    Stored& F32(float v) { archive_.WriteFloat(&v); return *this; }
    Stored& Byte(char v) { archive_.WriteChar(&v); return *this; }
    Stored& Link(ds_string path, uint64_t ident) {
        Str(std::move(path));
        archive_.WriteQword(&ident);
        return *this;
    }
    // A record's framing: its class name and version.
    Stored& Head(ds_string className, int32_t version) { return Str(std::move(className)).I32(version); }

    Bytes Take() { return sink_.Take(); }

private:
    ByteSink sink_;
    DS_IOF_W<ByteSink> archive_;
};

// The layer's or light's newest record written back by Save.
inline Bytes Saved(DS_IOF_Item& item) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    item.Save(archive);
    return sink.Take();
}

// Reading `bytes` with `read` raises the document error; returns its reason ("" if none).
inline std::string ReadFails(const Bytes& bytes, const std::function<void(const Bytes&)>& read,
                             size_t* offset = nullptr) {
    try {
        read(bytes);
    } catch (const DocumentError& e) {
        if (offset) *offset = e.Offset();
        return e.Reason();
    }
    ADD_FAILURE() << "read without a document error";
    return "";
}

// Every cut of a record short of its end stops with the document error, at an offset inside
// what was there.
inline void EveryCutFails(const Bytes& bytes, const std::function<void(const Bytes&)>& read) {
    for (size_t cut = 0; cut < bytes.size(); ++cut) {
        size_t offset = SIZE_MAX;
        ReadFails(Bytes(bytes.begin(), bytes.begin() + static_cast<std::ptrdiff_t>(cut)), read,
                  &offset);
        EXPECT_LE(offset, cut) << "cut at " << cut;
    }
}

}  // namespace lumetra::test
