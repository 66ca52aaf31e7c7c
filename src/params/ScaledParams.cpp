#include "params/ScaledParams.h"

namespace lumetra {

void MediaSpeedParam::AdvanceClock(float t) {
    if (lastTime > t) lastTime = t;
    step = t - lastTime;
    if (step > kMaxStep) step = kMaxStep;
    step *= result;
    phase += step;
    lastTime = t;
}

template class UINTSclaleTo<float>;
template class UINTSclaleTo<unsigned char>;
template class MediaFloat<unsigned int>;

}  // namespace lumetra
