// Every stage is ready unless a platform names a source for them (the browser page does).
#include "engine/asset_stages.h"

namespace engine {

namespace {
AssetStages::Source& source() {
    static AssetStages::Source s;
    return s;
}
} // namespace

void AssetStages::setSource(Source s) {
    source() = std::move(s);
}

AssetStages::State AssetStages::state(const std::string& stage) {
    return source().state ? source().state(stage) : State::Ready;
}

void AssetStages::request(const std::string& stage) {
    if (source().request && state(stage) != State::Ready) source().request(stage);
}

} // namespace engine
