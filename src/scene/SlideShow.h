#pragma once
// The document's root: the slides, shown one after the other, and the music playlist.

#include <memory>
#include <vector>

#include "document/Item.h"
#include "scene/AudioFile.h"
#include "scene/SlideContainer.h"

namespace lumetra {

class DS_SlideShow_Light : public DS_IOF_Item {
public:
    LUMETRA_STORED_CLASS(DS_SlideShow_Light, 1)

    void Fields(FieldVisitor& v) override;

    std::vector<std::shared_ptr<DS_SlideContainer>> slides;
    std::vector<std::shared_ptr<DS_AudioFile>> audioFiles;
};

}  // namespace lumetra
