#pragma once
// The description base of sprite layers: count, size, transparency, blending, colour, pulse
// and scale ranges, pictures, strip animation and flips.

#include <vector>

#include "document/FileBlock.h"
#include "params/FileLink.h"
#include "params/ScaledParams.h"
#include "params/MediaColor.h"
#include "scene/ViewObjCtrl.h"

namespace lumetra {

class DS_BaseSpriteProp : public DS_ViewObjCtrl {
public:
    LUMETRA_STORED_CLASS(DS_BaseSpriteProp, 6)

    DS_BaseSpriteProp();
    void Fields(FieldVisitor& v) override;

    // The next frame of the picture strip. A strip of 0 frames (a broken document) is taken
    // as a single frame instead of dividing by zero.
    virtual unsigned int NextFrame(unsigned int frame) const;

    MediaParamT<unsigned int> count{1};
    MediaParamT<unsigned int> size;
    UINTSclaleTo<unsigned char> transparency{kTransparencyScale, kTransparencyOffset, 0};  // opacity
    MediaParamT<int> blend{0};
    MediaColor colour{0xFFFFFFu};
    float pulseRate = 0, pulseMin = 0, pulseMax = 1;
    float scaleMin = 1, scaleMax = 1;
    DS_ImageFileLink picture;
    DS_ImageFileLink picture2;
    uint32_t count2 = 1;  // stored and copied; nothing reads it
    float rate2 = 0;      // stored and copied; nothing reads it
    uint32_t frames = 1;
    float frameRate = 0;
    bool sheet = false;
    int32_t source = 0;  // 1: the picture comes from the resource library
    MediaParamT<int> flipV{0}, flipH{0};
    MediaParamT<int> still{0};

    // Only version-1 records carry these: the frames and second picture stored inline.
    std::vector<FileBlock> legacyFrames;
    FileBlock legacySecond;
    std::vector<float> legacyDelays;
};

}  // namespace lumetra
