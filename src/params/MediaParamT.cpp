// The typed parameters the scene classes use. On this platform the stored 32-bit unsigned
// long and unsigned int are the same type, so one instantiation serves both.

#include "params/MediaParamT.h"

#include <type_traits>

namespace lumetra {

template class MediaParamTB<int>;
template class MediaParamTB<unsigned int>;
template class MediaParamTB<D3DXVECTOR3>;
template class MediaParamTB<ds_string>;
template class MediaParamTB<tagPOINT>;

template class MediaParamT<int>;
template class MediaParamT<unsigned int>;
template class MediaParamT<D3DXVECTOR3>;
template class MediaParamT<ds_string>;

static_assert(std::is_same_v<uint32_t, unsigned int>);

}  // namespace lumetra
