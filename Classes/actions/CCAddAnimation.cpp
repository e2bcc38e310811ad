// Changing a skeleton's animation from inside an action sequence.
#include "actions/CCAddAnimation.h"

void CCAddAnimation::update(float) {
    if (m_node && m_name) m_node->addAnimation(0, m_name, m_loop, 0.f);
}
