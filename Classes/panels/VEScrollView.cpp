// The scroll view. Depends on the renderer's scissor for clipping and on a nine-slice sprite for the bar.
// The glide is counted in frames, not seconds: it slows by one point per frame whatever the frame time.
#include "panels/VEScrollView.h"

#include "screen/ScreenFactors.h"

#include "engine/action.h"
#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "engine/touch.h"

#include <algorithm>
#include <cmath>

using namespace engine;

namespace {
constexpr const char* kTag = "VEScrollView";
constexpr double kEaseStep = 0.2;    // the share of the way back to a bound covered each frame
constexpr double kEaseSnap = 0.1;    // closer than this snaps onto the bound
constexpr float kBarFadeTime = 1.0f; // seconds
constexpr float kBarInset = 6.f;     // the bar's distance from the window's edge
constexpr float kBannerStrip = 60.f; // design points kept clear at the bottom for the banner
constexpr int kBarZ = 2;
const Rect kBarCentre{5, 5, 1, 1}; // the stretchable pixel of the bar pictures

void wrongScrollType() {
    ENGINE_LOGW(kTag, "wrong scroll type");
}

// A cell's size on screen from its content size: the cells are scaled by the window's factors, and the
// layout trusts that rather than reading each cell's scale.
// The container: an empty node that draws only the cells that reach into the window, so a long list
// costs what its visible rows cost.
class CellColumn : public Node {
public:
    static RefPtr<CellColumn> create() { return RefPtr<CellColumn>(new CellColumn()); }
    /// The view's window, in the view's space.
    Rect window;

    // The cells' boxes are in container space and the window is in view space, so each box goes
    // through the container's own transform before the test. Scrolling moves only the container,
    // and that alone changes which cells are drawn.
    void visit(Renderer& renderer, const AffineTransform& parentToWorld) override {
        if (!isVisible()) return;
        const AffineTransform world = parentToWorld * getNodeToParentTransform();
        const AffineTransform& toView = getNodeToParentTransform();
        for (Node* cell : getChildren())
            if (toView.applyToRect(cell->getBoundingBox()).intersectsRect(window))
                cell->visit(renderer, world);
    }

private:
    CellColumn() = default;
};

// The design size is 1024x768 for a landscape window and 768x1024 otherwise, a square one
// included. In a 2048x1536 window a 100x50 cell comes out as 200x100.
Size onScreen(const Size& content) {
    const Size w = Director::getInstance()->getWinSize();
    if (w.width > w.height) return {content.width * w.width / 1024.f, content.height * w.height / 768.f};
    return {content.width * w.width / 768.f, content.height * w.height / 1024.f};
}
} // namespace

RefPtr<VEScrollView> VEScrollView::create() {
    RefPtr<VEScrollView> v(new VEScrollView());
    if (!v->init()) ENGINE_LOGE(kTag, "the scroll view could not be set up");
    return v;
}

VEScrollView::~VEScrollView() = default;

bool VEScrollView::init() {
    if (!Layer::init()) return false;
    setClassName("VEScrollView");
    // The view's origin is its position; the window is centred on it.
    setContentSize(Size());
    m_scrollType = kScrollNone;
    m_touching = false;
    m_overscroll = 0.f;
    m_barRatio = 0.f;
    m_bar = nullptr;
    m_scrollContentSize = Size();
    // The container must exist before any other call: cells, offsets and the window rectangle all
    // go through it without a null check.
    auto container = CellColumn::create();
    m_container = addChild(container);
    scheduleUpdate();
    // Calls the base version because this class's own setTouchEnabled() also runs reArrange(),
    // which would log a warning here while no scroll type is set. That is why m_enabled is set by
    // hand below.
    Layer::setTouchEnabled(true);
    m_enabled = true;
    return true;
}

void VEScrollView::setViewSize(const Size& size) {
    m_viewSize = size;
    setContentSize(size);
    // The cast holds because init() only ever makes a CellColumn here. Cells already added keep
    // their places until the next reArrange(), which measures from the new size.
    static_cast<CellColumn*>(m_container)->window =
        Rect(-size.width / 2, -size.height / 2, size.width, size.height);
    m_container->setPositionY(0.f);
}

// Each call lays out the whole list again from the scroll type and view size, so set both before
// adding the first cell. A null cell is ignored.
void VEScrollView::addCell(const RefPtr<Node>& cell) {
    if (!cell) return;
    m_container->addChild(cell);
    reArrange();
}

void VEScrollView::removeCell(Node* cell) {
    // A cell that belongs to another parent is ignored, so the layout below only runs after a real
    // removal.
    if (!cell || cell->getParent() != m_container) return;
    m_container->removeChild(cell, true);
    reArrange();
}

