/*
 * Checks the document tool from four sides: the example JSON compiled to bytes whose offsets and
 * contents are pinned, the JSON form dumped and compiled back unchanged, the messages and places
 * of its refusals, and the schema printed for the record layouts. CompileJson, DumpJson,
 * ReadDocument and Summary are called directly, and the built lumetra-doc program is also run as a
 * child process through RunProgram, so exit statuses and the exact text on its standard output and
 * error are checked as a user sees them. The temporary directories hold payload files and written
 * documents, and each is removed when its test ends.
 */
#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <filesystem>
#include <fstream>

#include "Base64.h"
#include "DocTool.h"
#include "Schema.h"
#include "show/Document.h"
#include "support/RunProgram.h"
#include "support/TempDir.h"

namespace lumetra {
namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<uint8_t>;

// The example JSON and the payload files it names; CompileJson takes this directory as the base
// for those names.
const fs::path kExamples = fs::path(LUMETRA_SOURCE_DIR) / "docs/examples";

Json LoadJson(const fs::path& path) {
    std::ifstream in(path);
    return Json::parse(in);
}

// Reads four bytes in host byte order; memcpy avoids a misaligned read. There is no bounds check,
// so offset + 4 must lie within the bytes.
int32_t IntAt(const Bytes& bytes, size_t offset) {
    int32_t v;
    std::memcpy(&v, bytes.data() + offset, 4);
    return v;
}

// The length is the single byte after a three-byte head, followed by 2 * length bytes of UTF-16.
// For "DS_2D_Light" at 150 that is 11 characters, so the head ends at 154 and the text runs to
// 176.
std::u16string StringAt(const Bytes& bytes, size_t offset) {  // short head only
    const size_t length = bytes[offset + 3];
    std::u16string s(length, u'\0');
    std::memcpy(s.data(), bytes.data() + offset + 4, 2 * length);
    return s;
}

// The example document has the layout of the document the player carries: one slide with a
// plain light of version 3 and its camera, no layers, sounds or music, and a resource manager
// of version 3 with the picture and library picture 6.
TEST(ExampleDocument, HasTheDocumentedLayoutAndOffsets) {
    // The payload file names in the example are resolved against kExamples.
    const Bytes bytes = CompileJson(LoadJson(kExamples / "one-slide.json"), kExamples);
    EXPECT_EQ(StringAt(bytes, 26), u"DS_SlideShow_Light");
    EXPECT_EQ(StringAt(bytes, 150), u"DS_2D_Light");
    EXPECT_EQ(IntAt(bytes, 454), 0);  // layer count
    EXPECT_EQ(IntAt(bytes, 458), 0);  // sound count
    EXPECT_EQ(IntAt(bytes, 462), 0);  // audio count
    EXPECT_EQ(StringAt(bytes, 466), u"DS_DocResManager");
    // The resource manager's version comes right after its class name: 466 + 4 + 2 * 16 characters
    // of "DS_DocResManager" gives 502.
    EXPECT_EQ(IntAt(bytes, 502), 3);
    EXPECT_EQ(IntAt(bytes, 716), 81221);  // the picture's byte count
    EXPECT_EQ(bytes.size(), 82297u);

    SceneDocument doc = ReadDocument(bytes);
    // Only the length is pinned: the path is stored as the example gives it, 91 characters.
    EXPECT_EQ(doc.root->slides[0]->light->picture.path.size(), 91u);
    // The second stored image's first block, with 70 bytes.
    EXPECT_EQ(doc.resources->storedImages[1].blocks[0].bytes.size(), 70u);
    EXPECT_EQ(WriteDocument(doc), bytes);  // read-then-Save keeps every byte
    // The summary counts each list of the document, then gives the total byte count, the same
    // 82297 as above.
    EXPECT_EQ(Summary(bytes),
              "ok: 1 slide, 0 layers, 0 sounds, 0 music files, 2 stored images, 0 stored files, "
              "0 masks (82297 bytes)");
}

// With an empty base directory, the inline form must carry every payload within the JSON itself.
TEST(JsonForm, DumpAndCompileAreInverse) {
    const Bytes bytes = CompileJson(LoadJson(kExamples / "one-slide.json"), kExamples);
    Json inlineForm;
    DumpJson(bytes, inlineForm);
    EXPECT_EQ(CompileJson(inlineForm, {}), bytes);

    const test::TempDir temp;
    const fs::path dir = temp.Path();
    Json fileForm;
    // The file form writes the payloads under dir/payloads and refers to them by the relative name
    // "payloads", so compiling it needs dir as its base.
    DumpJson(bytes, fileForm, dir / "payloads", "payloads");
    EXPECT_TRUE(fs::exists(dir / "payloads"));
    EXPECT_EQ(CompileJson(fileForm, dir), bytes);
}

TEST(JsonForm, OlderVersionsAndDefaults) {
    // A light of version 1 carries no fields; a slide of version 1 has no sound list; left-out
    // fields keep the defaults of their class.
    const Json form = Json::parse(R"({
      "root": {"slides": [{"class": "DS_SlideContainer", "version": 1, "name": "Old",
                           "light": {"class": "DS_2D_Light", "version": 1}}]},
      "resources": {"version": 1}
    })");
    const Bytes bytes = CompileJson(form, {});
    SceneDocument doc = ReadDocument(bytes);
    const auto& slide = *doc.root->slides[0];
    EXPECT_EQ(slide.name.value, u"Old");
    // Hold is not in the JSON, so it keeps its class default.
    EXPECT_EQ(slide.hold.value, 10u);
    EXPECT_EQ(slide.light->picture.ident, 5u);  // library picture 5 by default
    Json back;
    DumpJson(bytes, back);
    // Dump keeps the version it read and leaves out the fields that version does not carry.
    EXPECT_EQ(back["root"]["slides"][0]["version"], 1);
    EXPECT_FALSE(back["root"]["slides"][0].contains("sounds"));
    EXPECT_FALSE(back["resources"].contains("files"));
}

