// The stored forms of the slide show, its slides and its music files.

#include "scene/SlideShow.h"

#include "lights/Light2D.h"
#include "scene/Registries.h"
#include "scene/StoredParams.h"

namespace lumetra {

void DS_AudioFile::Fields(FieldVisitor& v) {
    v.String("title", title);
    v.Blob("file", file);
}

DS_SlideContainer::DS_SlideContainer() = default;
DS_SlideContainer::~DS_SlideContainer() = default;

void DS_SlideContainer::Fields(FieldVisitor& v) {
    Param(v, "fadeIn", fadeIn);
    Param(v, "fadeOut", fadeOut);
    Param(v, "hold", hold);
    // The reserved value is stored as an unsigned long.
    auto stored = static_cast<uint32_t>(reserved.value);
    v.ULong("reserved", stored);
    if (v.Loading()) reserved.value = static_cast<int>(stored);
    Param(v, "name", name);
    v.RegisteredItem("light", LightRegistry(), light);
    v.RegisteredItems("layers", LayerRegistry(), layers);
    if (v.Version() >= 2) v.RegisteredItems("sounds", LayerRegistry(), sounds);
}

void DS_SlideShow_Light::Fields(FieldVisitor& v) {
    v.RegisteredItems("slides", SlideRegistry(), slides);
    v.Items<DS_AudioFile>("audio", audioFiles);
}

}  // namespace lumetra
