#pragma once
// The document's resource manager record: the bytes of every file the scene uses, keyed by
// the file references the items hold. This is the stored form; the tables are kept in
// document order exactly as read, so that writing the record back loses nothing.

#include <cstdint>
#include <vector>

#include "base/DsString.h"
#include "document/FileBlock.h"
#include "document/Item.h"

namespace lumetra {

class FieldVisitor;

// A file reference as the document stores it: a path and a 64-bit identifier (a file's
// modification time, or a resource number of the resource library).
struct FileKey {
    ds_string path;
    uint64_t ident = 0;
    friend bool operator==(const FileKey&, const FileKey&) = default;
    friend auto operator<=>(const FileKey&, const FileKey&) = default;
};

void VisitFileKey(FieldVisitor& v, const char* name, FileKey& key);

struct StoredFile {  // one stored image or stored file: a reference and its blocks
    FileKey key;
    std::vector<FileBlock> blocks;
    friend bool operator==(const StoredFile&, const StoredFile&) = default;
};

struct StoredDelays {  // frame delays in seconds of a stored animated image
    FileKey key;
    std::vector<float> delays;
    friend bool operator==(const StoredDelays&, const StoredDelays&) = default;
};

struct StoredMask {
    ds_string guid;  // registry form "{XXXXXXXX-XXXX-XXXX-XXXX-XXXXXXXXXXXX}", kept as stored
    ds_string name;
    bool flag = false;
    BlobRecord data;
    friend bool operator==(const StoredMask&, const StoredMask&) = default;
};

class DS_DocResManager : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_DocResManager, 3)

    void Fields(FieldVisitor& v) override;

    std::vector<StoredFile> storedImages;
    std::vector<StoredDelays> storedDelays;
    std::vector<StoredFile> storedFiles;  // from version 2
    std::vector<StoredMask> storedMasks;  // from version 3
};

}  // namespace lumetra
