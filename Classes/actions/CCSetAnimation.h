// An instant action that sets a named animation on track 0 of a skeleton, replacing what plays there, so a
// change of animation can sit inside an action sequence.
#pragma once

#include "actions/SkeletonTrackAction.h"

class CCSetAnimation : public SkeletonTrackAction<CCSetAnimation> {
public:
    void update(float t) override;

protected:
    friend SkeletonTrackAction<CCSetAnimation>;
    CCSetAnimation() = default;
    ~CCSetAnimation() override = default;
};
