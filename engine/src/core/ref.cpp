// Reference counting and the live-object count used by leak checks.
#include "engine/ref.h"

#include <atomic>

namespace engine {

namespace {
std::atomic<int64_t> g_live{0};
}

Ref::Ref() {
    ++g_live;
}
Ref::~Ref() {
    --g_live;
}
int64_t Ref::liveObjects() {
    return g_live.load();
}

} // namespace engine