void VEScrollView::removeAllCells() {
    // m_scrollContentSize keeps the old extent until something calls reArrange(), for example the
    // next addCell().
    m_container->removeAllChildrenWithCleanup(true);
}

const std::vector<Node*>& VEScrollView::getAllCells() const {
    return m_container->getChildren();
}

Vec2 VEScrollView::getContentOffset() const {
    return m_container->getPosition();
}

// The offset is not clamped. One beyond the ends is accepted, and update() then eases it back.
void VEScrollView::setContentOffset(const Vec2& offset) {
    m_container->setPosition(offset);
    reArrange();
}

void VEScrollView::setTouchEnabled(bool on) {
    m_enabled = on;
    Layer::setTouchEnabled(on);
    reArrange();
}

void VEScrollView::reArrange() {
    const auto& cells = m_container->getChildren();
    // Without a valid type, cells and content size stay as they were, and the warning is logged
    // once per cell and once more: three cells give four warnings.
    if (!isVertical() && !isHorizontal()) {
        for (size_t i = 0; i < cells.size(); ++i)
            wrongScrollType();
        wrongScrollType();
        return;
    }
    // Cells run from the window's top edge downwards, or from its left edge rightwards. In a
    // window 400 high, cells 100 high on screen get their centres at 150, 50, -50 and so on. Only
    // the coordinate along the scroll axis is set; the other stays as the caller placed it.
    float top = m_viewSize.height / 2.f;
    float left = -m_viewSize.width / 2.f;
    float total = 0.f;
    for (Node* cell : cells) {
        const Size size = onScreen(cell->getContentSize());
        cell->setAnchorPoint({0.5f, 0.5f});
        if (isVertical()) {
            cell->setPositionY(top - size.height / 2.f);
            top -= size.height;
            total += size.height;
        } else {
            cell->setPositionX(left + size.width / 2.f);
            left += size.width;
            total += size.width;
        }
    }
    // Drops the fraction of the summed length, so the scroll range can end less than a point
    // before the last cell does.
    const float whole = std::trunc(total);
    m_scrollContentSize = isVertical() ? Size(m_viewSize.width, whole) : Size(whole, m_viewSize.height);
}

Rect VEScrollView::scissorRect(const AffineTransform& parentToWorld) const {
    float height = m_viewSize.height;
    Node* parent = getParent();
    // Where the host has shrunk the view for its banner, the window gives up a strip for it.
    if (parent && parent->getParent() && parent->getParent()->getScaleY() != 1.f)
        height = m_viewSize.height - kBannerStrip * screenFactors().y;
    // The view's position is the window's centre in the parent's space, so half the size is taken
    // off before going to world space.
    const Vec2 corner =
        parentToWorld.apply(getPosition() - Vec2(m_viewSize.width / 2.f, m_viewSize.height / 2.f));
    return {corner, Size(m_viewSize.width, height)};
}

void VEScrollView::visit(Renderer& renderer, const AffineTransform& parentToWorld) {
    if (!isVisible()) return;
    // The scissor surrounds the whole base visit, so the scroll bar is clipped along with the
    // cells. The early return above comes before it is enabled, which keeps the enable and disable
    // calls paired.
    renderer.enableScissor(scissorRect(parentToWorld));
    Layer::visit(renderer, parentToWorld);
    renderer.disableScissor();
}

// The window reaches half the view size to each side of the origin. An unscaled 300x400 view at
// (160, 240) gives a box from (10, 40) to (310, 440).
Rect VEScrollView::getBoundingBox() const {
    return getNodeToParentTransform().applyToRect(
        Rect(-m_viewSize.width / 2.f, -m_viewSize.height / 2.f, m_viewSize.width, m_viewSize.height));
}

bool VEScrollView::isSeen(const Vec2& world) const {
    // Starts from the parent's transform, since getBoundingBox() and scissorRect() already account
    // for the view's own position. Without a parent, the parent's space is the world.
    const AffineTransform parentToWorld =
        getParent() ? getParent()->getNodeToWorldTransform() : AffineTransform::identity();
    // What shows is the window as drawn, cut by the clip: a row outside either is not there to touch.
    return parentToWorld.applyToRect(getBoundingBox()).containsPoint(world) &&
           scissorRect(parentToWorld).containsPoint(world);
}

void VEScrollView::onTouchesBegan(const std::vector<Touch*>& touches) {
    if (touches.empty()) return;
    // A touch that starts outside leaves m_touching false, so its later moves and its end are
    // ignored too.
    if (!isSeen(touches.front()->getLocation())) return;
    m_velocity = 0.f;
    m_overscroll = 0.f;
    // While this is set, update() neither glides nor eases, so the finger alone moves the list.
    m_touching = true;
    makeScrollBar();
}

