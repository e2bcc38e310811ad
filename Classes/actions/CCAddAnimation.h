// An instant action that queues a named animation on track 0 of a skeleton, behind what is already queued, so
// a change of animation can sit inside an action sequence.
#pragma once

#include "actions/SkeletonTrackAction.h"

class CCAddAnimation : public SkeletonTrackAction<CCAddAnimation> {
public:
    void update(float t) override;

protected:
    friend SkeletonTrackAction<CCAddAnimation>;
    CCAddAnimation() = default;
    ~CCAddAnimation() override = default;
};
