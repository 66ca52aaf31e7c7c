#pragma once
// The archive through which every scene item reads and writes its fields, one operation per
// primitive of the document encoding (little-endian, no alignment, no padding):
//
//   string       FF FE FF, a length prefix (one byte L; L = FF: a 16-bit M; M = FFFF: a
//                32-bit length), then that many UTF-16LE code units
//   narrow       the same length prefix without the mark FF FE FF, then that many single
//   string       bytes (a 16-bit M of FFFE is the mark: a wide string follows)
//   int, uint, unsigned long, float   4 bytes;  qword 8 bytes, low half first
//   point        two 32-bit ints;  char, bool  1 byte (bool: non-zero is true)
//   blob         32-bit size n, n bytes, a string (the name)
//   file record  32-bit resource number, string (library), 32-bit size n, n bytes, string
//                (file path)
//
// The base class keeps the write operations empty; a reading archive implements the reads,
// a writing archive the writes.

#include <cstddef>
#include <cstdint>
#include <string>

#include "base/DsString.h"
#include "base/Types.h"
#include "document/FileBlock.h"
#include "document/ResourceBuffer.h"

namespace lumetra {

class DS_IOF_Virtual {
public:
    virtual ~DS_IOF_Virtual() = default;

    virtual void WriteFileRecord(const FileBlock*) {}
    virtual void WriteBlob(const BlobRecord*) {}
    virtual void WriteString(const ds_string*) {}
    virtual void WriteQword(const uint64_t*) {}
    virtual void WriteFloat(const float*) {}
    virtual void WritePoint(const tagPOINT*) {}
    virtual void WriteInt(const int32_t*) {}
    virtual void WriteUInt(const uint32_t*) {}
    virtual void WriteChar(const char*) {}
    virtual void WriteBool(const bool*) {}
    virtual void WriteULong(const uint32_t*) {}
    virtual void WriteNarrowString(const std::string*) {}

    virtual void ReadFileRecord(FileBlock*) = 0;
    virtual void ReadBlob(BlobRecord*) = 0;
    virtual void ReadString(ds_string*) = 0;
    virtual void ReadQword(uint64_t*) = 0;
    virtual void ReadFloat(float*) = 0;
    virtual void ReadPoint(tagPOINT*) = 0;
    virtual void ReadInt(int32_t*) = 0;
    virtual void ReadUInt(uint32_t*) = 0;
    virtual void ReadChar(char*) = 0;
    virtual void ReadBool(bool*) = 0;
    virtual void ReadULong(uint32_t*) = 0;
    virtual void ReadNarrowString(std::string*) = 0;

    // Bytes read or written so far, and bytes left to read (0 for a writing archive). The
    // reader uses them to refuse counts and lengths the document cannot hold.
    virtual size_t Offset() const = 0;
    virtual size_t Remaining() const { return 0; }
};

template <class Buffer>
class DS_IOF_R;
template <class Sink>
class DS_IOF_W;

// The reading archive over a bounded buffer. Every read that would pass the end of the
// document, and every length the remaining bytes cannot hold, raises the document error.
template <>
class DS_IOF_R<ResourceBuffer> final : public DS_IOF_Virtual {
public:
    explicit DS_IOF_R(ResourceBuffer* buffer) : buffer_(buffer) {}

    void ReadFileRecord(FileBlock* out) override;
    void ReadBlob(BlobRecord* out) override;
    void ReadString(ds_string* out) override;
    void ReadQword(uint64_t* out) override;
    void ReadFloat(float* out) override;
    void ReadPoint(tagPOINT* out) override;
    void ReadInt(int32_t* out) override;
    void ReadUInt(uint32_t* out) override;
    void ReadChar(char* out) override;
    void ReadBool(bool* out) override;
    void ReadULong(uint32_t* out) override;
    void ReadNarrowString(std::string* out) override;

    size_t Offset() const override { return buffer_->Offset(); }
    size_t Remaining() const override { return buffer_->Remaining(); }

private:
    void ReadBytes(ByteBlock* out, const char* what);
    // The units of a wide string whose mark has been read; `start` is where its head began.
    void ReadWideUnits(ds_string* out, size_t start);
    ResourceBuffer* buffer_;
};

// The writing archive: the same encoding, strings with the shortest length prefix, bools as
// 0 or 1. Reading from it is a programming error and throws std::logic_error.
template <>
class DS_IOF_W<ByteSink> final : public DS_IOF_Virtual {
public:
    explicit DS_IOF_W(ByteSink* sink) : sink_(sink) {}

    void WriteFileRecord(const FileBlock* in) override;
    void WriteBlob(const BlobRecord* in) override;
    void WriteString(const ds_string* in) override;
    void WriteQword(const uint64_t* in) override;
    void WriteFloat(const float* in) override;
    void WritePoint(const tagPOINT* in) override;
    void WriteInt(const int32_t* in) override;
    void WriteUInt(const uint32_t* in) override;
    void WriteChar(const char* in) override;
    void WriteBool(const bool* in) override;
    void WriteULong(const uint32_t* in) override;
    void WriteNarrowString(const std::string* in) override;

    void ReadFileRecord(FileBlock*) override;
    void ReadBlob(BlobRecord*) override;
    void ReadString(ds_string*) override;
    void ReadQword(uint64_t*) override;
    void ReadFloat(float*) override;
    void ReadPoint(tagPOINT*) override;
    void ReadInt(int32_t*) override;
    void ReadUInt(uint32_t*) override;
    void ReadChar(char*) override;
    void ReadBool(bool*) override;
    void ReadULong(uint32_t*) override;
    void ReadNarrowString(std::string*) override;

    size_t Offset() const override { return sink_->Size(); }

private:
    void WriteBytes(std::span<const uint8_t> bytes);
    ByteSink* sink_;
};

}  // namespace lumetra
