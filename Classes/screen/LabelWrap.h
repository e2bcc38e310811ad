// The game's addition to the engine's text label: shrink a caption's font until it fits a width.
#pragma once

#include "engine/label.h"

/// Fits `label` to `size` design units: the new font size is floor(font size x size / rendered width),
/// applied only when it is smaller than the current one. Labels that already fit are left alone.
void wrapText(engine::Label* label, float size);
