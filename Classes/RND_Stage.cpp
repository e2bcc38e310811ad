// The play scene: the solved-picture stage, its animals and their reactions to touches.
#include "RND.h"
#include "RND_Tuning.h"

#include "CCSoundAction.h"
#include "CCTransitionRoundFade.h"
#include "GameState.h"
#include "GoogleAnalytics.h"
#include "LabelWrap.h"
#include "Level_Screen.h"
#include "MultiLanguage.h"
#include "SettingPanel.h"
#include "demoClass.h"
#include "engine/audio.h"
#include "engine/director.h"
#include "engine/ease.h"
#include "engine/log.h"
#include "engine/random.h"
#include "engine/texture_cache.h"
#include <cstdio>

using namespace engine;
using namespace rnd;

bool RND::Animals_Touch() {
    return false;
}

void RND::Animation_PlayArea() {}
