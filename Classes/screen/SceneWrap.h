// The game's screens are layers; a full screen is its layer alone in a new scene.
#pragma once

#include "engine/layer.h"
#include "engine/log.h"

/// A new scene holding a new `LayerT`; an empty scene and one log line when the layer cannot be built.
template <class LayerT> [[nodiscard]] engine::RefPtr<engine::Scene> sceneWith(const char* name) {
    auto scene = engine::Scene::create();
    if (auto layer = LayerT::create())
        scene->addChild(layer);
    else
        ENGINE_LOGE("Scene", "%s could not be built; showing an empty scene", name);
    return scene;
}
