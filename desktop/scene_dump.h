// The running scene's node tree as JSON, for scripts and tests.
#pragma once

#include "engine/node.h"

#include <nlohmann/json.hpp>

namespace desktop {

nlohmann::json dumpNode(const engine::Node& node);

} // namespace desktop
