// Everything the game uses from the engine, in one include.
//
// The error contract, for every module:
// - Node factories (`create`, `createWith...`) never return null. When their file or data cannot be
//   used they log one line naming it and return an empty node that draws nothing, so a screen keeps its
//   layout and its member pointers stay valid. A render texture of no size is such an empty node.
// - Loaders (`loadFromFile`, `loadPng`, `addImage`, `loadPlistFile`, `getDataFromFile`, ...) return
//   nullptr, false or an empty optional, log one line naming the file, and leave their object unchanged.
// - Both are [[nodiscard]]. Nothing throws out of the engine; a missing sound is silent.
// - Ownership: objects are made by their factories or `makeRef`; calls that keep an object (`addChild`,
//   `runAction`, `replaceScene`, `Sequence`/`Spawn`, menus, image items) take only the owning `RefPtr`,
//   which is never made implicitly from a raw pointer: a plain pointer handed to them does not compile.
//   `addChild` and `runAction` return the plain pointer, for a screen to keep what the tree owns.
#pragma once

#include "engine/action.h"
#include "engine/application.h"
#include "engine/audio.h"
#include "engine/device.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/file_utils.h"
#include "engine/label.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/menu_item.h"
#include "engine/menu_item_image.h"
#include "engine/node.h"
#include "engine/particle_def.h"
#include "engine/particle_system.h"
#include "engine/plist.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/render_texture.h"
#include "engine/scale9_sprite.h"
#include "engine/scheduler.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/trace.h"
#include "engine/transition_scene.h"
#include "engine/types.h"
#include "engine/user_default.h"
