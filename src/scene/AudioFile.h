#pragma once
// One music file of the slide show's playlist: a title and the file's bytes with its path.

#include "document/FileBlock.h"
#include "document/Item.h"

namespace lumetra {

class DS_AudioFile : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_AudioFile, 1)

    void Fields(FieldVisitor& v) override;

    ds_string title;
    BlobRecord file;  // name: the file's path; bytes: its contents
};

}  // namespace lumetra