// Each case must throw JsonFormError whose message contains the expected text. This is a substring
// match, so some cases check only the end of the message and not its path.
TEST(JsonForm, MistakesAreReportedWithTheirPlace) {
    struct Case {
        std::string json;
        const char* expected;
    };
    // A slide the player can show, for the cases whose mistake is elsewhere.
    const std::string slide = R"({"class": "DS_SlideContainer", "light": {"class": "DS_2D_Light"}})";
    const Case cases[] = {
        {R"({"root": {"slides": [{"class": "DS_Slide"}]}})", "$.root.slides[0]: unknown class name \"DS_Slide\""},
        {R"({"root": {"slides": [)" + slide + R"(], "slidez": []}})", "$.root: unknown field \"slidez\""},
        {R"({"root": {"slides": [{"class": "DS_SlideContainer", "fadeIn": -1}]}})", "\"fadeIn\" is out of range"},
        {R"({"root": {"slides": [{"class": "DS_SlideContainer", "fadeIn": "1"}]}})", "\"fadeIn\" must be an integer"},
        {R"({"root": {"slides": [)" + slide + R"(], "audio": [{"file": {"bytes": {"base64": "!!"}}}]}})",
         "invalid base64"},
        {R"({"root": {"slides": [)" + slide + R"(], "audio": [{"file": {"bytes": {"file": "missing.mp3"}}}]}})",
         "cannot read payload file"},
        // What the player refuses, compile refuses, saying where.
        {R"({"root": {"slides": []}})", "$.root.slides: the slide show has no slides"},
        {R"({"root": {}})", "$.root.slides: the slide show has no slides"},
        {R"({"root": {"slides": [{"fadeIn": 1}]}})", "$.root.slides[0]: \"class\" is missing"},
        {R"({"root": {"slides": [{"class": "DS_SlideContainer"}]}})",
         "$.root.slides[0].light: the record is missing (it needs a \"class\")"},
        {R"({"root": {"slides": [{"class": "DS_SlideContainer", "light": {"version": 1}}]}})",
         "$.root.slides[0].light: \"class\" is missing"},
    };
    // A fresh, empty base directory, so "missing.mp3" cannot be found there.
    const test::TempDir temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.json);
        try {
            CompileJson(Json::parse(c.json), temp.Path());
            // Reached only when compile did not throw; an exception of any other type leaves the
            // loop and fails the test.
            ADD_FAILURE() << "compiled";
        } catch (const JsonFormError& e) {
            EXPECT_NE(std::string(e.what()).find(c.expected), std::string::npos) << e.what();
        }
    }
}

