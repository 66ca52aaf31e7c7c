#pragma once
// The two byte-carrying records of the archive: a blob (bytes with a name) and a file block
// (one stored file or animation frame: library resource number, library name, the bytes and
// the file's path on the authoring machine). Their bytes are a ByteBlock: a view into the
// loaded document, or bytes of their own.

#include <cstdint>
#include <vector>

#include "base/DsString.h"
#include "document/ByteBlock.h"

namespace lumetra {

struct BlobRecord {
    ByteBlock bytes;
    ds_string name;
    friend bool operator==(const BlobRecord&, const BlobRecord&) = default;
};

struct FileBlock {
    int32_t resNumber = 0;
    ds_string library;
    ByteBlock bytes;
    ds_string filePath;
    friend bool operator==(const FileBlock&, const FileBlock&) = default;
};

}  // namespace lumetra
