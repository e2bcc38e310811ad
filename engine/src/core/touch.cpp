// A touch reads its view-space locations in scene space through the director.
#include "engine/touch.h"

#include "engine/director.h"

namespace engine {

Vec2 Touch::getLocation() const {
    return Director::getInstance()->convertToGL(m_view);
}
Vec2 Touch::getPreviousLocation() const {
    return Director::getInstance()->convertToGL(m_prevView);
}
Vec2 Touch::getStartLocation() const {
    return Director::getInstance()->convertToGL(m_startView);
}

} // namespace engine
