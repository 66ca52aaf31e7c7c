/*
 * Tests the binary archive: DS_IOF_W writes values into a ByteSink, and DS_IOF_R reads them back
 * from a ResourceBuffer whose offset shows how much was read. Wide and narrow strings carry length
 * heads of growing size, records are made of these, and malformed input must raise a DocumentError
 * without reading past the end. ArchiveReader adds list counts checked against the bytes left and
 * against per-name totals kept over a whole visit. Stored items list their fields once in Fields
 * for both reading and writing, and AfterLoad rebuilds derived values; copying an item writes it
 * and reads it back, and fails loudly when the two directions disagree.
 */
#include <gtest/gtest.h>

#include <cstring>

#include "document/Archive.h"
#include "document/ArchiveVisitors.h"
#include "document/ItemCopy.h"

namespace lumetra {
namespace {

using Bytes = std::vector<uint8_t>;

// Runs a write lambda against an archive over a fresh sink and returns every byte it produced.
Bytes Written(const auto& write) {
    ByteSink sink;
    DS_IOF_W<ByteSink> archive(&sink);
    write(archive);
    return sink.Take();
}

// Little-endian, low byte first: 300 becomes 2C 01 00 00.
void AppendU32(Bytes& b, uint32_t v) {
    for (int i = 0; i < 4; ++i) b.push_back(static_cast<uint8_t>(v >> (8 * i)));
}

// Reads with `read` and returns the bytes consumed.
size_t Consumed(const Bytes& bytes, const auto& read) {
    // The buffer's offset after the read is the number of bytes consumed; tests compare it with
    // the input size to show that nothing was left over or read twice.
    ResourceBuffer buffer(bytes);
    DS_IOF_R<ResourceBuffer> archive(&buffer);
    read(archive);
    return buffer.Offset();
}

// A wide string is the mark FF FE FF, then its length in units as one byte below 255; 255 escapes
// to a 16-bit length, and FFFF escapes to a 32-bit one. Each unit takes two bytes after the head.
TEST(ArchiveString, HeadsTakeTheShortestForm) {
    struct Case {
        size_t length;
        size_t headBytes;
        Bytes head;
    };
    const Case cases[] = {
        {0, 4, {0xFF, 0xFE, 0xFF, 0x00}},
        {18, 4, {0xFF, 0xFE, 0xFF, 18}},
        {254, 4, {0xFF, 0xFE, 0xFF, 254}},
        {255, 6, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0x00}},
        {300, 6, {0xFF, 0xFE, 0xFF, 0xFF, 0x2C, 0x01}},
        {65534, 6, {0xFF, 0xFE, 0xFF, 0xFF, 0xFE, 0xFF}},
        {70000, 10, {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0x70, 0x11, 0x01, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        ds_string text(c.length, u'x');
        const Bytes bytes = Written([&](auto& ar) { ar.WriteString(&text); });
        ASSERT_EQ(bytes.size(), c.headBytes + 2 * c.length);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), bytes.begin()));
        ds_string back;
        // Reading must use the head exactly as written and land at the end of the bytes.
        EXPECT_EQ(Consumed(bytes, [&](auto& ar) { ar.ReadString(&back); }), bytes.size());
        EXPECT_EQ(back, text);
    }
}

TEST(ArchiveString, ReaderAcceptsLongHeadsAndCutsAtZero) {
    // A 2-unit string in the 10-byte form, lead bytes not checked.
    Bytes longHead = {0x00, 0x00, 0x00, 0xFF, 0xFF, 0xFF, 2, 0, 0, 0, 'h', 0, 'i', 0};
    // A length that fits one byte, stored in the longest form, must still read.
    ds_string s;
    EXPECT_EQ(Consumed(longHead, [&](auto& ar) { ar.ReadString(&s); }), longHead.size());
    EXPECT_EQ(s, u"hi");
    // "abXcd" whose third unit is zero reads as "ab" and consumes all units.
    Bytes withZero = {0xFF, 0xFE, 0xFF, 5, 'a', 0, 'b', 0, 0, 0, 'c', 0, 'd', 0};
    // Units after the zero are still consumed, so the next value starts in the right place.
    EXPECT_EQ(Consumed(withZero, [&](auto& ar) { ar.ReadString(&s); }), withZero.size());
    EXPECT_EQ(s, u"ab");
}

