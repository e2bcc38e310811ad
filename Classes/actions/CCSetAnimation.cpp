// Changing a skeleton's animation from inside an action sequence.
#include "actions/CCSetAnimation.h"

using namespace engine;

RefPtr<CCSetAnimation> CCSetAnimation::create(SkeletonAnimation* node, const char* name, bool loop) {
    RefPtr<CCSetAnimation> action(new CCSetAnimation());
    action->initWithAniamtion(node, name, loop);
    return action;
}

bool CCSetAnimation::initWithAniamtion(SkeletonAnimation* node, const char* name, bool loop) {
    m_node = node;
    m_name = name;
    m_loop = loop;
    return true;
}

RefPtr<Action> CCSetAnimation::clone() const {
    return create(m_node, m_name, m_loop);
}

void CCSetAnimation::update(float) {
    if (m_node && m_name) m_node->setAnimation(0, m_name, m_loop);
}
