#pragma once
// The three registries of the document: lights (a slide's picture layer), slides (the root's
// slide list) and layers (a slide's layer and sound lists). Each is filled on first use from
// the class table (show/ClassTable.h), not by static initialisers (which a static library
// would drop).

#include "document/Registry.h"

namespace lumetra {

class DS_2D_Light;
class DS_SlideContainer;
class DS_ABObj_Constructor;

using IOF_Virtual_Reader = IOF_Virtual_ReaderII<DS_ABObj_Constructor>;
template <class T>
using IOF_Virtual_ReaderT = IOF_Virtual_ReaderT_II<T, DS_ABObj_Constructor>;

const Registry<DS_2D_Light>& LightRegistry();
const Registry<DS_SlideContainer>& SlideRegistry();
const Registry<DS_ABObj_Constructor>& LayerRegistry();

// The version a registered class writes, or 0 when no registry knows the name.
int32_t NewestVersionOf(const ds_string& className);

}  // namespace lumetra
