/*
 * Builds the layout of every stored record by running each class's own field list through a
 * visitor that notes names and types instead of reading data. Collector runs SchemaVisitor once
 * per version, from 1 to the class's newest. Merge then folds each version's fields into one list,
 * so every field carries the set of versions that visit it. Collector then describes the classes
 * of nested records met on the way. CollectSchema starts from the document and then each built
 * class-table row. SchemaMarkdown renders the result, with Versions compressing each version set
 * into words and TypeText quoting record types.
 */
#include "Schema.h"

#include <algorithm>
#include <functional>
#include <sstream>
#include <stdexcept>

#include "document/FieldVisitor.h"
#include "show/ClassTable.h"
#include "show/Document.h"

namespace lumetra {

namespace {

// Notes the fields of one record as a field list visits them. The visit runs over scratch
// items as a loading visit that changes nothing: every list is given one element, so that
// the element's layout is seen; registry positions are noted and not entered; records of
// other classes met on the way to the target pass through at the version their owner gives
// (the newest). Inside the target, each nested record is noted as one field and its class
// kept for a layout of its own.
class SchemaVisitor final : public FieldVisitor {
public:
    // The name is a dotted path built from the enclosing group and list prefixes; the type is the
    // short text each Note call passes.
    struct Field {
        std::string name, type;
    };
    // `newest` is the version the enclosing field list handed to BeginRecord, since only the
    // target's own version is overwritten.
    struct Nested {
        ds_string className;
        int32_t newest;
    };

    // Notes the first record of class `target`, visited at `version`; an empty target
    // notes the visit's top level (the document, which is no record).
    SchemaVisitor(ds_string target, int32_t version)
        : target_(std::move(target)), version_(version) {
        // With an empty target the visitor notes from the start at depth 0, so top-level fields
        // are listed and no BeginRecord can ever match or end the noting.
        if (target_.empty()) state_ = kNoting;
    }

    const std::vector<Field>& Fields() const { return fields_; }
    const std::vector<Nested>& NestedRecords() const { return nested_; }

    bool Loading() const override { return true; }
    void Int(const char* n, int32_t&) override { Note(n, "int32"); }
    void UInt(const char* n, uint32_t&) override { Note(n, "uint32"); }
    void ULong(const char* n, uint32_t&) override { Note(n, "uint32"); }
    void Float(const char* n, float&) override { Note(n, "float"); }
    void Qword(const char* n, uint64_t&) override { Note(n, "uint64"); }
    void Bool(const char* n, bool&) override { Note(n, "bool"); }
    void Char(const char* n, char&) override { Note(n, "char"); }
    void Point(const char* n, tagPOINT&) override { Note(n, "point {x, y}"); }
    void String(const char* n, ds_string&) override { Note(n, "string"); }
    void NarrowString(const char* n, std::string&) override { Note(n, "narrow string"); }
    void Blob(const char* n, BlobRecord&) override { Note(n, "blob {bytes, name}"); }
    void File(const char* n, FileBlock&) override {
        Note(n, "file block {resNumber, library, bytes, filePath}");
    }

    void BeginGroup(const char* n) override { prefix_.push_back(Path(n)); }
    void EndGroup() override { prefix_.pop_back(); }

    // The depth counts every record entered, including those passed through while seeking or
    // skipping. Only the first record of the target class switches to noting, and it gets
    // `version_` so its fields follow that version's layout. The pushed empty prefix makes its
    // field names start at the record root.
    void BeginRecord(const char* n, ds_string& className, int32_t& version) override {
        ++depth_;
        if (state_ == kSeeking && className == target_) {
            state_ = kNoting;
            notingDepth_ = depth_;
            version = version_;
            prefix_.push_back("");
        } else if (state_ == kNoting) {
            Note(n, "record " + Utf16ToUtf8(className));
            const bool known = std::any_of(nested_.begin(), nested_.end(),
                                           [&](const Nested& r) { return r.className == className; });
            if (!known) nested_.push_back({className, version});
            state_ = kSkipping;
        }
    }
    // The depth is tested before the decrement, so it is still the depth of the closing record.
    // Example: a target at depth 2 holding a nested record at depth 3 returns to noting when the
    // depth-3 record ends, and stops for good when the depth-2 record ends.
    void EndRecord() override {
        if (state_ == kSkipping && depth_ == notingDepth_ + 1) {
            state_ = kNoting;
        } else if (state_ == kNoting && depth_ == notingDepth_) {
            state_ = kDone;
            prefix_.pop_back();
        }
        --depth_;
    }

