// A small scrolling list: a clipped window onto a column (or row) of cells that a finger drags. It
// rubber-bands past its ends, glides after a flick, eases back to its bounds, shows a scroll bar that
// squashes at the ends and fades, and reports a tap on a cell to a target.
#pragma once

#include "engine/layer.h"
#include "engine/scale9_sprite.h"

#include <functional>
#include <vector>

class VEScrollView : public engine::Layer {
public:
    enum ScrollType : int { kScrollNone = 0, kScrollHorizontal = 1, kScrollVertical = 2 };
    /// A drag that ends within this many points of where it began is a tap.
    static constexpr float kTapSlop = 10.f;
    /// The glide loses this many points of speed per frame.
    static constexpr float kGlideFriction = 1.f;
    /// The shortest scroll bar, in points.
    static constexpr float kMinBarLength = 30.f;
    /// Points one wheel notch scrolls.
    static constexpr float kWheelStep = 60.f;

    /// A new view: no scroll type yet, no cells, touch on; never null.
    static engine::RefPtr<VEScrollView> create();
    ~VEScrollView() override;
    bool init() override;

    // Set up ----------------------------------------------------------------------------------------
    /// 1 horizontal, 2 vertical; anything else is reported as a wrong scroll type.
    void setScrollType(int type) { m_scrollType = type; }
    int getScrollType() const { return m_scrollType; }
    /// Who hears about a tapped cell; `callback` is a member of `target` taking the cell.
    template <class T> void setTapTarget(T* target, void (T::*callback)(engine::Node*)) {
        m_tapTarget = target;
        m_tapCallback = target && callback
                            ? std::function<void(engine::Node*)>(
                                  [target, callback](engine::Node* cell) { (target->*callback)(cell); })
                            : std::function<void(engine::Node*)>();
    }
    engine::Node* getTapTarget() const { return m_tapTarget; }
    /// The visible window (also the view's content size); the list goes back to its start.
    void setViewSize(const engine::Size& size);
    const engine::Size& getViewSize() const { return m_viewSize; }

    // Cells -----------------------------------------------------------------------------------------
    /// Appends a cell and lays the cells out again. A cell draws within its bounding box: cells outside
    /// the window are not drawn at all.
    void addCell(const engine::RefPtr<engine::Node>& cell);
    template <class T> void addCell(const engine::RefPtr<T>& cell) {
        addCell(engine::RefPtr<engine::Node>(cell));
    }
    /// Removes a cell (its actions and timers stop) and lays the rest out again.
    void removeCell(engine::Node* cell);
    /// Removes every cell, without laying out.
    void removeAllCells();
    /// The cells, in order.
    const std::vector<engine::Node*>& getAllCells() const;
    engine::Node* getContainer() const { return m_container; }

    // Scrolling -------------------------------------------------------------------------------------
    /// The container's position: the scroll offset.
    engine::Vec2 getContentOffset() const;
    void setContentOffset(const engine::Vec2& offset);
    /// The laid-out extent of the cells.
    const engine::Size& getScrollContentSize() const { return m_scrollContentSize; }
    /// The touch switch: on or off together with the per-frame glide and easing.
    void setTouchEnabled(bool on);
    bool isScrollEnabled() const { return m_enabled; }
    bool isTouching() const { return m_touching; }
    float getVelocity() const { return m_velocity; }
    int getDirection() const { return m_direction; }
    float getOverscroll() const { return m_overscroll; }

    /// Lays the cells out along the scroll axis and measures the content.
    virtual void reArrange();
    /// Creates, sizes and shows the scroll bar (hidden when everything fits).
    virtual void makeScrollBar();
    /// Fades the bar out over a second.
    void fadeScrollBar();
    /// One step of the glide back towards `target` along the scroll axis; true once it is there.
    bool easing(float target);
    /// The cell under a scene-space point, reported to the tap target; nullptr when none.
    engine::Node* touchCheck(const engine::Vec2& point);

    engine::Scale9Sprite* getScrollBar() const { return m_bar; }
    float getBarRatio() const { return m_barRatio; }
    const engine::Size& getBarSize() const { return m_barSize; }
    /// Towards which end the bars squash, shared by every view: true while it is the start.
    static bool barAnchoredAtStart() { return s_barAnchorSide; }

    // Engine overrides ------------------------------------------------------------------------------
    void update(float dt) override;
    /// Clips the view and its cells to the window.
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override;
    /// The window, in the parent's space; touches count only where it shows (inside the clip too).
    engine::Rect getBoundingBox() const override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    /// A drag the system took away ends without a tap, so the list can settle again.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
    /// The desktop's wheel scrolls the list within its bounds, a notch at a time.
    void onMouseWheel(const engine::Vec2& location, float notches) override;

protected:
    VEScrollView() = default;

private:
    bool isVertical() const { return m_scrollType == kScrollVertical; }
    bool isHorizontal() const { return m_scrollType == kScrollHorizontal; }
    void moveBar();
    /// The scissor rectangle the view draws through, in world space.
    engine::Rect scissorRect(const engine::AffineTransform& parentToWorld) const;
    /// Whether a world point lies in the part of the window that shows.
    bool isSeen(const engine::Vec2& world) const;

    int m_scrollType = kScrollNone;
    engine::Node* m_container = nullptr; // child of the view
    engine::Size m_viewSize;
    engine::Size m_scrollContentSize;
    bool m_touching = false;
    bool m_enabled = true;
    float m_velocity = 0.f;
    int m_direction = 1;
    float m_overscroll = 0.f;
    engine::Scale9Sprite* m_bar = nullptr; // child of the view
    float m_barRatio = 0.f;
    engine::Size m_barSize;
    engine::Node* m_tapTarget = nullptr;
    std::function<void(engine::Node*)> m_tapCallback;

    static inline bool s_barAnchorSide = true;
};
