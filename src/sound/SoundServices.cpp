/*
 * Keeps one process-wide SoundServices, made on first use and shared by every caller.
 */
#include "sound/SoundServices.h"

namespace lumetra {

SoundServices& CurrentSoundServices() {
    static SoundServices services;
    return services;
}

}  // namespace lumetra