// Narrow strings: the wide string's length prefix without its mark, then one byte a
// character. The 16-bit length FFFE is the mark itself, so 65,534 bytes take the long form.
TEST(ArchiveNarrowString, HeadsTakeTheShortestFormThatIsNotTheWideMark) {
    struct Case {
        size_t length;
        Bytes head;
    };
    // Narrow heads follow the wide lengths: 65533 fits the 16-bit form as FD FF, while 65534 would
    // read as the wide mark and so needs FF FF FF and a 32-bit length.
    const Case cases[] = {
        {0, {0x00}},
        {254, {254}},
        {255, {0xFF, 0xFF, 0x00}},
        {65533, {0xFF, 0xFD, 0xFF}},
        {65534, {0xFF, 0xFF, 0xFF, 0xFE, 0xFF, 0x00, 0x00}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.length);
        const std::string text(c.length, 'x');
        const Bytes bytes = Written([&](auto& ar) { ar.WriteNarrowString(&text); });
        ASSERT_EQ(bytes.size(), c.head.size() + c.length);
        EXPECT_TRUE(std::equal(c.head.begin(), c.head.end(), bytes.begin()));
        // Starts as "old" to show that reading replaces the string's contents and does not append
        // to them.
        std::string back = "old";
        EXPECT_EQ(Consumed(bytes, [&](auto& ar) { ar.ReadNarrowString(&back); }), bytes.size());
        EXPECT_EQ(back, text);
    }
}

TEST(ArchiveNarrowString, ReadsAWideStringByItsMarkAndCutsAtZero) {
    std::string s;
    // "leaf.x" stored as a wide string.
    Bytes wide = {0xFF, 0xFE, 0xFF, 6, 'l', 0, 'e', 0, 'a', 0, 'f', 0, '.', 0, 0xE9, 0};
    EXPECT_EQ(Consumed(wide, [&](auto& ar) { ar.ReadNarrowString(&s); }), wide.size());
    EXPECT_EQ(s, "leaf.\xE9");
    Bytes withZero = {5, 'a', 'b', 0, 'c', 'd'};
    EXPECT_EQ(Consumed(withZero, [&](auto& ar) { ar.ReadNarrowString(&s); }), withZero.size());
    EXPECT_EQ(s, "ab");
}

TEST(ArchiveRecords, BlobAndFileRecordLayouts) {
    BlobRecord empty;
    const Bytes emptyBlob = Written([&](auto& ar) { ar.WriteBlob(&empty); });
    // An empty blob is a 4-byte size of zero followed by an empty wide name.
    EXPECT_EQ(emptyBlob, (Bytes{0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0}));

    FileBlock block{6, u"lib", {1, 2, 3}, u"p"};
    const Bytes bytes = Written([&](auto& ar) { ar.WriteFileRecord(&block); });
    // A 4-byte first field, "lib" as a 4-byte head plus 3 units of 2 bytes, the byte block as a
    // 4-byte size plus 3 bytes, then "p" as a 4-byte head plus one unit.
    EXPECT_EQ(bytes.size(), 4u + (4 + 6) + 4 + 3 + (4 + 2));
    // A reused record takes the new contents, including an empty byte block.
    FileBlock back{9, u"old", {7, 7, 7, 7}, u"old"};
    // The record is filled with other contents first, so every field must be overwritten, not kept
    // or appended to.
    Consumed(bytes, [&](auto& ar) { ar.ReadFileRecord(&back); });
    EXPECT_EQ(back, block);
    BlobRecord reused{{9, 9}, u"n"};
    Consumed(emptyBlob, [&](auto& ar) { ar.ReadBlob(&reused); });
    EXPECT_TRUE(reused.bytes.empty());
    EXPECT_TRUE(reused.name.empty());
}

