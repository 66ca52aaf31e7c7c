#pragma once
// The JSON form of a scene document (see docs/document-json.md): one object per record with
// its "class" and "version", fields in record order, byte payloads in files beside the JSON
// or inline in base64.

#include <filesystem>
#include <stdexcept>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "document/FieldVisitor.h"

namespace lumetra {

using Json = nlohmann::ordered_json;

// A JSON form that does not describe a document: what is wrong and where (a JSON path).
class JsonFormError : public std::runtime_error {
public:
    using std::runtime_error::runtime_error;
};

// Loads fields from a JSON form. Fields the form leaves out keep the item's defaults; a field
// the item does not have is an error (it is most likely misspelt).
class JsonReader final : public FieldVisitor {
public:
    // Payload files are looked up relative to baseDir.
    JsonReader(const Json& root, std::filesystem::path baseDir);
    bool Loading() const override { return true; }

    void Int(const char* name, int32_t& v) override;
    void UInt(const char* name, uint32_t& v) override;
    void ULong(const char* name, uint32_t& v) override { UInt(name, v); }
    void Float(const char* name, float& v) override;
    void Qword(const char* name, uint64_t& v) override;
    void Bool(const char* name, bool& v) override;
    void Char(const char* name, char& v) override;
    void Point(const char* name, tagPOINT& v) override;
    void String(const char* name, ds_string& v) override;
    void NarrowString(const char* name, std::string& v) override;
    void Blob(const char* name, BlobRecord& v) override;
    void File(const char* name, FileBlock& v) override;

    void BeginGroup(const char* name) override;
    void EndGroup() override;
    void BeginRecord(const char* name, ds_string& className, int32_t& version) override;
    void EndRecord() override;
    void BeginList(const char* name, uint32_t& count, size_t minElementBytes) override;
    void BeginElement() override;
    void EndElement() override;
    void EndList() override;
    [[noreturn]] void Fail(const std::string& reason) override;

private:
    struct Frame {
        Frame(const Json* n, std::string p) : node(n), path(std::move(p)) {}
        const Json* node;  // null: the field is absent, everything below keeps its defaults
        std::string path;
        size_t nextElement = 0;
        std::vector<std::string> used;  // keys of an object frame that were visited
        bool delegated = false;         // the node was handed on whole to an inner frame
    };
    const Json* Field(const char* name);  // null when absent
    std::string PathOf(const char* name) const;
    void Push(const Json* node, const char* name);
    void PopChecked();
    int64_t Integer(const Json& node, const char* name, int64_t lo, int64_t hi);
    std::vector<uint8_t> Payload(const Json& node, const char* name);

    std::filesystem::path baseDir_;
    std::vector<Frame> stack_;
};

// Stores fields into a JSON form. Payloads go to files in payloadDir (named after the stored
// file where that is a safe name) when it is given, else inline in base64.
class JsonWriter final : public FieldVisitor {
public:
    explicit JsonWriter(Json& root, std::filesystem::path payloadDir = {},
                        std::string payloadRef = {});
    bool Loading() const override { return false; }

    void Int(const char* name, int32_t& v) override { Slot(name) = v; }
    void UInt(const char* name, uint32_t& v) override { Slot(name) = v; }
    void ULong(const char* name, uint32_t& v) override { Slot(name) = v; }
    void Float(const char* name, float& v) override;
    void Qword(const char* name, uint64_t& v) override;
    void Bool(const char* name, bool& v) override { Slot(name) = v; }
    void Char(const char* name, char& v) override { Slot(name) = static_cast<int>(v); }
    void Point(const char* name, tagPOINT& v) override;
    void String(const char* name, ds_string& v) override;
    void NarrowString(const char* name, std::string& v) override;
    void Blob(const char* name, BlobRecord& v) override;
    void File(const char* name, FileBlock& v) override;

    void BeginGroup(const char* name) override;
    void EndGroup() override { stack_.pop_back(); }
    void BeginRecord(const char* name, ds_string& className, int32_t& version) override;
    void EndRecord() override { stack_.pop_back(); }
    void BeginList(const char* name, uint32_t& count, size_t minElementBytes) override;
    void BeginElement() override;
    void EndElement() override { stack_.pop_back(); }
    void EndList() override { stack_.pop_back(); }
    [[noreturn]] void Fail(const std::string& reason) override;

private:
    Json& Slot(const char* name);
    Json Text(const ds_string& s);
    Json Payload(std::span<const uint8_t> bytes, const ds_string& fileName);

    std::vector<Json*> stack_;
    std::filesystem::path payloadDir_;
    std::string payloadRef_;  // how the JSON names payloadDir (relative to the JSON file)
    int payloadCount_ = 0;
};

}  // namespace lumetra
