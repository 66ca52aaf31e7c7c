#pragma once
// Record bytes for tests: an item written at any version of its record, and a layer read back
// through the layer registry with the bytes it left over.

#include <cstdint>
#include <memory>
#include <vector>

#include "document/ArchiveVisitors.h"
#include "scene/ABObjConstructor.h"
#include "show/Registries.h"

namespace lumetra::test {

using Bytes = std::vector<uint8_t>;

// The item framed (class name, version) and its fields as that version lays them out.
inline Bytes WriteRecord(DS_IOF_Item& item, int32_t version) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    ArchiveWriter writer(archive);
    writer.Record(nullptr, item.ClassName(), version, [&](auto& v) { item.Fields(v); });
    return sink.Take();
}

// A layer read through the layer registry; `left` is what it did not read.
inline std::unique_ptr<DS_ABObj_Constructor> ReadLayer(const Bytes& bytes, size_t& left) {
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    auto layer = ReadRegisteredItem(archive, LayerRegistry());
    left = buffer.Remaining();
    return layer;
}

}  // namespace lumetra::test