TEST(ArchivePrimitives, RoundTripWithTheirSizes) {
    int32_t i = -5;
    uint32_t u = 0xDEADBEEF, ul = 7;
    float f = 1.25f;
    uint64_t q = 0x0123456789ABCDEFull;
    tagPOINT p{-3, 4};
    char c = 'z';
    bool b = true;
    const Bytes bytes = Written([&](auto& ar) {
        ar.WriteInt(&i), ar.WriteUInt(&u), ar.WriteULong(&ul), ar.WriteFloat(&f);
        ar.WriteQword(&q), ar.WritePoint(&p), ar.WriteChar(&c), ar.WriteBool(&b);
    });
    // Four 4-byte values, an 8-byte qword, an 8-byte point, then one byte each for the char and
    // the bool.
    ASSERT_EQ(bytes.size(), 4u * 4 + 8 + 8 + 1 + 1);
    // Offset 16 is just past the four 4-byte values, so it is the qword's first byte.
    EXPECT_EQ(bytes[16], 0xEF);  // qword: low half first
    int32_t i2;
    uint32_t u2, ul2;
    float f2;
    uint64_t q2;
    tagPOINT p2;
    char c2;
    bool b2;
    Consumed(bytes, [&](auto& ar) {
        ar.ReadInt(&i2), ar.ReadUInt(&u2), ar.ReadULong(&ul2), ar.ReadFloat(&f2);
        ar.ReadQword(&q2), ar.ReadPoint(&p2), ar.ReadChar(&c2), ar.ReadBool(&b2);
    });
    EXPECT_EQ(std::tie(i2, u2, ul2, f2, q2, c2, b2), std::tie(i, u, ul, f, q, c, b));
    EXPECT_EQ(p2, p);
    // Any non-zero byte is true.
    EXPECT_TRUE([] {
        bool v = false;
        Consumed(Bytes{0x80}, [&](auto& ar) { ar.ReadBool(&v); });
        return v;
    }());
}

