// Changing a skeleton's animation from inside an action sequence.
#include "actions/CCAddAnimation.h"

using namespace engine;

RefPtr<CCAddAnimation> CCAddAnimation::create(SkeletonAnimation* node, const char* name, bool loop) {
    RefPtr<CCAddAnimation> action(new CCAddAnimation());
    action->initWithAniamtion(node, name, loop);
    return action;
}

bool CCAddAnimation::initWithAniamtion(SkeletonAnimation* node, const char* name, bool loop) {
    m_node = node;
    m_name = name;
    m_loop = loop;
    return true;
}

RefPtr<Action> CCAddAnimation::clone() const {
    return create(m_node, m_name, m_loop);
}

void CCAddAnimation::update(float) {
    if (m_node && m_name) m_node->addAnimation(0, m_name, m_loop, 0.f);
}