TEST(JsonForm, DumpOfABrokenDocumentKeepsWhatWasRead) {
    Bytes bytes = CompileJson(LoadJson(kExamples / "one-slide.json"), kExamples);
    // The sound count takes bytes 458 to 461, so the cut leaves two of its four bytes and the read
    // fails at the count's first byte, 458.
    bytes.resize(460);  // cut inside the slide's sound count
    Json form;
    try {
        DumpJson(bytes, form);
        ADD_FAILURE() << "dumped";
    } catch (const DocumentError& e) {
        EXPECT_EQ(e.Offset(), 458u);
    }
    // The throw comes after the slide's name and camera were read, and DumpJson has already put
    // them into the form.
    EXPECT_EQ(form["root"]["slides"][0]["name"], "Slide 0");
    EXPECT_EQ(form["root"]["slides"][0]["light"]["camera"]["zoom"], 120);
}

TEST(Base64, RoundTripAndRejects) {
    // Lengths 0 to 4 cover every remainder modulo 3 and so every amount of padding; values from
    // 250 up test high bytes.
    for (size_t n = 0; n < 5; ++n) {
        Bytes bytes(n);
        for (size_t i = 0; i < n; ++i) bytes[i] = static_cast<uint8_t>(250 + i);
        EXPECT_EQ(DecodeBase64(EncodeBase64(bytes)), bytes);
    }
    EXPECT_EQ(EncodeBase64(std::vector<uint8_t>{'M', 'a'}), "TWE=");
    // Padding followed by more data is rejected, and so is a single character that cannot form a
    // group.
    EXPECT_FALSE(DecodeBase64("TW=E"));
    EXPECT_FALSE(DecodeBase64("T"));
}

// The command line as a user meets it: exit status and messages.
using ToolRun = test::ProgramRun;

// RunProgram's default limit of 120 seconds applies to each run.
ToolRun Tool(const std::vector<std::string>& arguments) {
    return test::RunProgram(std::string(LUMETRA_BIN_DIR) + "/lumetra-doc" + test::kProgramSuffix, arguments);
}

// The statuses checked are 0 for success, 1 for a document that cannot be read, and 2 for a wrong
// command line.
TEST(CommandLine, CompileCheckDumpAndTheirFailures) {
    const test::TempDir temp;
    const fs::path dir = temp.Path();
    // A name with a space reaches the tool as one argument.
    const std::string doc = (dir / "one slide.lumetra").string();

    EXPECT_EQ(Tool({"compile", (kExamples / "one-slide.json").string(), "-o", doc}).status, 0);
    ToolRun check = Tool({"check", doc});
    EXPECT_EQ(check.status, 0);
    // rfind at position 0 returns 0 only when the output starts with that text.
    EXPECT_EQ(check.out.rfind("ok: 1 slide,", 0), 0u) << check.out;

    ToolRun dump = Tool({"dump", doc, "-o", (dir / "one.json").string()});
    EXPECT_EQ(dump.status, 0) << dump.err;
    // Dump with -o one.json writes the payloads to one.files next to it.
    EXPECT_TRUE(fs::exists(dir / "one.files"));

    // A cut document: check refuses it with the player's message, dump prints what it read.
    fs::resize_file(doc, 300);
    // Cut at byte 300, inside the light record that starts at 150, which is what leads dump to
    // report byte 180.
    check = Tool({"check", doc});
    EXPECT_EQ(check.status, 1);
    EXPECT_EQ(check.err.rfind("Cannot open file: Wrong file format.\n", 0), 0u) << check.err;
    EXPECT_NE(check.err.find("at byte"), std::string::npos);
    dump = Tool({"dump", doc});
    EXPECT_EQ(dump.status, 1);
    EXPECT_NE(dump.out.find("\"Slide 0\""), std::string::npos);
    EXPECT_NE(dump.err.find("at byte 180"), std::string::npos) << dump.err;

    EXPECT_EQ(Tool({"check", dir.string()}).status, 1);  // a directory is no document
    EXPECT_EQ(Tool({"check", (dir / "absent").string()}).status, 1);
    // No arguments and an unknown command are usage errors; --help succeeds.
    EXPECT_EQ(Tool({}).status, 2);
    EXPECT_EQ(Tool({"compile", "x.json"}).status, 2);  // no -o
    EXPECT_EQ(Tool({"frobnicate", "x"}).status, 2);
    EXPECT_EQ(Tool({"--help"}).status, 0);
}

