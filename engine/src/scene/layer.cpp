// Layer and Scene: full-window nodes whose position names their lower-left corner.
#include "engine/layer.h"

#include "engine/director.h"

namespace engine {

RefPtr<Layer> Layer::create() {
    RefPtr<Layer> l(new Layer());
    l->init(); // a plain layer's set-up cannot fail
    return l;
}

Layer::Layer() {
    m_anchor = {0.5f, 0.5f};
    m_ignoreAnchor = true;
    m_contentSize = Director::getInstance()->getWinSize();
}

// Goes through the setter, where the constructor wrote the field directly. Menu::init() calls this
// first and stops if it returns false.
bool Layer::init() {
    setContentSize(Director::getInstance()->getWinSize());
    return true;
}

// Empty bodies: a plain layer does nothing with touches, wheel or back key.
void Layer::onTouchesBegan(const std::vector<Touch*>&) {}
void Layer::onTouchesMoved(const std::vector<Touch*>&) {}
void Layer::onTouchesEnded(const std::vector<Touch*>&) {}
void Layer::onTouchesCancelled(const std::vector<Touch*>&) {}
void Layer::onMouseWheel(const Vec2&, float) {}
void Layer::onKeyBackClicked() {}

RefPtr<Scene> Scene::create() {
    return RefPtr<Scene>(new Scene());
}

// Scene::create() calls no init(), so all the set-up happens here, with the window size read at
// construction.
Scene::Scene() {
    m_anchor = {0.5f, 0.5f};
    m_ignoreAnchor = true;
    m_contentSize = Director::getInstance()->getWinSize();
}

// The first child in getChildren() order that is a Layer or derives from it, so a Menu added
// earlier wins; null when there is none.
Layer* Scene::getMainLayer() const {
    for (Node* c : getChildren())
        if (auto* l = dynamic_cast<Layer*>(c)) return l;
    return nullptr;
}

} // namespace engine
