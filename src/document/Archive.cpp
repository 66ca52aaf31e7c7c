/*
 * Implements the document encoding's reading and writing archives. The reader pulls each primitive
 * out of a ResourceBuffer and refuses any length or size longer than what is left before it takes
 * a byte; the writer appends the same primitives to a ByteSink. Every fixed-width value goes
 * through Load or Store, which copy raw host bytes, so the byte order rests on the static_asserts
 * below. Wide strings, narrow strings and sized byte blocks each have one prefix routine per side,
 * so a change to a prefix must be made in both reader and writer to keep documents round-tripping.
 */
#include "document/Archive.h"

#include <algorithm>
#include <bit>
#include <cstring>
#include <stdexcept>

namespace lumetra {

namespace {

// Copies through memcpy rather than casting the pointer, because the encoding has no alignment and
// a value may start at any byte; `what` names the value for Take when too few bytes remain.
template <class T>
T Load(ResourceBuffer& buffer, const char* what) {
    T value;
    std::memcpy(&value, buffer.Take(sizeof(T), what), sizeof(T));
    return value;
}

// Appends the value's in-memory bytes as they are, so T must be the exact width the encoding gives
// the field, e.g. uint8_t for a one-byte length.
template <class T>
void Store(ByteSink& sink, T value) {
    sink.Append(&value, sizeof(T));
}

// After a narrow string's first byte FF, the 16-bit length FFFE marks a wide string (whose
// head FF FE FF is this very escape).
constexpr uint16_t kWideStringMark = 0xFFFE;

[[noreturn]] void NotReadable() {
    throw std::logic_error("a writing archive cannot be read from");
}

}  // namespace

// Load and Store copy host memory, so these widths and a little-endian host are what make the
// bytes match the encoding.
static_assert(sizeof(float) == 4 && sizeof(uint64_t) == 8, "the document encoding needs these");
static_assert(std::endian::native == std::endian::little,
              "the archive copies little-endian values as they are");

// ---- reading ----

void DS_IOF_R<ResourceBuffer>::ReadString(ds_string* out) {
    // Taken before the head so that an error about the length points at the string's first byte.
    const size_t start = buffer_->Offset();
    buffer_->Take(3, "a string head");  // FF FE FF, never compared
    ReadWideUnits(out, start);
}

void DS_IOF_R<ResourceBuffer>::ReadWideUnits(ds_string* out, size_t start) {
    // Worked prefixes: 05 gives 5 units, FF 2C 01 gives 300, FF FF FF and four more bytes give a
    // 32-bit length; held in 64 bits so length * 2 below cannot overflow.
    uint64_t length = Load<uint8_t>(*buffer_, "a string length");
    if (length == 0xFF) {
        length = Load<uint16_t>(*buffer_, "a string length");
        if (length == 0xFFFF) length = Load<uint32_t>(*buffer_, "a string length");
    }
    // Checked before Take and before resize, so a damaged length cannot make the string grow
    // beyond what the document holds.
    if (length * 2 > buffer_->Remaining()) {
        throw DocumentError("string length " + std::to_string(length) +
                                " is longer than the rest of the document",
                            start);
    }
    const uint8_t* units = buffer_->Take(length * 2, "a string");
    // The string ends at its first zero unit, though the cursor moves past all of them.
    size_t kept = 0;
    // Sized to the full length, then cut back to the units before the first zero: units
    // 'a','b',0,'c' with length 4 keep 2.
    out->resize(length);
    for (; kept < length; ++kept) {
        char16_t unit;
        std::memcpy(&unit, units + 2 * kept, 2);
        if (unit == 0) break;
        (*out)[kept] = unit;
    }
    out->resize(kept);
}

void DS_IOF_R<ResourceBuffer>::ReadNarrowString(std::string* out) {
    const size_t start = buffer_->Offset();
    uint64_t length = Load<uint8_t>(*buffer_, "a narrow string length");
    if (length == 0xFF) {
        length = Load<uint16_t>(*buffer_, "a narrow string length");
        // The wide head FF FE FF, read as a narrow prefix, is the byte FF followed by the
        // little-endian 16-bit FE FF, which is 0xFFFE; here the whole head is consumed and
        // ReadWideUnits goes on with the wide length.
        if (length == kWideStringMark) {
            // A wide string where a narrow one is stored: its mark says so, and it is taken
            // as long as each of its characters fits one byte.
            ds_string wide;
            ReadWideUnits(&wide, start);
            out->clear();
            for (char16_t unit : wide) {
                if (unit > 0xFF) {
                    throw DocumentError("a wide string holds a character a narrow string cannot",
                                        start);
                }
                out->push_back(static_cast<char>(unit));
            }
            return;
        }
        if (length == 0xFFFF) length = Load<uint32_t>(*buffer_, "a narrow string length");
    }
    if (length > buffer_->Remaining()) {
        throw DocumentError("narrow string length " + std::to_string(length) +
                                " is longer than the rest of the document",
                            start);
    }
    const auto* bytes = reinterpret_cast<const char*>(buffer_->Take(length, "a narrow string"));
    // Like a wide string, it ends at its first zero, though the cursor moves past it all.
    *out = std::string(bytes, std::find(bytes, bytes + length, '\0'));
}

void DS_IOF_R<ResourceBuffer>::ReadBytes(ByteBlock* out, const char* what) {
    // Signed 32-bit in the encoding; a negative or oversized value is reported at Offset() - 4,
    // the start of the size field itself.
    const int32_t size = Load<int32_t>(*buffer_, what);
    if (size < 0 || static_cast<size_t>(size) > buffer_->Remaining()) {
        throw DocumentError(std::string("size ") + std::to_string(size) + " of " + what +
                                " does not fit the rest of the document",
                            buffer_->Offset() - 4);
    }
    const uint8_t* bytes = buffer_->Take(static_cast<size_t>(size), what);
    // A size of 0 leaves the record empty.
    const std::span<const uint8_t> view(bytes, static_cast<size_t>(size));
    // With an owner the block shares the document's buffer and copies nothing; without one the
    // bytes are copied into a vector the block owns.
    if (buffer_->Owner()) {
        *out = ByteBlock(buffer_->Owner(), view);
    } else {
        *out = ByteBlock(std::vector<uint8_t>(view.begin(), view.end()));
    }
}

void DS_IOF_R<ResourceBuffer>::ReadBlob(BlobRecord* out) {
    ReadBytes(&out->bytes, "a blob");
    ReadString(&out->name);
}

void DS_IOF_R<ResourceBuffer>::ReadFileRecord(FileBlock* out) {
    out->resNumber = Load<int32_t>(*buffer_, "a file block");
    ReadString(&out->library);
    ReadBytes(&out->bytes, "a file block");
    ReadString(&out->filePath);
}

void DS_IOF_R<ResourceBuffer>::ReadQword(uint64_t* out) { *out = Load<uint64_t>(*buffer_, "a qword"); }
void DS_IOF_R<ResourceBuffer>::ReadFloat(float* out) { *out = Load<float>(*buffer_, "a float"); }
void DS_IOF_R<ResourceBuffer>::ReadPoint(tagPOINT* out) {
    out->x = Load<int32_t>(*buffer_, "a point");
    out->y = Load<int32_t>(*buffer_, "a point");
}
void DS_IOF_R<ResourceBuffer>::ReadInt(int32_t* out) { *out = Load<int32_t>(*buffer_, "an int"); }
void DS_IOF_R<ResourceBuffer>::ReadUInt(uint32_t* out) { *out = Load<uint32_t>(*buffer_, "a uint"); }
void DS_IOF_R<ResourceBuffer>::ReadChar(char* out) { *out = Load<char>(*buffer_, "a char"); }
void DS_IOF_R<ResourceBuffer>::ReadBool(bool* out) { *out = Load<uint8_t>(*buffer_, "a bool") != 0; }
void DS_IOF_R<ResourceBuffer>::ReadULong(uint32_t* out) {
    *out = Load<uint32_t>(*buffer_, "an unsigned long");
}

// ---- writing ----

void DS_IOF_W<ByteSink>::WriteString(const ds_string* in) {
    // Every wide string starts with this head, which is what lets ReadNarrowString recognise one
    // in a narrow slot.
    static const uint8_t kLead[3] = {0xFF, 0xFE, 0xFF};
    sink_->Append(kLead, 3);
    const uint64_t length = in->size();
    // Shortest prefix: 254 units give FE; 255 give FF FF 00, since FF alone is the escape; 0xFFFF
    // units give FF FF FF and a 32-bit length.
    if (length < 0xFF) {
        Store<uint8_t>(*sink_, static_cast<uint8_t>(length));
    } else {
        Store<uint8_t>(*sink_, 0xFF);
        if (length < 0xFFFF) {
            Store<uint16_t>(*sink_, static_cast<uint16_t>(length));
        } else {
            if (length > 0xFFFFFFFFu) throw std::length_error("string too long for a document");
            Store<uint16_t>(*sink_, 0xFFFF);
            Store<uint32_t>(*sink_, static_cast<uint32_t>(length));
        }
    }
    sink_->Append(in->data(), in->size() * 2);
}

void DS_IOF_W<ByteSink>::WriteNarrowString(const std::string* in) {
    const uint64_t length = in->size();
    if (length < 0xFF) {
        Store<uint8_t>(*sink_, static_cast<uint8_t>(length));
    } else {
        Store<uint8_t>(*sink_, 0xFF);
        // Unlike WriteString, the 16-bit form stops below 0xFFFE, because 0xFFFE would read back
        // as the wide mark; lengths 0xFFFE and 0xFFFF both take FF FF FF and a 32-bit length.
        if (length < kWideStringMark) {  // the mark itself is not a length
            Store<uint16_t>(*sink_, static_cast<uint16_t>(length));
        } else {
            if (length > 0xFFFFFFFFu) throw std::length_error("string too long for a document");
            Store<uint16_t>(*sink_, 0xFFFF);
            Store<uint32_t>(*sink_, static_cast<uint32_t>(length));
        }
    }
    sink_->Append(in->data(), in->size());
}

void DS_IOF_W<ByteSink>::WriteBytes(std::span<const uint8_t> bytes) {
    if (bytes.size() > 0x7FFFFFFFu) throw std::length_error("byte block too large for a document");
    Store<int32_t>(*sink_, static_cast<int32_t>(bytes.size()));
    sink_->Append(bytes.data(), bytes.size());
}

void DS_IOF_W<ByteSink>::WriteBlob(const BlobRecord* in) {
    WriteBytes(in->bytes);
    WriteString(&in->name);
}

void DS_IOF_W<ByteSink>::WriteFileRecord(const FileBlock* in) {
    Store<int32_t>(*sink_, in->resNumber);
    WriteString(&in->library);
    WriteBytes(in->bytes);
    WriteString(&in->filePath);
}

void DS_IOF_W<ByteSink>::WriteQword(const uint64_t* in) { Store(*sink_, *in); }
void DS_IOF_W<ByteSink>::WriteFloat(const float* in) { Store(*sink_, *in); }
void DS_IOF_W<ByteSink>::WritePoint(const tagPOINT* in) {
    Store(*sink_, in->x);
    Store(*sink_, in->y);
}
void DS_IOF_W<ByteSink>::WriteInt(const int32_t* in) { Store(*sink_, *in); }
void DS_IOF_W<ByteSink>::WriteUInt(const uint32_t* in) { Store(*sink_, *in); }
void DS_IOF_W<ByteSink>::WriteChar(const char* in) { Store(*sink_, *in); }
void DS_IOF_W<ByteSink>::WriteBool(const bool* in) { Store<uint8_t>(*sink_, *in ? 1 : 0); }
void DS_IOF_W<ByteSink>::WriteULong(const uint32_t* in) { Store(*sink_, *in); }

// Each read on a writing archive ends in NotReadable's std::logic_error, so a visitor that loads
// through a writer fails at its first field.
void DS_IOF_W<ByteSink>::ReadFileRecord(FileBlock*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadBlob(BlobRecord*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadString(ds_string*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadQword(uint64_t*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadFloat(float*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadPoint(tagPOINT*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadInt(int32_t*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadUInt(uint32_t*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadChar(char*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadBool(bool*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadULong(uint32_t*) { NotReadable(); }
void DS_IOF_W<ByteSink>::ReadNarrowString(std::string*) { NotReadable(); }

}  // namespace lumetra
