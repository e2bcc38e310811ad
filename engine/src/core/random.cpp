// The process-wide random source.
#include "engine/random.h"

namespace engine {

Random& Random::shared() {
    static Random r;
    return r;
}

} // namespace engine
