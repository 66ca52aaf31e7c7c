#include "document/ArchiveVisitors.h"

#include <stdexcept>

#include "document/DocumentError.h"
#include "document/ItemCopy.h"

namespace lumetra {

void ArchiveReader::BeginList(const char* name, uint32_t& count, size_t minElementBytes) {
    int32_t n = 0;
    ar_.ReadInt(&n);
    const size_t at = ar_.Offset() - 4;
    const std::string what = name ? std::string(" of ") + name : std::string();
    if (n < 0) throw DocumentError("negative count " + std::to_string(n) + what, at);
    if (minElementBytes > 0 && static_cast<uint64_t>(n) * minElementBytes > ar_.Remaining()) {
        throw DocumentError("count " + std::to_string(n) + what +
                                " is more than the rest of the document can hold",
                            at);
    }
    count = static_cast<uint32_t>(n);
}

void ArchiveReader::Fail(const std::string& reason) { throw DocumentError(reason, ar_.Offset()); }

void ArchiveWriter::Fail(const std::string& reason) { throw std::logic_error(reason); }

void DS_IOF_Item::Save(DS_IOF_Virtual& archive) {
    ArchiveWriter writer(archive);
    writer.Item(nullptr, *this);
}

}  // namespace lumetra

namespace lumetra {

void CopyStoredFields(DS_IOF_Item& from, DS_IOF_Item& to) {
    ByteSink sink;
    DS_IOF_W<ByteSink> out(&sink);
    ArchiveWriter writer(out);
    writer.Item(nullptr, from);
    ResourceBuffer buffer(sink.Bytes());
    DS_IOF_R<ResourceBuffer> in(&buffer);
    ArchiveReader reader(in);
    reader.Item(nullptr, to);
}

}  // namespace lumetra
