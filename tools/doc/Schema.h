#pragma once
// The record layout of every stored class, collected from the field lists themselves: for
// each record its class, newest version, and fields with their JSON names, types and the
// versions that carry them. `lumetra-doc schema` prints it, and docs/document-tool.md
// carries that output.

#include <cstdint>
#include <set>
#include <string>
#include <vector>

namespace lumetra {

struct SchemaField {
    std::string name;  // JSON path inside the record: "rect.left", "images[].key.path"
    std::string type;
    std::set<int32_t> versions;  // the versions whose layout carries the field
};

struct SchemaRecord {
    std::string className;  // empty for the document itself
    int32_t newest = 0;
    std::string registry;  // the registry that creates the class, if any
    std::vector<SchemaField> fields;
};

// The document, then every record class reachable from it and from the class table's
// built rows, each once, in the order they are met.
std::vector<SchemaRecord> CollectSchema();

// The layouts as Markdown (what `lumetra-doc schema` prints).
std::string SchemaMarkdown();

}  // namespace lumetra
