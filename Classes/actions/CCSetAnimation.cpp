// Changing a skeleton's animation from inside an action sequence.
#include "actions/CCSetAnimation.h"

void CCSetAnimation::update(float) {
    if (m_node && m_name) m_node->setAnimation(0, m_name, m_loop);
}
