/*
 * Reads and writes the resource manager's stored tables through a field visitor, in a fixed order:
 * images, delays, files from version 2, and masks from version 3. Each table is a counted list
 * given a minimum entry size, so the visitor can refuse a count that the remaining bytes could not
 * hold.
 */
#include "scene/DocResManager.h"

#include "params/FileLink.h"

#include "document/FieldVisitor.h"

namespace lumetra {

namespace {

// Smallest sizes, for refusing counts the rest of a document cannot hold.
constexpr size_t kMinKeyBytes = 4 + 8;             // empty path, identifier
constexpr size_t kMinBlockBytes = 4 + 4 + 4 + 4;   // number, library, size, path
constexpr size_t kMinMaskBytes = 4 + 4 + 1 + 4 + 4;

void VisitStoredFiles(FieldVisitor& v, const char* name, std::vector<StoredFile>& table) {
    // An entry is at least a key (12 bytes) plus its block list's 4-byte count, which makes 16
    // bytes.
    v.List(name, table, kMinKeyBytes + 4, [](FieldVisitor& v, StoredFile& entry) {
        VisitFileKey(v, "key", entry.key);
        v.List("blocks", entry.blocks, kMinBlockBytes,
               [](FieldVisitor& v, FileBlock& block) { v.File(nullptr, block); });
    });
}

}  // namespace

FileKey KeyOf(const DS_FileLink3& link) { return {link.path, link.ident}; }

void VisitFileKey(FieldVisitor& v, const char* name, FileKey& key) {
    v.BeginGroup(name);
    // The path comes before the identifier here, and the same order applies wherever a key is
    // stored.
    v.String("path", key.path);
    v.Qword("ident", key.ident);
    v.EndGroup();
}

void DS_DocResManager::Fields(FieldVisitor& v) {
    VisitStoredFiles(v, "images", storedImages);
    v.List("delays", storedDelays, kMinKeyBytes + 4, [](FieldVisitor& v, StoredDelays& entry) {
        VisitFileKey(v, "key", entry.key);
        v.List("delays", entry.delays, 4,
               [](FieldVisitor& v, float& delay) { v.Float(nullptr, delay); });
    });
    // The version tests keep older records readable: a version-1 record ends after the delays
    // table.
    if (v.Version() > 1) VisitStoredFiles(v, "files", storedFiles);
    if (v.Version() > 2) {
        v.List("masks", storedMasks, kMinMaskBytes, [](FieldVisitor& v, StoredMask& mask) {
            v.String("guid", mask.guid);
            v.String("name", mask.name);
            v.Bool("flag", mask.flag);
            v.Blob("data", mask.data);
        });
    }
}

}  // namespace lumetra
