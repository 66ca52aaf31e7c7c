/*
 * Converts between a JSON form and the visitor calls that read or write a document's fields.
 * JsonReader answers each visit from a JSON tree. It keeps a stack of frames holding the node, its
 * JSON path for messages such as "$.root.slides[2]: ...", the keys visited and the next list
 * index. An absent node makes every field below keep its default, and closing an object frame
 * rejects keys no visit asked for. JsonWriter builds the tree with a stack of pointers to the
 * slots being filled, putting payloads in numbered files or inline base64. Begin and End calls
 * must pair on both sides.
 */
#include "JsonForm.h"

#include <algorithm>
#include <bit>
#include <cctype>
#include <cstdio>
#include <charconv>
#include <cmath>
#include <fstream>
#include <limits>

#include "Base64.h"
#include "show/Registries.h"

namespace lumetra {

namespace fs = std::filesystem;

// ---------------------------------------------------------------- reading a JSON form

JsonReader::JsonReader(const Json& root, fs::path baseDir) : baseDir_(std::move(baseDir)) {
    stack_.push_back({&root, "$"});
}

// Elements and delegated nodes pass a null name and keep the parent's path; a name is appended, so
// "$.root" with "slides" gives "$.root.slides".
std::string JsonReader::PathOf(const char* name) const {
    const std::string& base = stack_.back().path;
    if (!name) return base;
    return base + "." + name;
}

void JsonReader::Fail(const std::string& reason) {
    throw JsonFormError(stack_.back().path + ": " + reason);
}

// Under an absent frame every field is absent. A null name hands the whole node on and marks the
// frame delegated, so PopChecked leaves the key check to the inner frame. Only keys that exist are
// recorded as used.
const Json* JsonReader::Field(const char* name) {
    Frame& top = stack_.back();
    if (!top.node) return nullptr;
    if (!name) {
        top.delegated = true;
        return top.node;
    }
    if (!top.node->is_object()) Fail("expected an object");
    auto it = top.node->find(name);
    if (it == top.node->end()) return nullptr;
    top.used.emplace_back(name);
    return &*it;
}

void JsonReader::Push(const Json* node, const char* name) {
    std::string path = PathOf(name);
    stack_.push_back({node, std::move(path)});
}

// Throws before popping, so the message carries the path of the object with the stray key. "class"
// and "version" are excused because BeginRecord reads them without Field.
void JsonReader::PopChecked() {
    const Frame& top = stack_.back();
    if (top.node && top.node->is_object() && !top.delegated) {
        for (const auto& [key, value] : top.node->items()) {
            if (key == "class" || key == "version") continue;
            if (std::find(top.used.begin(), top.used.end(), key) == top.used.end()) {
                Fail("unknown field \"" + key + "\"");
            }
        }
    }
    stack_.pop_back();
}

int64_t JsonReader::Integer(const Json& node, const char* name, int64_t lo, int64_t hi) {
    const std::string what = std::string("\"") + (name ? name : "element") + "\"";
    int64_t value = 0;
    // Unsigned values are checked against hi before the cast, since one above the int64_t range,
    // such as 2^63, would wrap to a negative number. A float such as 1.5 is neither integer kind
    // and fails.
    if (node.is_number_unsigned()) {
        const auto u = node.get<uint64_t>();
        if (u > static_cast<uint64_t>(hi)) Fail(what + " is out of range");
        value = static_cast<int64_t>(u);
    } else if (node.is_number_integer()) {
        value = node.get<int64_t>();
    } else {
        Fail(what + " must be an integer");
    }
    if (value < lo || value > hi) Fail(what + " is out of range");
    return value;
}

void JsonReader::Int(const char* name, int32_t& v) {
    if (const Json* n = Field(name)) {
        v = static_cast<int32_t>(Integer(*n, name, std::numeric_limits<int32_t>::min(),
                                         std::numeric_limits<int32_t>::max()));
    }
}

void JsonReader::UInt(const char* name, uint32_t& v) {
    if (const Json* n = Field(name)) {
        v = static_cast<uint32_t>(Integer(*n, name, 0, std::numeric_limits<uint32_t>::max()));
    }
}

// Accepts -128 to 255 so both signed and byte-sized values fit; 200 casts to the char with bits
// 0xC8.
void JsonReader::Char(const char* name, char& v) {
    if (const Json* n = Field(name)) v = static_cast<char>(Integer(*n, name, -128, 255));
}

void JsonReader::Float(const char* name, float& v) {
    const Json* n = Field(name);
    if (!n) return;
    if (n->is_number()) {
        v = static_cast<float>(n->get<double>());
    } else if (n->is_object() && n->contains("bits")) {
        v = std::bit_cast<float>(
            static_cast<uint32_t>(Integer((*n)["bits"], "bits", 0, 0xFFFFFFFFll)));
    } else {
        Fail(std::string("\"") + (name ? name : "element") + "\" must be a number");
    }
}

void JsonReader::Qword(const char* name, uint64_t& v) {
    const Json* n = Field(name);
    if (!n) return;
    // Negative integers fall through to the failure. Digit strings carry values above 2^53, and
    // from_chars rejects a sign, trailing text and values past 2^64-1.
    if (n->is_number_unsigned() || (n->is_number_integer() && n->get<int64_t>() >= 0)) {
        v = n->get<uint64_t>();
        return;
    }
    if (n->is_string()) {
        const auto& s = n->get_ref<const std::string&>();
        auto [end, ec] = std::from_chars(s.data(), s.data() + s.size(), v);
        if (ec == std::errc() && end == s.data() + s.size() && !s.empty()) return;
    }
    Fail(std::string("\"") + (name ? name : "element") +
         "\" must be an unsigned integer or a string of digits");
}

void JsonReader::Bool(const char* name, bool& v) {
    const Json* n = Field(name);
    if (!n) return;
    if (!n->is_boolean()) Fail(std::string("\"") + (name ? name : "element") + "\" must be true or false");
    v = n->get<bool>();
}

void JsonReader::Point(const char* name, tagPOINT& v) {
    BeginGroup(name);
    Int("x", v.x);
    Int("y", v.y);
    EndGroup();
}

void JsonReader::String(const char* name, ds_string& v) {
    const Json* n = Field(name);
    if (!n) return;
    if (n->is_string()) {
        v = Utf8ToUtf16(n->get_ref<const std::string&>());
    } else if (n->is_object() && n->contains("units") && (*n)["units"].is_array()) {
        v.clear();
        for (const auto& unit : (*n)["units"]) {
            v.push_back(static_cast<char16_t>(Integer(unit, "units", 0, 0xFFFF)));
        }
    } else {
        Fail(std::string("\"") + (name ? name : "element") + "\" must be a string");
    }
}

// A narrow string's bytes are the characters U+0000 to U+00FF of its text, so that any bytes
// go through the form unchanged and plain file names read as themselves.
void JsonReader::NarrowString(const char* name, std::string& v) {
    const Json* n = Field(name);
    if (!n) return;
    if (!n->is_string()) Fail(std::string("\"") + (name ? name : "element") + "\" must be a string");
    std::string bytes;
    for (char16_t unit : Utf8ToUtf16(n->get_ref<const std::string&>())) {
        // E.g. "é" (U+00E9) becomes byte 0xE9, while "€" (U+20AC) fails.
        if (unit > 0xFF) {
            Fail(std::string("\"") + (name ? name : "element") +
                 "\" holds a character beyond U+00FF, which a narrow string cannot store");
        }
        bytes.push_back(static_cast<char>(unit));
    }
    v = std::move(bytes);
}

std::vector<uint8_t> JsonReader::Payload(const Json& node, const char* name) {
    if (node.is_object() && node.contains("file") && node["file"].is_string()) {
        // Payload paths are relative to baseDir_, which compile sets to the JSON file's directory;
        // the whole file is read in binary.
        const fs::path file = baseDir_ / fs::path(node["file"].get<std::string>());
        std::ifstream in(file, std::ios::binary);
        if (!in) Fail(std::string("cannot read payload file ") + file.string());
        return std::vector<uint8_t>(std::istreambuf_iterator<char>(in), {});
    }
    if (node.is_object() && node.contains("base64") && node["base64"].is_string()) {
        auto bytes = DecodeBase64(node["base64"].get<std::string>());
        if (!bytes) Fail(std::string("\"") + name + "\" holds invalid base64");
        return std::move(*bytes);
    }
    Fail(std::string("\"") + name + "\" must be {\"file\": PATH} or {\"base64\": TEXT}");
}

void JsonReader::Blob(const char* name, BlobRecord& v) {
    BeginGroup(name);
    if (const Json* bytes = Field("bytes")) v.bytes = Payload(*bytes, "bytes");
    String("name", v.name);
    EndGroup();
}

void JsonReader::File(const char* name, FileBlock& v) {
    BeginGroup(name);
    Int("resNumber", v.resNumber);
    String("library", v.library);
    if (const Json* bytes = Field("bytes")) v.bytes = Payload(*bytes, "bytes");
    String("filePath", v.filePath);
    EndGroup();
}

void JsonReader::BeginGroup(const char* name) {
    const Json* n = Field(name);
    if (n && !n->is_object()) Fail(std::string("\"") + (name ? name : "element") + "\" must be an object");
    Push(n, name);
}

void JsonReader::EndGroup() { PopChecked(); }

void JsonReader::BeginRecord(const char* name, ds_string& className, int32_t& version) {
    BeginGroup(name);
    const Json* n = stack_.back().node;
    // Only a registry position begins a record without a class name: there "class" names
    // the class to create, and the record cannot be left out.
    const bool classRequired = className.empty();
    if (!n) {
        if (classRequired) Fail("the record is missing (it needs a \"class\")");
        return;
    }
    if (auto it = n->find("class"); it != n->end()) {
        if (!it->is_string()) Fail("\"class\" must be a string");
        className = Utf8ToUtf16(it->get<std::string>());
    } else if (classRequired) {
        Fail("\"class\" is missing");
    }
    // An explicit "version" wins. Without one, a class for which NewestVersionOf answers 0 keeps
    // the version it was given.
    if (auto it = n->find("version"); it != n->end()) {
        version = static_cast<int32_t>(Integer(*it, "version", std::numeric_limits<int32_t>::min(),
                                               std::numeric_limits<int32_t>::max()));
    } else if (const int32_t newest = NewestVersionOf(className); newest != 0) {
        version = newest;  // a record at a registry position takes its class's newest version
    }
}

void JsonReader::EndRecord() { PopChecked(); }

// The count is the array's length, or 0 when the list is absent; minElementBytes plays no part
// here.
void JsonReader::BeginList(const char* name, uint32_t& count, size_t) {
    const Json* n = Field(name);
    if (n && !n->is_array()) Fail(std::string("\"") + (name ? name : "element") + "\" must be an array");
    count = n ? static_cast<uint32_t>(n->size()) : 0;
    Push(n, name);
}

// Elements are taken in order from nextElement and the index is not checked, so the caller must
// ask for no more elements than the count BeginList gave.
void JsonReader::BeginElement() {
    Frame& list = stack_.back();
    const size_t index = list.nextElement++;
    const Json* element = list.node ? &(*list.node)[index] : nullptr;
    stack_.push_back({element, list.path + "[" + std::to_string(index) + "]"});
}

void JsonReader::EndElement() { PopChecked(); }
// A plain pop, because a list has no keys to check and each element was checked by EndElement.
void JsonReader::EndList() { stack_.pop_back(); }

// ---------------------------------------------------------------- writing a JSON form

JsonWriter::JsonWriter(Json& root, fs::path payloadDir, std::string payloadRef)
    : payloadDir_(std::move(payloadDir)), payloadRef_(std::move(payloadRef)) {
    // Whatever root held is replaced, so each dump starts from an empty object.
    root = Json::object();
    stack_.push_back(&root);
}

void JsonWriter::Fail(const std::string& reason) { throw JsonFormError(reason); }

// A null name writes into the top slot itself, as list elements and delegated items do.
// ordered_json keeps keys in insertion order, so fields appear in the order they are visited.
Json& JsonWriter::Slot(const char* name) {
    Json& top = *stack_.back();
    return name ? top[name] : top;
}

// E.g. a lone surrogate 0xD800 cannot become UTF-8, so it is written as {"units": [55296]}, which
// JsonReader::String reads back.
Json JsonWriter::Text(const ds_string& s) {
    if (IsWellFormedUtf16(s)) return Utf16ToUtf8(s);
    Json units = Json::array();
    for (char16_t u : s) units.push_back(static_cast<int>(u));
    return Json{{"units", units}};
}

void JsonWriter::Float(const char* name, float& v) {
    if (!std::isfinite(v)) {
        Slot(name) = Json{{"bits", std::bit_cast<uint32_t>(v)}};
        return;
    }
    // The shortest decimal that reads back as the same float, so the form stays readable.
    char text[32];
    // Reading the shortest float text back as a double keeps that value: 0.1f is written 0.1, not
    // 0.10000000149011612.
    auto [end, ec] = std::to_chars(text, text + sizeof text, v);
    double shortest = 0;
    std::from_chars(text, end, shortest);
    Slot(name) = shortest;
}

void JsonWriter::Qword(const char* name, uint64_t& v) {
    // A double holds every integer up to 2^53; 2^53 + 1 is written as the string
    // "9007199254740993", which JsonReader::Qword accepts.
    if (v <= (uint64_t{1} << 53)) {
        Slot(name) = v;
    } else {
        Slot(name) = std::to_string(v);  // beyond what every JSON reader keeps exactly
    }
}

void JsonWriter::Point(const char* name, tagPOINT& v) { Slot(name) = Json{{"x", v.x}, {"y", v.y}}; }

void JsonWriter::String(const char* name, ds_string& v) { Slot(name) = Text(v); }

// Each byte becomes the character with the same number, the inverse of JsonReader::NarrowString,
// so byte 0xE9 is written as "é".
void JsonWriter::NarrowString(const char* name, std::string& v) {
    ds_string units;
    for (char byte : v) units.push_back(static_cast<unsigned char>(byte));
    Slot(name) = Utf16ToUtf8(units);
}

Json JsonWriter::Payload(std::span<const uint8_t> bytes, const ds_string& fileName) {
    if (payloadDir_.empty()) return Json{{"base64", EncodeBase64(bytes)}};
    // Name the payload after the stored file's name where that name is plain, so a person
    // sees what it is; a counter keeps the names apart.
    std::string base = Utf16ToUtf8(fileName);
    if (auto slash = base.find_last_of("/\\"); slash != std::string::npos) base.erase(0, slash + 1);
    std::string safe;
    // E.g. img\my photo!.png keeps "my photo!.png" after the last slash and becomes
    // "my_photo_.png": each run of other characters turns into one underscore.
    for (char c : base) {
        const bool plain = std::isalnum(static_cast<unsigned char>(c)) || c == '.' || c == '-';
        if (plain) {
            safe += c;
        } else if (safe.empty() || safe.back() != '_') {
            safe += '_';
        }
    }
    // Empty or all-dot names such as ".." become "payload.bin"; long names keep their last 60
    // characters so the extension survives.
    if (safe.empty() || safe.find_first_not_of('.') == std::string::npos) safe = "payload.bin";
    if (safe.size() > 60) safe.erase(0, safe.size() - 60);
    char prefix[16];
    // The counter keeps names like "001-my_photo_.png" apart within one writer, even when stored
    // names repeat.
    std::snprintf(prefix, sizeof prefix, "%03d-", ++payloadCount_);
    const std::string file = prefix + safe;
    fs::create_directories(payloadDir_);
    std::ofstream out(payloadDir_ / file, std::ios::binary | std::ios::trunc);
    out.write(reinterpret_cast<const char*>(bytes.data()), static_cast<std::streamsize>(bytes.size()));
    if (!out) throw JsonFormError("cannot write payload file " + (payloadDir_ / file).string());
    // The JSON names the file through payloadRef_, so the path is relative to the JSON file's
    // directory, where JsonReader looks for it.
    return Json{{"file", payloadRef_.empty() ? file : payloadRef_ + "/" + file}};
}

void JsonWriter::Blob(const char* name, BlobRecord& v) {
    Slot(name) = Json{{"bytes", Payload(v.bytes, v.name)}, {"name", Text(v.name)}};
}

// A file with no path but with a library is named from both, e.g. library "sounds" and resNumber 7
// give "sounds-7".
void JsonWriter::File(const char* name, FileBlock& v) {
    Slot(name) = Json{{"resNumber", v.resNumber},
                      {"library", Text(v.library)},
                      {"bytes", Payload(v.bytes, !v.filePath.empty() || v.library.empty()
                                                     ? v.filePath
                                                     : v.library + u"-" +
                                                           Utf8ToUtf16(std::to_string(v.resNumber)))},
                      {"filePath", Text(v.filePath)}};
}

void JsonWriter::BeginGroup(const char* name) {
    Json& slot = Slot(name);
    slot = Json::object();
    stack_.push_back(&slot);
}

void JsonWriter::BeginRecord(const char* name, ds_string& className, int32_t& version) {
    Json& slot = Slot(name);
    // "class" and "version" are written first so they lead the record's object.
    slot = Json{{"class", Text(className)}, {"version", version}};
    stack_.push_back(&slot);
}

void JsonWriter::BeginList(const char* name, uint32_t&, size_t) {
    Json& slot = Slot(name);
    slot = Json::array();
    stack_.push_back(&slot);
}

// A null placeholder is pushed and the stack points at it until EndElement. With calls paired, the
// list grows again only at the next BeginElement, after that pointer has been popped.
void JsonWriter::BeginElement() {
    Json& list = *stack_.back();
    list.push_back(nullptr);
    stack_.push_back(&list.back());
}

}  // namespace lumetra