    // Forcing the count to 1 visits the element fields exactly once, whatever the scratch item
    // holds. They are named under "name[]", as in "images[].key.path".
    void BeginList(const char* n, uint32_t& count, size_t) override {
        count = 1;
        Note(n, "list");
        prefix_.push_back(Path(n) + "[]");
    }
    void BeginElement() override {}
    void EndElement() override {}
    void EndList() override { prefix_.pop_back(); }

    bool AtRegistryPosition(const char* n, const char* registry) override {
        Note(n, std::string("registry: ") + registry);
        return true;
    }

    // Throwing lets a field list's failure unwind out of the visit and out of the whole
    // collection.
    [[noreturn]] void Fail(const std::string& reason) override { throw std::logic_error(reason); }

private:
    enum State { kSeeking, kNoting, kSkipping, kDone };

    // A null name yields the current prefix itself. The base prefix is empty, so top-level names
    // get no leading dot.
    std::string Path(const char* n) const {
        const std::string& prefix = prefix_.back();
        if (!n) return prefix;
        return prefix.empty() ? std::string(n) : prefix + "." + n;
    }
    // Fields met while seeking, skipping or after the target has ended are dropped.
    void Note(const char* n, std::string type) {
        if (state_ == kNoting) fields_.push_back({Path(n), std::move(type)});
    }

    ds_string target_;
    int32_t version_;
    State state_ = kSeeking;
    int depth_ = 0;
    int notingDepth_ = 0;
    std::vector<std::string> prefix_{""};
    std::vector<Field> fields_;
    std::vector<Nested> nested_;
};

using Visit = std::function<void(FieldVisitor&)>;

// Adds one version's fields to the merged list: a field already known gains the version, a
// new one goes after the field that precedes it in this version.
void Merge(std::vector<SchemaField>& merged, const std::vector<SchemaVisitor::Field>& fields,
           int32_t version) {
    // `at` is the slot just after the last field matched or inserted. Example: merged [a, c] from
    // version 1, and version 2 gives a, b, c: a matches (at = 1), b is inserted at 1, then c
    // matches at 2. A match needs both name and type, so a field whose type changes shows as two
    // rows.
    size_t at = 0;
    for (const auto& field : fields) {
        auto it = std::find_if(merged.begin(), merged.end(), [&](const SchemaField& f) {
            return f.name == field.name && f.type == field.type;
        });
        if (it == merged.end()) it = merged.insert(merged.begin() + static_cast<ptrdiff_t>(at),
                                                   {field.name, field.type, {}});
        it->versions.insert(version);
        at = static_cast<size_t>(it - merged.begin()) + 1;
    }
}

class Collector {
public:
    // Describes the class at every version from 1 to its newest, reached through `visit`,
    // then the classes of the records it holds, through the same visit.
    void Describe(const ds_string& className, int32_t newest, const Visit& visit) {
        // The described list stops a class from being laid out twice and ends any cycle of nested
        // classes.
        if (std::find(described_.begin(), described_.end(), className) != described_.end()) return;
        described_.push_back(className);
        SchemaRecord record;
        record.className = Utf16ToUtf8(className);
        record.newest = newest;
        if (const ClassRow* row = FindClassRow(className); row && row->Built()) {
            record.registry = RegistryName(row->registry);
        }
        std::vector<SchemaVisitor::Nested> nested;
        // The upper bound is at least 1, so the document (newest 0) is still visited once.
        for (int32_t version = 1; version <= std::max(newest, 1); ++version) {
            SchemaVisitor visitor(className, version);
            visit(visitor);
            Merge(record.fields, visitor.Fields(), version);
            // Nested classes are kept in the order first seen across all versions, with the
            // `newest` from that first sighting.
            for (const auto& n : visitor.NestedRecords()) {
                const bool known = std::any_of(nested.begin(), nested.end(), [&](const auto& r) {
                    return r.className == n.className;
                });
                if (!known) nested.push_back(n);
            }
        }
        // The record is stored before recursing, so each class precedes the classes it holds.
        // These are found through the same scratch item's visit.
        records_.push_back(std::move(record));
        for (const auto& n : nested) Describe(n.className, n.newest, visit);
    }

