#pragma once
// Joins a loading visitor (the source) to a storing visitor (the sink): every field is taken
// from the source and handed to the sink at once. The items visited are scratch objects that
// give the visit its shape (their field lists and registries); this is how the tool turns a
// JSON form into a document and a document into its JSON form, record by record, through
// the same field lists the player reads with.

#include <cstdlib>

#include "document/FieldVisitor.h"

namespace lumetra {

class TeeVisitor final : public FieldVisitor {
public:
    TeeVisitor(FieldVisitor& source, FieldVisitor& sink) : source_(source), sink_(sink) {}
    bool Loading() const override { return true; }

    void Int(const char* n, int32_t& v) override { source_.Int(n, v), sink_.Int(n, v); }
    void UInt(const char* n, uint32_t& v) override { source_.UInt(n, v), sink_.UInt(n, v); }
    void ULong(const char* n, uint32_t& v) override { source_.ULong(n, v), sink_.ULong(n, v); }
    void Float(const char* n, float& v) override { source_.Float(n, v), sink_.Float(n, v); }
    void Qword(const char* n, uint64_t& v) override { source_.Qword(n, v), sink_.Qword(n, v); }
    void Bool(const char* n, bool& v) override { source_.Bool(n, v), sink_.Bool(n, v); }
    void Char(const char* n, char& v) override { source_.Char(n, v), sink_.Char(n, v); }
    void Point(const char* n, tagPOINT& v) override { source_.Point(n, v), sink_.Point(n, v); }
    void String(const char* n, ds_string& v) override { source_.String(n, v), sink_.String(n, v); }
    void NarrowString(const char* n, std::string& v) override {
        source_.NarrowString(n, v), sink_.NarrowString(n, v);
    }
    void Blob(const char* n, BlobRecord& v) override { source_.Blob(n, v), sink_.Blob(n, v); }
    void File(const char* n, FileBlock& v) override { source_.File(n, v), sink_.File(n, v); }

    void BeginGroup(const char* n) override { source_.BeginGroup(n), sink_.BeginGroup(n); }
    void EndGroup() override { source_.EndGroup(), sink_.EndGroup(); }
    void BeginRecord(const char* n, ds_string& cls, int32_t& version) override {
        source_.BeginRecord(n, cls, version);
        sink_.BeginRecord(n, cls, version);
    }
    void EndRecord() override { source_.EndRecord(), sink_.EndRecord(); }
    void BeginList(const char* n, uint32_t& count, size_t minBytes) override {
        source_.BeginList(n, count, minBytes);
        sink_.BeginList(n, count, minBytes);
    }
    void BeginElement() override { source_.BeginElement(), sink_.BeginElement(); }
    void EndElement() override { source_.EndElement(), sink_.EndElement(); }
    void EndList() override { source_.EndList(), sink_.EndList(); }
    [[noreturn]] void Fail(const std::string& reason) override {
        source_.Fail(reason);  // the source knows where it stands (byte offset or JSON path)
        std::abort();
    }
    [[noreturn]] void FailAtRecord(const std::string& reason) override {
        source_.FailAtRecord(reason);
        std::abort();
    }
    [[noreturn]] void FailAtCount(const std::string& reason) override {
        source_.FailAtCount(reason);
        std::abort();
    }

private:
    FieldVisitor& source_;
    FieldVisitor& sink_;
};

}  // namespace lumetra
