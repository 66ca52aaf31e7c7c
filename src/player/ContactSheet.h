#pragma once
// A contact sheet: frames shrunk and laid out in a grid, for a quick look at a run.

#include <vector>

#include "platform/render/Image.h"

namespace lumetra {

class ContactSheet {
public:
    // Keeps up to `frames` frames, each shrunk to `thumbWidth` pixels wide, `columns` a row.
    ContactSheet(unsigned frames, unsigned thumbWidth = 384, unsigned columns = 4)
        : capacity_(frames), thumbWidth_(thumbWidth), columns_(columns) {}

    // Which of `total` frames to keep, evenly spread, the first and the last included.
    bool Wants(unsigned index, unsigned total) const;
    void Add(const Image& frame);  // A8R8G8B8
    Image Compose() const;
    bool Empty() const { return thumbs_.empty(); }

private:
    unsigned capacity_, thumbWidth_, columns_;
    std::vector<Image> thumbs_;
};

}  // namespace lumetra