    std::vector<SchemaRecord> Take() { return std::move(records_); }

private:
    std::vector<ds_string> described_;
    std::vector<SchemaRecord> records_;
};

// Example with newest 5: {1..5} gives "all", {3,4,5} gives "from 3", {1,2} gives "up to 2", {1}
// gives "only 1", and {1,3,4} gives "only 1, 3 to 4".
std::string Versions(const std::set<int32_t>& versions, int32_t newest) {
    if (newest <= 1 || static_cast<int32_t>(versions.size()) == newest) return "all";
    std::vector<std::pair<int32_t, int32_t>> runs;
    for (int32_t v : versions) {
        if (!runs.empty() && runs.back().second + 1 == v) {
            runs.back().second = v;
        } else {
            runs.push_back({v, v});
        }
    }
    if (runs.size() == 1 && runs[0].second == newest) return "from " + std::to_string(runs[0].first);
    if (runs.size() == 1 && runs[0].first == 1 && runs[0].second > 1) {
        return "up to " + std::to_string(runs[0].second);
    }
    std::string text;
    for (const auto& [first, last] : runs) {
        if (!text.empty()) text += ", ";
        text += first == last ? "only " + std::to_string(first)
                              : std::to_string(first) + " to " + std::to_string(last);
    }
    return text;
}

std::string TypeText(const std::string& type) {
    // Drops the seven-character "record " prefix and backquotes the class name.
    if (type.rfind("record ", 0) == 0) return "record `" + type.substr(7) + "`";
    return type;
}

}  // namespace

std::vector<SchemaRecord> CollectSchema() {
    Collector collector;
    // An empty class name targets the document's top level.
    collector.Describe(u"", 0, [](FieldVisitor& v) {
        SceneDocument scratch;
        scratch.Fields(v);
    });
    // Classes already met as nested records are skipped inside Describe, so each class keeps the
    // position where it was first reached.
    for (const ClassRow& row : ClassTable()) {
        if (!row.Built()) continue;
        collector.Describe(row.name, row.newestVersion, [&row](FieldVisitor& v) {
            auto scratch = row.create();
            v.Item(nullptr, *scratch);
        });
    }
    return collector.Take();
}

std::string SchemaMarkdown() {
    std::ostringstream out;
    bool first = true;
    for (const SchemaRecord& record : CollectSchema()) {
        if (!first) out << "\n";
        first = false;
        // The document has no version or registry line, only its field table.
        if (record.className.empty()) {
            out << "#### The document\n";
        } else {
            out << "#### `" << record.className << "`\n\n";
            out << "Newest version " << record.newest;
            if (!record.registry.empty()) out << "; created by the " << record.registry << " registry";
            for (const SchemaField& f : record.fields) {
                // A field named "base" is reported as the base record. Cutting the first seven
                // characters of "record `X`" leaves "`X`".
                if (f.name == "base") out << "; base record " << TypeText(f.type).substr(7);
            }
            out << ".\n";
        }
        out << "\n| field | type | versions |\n|---|---|---|\n";
        for (const SchemaField& f : record.fields) {
            out << "| `" << f.name << "` | " << TypeText(f.type) << " | "
                << Versions(f.versions, record.newest) << " |\n";
        }
    }
    return out.str();
}

}  // namespace lumetra
