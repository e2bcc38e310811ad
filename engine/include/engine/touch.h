// One finger on the screen. Locations are kept in view space (pixels, y down) and read in scene space.
#pragma once

#include "engine/types.h"

#include <vector>

namespace engine {

class Touch {
public:
    Touch(int id, Vec2 viewLocation)
        : m_id(id), m_view(viewLocation), m_prevView(viewLocation), m_startView(viewLocation) {}

    int getId() const { return m_id; }
    /// Scene (design) space, y up.
    Vec2 getLocation() const;
    Vec2 getPreviousLocation() const;
    Vec2 getStartLocation() const;
    /// View space, y down, as the platform reported it.
    Vec2 getLocationInView() const { return m_view; }
    Vec2 getPreviousLocationInView() const { return m_prevView; }
    Vec2 getDelta() const { return getLocation() - getPreviousLocation(); }

    void moveTo(Vec2 viewLocation) {
        m_prevView = m_view;
        m_view = viewLocation;
    }

private:
    int m_id;
    Vec2 m_view, m_prevView, m_startView;
};

} // namespace engine
