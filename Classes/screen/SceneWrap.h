// The game's screens are layers: each is made by one factory, and a full screen is its layer alone in a
// new scene.
#pragma once

#include "engine/layer.h"
#include "engine/log.h"

/// A new screen layer: named by its class (scene dumps and traces show the name), set up, or null when
/// its set-up fails. Takes the screen just made by the class's own create(), which alone may construct it.
template <class LayerT>
[[nodiscard]] engine::RefPtr<LayerT> createScreen(LayerT* made, const char* className) {
    engine::RefPtr<LayerT> layer(made);
    layer->setClassName(className);
    return layer->init() ? layer : nullptr;
}

/// A new scene holding a new `LayerT`; an empty scene and one log line when the layer cannot be built.
template <class LayerT> [[nodiscard]] engine::RefPtr<engine::Scene> sceneWith(const char* name) {
    auto scene = engine::Scene::create();
    if (auto layer = LayerT::create())
        scene->addChild(layer);
    else
        ENGINE_LOGE("Scene", "%s could not be built; showing an empty scene", name);
    return scene;
}