void VEScrollView::onTouchesMoved(const std::vector<Touch*>& touches) {
    if (touches.empty() || !m_touching) return;
    const Touch* t = touches.front();
    const Vec2 d = t->getLocation() - t->getPreviousLocation();
    const Vec2 p = m_container->getPosition();
    if (isVertical()) {
        // The vertical offset runs from 0 at the start up to `end`, because the container moves up
        // to show later cells. The horizontal one runs from 0 down to -end.
        const float end = m_scrollContentSize.height - m_viewSize.height;
        if (p.y < 0.f)
            m_overscroll = std::trunc(-p.y);
        else if (p.y > end)
            m_overscroll = p.y - end;
        else
            m_overscroll = 0.f;
        // The further past an end, the less the list follows the finger. With a 400 point window
        // and 50 points of overscroll the factor is 0.75, so a 10 point drag moves it 7.5; at half
        // a window it reaches 0.
        const float factor = m_overscroll > 0.f ? 1.f - 2.f * m_overscroll / m_viewSize.height : 1.f;
        // Keeps the undamped distance of the latest move. update() later uses it as points per
        // frame for the glide.
        m_velocity = d.y;
        m_container->setPositionY(p.y + factor * d.y);
    } else if (isHorizontal()) {
        const float end = m_scrollContentSize.width - m_viewSize.width;
        if (p.x > 0.f)
            m_overscroll = p.x;
        else if (p.x < -end)
            m_overscroll = std::trunc(std::fabs(p.x + end));
        else
            m_overscroll = 0.f;
        const float factor = m_overscroll > 0.f ? 1.f - 2.f * m_overscroll / m_viewSize.width : 1.f;
        m_velocity = d.x;
        m_container->setPositionX(p.x + factor * d.x);
    } else {
        wrongScrollType();
    }
}

void VEScrollView::onTouchesEnded(const std::vector<Touch*>& touches) {
    if (touches.empty() || !m_touching) return;
    const Touch* t = touches.front();
    fadeScrollBar();
    if (m_velocity != 0.f) {
        // The glide wears the speed down towards zero, so the sign is kept apart in m_direction
        // and the speed stored as a positive number.
        m_direction = m_velocity > 0.f ? 1 : -1;
        m_velocity = std::fabs(m_velocity);
    }
    m_touching = false;
    const Vec2 moved = t->getLocation() - t->getStartLocation();
    // Measures from start to end, not along the path, so a drag that returns to its start still
    // counts as a tap. A shift of (7, 7) is about 9.9 and taps; (8, 6) is exactly 10 and does not.
    // This comes last because the callback may remove the view.
    if (std::hypot(moved.x, moved.y) < kTapSlop) touchCheck(t->getLocation());
}

void VEScrollView::onMouseWheel(const Vec2& location, float notches) {
    if (!m_enabled || m_touching || (!isVertical() && !isHorizontal())) return;
    if (!isSeen(location)) return;
    // No rubber band for the wheel: it stops at the ends.
    m_velocity = 0.f;
    const Vec2 p = m_container->getPosition();
    if (isVertical()) {
        const float end = std::max(0.f, m_scrollContentSize.height - m_viewSize.height);
        // Positive notches lead back towards the start on either axis, hence the opposite signs.
        // The limits widen to the current offset if it is already past an end: at -20, a positive
        // notch leaves the list there instead of jumping to 0, and a negative one brings it to 40.
        m_container->setPositionY(
            std::clamp(p.y - notches * kWheelStep, std::min(p.y, 0.f), std::max(p.y, end)));
    } else {
        const float end = std::max(0.f, m_scrollContentSize.width - m_viewSize.width);
        m_container->setPositionX(
            std::clamp(p.x + notches * kWheelStep, std::min(p.x, -end), std::max(p.x, 0.f)));
    }
    // Making the bar first cancels a fade still under way, so each notch shows it in full and
    // starts the fade afresh.
    makeScrollBar();
    fadeScrollBar();
}

void VEScrollView::onTouchesCancelled(const std::vector<Touch*>& touches) {
    if (touches.empty() || !m_touching) return;
    fadeScrollBar();
    // Dropping the speed keeps the list from gliding on after a drag that was taken away.
    m_velocity = 0.f;
    m_touching = false;
}