// What the player refuses, every command refuses with the player's reason and offset: check
// and dump agree with ReadDocument (dump still prints what it read, and exits 1).
TEST(CommandLine, EveryCommandRefusesWhatThePlayerRefuses) {
    const Bytes example = CompileJson(LoadJson(kExamples / "one-slide.json"), kExamples);
    // The expected reasons give the limit at the count's own offset, 70 or 454, so the test shows
    // the count is refused before its entries are read.
    const auto withCount = [&](size_t at, int32_t count) {
        Bytes bytes = example;
        std::memcpy(bytes.data() + at, &count, 4);
        bytes.resize(bytes.size() + 8 * static_cast<size_t>(count));  // room the count may claim
        return bytes;
    };
    // A default document has no slides; written, it fails at byte 70, where its slide count lies.
    SceneDocument empty;
    Bytes unknown = example;
    unknown[154] = 'X';  // "DS_2D_Light" becomes "XS_2D_Light"
    struct Case {
        const char* what;
        Bytes bytes;
        std::string reason;  // as the player gives it
    };
    const Case cases[] = {
        {"4 KB of zeros", Bytes(4096, 0), "the slide show has no slides at byte 12"},
        {"no slides", WriteDocument(empty), "the slide show has no slides at byte 70"},
        {"unknown class", unknown, "unknown class name \"XS_2D_Light\" at byte 150"},
        {"too many slides", withCount(70, static_cast<int32_t>(kMaxSlides) + 1),
         "2049 slides are more than a document may hold (2048) at byte 70"},
        {"too many layers", withCount(454, static_cast<int32_t>(kMaxLayers) + 1),
         "8193 layers are more than a document may hold (8192) at byte 454"},
    };
    const test::TempDir temp;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            ReadDocument(c.bytes);
            ADD_FAILURE() << "the player reads it";
        } catch (const DocumentError& e) {
            // The reason and offset are joined exactly as the tool prints them, so one expected
            // string serves the direct read and both commands.
            EXPECT_EQ(e.Reason() + " at byte " + std::to_string(e.Offset()), c.reason);
        }
        // Each case overwrites the same file.
        const std::string doc = temp / "doc";
        std::ofstream(doc, std::ios::binary)
            .write(reinterpret_cast<const char*>(c.bytes.data()), static_cast<std::streamsize>(c.bytes.size()));
        const std::string expected = "Cannot open file: Wrong file format.\n" + c.reason + "\n";
        const ToolRun check = Tool({"check", doc});
        EXPECT_EQ(check.status, 1);
        // Standard error must match as a whole, message and newline included, not just its start.
        EXPECT_EQ(check.err, expected);
        const ToolRun dump = Tool({"dump", doc});
        EXPECT_EQ(dump.status, 1);
        EXPECT_EQ(dump.err, expected);
        EXPECT_NE(dump.out.find("\"root\""), std::string::npos);  // what it read
        // Pack refuses the same documents, with status 1.
        EXPECT_EQ(Tool({"pack", doc, "-o", temp / "player"}).status, 1);
    }
}

