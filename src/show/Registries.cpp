#include "show/Registries.h"

#include "lights/Light2D.h"
#include "particles/FlowConstructor.h"
#include "scene/ABObjConstructor.h"
#include "show/SlideContainer.h"
#include "sound/SoundCtrl.h"

namespace lumetra {

namespace {

template <class T, class Base>
const IOF_Virtual_ReaderII<Base>* ReaderOf() {
    static const IOF_Virtual_ReaderT_II<T, Base> reader;
    return &reader;
}

}  // namespace

const Registry<DS_2D_Light>& LightRegistry() {
    static const Registry<DS_2D_Light> registry = [] {
        Registry<DS_2D_Light> r;
        r.Register(DS_2D_Light::kClassName, ReaderOf<DS_2D_Light, DS_2D_Light>());
        return r;
    }();
    return registry;
}

const Registry<DS_SlideContainer>& SlideRegistry() {
    static const Registry<DS_SlideContainer> registry = [] {
        Registry<DS_SlideContainer> r;
        r.Register(DS_SlideContainer::kClassName,
                   ReaderOf<DS_SlideContainer, DS_SlideContainer>());
        return r;
    }();
    return registry;
}

const Registry<DS_ABObj_Constructor>& LayerRegistry() {
    // Layer classes register here as they are built.
    static const Registry<DS_ABObj_Constructor> registry = [] {
        Registry<DS_ABObj_Constructor> r;
        r.Register(DS_WAV_Constructor::kClassName,
                   ReaderOf<DS_WAV_Constructor, DS_ABObj_Constructor>());
        r.Register(DS_FlowConstructor::kClassName, ReaderOf<DS_FlowConstructor, DS_ABObj_Constructor>());
        r.Register(DS_RainConstructor::kClassName, ReaderOf<DS_RainConstructor, DS_ABObj_Constructor>());
        return r;
    }();
    return registry;
}

int32_t NewestVersionOf(const ds_string& className) {
    if (auto light = LightRegistry().New(className)) return light->NewestVersion();
    if (auto slide = SlideRegistry().New(className)) return slide->NewestVersion();
    if (auto layer = LayerRegistry().New(className)) return layer->NewestVersion();
    return 0;
}

}  // namespace lumetra
