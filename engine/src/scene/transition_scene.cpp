// Transitions: the outgoing scene leaves, the incoming one enters, and the director hands over when
// the transition finishes.
#include "engine/transition_scene.h"

#include "engine/director.h"

namespace engine {

bool TransitionScene::initWithDuration(float t, RefPtr<Scene> scene) {
    if (!scene) return false;
    m_duration = t;
    m_in = std::move(scene);
    m_out = RefPtr<Scene>(Director::getInstance()->getRunningScene());
    return true;
}

void TransitionScene::onEnter() {
    Scene::onEnter();
    if (m_out) m_out->onExitTransitionDidStart();
    if (m_in && !m_in->isRunning()) m_in->onEnter();
}

void TransitionScene::onExit() {
    Scene::onExit();
    if (m_out && m_out->isRunning()) {
        m_out->onExit();
        m_out->cleanup();
    }
    // Replaced (or reset) before it finished: the incoming scene never took over, so it leaves too.
    if (m_in && m_in->isRunning() && Director::getInstance()->getRunningScene() != m_in.get()) {
        m_in->onExitTransitionDidStart();
        m_in->onExit();
        m_in->cleanup();
    }
}

void TransitionScene::cleanup() {
    Scene::cleanup();
    // The outgoing scene is freed in the next frame, not in the one where the incoming one takes over.
    Director::getInstance()->releaseLater(std::move(m_out));
    m_out.reset();
    m_in.reset();
}

void TransitionScene::hideOutShowIn() {
    if (m_in) m_in->setVisible(true);
    if (m_out) m_out->setVisible(false);
}

void TransitionScene::finish() {
    if (m_in) {
        m_in->setVisible(true);
        m_in->setPosition(0, 0);
        m_in->setScale(1.f);
        m_in->setRotation(0.f);
    }
    Director::getInstance()->finishTransition(this, m_in.get());
}

void TransitionScene::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (m_inOnTop) {
        if (m_out) m_out->visit(renderer, parentToWorld);
        if (m_in) m_in->visit(renderer, parentToWorld);
    } else {
        if (m_in) m_in->visit(renderer, parentToWorld);
        if (m_out) m_out->visit(renderer, parentToWorld);
    }
    Scene::visit(renderer, parentToWorld);
}

} // namespace engine
