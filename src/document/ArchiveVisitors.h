/*
 * ArchiveReader and ArchiveWriter turn each FieldVisitor call into the matching archive read or
 * write and ignore field names. Groups, record ends and list elements put nothing in the document,
 * so its bytes are just the fields in the order an item's Fields visits them. A record begins with
 * its class name string and an int version, and a list begins with an int32 count. The reader also
 * remembers where the last record and the last count began, so that its failures can point at
 * them. The two templates at the end build items from an archive through a reader.
 */
#pragma once
// The field visitors over an archive: one reads a document into items, one writes items
// into a document.

#include "document/Archive.h"
#include "document/FieldVisitor.h"

namespace lumetra {

class ArchiveReader final : public FieldVisitor {
public:
    // The version defaults to 0; Create passes its own version argument here.
    explicit ArchiveReader(DS_IOF_Virtual& archive, int32_t version = 0) : ar_(archive) {
        PushVersion(version);
    }
    bool Loading() const override { return true; }

    void Int(const char*, int32_t& v) override { ar_.ReadInt(&v); }
    void UInt(const char*, uint32_t& v) override { ar_.ReadUInt(&v); }
    void ULong(const char*, uint32_t& v) override { ar_.ReadULong(&v); }
    void Float(const char*, float& v) override { ar_.ReadFloat(&v); }
    void Qword(const char*, uint64_t& v) override { ar_.ReadQword(&v); }
    void Bool(const char*, bool& v) override { ar_.ReadBool(&v); }
    void Char(const char*, char& v) override { ar_.ReadChar(&v); }
    void Point(const char*, tagPOINT& v) override { ar_.ReadPoint(&v); }
    void String(const char*, ds_string& v) override { ar_.ReadString(&v); }
    void NarrowString(const char*, std::string& v) override { ar_.ReadNarrowString(&v); }
    void Blob(const char*, BlobRecord& v) override { ar_.ReadBlob(&v); }
    void File(const char*, FileBlock& v) override { ar_.ReadFileRecord(&v); }

    void BeginGroup(const char*) override {}
    void EndGroup() override {}
    void BeginRecord(const char*, ds_string& className, int32_t& version) override {
        // Recorded before the class name is read, so FailAtRecord reports the record's first byte
        // rather than its version.
        recordAt_ = ar_.Offset();
        ar_.ReadString(&className);
        ar_.ReadInt(&version);
    }
    void EndRecord() override {}
    void BeginList(const char* name, uint32_t& count, size_t minElementBytes) override;
    void BeginElement() override {}
    void EndElement() override {}
    void EndList() override {}
    [[noreturn]] void Fail(const std::string& reason) override;
    [[noreturn]] void FailAtRecord(const std::string& reason) override;
    [[noreturn]] void FailAtCount(const std::string& reason) override;

private:
    // Held by reference, so the archive must outlive the visitor.
    DS_IOF_Virtual& ar_;
    size_t recordAt_ = 0;  // where the record last begun starts (its class name)
    size_t countAt_ = 0;   // where the count of the list last begun is
};

class ArchiveWriter final : public FieldVisitor {
public:
    explicit ArchiveWriter(DS_IOF_Virtual& archive) : ar_(archive) {}
    bool Loading() const override { return false; }

    void Int(const char*, int32_t& v) override { ar_.WriteInt(&v); }
    void UInt(const char*, uint32_t& v) override { ar_.WriteUInt(&v); }
    void ULong(const char*, uint32_t& v) override { ar_.WriteULong(&v); }
    void Float(const char*, float& v) override { ar_.WriteFloat(&v); }
    void Qword(const char*, uint64_t& v) override { ar_.WriteQword(&v); }
    void Bool(const char*, bool& v) override { ar_.WriteBool(&v); }
    void Char(const char*, char& v) override { ar_.WriteChar(&v); }
    void Point(const char*, tagPOINT& v) override { ar_.WritePoint(&v); }
    void String(const char*, ds_string& v) override { ar_.WriteString(&v); }
    void NarrowString(const char*, std::string& v) override { ar_.WriteNarrowString(&v); }
    void Blob(const char*, BlobRecord& v) override { ar_.WriteBlob(&v); }
    void File(const char*, FileBlock& v) override { ar_.WriteFileRecord(&v); }

    void BeginGroup(const char*) override {}
    void EndGroup() override {}
    // Same order as ArchiveReader::BeginRecord: class name string, then int version.
    void BeginRecord(const char*, ds_string& className, int32_t& version) override {
        ar_.WriteString(&className);
        ar_.WriteInt(&version);
    }
    void EndRecord() override {}
    void BeginList(const char*, uint32_t& count, size_t) override {
        // Written as the int32 that ArchiveReader::BeginList reads back; minElementBytes matters
        // only when reading.
        int32_t n = static_cast<int32_t>(count);
        ar_.WriteInt(&n);
    }
    void BeginElement() override {}
    void EndElement() override {}
    void EndList() override {}
    [[noreturn]] void Fail(const std::string& reason) override;

private:
    DS_IOF_Virtual& ar_;
};

// ---- template definitions that need the visitors ----

template <class Base>
std::unique_ptr<Base> IOF_Virtual_ReaderII<Base>::Create(DS_IOF_Virtual& archive,
                                                         int32_t version) const {
    auto item = New();
    ArchiveReader reader(archive, version);
    // Fields reads at the given version, and AfterLoad runs only once every field is in, so it can
    // rely on all of them.
    item->Fields(reader);
    item->AfterLoad();
    return item;
}

template <class Base>
std::unique_ptr<Base> ReadRegisteredItem(DS_IOF_Virtual& archive, const Registry<Base>& registry) {
    ArchiveReader reader(archive);
    std::unique_ptr<Base> item;
    // Uses a fresh reader at the default version 0; the returned pointer is whatever
    // RegisteredItem leaves in item.
    reader.RegisteredItem(nullptr, registry, item);
    return item;
}

}  // namespace lumetra
