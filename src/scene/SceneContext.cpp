/*
 * One process-wide scene context, created on first use.
 */
#include "scene/SceneContext.h"

namespace lumetra {

SceneContext& CurrentScene() {
    static SceneContext context;
    return context;
}

}  // namespace lumetra