// Every malformed input raises the document error at a sensible offset; none reads past
// the bytes or allocates what the bytes cannot hold.
TEST(ArchiveBounds, MalformedInputRaisesTheDocumentError) {
    struct Case {
        const char* what;
        Bytes bytes;
        std::function<void(DS_IOF_Virtual&)> read;
    };
    // The 32-bit length is all ones, with one unit behind it; the reader has to refuse this before
    // allocating room for it.
    Bytes hugeString = {0xFF, 0xFE, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a', 0};
    Bytes negativeBlob;
    // 0xFFFFFFF0 read as a signed size is negative.
    AppendU32(negativeBlob, 0xFFFFFFF0u);
    Bytes oversizedBlob;
    // The blob claims 100 bytes but only 46 follow its size.
    AppendU32(oversizedBlob, 100);
    oversizedBlob.resize(50);
    ds_string s;
    std::string n;
    BlobRecord blob;
    FileBlock file;
    int32_t i;
    uint64_t q;
    const Case cases[] = {
        {"empty int", {}, [&](auto& ar) { ar.ReadInt(&i); }},
        {"short qword", {1, 2, 3, 4, 5}, [&](auto& ar) { ar.ReadQword(&q); }},
        {"cut string head", {0xFF, 0xFE}, [&](auto& ar) { ar.ReadString(&s); }},
        {"cut 16-bit length", {0xFF, 0xFE, 0xFF, 0xFF, 0x01}, [&](auto& ar) { ar.ReadString(&s); }},
        {"string longer than the rest", {0xFF, 0xFE, 0xFF, 3, 'a', 0}, [&](auto& ar) { ar.ReadString(&s); }},
        {"string length 2^32-1", hugeString, [&](auto& ar) { ar.ReadString(&s); }},
        {"negative blob size", negativeBlob, [&](auto& ar) { ar.ReadBlob(&blob); }},
        {"blob larger than the rest", oversizedBlob, [&](auto& ar) { ar.ReadBlob(&blob); }},
        {"file record cut in its path", {0, 0, 0, 0, 0xFF, 0xFE, 0xFF, 0, 0, 0, 0, 0, 0xFF},
         [&](auto& ar) { ar.ReadFileRecord(&file); }},
        {"narrow string longer than the rest", {3, 'a', 'b'}, [&](auto& ar) { ar.ReadNarrowString(&n); }},
        {"narrow string length 2^32-1", {0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 'a'},
         [&](auto& ar) { ar.ReadNarrowString(&n); }},
        {"cut narrow 16-bit length", {0xFF, 0x01}, [&](auto& ar) { ar.ReadNarrowString(&n); }},
        {"wide string a narrow one cannot hold", {0xFF, 0xFE, 0xFF, 1, 0x3A, 0x26},
         [&](auto& ar) { ar.ReadNarrowString(&n); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        ResourceBuffer buffer(c.bytes);
        DS_IOF_R<ResourceBuffer> archive(&buffer);
        try {
            c.read(archive);
            ADD_FAILURE() << "no error";
        } catch (const DocumentError& e) {
            // Every case raises the same code, and the offset reported never lies past the end of
            // the input.
            EXPECT_EQ(e.Code(), 0x8200000Bu);
            EXPECT_LE(e.Offset(), c.bytes.size());
        }
    }
}

TEST(ArchiveBounds, CountsTheRestCannotHoldAreRefused) {
    const auto countOf = [](int32_t n, size_t tail) {
        Bytes bytes;
        AppendU32(bytes, static_cast<uint32_t>(n));
        bytes.resize(bytes.size() + tail);
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> archive(&buffer);
        ArchiveReader reader(archive);
        uint32_t count = 0;
        // The count is refused when that many records of the minimum size cannot fit in the bytes
        // left; two fit in 16 bytes, three do not.
        reader.BeginList("slides", count, kMinRecordBytes);
        return count;
    };
    EXPECT_EQ(countOf(2, 16), 2u);
    // A count that is negative when read as a signed int is refused, however many bytes follow.
    EXPECT_THROW(countOf(-1, 100), DocumentError);
    EXPECT_THROW(countOf(3, 16), DocumentError);
    EXPECT_THROW(countOf(0x7FFFFFFF, 64), DocumentError);
}

// List limits keep one total per name over every list of a visit, and refuse at the count
// that passes it (or at an empty count they require filled), before any element is made.
TEST(ArchiveBounds, ListLimitsHoldTotalsOverTheWholeVisit) {
    struct Case {
        std::vector<int32_t> counts;  // of the two lists, each followed by its elements
        size_t failsAt;               // offset of the refused count; 0: reads
        const char* reason;
    };
    const Case cases[] = {
        {{2, 3}, 0, ""},
        {{2, 4}, 12, "6 things are more than a document may hold (5)"},
        {{6, 0}, 0, "6 things are more than a document may hold (5)"},
        {{0, 1}, 0, "first is empty"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.reason);
        Bytes bytes;
        // Each element is one 4-byte value, so each list takes 4 bytes plus 4 per element.
        for (int32_t n : c.counts) {
            AppendU32(bytes, static_cast<uint32_t>(n));
            // Case 2, 4 totals 6 against the limit of 5 and is refused at the second count, at
            // offset 4 + 2 * 4 = 12; case 6, 0 is refused at the first count, offset 0.
            for (int32_t i = 0; i < n; ++i) AppendU32(bytes, 7);
        }
        ResourceBuffer buffer(bytes);
        DS_IOF_R<ResourceBuffer> archive(&buffer);
        ArchiveReader reader(archive);
        std::vector<int32_t> first, second;
        const auto read = [&] {
            // Reads one Int per element; the 4 passed to List is that element's minimum size in
            // bytes.
            const auto element = [](FieldVisitor& v, int32_t& x) { v.Int(nullptr, x); };
            // The limit names a total shared by both lists, its maximum and, for the first list,
            // the reason given when it is empty.
            reader.List("first", first, 4, element, {"things", 5, "first is empty"});
            reader.List("second", second, 4, element, {"things", 5});
        };
        // An empty reason marks the one case that is expected to read.
        if (c.reason[0] == '\0') {
            read();
            EXPECT_EQ(first.size() + second.size(), 5u);
            continue;
        }
        try {
            read();
            ADD_FAILURE() << "read";
        } catch (const DocumentError& e) {
            EXPECT_EQ(e.Reason(), c.reason);
            EXPECT_EQ(e.Offset(), c.failsAt);
        }
    }
}

// A stored class with a derived value, and variants whose field lists read other than they
// write: the faults copying must not pass over.
class Scaled : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(Scaled, 2)
    void Fields(FieldVisitor& v) override {
        v.Int("amount", amount);
        if (v.Version() >= 2) v.Float("scale", scale);
    }
    // Runs after each load so that product always matches the stored fields; product itself is
    // never written.
    void AfterLoad() override {
        ++loads;
        product = static_cast<float>(amount) * scale;
    }
    int32_t amount = 0;
    float scale = 1;
    float product = 0;  // derived, not stored
    int loads = 0;
};

// Writes a pad field that it never reads back, so copying it leaves 4 bytes unread.
class WritesMore : public Scaled {
public:
    LUMETRA_STORED_CLASS(WritesMore, 1)
    void Fields(FieldVisitor& v) override {
        Scaled::Fields(v);
        int32_t pad = 0;
        if (!v.Loading()) v.Int("pad", pad);
    }
};

// Reads a pad field that it never writes, so copying it reads past what was written.
class ReadsMore : public Scaled {
public:
    LUMETRA_STORED_CLASS(ReadsMore, 1)
    void Fields(FieldVisitor& v) override {
        Scaled::Fields(v);
        int32_t pad = 0;
        if (v.Loading()) v.Int("pad", pad);
    }
};

// Inherits Scaled's stored class name, which copying has to refuse.
class Undeclared : public Scaled {};  // no stored class of its own

TEST(ItemLoading, AfterLoadRunsOnEveryLoadingPath) {
    Scaled original;
    original.amount = 6;
    original.scale = 2.5f;
    ByteSink sink;
    DS_IOF_W<ByteSink> out(&sink);
    // Saved once, then loaded by three paths below, each of which has to run AfterLoad exactly
    // once.
    original.Save(out);

    ResourceBuffer buffer(sink.Bytes());
    DS_IOF_R<ResourceBuffer> in(&buffer);
    ArchiveReader reader(in);
    Scaled read;
    reader.Item(nullptr, read);
    EXPECT_EQ(read.loads, 1);
    // 6 * 2.5 = 15, which only AfterLoad can produce.
    EXPECT_FLOAT_EQ(read.product, 15.0f);

    Registry<Scaled> registry("test");
    const IOF_Virtual_ReaderT_II<Scaled, Scaled> factory;
    registry.Register(Scaled::kClassName, &factory);
    ResourceBuffer again(sink.Bytes());
    DS_IOF_R<ResourceBuffer> in2(&again);
    // Through the registry, the class name stored in the archive picks the factory that makes the
    // item.
    auto created = ReadRegisteredItem(in2, registry);
    EXPECT_EQ(created->loads, 1);
    EXPECT_FLOAT_EQ(created->product, 15.0f);

    auto copy = CloneOf(original);
    EXPECT_EQ(copy->loads, 1);
    EXPECT_FLOAT_EQ(copy->product, 15.0f);
    // Copying runs AfterLoad on the copy only and leaves the source untouched.
    EXPECT_EQ(original.loads, 0);
}

TEST(ItemLoading, CopyingFailsLoudlyWhenTheFieldListDoesNotReadBackWhatItWrote) {
    WritesMore writesMore;
    ReadsMore readsMore;
    Undeclared undeclared;
    struct Case {
        DS_IOF_Item* item;
        const char* message;
    } const cases[] = {
        {&writesMore, "copying WritesMore: its field list reads 4 bytes fewer than it writes"},
        {&readsMore, "copying ReadsMore: its field list reads more than it writes"},
        {&undeclared, "stored as Scaled: its class does not declare its own stored class"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.message);
        try {
            // Clone writes the item and reads it into a new one, then checks that both directions
            // used the same bytes and the item's own class.
            c.item->Clone();
            ADD_FAILURE() << "copied";
        } catch (const std::logic_error& e) {
            EXPECT_NE(std::string(e.what()).find(c.message), std::string::npos) << e.what();
        }
    }
    Scaled scaled;
    // Copying fields between two items of different classes is refused as well.
    EXPECT_THROW(CopyStoredFields(scaled, writesMore), std::logic_error);  // another class
}

}  // namespace
}  // namespace lumetra
