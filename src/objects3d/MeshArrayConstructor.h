#pragma once
// Falling leaves: many copies of one small textured mesh drift across the screen in a stream,
// tumbling as they go, and come back at the opposite edge when they leave it. The layer has no
// area and no clock of its own; its mesh and texture are named by file.

#include <string>

#include "params/MediaParamT.h"
#include "platform/render/D3DXMath.h"
#include "scene/ABObjConstructor.h"

namespace lumetra {

class DS_3D_in_2D_array_Constructor : public DS_ABObj_Constructor {
public:
    LUMETRA_STORED_CLASS(DS_3D_in_2D_array_Constructor, 1)

    // How the leaves move.
    struct StreamBlock {
        MediaParamT<unsigned int> size{0};  // leaf diameter in pixels
        uint32_t direction = 0;             // degrees, counter-clockwise on screen: 0 right, 90 up
        D3DXVECTOR4 along{1, 0, 0, 1};      // derived from the direction
        D3DXVECTOR4 across{0, -1, 0, 1};
        MediaParamT<unsigned int> speed{50};
        MediaParamT<unsigned int> drift{0};       // sideways drift and the sway of the tumbling
        MediaParamT<unsigned int> changeRate{0};  // how often a leaf may change its drift
        MediaParamT<unsigned int> spin{100};      // tumbling speed
    };

    void Fields(FieldVisitor& v) override;
    // The reader stores the direction alone; the stream's vectors follow from it.
    void AfterLoad() override { SetDirection(stream.direction); }
    std::unique_ptr<DS_ABObj> CreateObject(SceneContext& scene) override;

    // The stream direction in degrees and the vectors along and across it, in screen
    // coordinates (y grows downward).
    void SetDirection(uint32_t degrees);

    // The runtime object made from this copy; not stored.
    DS_ABObj* runtime = nullptr;
    std::string meshFile;                // the mesh cache's key, as the document's narrow text
    std::string textureFile;             // the texture cache's key
    MediaParamT<unsigned int> count{0};  // leaves; applied when the layer is made
    StreamBlock stream;
};

}  // namespace lumetra
