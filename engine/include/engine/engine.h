// Everything the game uses from the engine's core.
#pragma once

#include "engine/action.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/layer.h"
#include "engine/log.h"
#include "engine/menu.h"
#include "engine/node.h"
#include "engine/random.h"
#include "engine/ref.h"
#include "engine/scheduler.h"
#include "engine/trace.h"
#include "engine/types.h"
