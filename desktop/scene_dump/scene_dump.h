// The running scene's node tree as JSON, for scripts and tests (the fields are listed in the README).
#pragma once

#include "engine/node.h"

#include <nlohmann/json.hpp>

#include <string>

namespace desktop {

/// The node and its children, in drawing order.
nlohmann::json dumpNode(const engine::Node& node);
/// The file a node shows (an image, particle or skeleton file, or a render texture's origin); "" for none.
std::string shownFile(const engine::Node& node);

} // namespace desktop