Node* VEScrollView::touchCheck(const Vec2& point) {
    if (!isSeen(point)) return nullptr; // a row clipped away is not under the finger
    // The cells' bounding boxes are in container space, so the point is converted once for all of
    // them. Where cells overlap, the earliest in the list wins.
    const Vec2 local = m_container->convertToNodeSpace(point);
    const auto& cells = m_container->getChildren();
    for (size_t i = 0; i < cells.size(); ++i) {
        Node* cell = cells[i];
        if (!cell->getBoundingBox().containsPoint(local)) continue;
        ENGINE_LOGD(kTag, "click node %d %p", int(i), static_cast<void*>(cell));
        // The target is held as a plain pointer, so it must stay alive for as long as it is set
        // here.
        if (m_tapTarget && m_tapCallback) {
            // The callback may remove the view; keep the cell alive until it returns.
            RefPtr<Node> keep(cell);
            m_tapCallback(cell);
        }
        return cell;
    }
    return nullptr;
}

bool VEScrollView::easing(float target) {
    const double q = isVertical() ? m_container->getPositionY() : m_container->getPositionX();
    // Covers a fifth of the remaining way: from 50 points off, the distance shrinks to 40, 32,
    // 25.6 and so on. That alone would never quite arrive, so below 0.1 the position is set to the
    // target itself.
    double next = q + (double(target) - q) * kEaseStep;
    const bool arrived = std::fabs(double(target) - q) < kEaseSnap;
    if (arrived) next = target;
    if (isVertical())
        m_container->setPositionY(float(next));
    else
        m_container->setPositionX(float(next));
    return arrived;
}

void VEScrollView::update(float) {
    if (!m_enabled) return;
    if (!m_touching) {
        if (!isVertical() && !isHorizontal()) {
            wrongScrollType();
            // Nothing in this class schedules the update again, so a scroll type set after this
            // point brings no glide or easing. Set it before the first frame.
            unscheduleUpdate();
            return;
        }
        const Vec2 p = m_container->getPosition();
        // The range is held at 0 for content that fits, so both bounds become 0 and the list
        // settles at its start.
        const Size m{std::max(0.f, m_scrollContentSize.width - m_viewSize.width),
                     std::max(0.f, m_scrollContentSize.height - m_viewSize.height)};
        if (isVertical()) {
            // The bounds are checked before the glide step, so a fast glide can overshoot an end
            // by one step. The next frame finds it outside, starts easing back and drops the
            // speed.
            if (p.y < 0.f) {
                easing(0.f);
                m_velocity = 0.f;
            }
            if (p.y > m.height) {
                easing(m.height);
                m_velocity = 0.f;
            }
        } else {
            if (p.x > 0.f) {
                easing(0.f);
                m_velocity = 0.f;
            }
            if (p.x < -m.width) {
                easing(-m.width);
                m_velocity = 0.f;
            }
        }
        if (m_velocity != 0.f) {
            // Friction comes off before the step: a speed of 20 moves the list 19, 18, 17 and so
            // on, 190 points in 20 frames.
            m_velocity = std::max(0.f, m_velocity - kGlideFriction);
            const float step = float(m_direction) * m_velocity;
            if (isVertical())
                m_container->setPositionY(m_container->getPositionY() + step);
            else
                m_container->setPositionX(m_container->getPositionX() + step);
        }
    }
    // Runs after the list has moved, so the bar matches this frame's offset. A fully faded bar is
    // skipped.
    if (m_bar && m_bar->getOpacity() > 0) moveBar();
}

