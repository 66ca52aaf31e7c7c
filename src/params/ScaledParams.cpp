/*
 * Advances a speed's phase by its scaled rate over capped time steps, and instantiates the scaled
 * templates.
 */
#include "params/ScaledParams.h"

namespace lumetra {

void MediaSpeedParam::AdvanceClock(double t) {
    if (lastTime > t) lastTime = t;
    step = static_cast<float>(t - lastTime);
    if (step > kMaxStep) step = kMaxStep;
    // A 1 s gap at a rate of 2 is capped to 0.2 s, so the phase moves by 0.4.
    step *= result;
    phase += step;
    lastTime = t;
}

template class UINTSclaleTo<float>;
template class UINTSclaleTo<unsigned char>;
template class MediaFloat<unsigned int>;

}  // namespace lumetra