// The record layouts in docs/document-tool.md are the ones the field lists give.
TEST(Schema, TheDocumentedLayoutsAreTheFieldLists) {
    std::ifstream in(fs::path(LUMETRA_SOURCE_DIR) / "docs/document-tool.md");
    const std::string doc(std::istreambuf_iterator<char>(in), {});
    // The begin marker includes its newline, so the compared text starts on the line after it and
    // ends just before the end marker.
    const std::string begin = "<!-- schema:begin -->\n", end = "<!-- schema:end -->";
    const size_t from = doc.find(begin);
    const size_t to = doc.find(end);
    ASSERT_NE(from, std::string::npos) << "docs/document-tool.md has no schema markers";
    ASSERT_NE(to, std::string::npos) << "docs/document-tool.md has no schema markers";
    // With EXPECT_TRUE on == a mismatch prints only the message and not both texts in full.
    EXPECT_TRUE(doc.substr(from + begin.size(), to - from - begin.size()) == SchemaMarkdown())
        << "docs/document-tool.md does not show the record layouts of the field lists; "
           "regenerate them with tools/doc/update-schema.sh (after building lumetra-doc)";
}

TEST(Schema, LayoutsFollowTheVersionsOfTheFieldLists) {
    const auto records = CollectSchema();
    const auto find = [&](const std::string& name) -> const SchemaRecord& {
        for (const auto& r : records) {
            if (r.className == name) return r;
        }
        // After the failure, the first record is returned so that the rest of the test can still
        // run.
        ADD_FAILURE() << "no layout for " << name;
        return records.front();
    };
    const auto versionsOf = [](const SchemaRecord& r, const std::string& field) {
        for (const auto& f : r.fields) {
            if (f.name == field) return f.versions;
        }
        // An empty set when the record has no field of that name.
        return std::set<int32_t>{};
    };
    // Every built class of the table, and the records met inside them, have a layout.
    for (const char* name : {"DS_2D_Light", "DSM_Camera", "DS_SlideContainer", "DS_FlowConstructor",
                             "DS_RainConstructor", "DS_BoundControl", "DS_BaseSpriteProp",
                             "DS_WAV_Constructor", "DS_Sound_Ctrl", "DS_DocResManager"}) {
        // Called only for the failure it reports when a layout is missing.
        find(name);
    }
    const SchemaRecord& sprite = find("DS_BaseSpriteProp");
    EXPECT_EQ(sprite.newest, 6);
    EXPECT_EQ(versionsOf(sprite, "speed"), (std::set<int32_t>{1, 2}));
    // A field kept only in version 1, which later versions no longer lay out.
    EXPECT_EQ(versionsOf(sprite, "legacyFrames[]"), (std::set<int32_t>{1}));
    EXPECT_EQ(versionsOf(sprite, "still"), (std::set<int32_t>{6}));
    const SchemaRecord& slide = find("DS_SlideContainer");
    EXPECT_EQ(slide.registry, "slides");
    // The sixth field, the light, is read through the lights registry and not as a fixed record.
    EXPECT_EQ(slide.fields[5].name, "light");
    EXPECT_EQ(slide.fields[5].type, "registry: lights");
    // The rain record starts with a whole flow record nested inside it.
    EXPECT_EQ(find("DS_RainConstructor").fields.at(0).type, "record DS_FlowConstructor");
    // An empty registry marks a record that is only met nested inside others.
    EXPECT_TRUE(find("DS_BoundControl").registry.empty());

    const ToolRun run = Tool({"schema"});
    EXPECT_EQ(run.status, 0);
    // The schema command prints the same markdown that the documentation must carry; an extra
    // argument is a usage error.
    EXPECT_EQ(run.out, SchemaMarkdown());
    EXPECT_EQ(Tool({"schema", "extra"}).status, 2);
}

}  // namespace
}  // namespace lumetra
