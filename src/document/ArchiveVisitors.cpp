/*
 * Holds the out-of-line parts of the two archive visitors and the item copy built on them.
 * CopyStoredFields and Clone copy an item by writing its fields into a byte sink and reading them
 * back into a fresh item of the same class, so a copy works only when an item's Fields reads
 * exactly what it writes.
 */
#include "document/ArchiveVisitors.h"

#include <stdexcept>
#include <typeinfo>

#include "document/DocumentError.h"
#include "document/ItemCopy.h"

namespace lumetra {

void ArchiveReader::BeginList(const char* name, uint32_t& count, size_t minElementBytes) {
    int32_t n = 0;
    ar_.ReadInt(&n);
    // Offset() - 4 is the count's own start, kept in countAt_ so FailAtCount can point back at it.
    const size_t at = ar_.Offset() - 4;
    countAt_ = at;
    const std::string what = name ? std::string(" of ") + name : std::string();
    if (n < 0) throw DocumentError("negative count " + std::to_string(n) + what, at);
    // With minElementBytes 8 and 4000 bytes left, a count of 1000 needs 8000 and is refused before
    // any element is read; a minElementBytes of 0 skips the check.
    if (minElementBytes > 0 && static_cast<uint64_t>(n) * minElementBytes > ar_.Remaining()) {
        throw DocumentError("count " + std::to_string(n) + what +
                                " is more than the rest of the document can hold",
                            at);
    }
    count = static_cast<uint32_t>(n);
}

void ArchiveReader::Fail(const std::string& reason) { throw DocumentError(reason, ar_.Offset()); }
void ArchiveReader::FailAtRecord(const std::string& reason) { throw DocumentError(reason, recordAt_); }
void ArchiveReader::FailAtCount(const std::string& reason) { throw DocumentError(reason, countAt_); }

// Writing has no document offset to report, so a writer's failure is raised as a logic error.
void ArchiveWriter::Fail(const std::string& reason) { throw std::logic_error(reason); }

void DS_IOF_Item::Save(DS_IOF_Virtual& archive) {
    ArchiveWriter writer(archive);
    writer.Item(nullptr, *this);
}

}  // namespace lumetra

namespace lumetra {

void CopyStoredFields(DS_IOF_Item& from, DS_IOF_Item& to) {
    const std::string name = Utf16ToUtf8(from.ClassName());
    if (ds_string(from.ClassName()) != to.ClassName()) {
        throw std::logic_error("cannot copy " + name + " into " + Utf16ToUtf8(to.ClassName()));
    }
    ByteSink sink;
    DS_IOF_W<ByteSink> out(&sink);
    ArchiveWriter writer(out);
    writer.Item(nullptr, from);
    ResourceBuffer buffer(sink.Bytes());
    DS_IOF_R<ResourceBuffer> in(&buffer);
    ArchiveReader reader(in);
    try {
        reader.Item(nullptr, to);
    } catch (const DocumentError& e) {
        // The bytes came from the item's own write, so a read running past them means its Fields
        // reads more than it writes.
        throw std::logic_error("copying " + name + ": its field list reads more than it writes (" +
                               e.Reason() + ")");
    }
    // Leftover bytes mean the read side took fewer fields than the write side produced.
    if (buffer.Remaining() != 0) {
        throw std::logic_error("copying " + name + ": its field list reads " +
                               std::to_string(buffer.Remaining()) +
                               " bytes fewer than it writes");
    }
}

std::unique_ptr<DS_IOF_Item> DS_IOF_Item::Clone() {
    const std::string name = Utf16ToUtf8(ClassName());
    auto copy = NewOfClass();
    // An item whose class lacks its own LUMETRA_STORED_CLASS makes an item of its base (or
    // nothing, when the base is abstract).
    if (!copy || [&] { const DS_IOF_Item& made = *copy; return typeid(made) != typeid(*this); }()) {
        throw std::logic_error("cannot copy an item stored as " + name +
                               ": its class does not declare its own stored class");
    }
    CopyStoredFields(*this, *copy);
    return copy;
}

}  // namespace lumetra
