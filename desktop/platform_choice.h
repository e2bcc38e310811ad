// The runner's choice of platform for its options: a window when one can open, else headless.
#pragma once

#include "options.h"

#include "engine/platform.h"

#include <memory>

namespace desktop {

/// A window when asked for and one can open, else a headless GL context, else no pixels (saying which).
std::unique_ptr<engine::Platform> createPlatform(const Options& options);

} // namespace desktop