void VEScrollView::makeScrollBar() {
    if (!isVertical() && !isHorizontal()) {
        wrongScrollType();
        return;
    }
    const double v = isVertical() ? m_viewSize.height : m_viewSize.width;
    const double c = isVertical() ? m_scrollContentSize.height : m_scrollContentSize.width;
    // Content that fits (or no content at all) needs no bar.
    if (c <= 0.0 || v / c >= 1.0) {
        if (m_bar) m_bar->setVisible(false);
        return;
    }
    // The bar takes the same share of the window as the window does of the content: 400 of 1000
    // gives a length of 160.
    const double raw = v * v / c;
    const double length = raw < kMinBarLength ? kMinBarLength : std::floor(raw);
    // Bar points per point scrolled. For 400 of 1000 it is 0.4, so scrolling all 600 points moves
    // the bar 240, the free track. With 8000 points of content the length is raised from 20 to 30,
    // and the ratio drops from 0.05 to 0.04875 so that the bar still ends close to the window's
    // edge.
    m_barRatio = float(v / c - (length - std::floor(raw)) / c);

    if (!m_bar) {
        auto bar = Scale9Sprite::create(isVertical() ? "scrollbar_vertical.png" : "scrollbar_horizontal.png",
                                        kBarCentre);
        // The anchor side is shared by every view: a new bar takes the side it says, or a bar made after
        // another view was scrolled past its middle would sit one bar length off.
        if (isVertical()) {
            bar->setAnchorPoint(s_barAnchorSide ? Vec2(0.5f, 1.f) : Vec2(0.5f, 0.f));
            // Only the x lasts; moveBar() rewrites the y. For a horizontal bar it is the other way
            // round.
            bar->setPosition(m_viewSize.width / 2.f - kBarInset, m_viewSize.height);
        } else {
            bar->setAnchorPoint(s_barAnchorSide ? Vec2(0.f, 0.5f) : Vec2(1.f, 0.5f));
            bar->setPosition(-m_viewSize.width / 2.f, -m_viewSize.height / 2.f + kBarInset);
        }
        m_bar = addChild(bar, kBarZ);
    }
    const Size current = m_bar->getContentSize();
    // Stretches along the scroll axis only; the thickness stays that of the picture.
    m_bar->setContentSize(isVertical() ? Size(current.width, float(length))
                                       : Size(float(length), current.height));
    m_barSize = m_bar->getContentSize();
    m_bar->setVisible(true);
    if (m_bar->isRunning()) {
        // A fade left running would go on dimming the bar after its opacity is restored.
        m_bar->stopAllActions();
        m_bar->setOpacity(255);
    }
}

void VEScrollView::fadeScrollBar() {
    // The bar stays a child at zero opacity, and makeScrollBar() uses it again.
    if (m_bar) m_bar->runAction(Sequence::create(FadeOut::create(kBarFadeTime)));
}

void VEScrollView::moveBar() {
    const Vec2 p = m_container->getPosition();
    const Size m{std::max(0.f, m_scrollContentSize.width - m_viewSize.width),
                 std::max(0.f, m_scrollContentSize.height - m_viewSize.height)};
    if (isVertical()) {
        // Clamped so that the bar stays at the window's edge during overscroll, which shows as
        // squashing instead.
        const float k = std::clamp(p.y, 0.f, m.height);
        // The anchor is the end that stays fixed when the bar is squashed: the top in the first
        // half of the range, the bottom in the second. Exactly halfway the side is left as it is,
        // so it does not flip back and forth.
        if (k > m.height / 2.f && s_barAnchorSide) {
            s_barAnchorSide = false;
            m_bar->setAnchorPoint({0.5f, 0.f});
        } else if (k < m.height / 2.f && !s_barAnchorSide) {
            s_barAnchorSide = true;
            m_bar->setAnchorPoint({0.5f, 1.f});
        }
        float y = m_viewSize.height / 2.f - k * m_barRatio;
        // Makes up for the anchor now being at the bottom, so the switch causes no jump. With a
        // window of 400, content of 1000 and a bar of 160, halfway is k = 300: the top anchor sits
        // at 80 and the bottom one at -80, the same bar.
        if (!s_barAnchorSide) y -= m_barSize.height;
        m_bar->setPositionY(y);
        const float end = m_scrollContentSize.height - m_viewSize.height;
        float squash = 1.f;
        if (p.y < 0.f)
            squash = 1.f - std::fabs(p.y) / m_viewSize.height;
        else if (p.y > end)
            squash = 1.f - (p.y - end) / m_viewSize.height;
        // The bar shrinks by the overshoot's share of the window: 100 points past an end of a 400
        // point window gives a scale of 0.75.
        m_bar->setScaleY(squash);
    } else if (isHorizontal()) {
        // The offset is zero or negative here, so the subtraction below moves the bar right as the
        // content moves left.
        const float k = std::clamp(p.x, -m.width, 0.f);
        if (k < -m.width / 2.f && s_barAnchorSide) {
            s_barAnchorSide = false;
            m_bar->setAnchorPoint({1.f, 0.5f});
        } else if (k > -m.width / 2.f && !s_barAnchorSide) {
            s_barAnchorSide = true;
            m_bar->setAnchorPoint({0.f, 0.5f});
        }
        float x = -m_viewSize.width / 2.f - k * m_barRatio;
        // In the second half the anchor is the bar's right end, so its length is added rather than
        // taken off.
        if (!s_barAnchorSide) x += m_barSize.width;
        m_bar->setPositionX(x);
        const float end = m_scrollContentSize.width - m_viewSize.width;
        float squash = 1.f;
        if (p.x > 0.f)
            squash = 1.f - p.x / m_viewSize.width;
        else if (p.x < -end)
            squash = 1.f - std::fabs(p.x + end) / m_viewSize.width;
        m_bar->setScaleX(squash);
    }
}
