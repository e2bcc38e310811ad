// The action hierarchy: timing of intervals and instants, composition, and the basic node actions.
#include "engine/action.h"

#include "engine/log.h"
#include "engine/node.h"

#include <algorithm>
#include <cmath>

namespace engine {

namespace {
// Slack in seconds for comparing a double clock with float durations. Three steps of 0.1f add up
// to 0.3000000045, while a duration of 0.3f is really 0.3000000119, so without it the action would
// need a fourth frame to end.
constexpr double kTimeEpsilon = 1e-6;
}

// Base -----------------------------------------------------------------------------------------------

RefPtr<Action> Action::reverse() const {
    // The fallback returns a forward copy rather than null, so composites that reverse their
    // members get something they can run.
    ENGINE_LOGW("action", "reverse is not supported by this action");
    return clone();
}
void Action::startWithTarget(Node* target) {
    // Only m_target is cleared by stop(). The composites below test it after running a member, to
    // learn whether that member stopped them.
    m_originalTarget = m_target = target;
}
void Action::stop() {
    m_target = nullptr;
}
void Action::step(float) {}
void Action::update(float) {}

bool ActionInterval::initWithDuration(float d) {
    // A zero duration would divide by zero; such an action completes on its first step.
    m_duration = d > 0.f ? d : 0.f;
    // Negative and NaN durations fail the `d > 0.f` test as well and end up as zero.
    m_elapsed = 0.0;
    m_firstTick = true;
    return true;
}

// Rewinds the clock, which is what lets Repeat and RepeatForever run one inner object many times.
void ActionInterval::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_elapsed = 0.0;
    m_firstTick = true;
}

void ActionInterval::step(float dt) {
    m_firstTick = false;
    // The clock is not capped at the duration. RepeatForever reads the excess to carry it into the
    // next cycle.
    m_elapsed += dt;
    float t = m_duration > 0.f ? float(std::clamp(m_elapsed / m_duration, 0.0, 1.0)) : 1.f;
    // Uses the same test as isDone(), so the step that ends the action delivers exactly 1 and the
    // target lands on its end value.
    if (m_duration > 0.f && m_elapsed + kTimeEpsilon >= m_duration) t = 1.f;
    update(t);
}

bool ActionInterval::isDone() const {
    // Without m_firstTick a zero-length action would count as done before its first step, and its
    // update would never run.
    return !m_firstTick && m_elapsed + kTimeEpsilon >= m_duration;
}

void ActionInstant::startWithTarget(Node* target) {
    FiniteTimeAction::startWithTarget(target);
    m_done = false;
}

// Composites run instants through step() instead of update(), so that m_done is set too.
void ActionInstant::step(float) {
    m_done = true;
    update(1.f);
}

// Sequence -------------------------------------------------------------------------------------------

RefPtr<Sequence> Sequence::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    // Nulls have to go before the loop below, because m_ends and m_actions are matched by index.
    std::erase_if(actions, [](const auto& a) { return !a; });
    RefPtr<Sequence> s(new Sequence());
    double total = 0.0;
    for (auto& a : actions) {
        total += a->getDuration();
        // Running totals kept in double: durations 1, 0 and 2 give ends 1, 1 and 3. A member's
        // slot runs from the previous end to its own.
        s->m_ends.push_back(total);
    }
    s->initWithDuration(float(total));
    s->m_actions = std::move(actions);
    return s;
}

// Members hold their own running state, such as target and clock, so a clone needs copies of them
// and not shared pointers.
RefPtr<Action> Sequence::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (auto& a : m_actions)
        copies.emplace_back(static_cast<FiniteTimeAction*>(a->clone().get()));
    return create(std::move(copies));
}

// Walks from back to front and reverses each member: A then B becomes reversed B, then reversed A.
// A member without a reverse of its own runs forward in its new place.
RefPtr<Action> Sequence::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> rev;
    for (auto it = m_actions.rbegin(); it != m_actions.rend(); ++it)
        rev.emplace_back(static_cast<FiniteTimeAction*>((*it)->reverse().get()));
    return create(std::move(rev));
}

void Sequence::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The pair -1 and "stopped" means that no member is running, so stop() on an empty sequence
    // touches no index.
    m_current = -1;
    m_currentStopped = true;
    // The first member starts with the sequence (a sound at the front begins at once).
    if (!m_actions.empty()) {
        m_current = 0;
        m_currentStopped = false;
        m_actions[0]->startWithTarget(target);
    }
}

void Sequence::stop() {
    if (m_current >= 0 && !m_currentStopped) {
        // The flag is set before the call, so a member whose stop() leads back here is not stopped
        // twice. Earlier members were stopped when their slots passed, and later ones were never
        // started.
        m_currentStopped = true;
        m_actions[size_t(m_current)]->stop();
    }
    ActionInterval::stop();
}

void Sequence::step(float dt) {
    // Run from the elapsed time itself: float progress times a long duration would drift past the
    // tolerance that decides when a slot has passed.
    m_firstTick = false;
    m_elapsed += dt;
    // Only the local time is capped. m_elapsed keeps the overshoot for an enclosing RepeatForever.
    const double now = std::min(m_elapsed, double(m_duration));
    const bool done = m_elapsed + kTimeEpsilon >= m_duration;
    updateAt(done ? double(m_duration) : now, done);
}

// The way in when a parent action or an ease drives the sequence by progress. The sequence's own
// clock stays untouched on this path.
void Sequence::update(float t) {
    updateAt(double(t) * m_duration, t >= 1.f);
}

// Brings the members up to `now` in one pass, so a long frame can finish several. With durations
// 1, 0 (a callback) and 2, a first call at now = 1.5 completes and stops member 0, runs the
// callback, then starts member 2 at local progress (1.5 - 1) / 2 = 0.25.
void Sequence::updateAt(double now, bool atEnd) {
    if (m_actions.empty()) return;
    const float t = atEnd ? 1.f : (m_duration > 0.f ? float(now / m_duration) : 1.f);
    // Every member whose slot has started by now: finish and stop the earlier ones, run the current one.
    for (size_t i = 0; i < m_actions.size(); ++i) {
        const double start = i == 0 ? 0.0 : m_ends[i - 1];
        const bool last = i + 1 == m_actions.size();
        if (now + kTimeEpsilon < start && !(t >= 1.f)) break;
        FiniteTimeAction* a = m_actions[i].get();
        if (int(i) > m_current) {
            // Reaching a new member: the previous one is finished and stopped first.
            if (m_current >= 0 && !m_currentStopped) {
                m_actions[size_t(m_current)]->update(1.f);
                m_actions[size_t(m_current)]->stop();
            }
            // The bookkeeping comes before the start, so a stop() triggered from inside
            // startWithTarget finds the right member.
            m_current = int(i);
            m_currentStopped = false;
            a->startWithTarget(m_target);
        }
        // Members before the current one are finished and are not run again, even if an ease moves
        // the time backwards.
        if (int(i) != m_current) continue;
        const double dur = a->getDuration();
        const bool slotPassed = now + kTimeEpsilon >= m_ends[i];
        // Progress inside the member's own slot; a zero-length member gets 1 straight away.
        float local = dur > 0.0 ? float(std::clamp((now - start) / dur, 0.0, 1.0)) : 1.f;
        if (slotPassed) local = 1.f;
        if (dynamic_cast<ActionInstant*>(a)) {
            a->step(0.f);
        } else {
            a->update(local);
        }
        // A member may have stopped this whole sequence (say, by removing the target with clean-up).
        if (!m_target) return;
        // The last member is left running here and gets its stop() from Sequence::stop().
        if (slotPassed && !last) {
            a->stop();
            m_currentStopped = true;
        }
        if (!slotPassed) break;
    }
}

// Spawn ----------------------------------------------------------------------------------------------

RefPtr<Spawn> Spawn::create(std::vector<RefPtr<FiniteTimeAction>> actions) {
    std::erase_if(actions, [](const auto& a) { return !a; });
    RefPtr<Spawn> s(new Spawn());
    // A spawn lasts as long as its longest member.
    float d = 0.f;
    for (auto& a : actions)
        d = std::max(d, a->getDuration());
    s->initWithDuration(d);
    s->m_actions = std::move(actions);
    return s;
}

RefPtr<Action> Spawn::clone() const {
    std::vector<RefPtr<FiniteTimeAction>> copies;
    for (auto& a : m_actions)
        copies.emplace_back(static_cast<FiniteTimeAction*>(a->clone().get()));
    return create(std::move(copies));
}

RefPtr<Action> Spawn::reverse() const {
    std::vector<RefPtr<FiniteTimeAction>> rev;
    for (auto& a : m_actions)
        rev.emplace_back(static_cast<FiniteTimeAction*>(a->reverse().get()));
    return create(std::move(rev));
}

void Spawn::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Sized before any member starts, because stop() indexes it and could be called from a
    // member's start.
    m_finished.assign(m_actions.size(), false);
    for (auto& a : m_actions)
        a->startWithTarget(target);
}

void Spawn::stop() {
    for (size_t i = 0; i < m_actions.size(); ++i)
        if (!m_finished[i]) {
            // Marked first, so that neither a nested stop() nor a later update() touches this
            // member again.
            m_finished[i] = true;
            m_actions[i]->stop();
        }
    ActionInterval::stop();
}

void Spawn::update(float t) {
    // Converts the shared progress back to seconds, since each member runs on its own duration.
    // With members of 1 s and 3 s, t = 0.5 gives now = 1.5: the first gets 1 and is stopped, the
    // second gets 0.5.
    const double now = double(t) * m_duration;
    for (size_t i = 0; i < m_actions.size(); ++i) {
        if (m_finished[i]) continue;
        FiniteTimeAction* a = m_actions[i].get();
        const double d = a->getDuration();
        // A zero-length member is done from t = 0, so the division below is not reached for it.
        const bool done = now + kTimeEpsilon >= d;
        if (dynamic_cast<ActionInstant*>(a)) {
            a->step(0.f);
        } else {
            a->update(done ? 1.f : float(now / d));
        }
        if (!m_target) return;
        // A shorter member ends in its own time; the longest is stopped with the spawn.
        if (done && d < m_duration) {
            m_finished[i] = true;
            a->stop();
        }
    }
}

// Repeat ---------------------------------------------------------------------------------------------

RefPtr<Repeat> Repeat::create(RefPtr<FiniteTimeAction> action, unsigned times) {
    if (!action) return nullptr;
    RefPtr<Repeat> r(new Repeat());
    r->m_inner = action;
    // Zero repeats are raised to one, so m_times is at least 1.
    r->m_times = std::max(1u, times);
    r->initWithDuration(action->getDuration() * float(r->m_times));
    return r;
}

RefPtr<Action> Repeat::clone() const {
    return create(RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(m_inner->clone().get())), m_times);
}
RefPtr<Action> Repeat::reverse() const {
    return create(RefPtr<FiniteTimeAction>(static_cast<FiniteTimeAction*>(m_inner->reverse().get())),
                  m_times);
}

void Repeat::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // m_total counts completed runs. The first run starts here and not in update(), so
    // m_innerRunning is already true at the first update.
    m_total = 0;
    m_inner->startWithTarget(target);
    m_innerRunning = true;
}

void Repeat::stop() {
    if (m_innerRunning) {
        m_innerRunning = false;
        m_inner->stop();
    }
    ActionInterval::stop();
}

// Example: an inner action of 2 s repeated 3 times lasts 6 s. If the first update comes at t =
// 0.75, now is 4.5: the loop completes the runs ending at 2 and 4, then the third is started and
// placed at (4.5 - 4) / 2 = 0.25.
void Repeat::update(float t) {
    const double d = m_inner->getDuration();
    const double now = double(t) * m_duration;
    // Finish every run whose time has passed, then place the current run.
    while (m_total < m_times && (d <= 0.0 || now + kTimeEpsilon >= d * (m_total + 1))) {
        if (!m_innerRunning) {
            m_inner->startWithTarget(m_target);
            m_innerRunning = true;
        }
        m_inner->update(1.f);
        // The inner action needs no stop() on this path: m_innerRunning was still true, so
        // Repeat::stop() has already passed it on.
        if (!m_target) return;
        m_inner->stop();
        m_innerRunning = false;
        ++m_total;
        // A zero-length inner action completes one run per update, since time cannot tell its runs
        // apart.
        if (d <= 0.0) break;
    }
    if (m_total < m_times && d > 0.0) {
        if (!m_innerRunning) {
            m_inner->startWithTarget(m_target);
            m_innerRunning = true;
        }
        m_inner->update(float(std::clamp((now - d * m_total) / d, 0.0, 1.0)));
    }
}

bool Repeat::isDone() const {
    // Counts runs, not time. The clock of a zero-length repeat is done after one step, but three
    // runs need three steps.
    return m_total >= m_times;
}

RefPtr<RepeatForever> RepeatForever::create(RefPtr<ActionInterval> action) {
    if (!action) return nullptr;
    RefPtr<RepeatForever> r(new RepeatForever());
    // Holds the caller's action itself, not a copy, so that object should not be run elsewhere at
    // the same time.
    r->m_inner = action;
    return r;
}

RefPtr<Action> RepeatForever::clone() const {
    return create(staticRefCast<ActionInterval>(m_inner->clone()));
}
RefPtr<Action> RepeatForever::reverse() const {
    return create(staticRefCast<ActionInterval>(m_inner->reverse()));
}

void RepeatForever::startWithTarget(Node* target) {
    Action::startWithTarget(target);
    m_inner->startWithTarget(target);
}

// Passes the stop on before the own target is cleared, so the inner action is not left holding a
// target.
void RepeatForever::stop() {
    m_inner->stop();
    Action::stop();
}

// The inner action keeps its own clock here and gets real time through step(), unlike members of
// Repeat, which are placed by progress. One call restarts it at most once. After a very long frame
// the rest stays in the inner clock and is worked off over the next steps.
void RepeatForever::step(float dt) {
    m_inner->step(dt);
    if (!m_target) return; // stopped from inside
    if (m_inner->isDone()) {
        // Carry the overshoot into the next cycle so that the rhythm does not drift.
        double over = m_inner->getElapsed() - m_inner->getDuration();
        // The overshoot has to be read before this restart, which resets the inner clock. A 1 s
        // cycle that reached 1.05 begins the next one at 0.05.
        m_inner->stop();
        m_inner->startWithTarget(m_target);
        // A zero-length inner action is not stepped again here, so it runs once per frame.
        if (over > 0.0 && m_inner->getDuration() > 0.f) m_inner->step(float(over));
    }
}

// Intervals ------------------------------------------------------------------------------------------

RefPtr<DelayTime> DelayTime::create(float d) {
    RefPtr<DelayTime> a(new DelayTime());
    a->initWithDuration(d);
    return a;
}
RefPtr<Action> DelayTime::clone() const {
    return create(m_duration);
}
RefPtr<Action> DelayTime::reverse() const {
    return create(m_duration);
}

RefPtr<MoveBy> MoveBy::create(float d, const Vec2& delta) {
    RefPtr<MoveBy> a(new MoveBy());
    a->initWithDuration(d);
    a->m_delta = delta;
    return a;
}
RefPtr<Action> MoveBy::clone() const {
    return create(m_duration, m_delta);
}
RefPtr<Action> MoveBy::reverse() const {
    return create(m_duration, -m_delta);
}
void MoveBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Each update works from this saved start, so rounding does not build up over frames. It also
    // means that position changes made by others during the move are overwritten.
    m_start = target->getPosition();
}
void MoveBy::update(float t) {
    if (m_target) m_target->setPosition(m_start + m_delta * t);
}

RefPtr<MoveTo> MoveTo::create(float d, const Vec2& to) {
    RefPtr<MoveTo> a(new MoveTo());
    a->initWithDuration(d);
    a->m_to = to;
    return a;
}
RefPtr<Action> MoveTo::clone() const {
    return create(m_duration, m_to);
}
// The start is unknown until the action runs, so there is no way back to compute and the copy
// moves to the same point.
RefPtr<Action> MoveTo::reverse() const {
    return clone();
}
void MoveTo::startWithTarget(Node* target) {
    MoveBy::startWithTarget(target);
    // Must follow the base call, which fills m_start. The inherited update() then works unchanged
    // on the computed delta.
    m_delta = m_to - m_start;
}

RefPtr<ScaleTo> ScaleTo::create(float d, float s) {
    return create(d, s, s);
}
RefPtr<ScaleTo> ScaleTo::create(float d, float sx, float sy) {
    RefPtr<ScaleTo> a(new ScaleTo());
    a->initWithDuration(d);
    a->m_endX = sx;
    a->m_endY = sy;
    return a;
}
RefPtr<Action> ScaleTo::clone() const {
    return create(m_duration, m_endX, m_endY);
}
RefPtr<Action> ScaleTo::reverse() const {
    return clone();
}
void ScaleTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Read at start and not at creation, so the action continues from whatever scale the target
    // has by then.
    m_startX = target->getScaleX();
    m_startY = target->getScaleY();
}
void ScaleTo::update(float t) {
    if (!m_target) return;
    // The end is exact, not a sum of small steps.
    if (t >= 1.f) {
        m_target->setScale(m_endX, m_endY);
        return;
    }
    m_target->setScale(m_startX + (m_endX - m_startX) * t, m_startY + (m_endY - m_startY) * t);
}

RefPtr<ScaleBy> ScaleBy::create(float d, float s) {
    return create(d, s, s);
}
RefPtr<ScaleBy> ScaleBy::create(float d, float sx, float sy) {
    RefPtr<ScaleBy> a(new ScaleBy());
    a->initWithDuration(d);
    a->m_byX = sx;
    a->m_byY = sy;
    return a;
}
RefPtr<Action> ScaleBy::clone() const {
    return create(m_duration, m_byX, m_byY);
}
RefPtr<Action> ScaleBy::reverse() const {
    // The opposite of scaling by 2 is scaling by 0.5. A factor of 0 has no inverse, and 0 is used
    // instead of dividing by it.
    return create(m_duration, m_byX != 0.f ? 1.f / m_byX : 0.f, m_byY != 0.f ? 1.f / m_byY : 0.f);
}
void ScaleBy::startWithTarget(Node* target) {
    ScaleTo::startWithTarget(target);
    // Turns the factor into an absolute end for the inherited update(): a start of 1.5 with a
    // factor of 2 ends at 3. The base call has to come first, as it reads the start scale.
    m_endX = m_startX * m_byX;
    m_endY = m_startY * m_byY;
}

RefPtr<RotateBy> RotateBy::create(float d, float degrees) {
    RefPtr<RotateBy> a(new RotateBy());
    a->initWithDuration(d);
    a->m_by = degrees;
    return a;
}
RefPtr<Action> RotateBy::clone() const {
    return create(m_duration, m_by);
}
RefPtr<Action> RotateBy::reverse() const {
    return create(m_duration, -m_by);
}
void RotateBy::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // The angle is not wrapped, so a turn of 720 degrees really makes two rounds.
    m_start = target->getRotation();
}
void RotateBy::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_by * t);
}

RefPtr<RotateTo> RotateTo::create(float d, float degrees) {
    RefPtr<RotateTo> a(new RotateTo());
    a->initWithDuration(d);
    a->m_to = degrees;
    return a;
}
RefPtr<Action> RotateTo::clone() const {
    return create(m_duration, m_to);
}
void RotateTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // Whole turns are dropped from both angles, and the difference is then folded towards the
    // shorter way. From 350 to 10 the raw difference is -340, which becomes 20, so the target
    // turns forward and ends at 370, the same direction as 10.
    m_start = std::fmod(target->getRotation(), 360.f);
    m_diff = std::fmod(m_to, 360.f) - m_start;
    if (m_diff > 180.f) m_diff -= 360.f;
    if (m_diff < -180.f) m_diff += 360.f;
}
void RotateTo::update(float t) {
    if (m_target) m_target->setRotation(m_start + m_diff * t);
}

RefPtr<FadeTo> FadeTo::create(float d, uint8_t opacity) {
    RefPtr<FadeTo> a(new FadeTo());
    a->initWithDuration(d);
    a->m_to = opacity;
    return a;
}
RefPtr<Action> FadeTo::clone() const {
    return create(m_duration, m_to);
}
void FadeTo::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    m_from = target->getOpacity();
}
void FadeTo::update(float t) {
    // Rounds instead of truncating: halfway from 0 to 255 is 127.5, which is stored as 128.
    if (m_target) m_target->setOpacity(uint8_t(std::lround(m_from + (float(m_to) - float(m_from)) * t)));
}

RefPtr<FadeOut> FadeOut::create(float d) {
    RefPtr<FadeOut> a(new FadeOut());
    a->initWithDuration(d);
    a->m_to = 0;
    return a;
}
RefPtr<Action> FadeOut::clone() const {
    return create(m_duration);
}
RefPtr<Action> FadeOut::reverse() const {
    // The reverse fades up to 255, not back to the opacity the target had before.
    return FadeIn::create(m_duration);
}

RefPtr<FadeIn> FadeIn::create(float d) {
    RefPtr<FadeIn> a(new FadeIn());
    a->initWithDuration(d);
    a->m_to = 255;
    return a;
}
RefPtr<Action> FadeIn::clone() const {
    return create(m_duration);
}
RefPtr<Action> FadeIn::reverse() const {
    return FadeOut::create(m_duration);
}

// Instants -------------------------------------------------------------------------------------------

RefPtr<CallFunc> CallFunc::create(std::function<void()> fn) {
    RefPtr<CallFunc> a(new CallFunc());
    a->m_fn = std::move(fn);
    return a;
}
RefPtr<Action> CallFunc::clone() const {
    // The clone gets a copy of the function object: values captured by copy are duplicated, while
    // captured references and pointers still lead to the same things.
    return create(m_fn);
}
RefPtr<Action> CallFunc::reverse() const {
    return clone();
}
void CallFunc::update(float) {
    if (m_fn) m_fn();
}

RefPtr<CallFuncN> CallFuncN::create(std::function<void(Node*)> fn) {
    RefPtr<CallFuncN> a(new CallFuncN());
    a->m_fn = std::move(fn);
    return a;
}
RefPtr<Action> CallFuncN::clone() const {
    return create(m_fn);
}
RefPtr<Action> CallFuncN::reverse() const {
    return clone();
}
void CallFuncN::update(float) {
    // The callback receives the target the action is running on at that moment, so one CallFuncN
    // can be cloned for several nodes.
    if (m_fn) m_fn(m_target);
}

RefPtr<Show> Show::create() {
    return RefPtr<Show>(new Show());
}
RefPtr<Action> Show::clone() const {
    return create();
}
// Progress is ignored, because ActionInstant::step() passes 1 and the change is made at once.
void Show::update(float) {
    if (m_target) m_target->setVisible(true);
}
RefPtr<Hide> Hide::create() {
    return RefPtr<Hide>(new Hide());
}
RefPtr<Action> Hide::clone() const {
    return create();
}
void Hide::update(float) {
    if (m_target) m_target->setVisible(false);
}
RefPtr<Place> Place::create(const Vec2& p) {
    RefPtr<Place> a(new Place());
    a->m_pos = p;
    return a;
}
RefPtr<Action> Place::clone() const {
    return create(m_pos);
}
void Place::update(float) {
    if (m_target) m_target->setPosition(m_pos);
}

// Frame animation ------------------------------------------------------------------------------------

RefPtr<Animation> Animation::create(std::vector<AnimationFrame> frames, float delay, unsigned loops) {
    RefPtr<Animation> a(new Animation());
    a->m_frames = std::move(frames);
    a->m_delay = delay;
    // At least one loop, so the frame total in Animate::update() is zero only when there are no
    // frames.
    a->m_loops = std::max(1u, loops);
    return a;
}

RefPtr<Animation> Animation::createWithImages(const std::vector<std::string>& files, float delay,
                                              unsigned loops) {
    std::vector<AnimationFrame> frames;
    // Each frame carries only its file name here; its second field is left null.
    for (const auto& f : files)
        frames.push_back({f, nullptr});
    return create(std::move(frames), delay, loops);
}

RefPtr<Animate> Animate::create(RefPtr<Animation> animation) {
    if (!animation) return nullptr;
    RefPtr<Animate> a(new Animate());
    // The animation is shared with the caller and with clones. Its duration is read once, on the
    // next line, so later changes to it do not alter this action's length.
    a->m_animation = animation;
    a->initWithDuration(animation->getDuration());
    return a;
}

RefPtr<Action> Animate::clone() const {
    return create(m_animation);
}

void Animate::startWithTarget(Node* target) {
    ActionInterval::startWithTarget(target);
    // No frame index equals -1, so the first update shows a frame even when that is frame 0.
    m_shown = -1;
    if (!dynamic_cast<FrameDisplay*>(target)) ENGINE_LOGW("action", "Animate: target cannot show frames");
}

void Animate::update(float t) {
    const auto& frames = m_animation->getFrames();
    auto* display = dynamic_cast<FrameDisplay*>(m_target);
    // The empty check also guards the arithmetic below: `total - 1` would wrap around and the
    // modulo would divide by zero.
    if (frames.empty() || !display) return;
    // Loops are laid end to end. Four frames with 2 loops make 8 slots: t = 0.5 falls in slot 4,
    // which is frame 0 of the second loop, and t = 1 is held at slot 7, frame 3.
    const size_t total = frames.size() * m_animation->getLoops();
    // Frame k shows from k * delay; the last one stays at the end.
    // An ease may carry t outside [0, 1]; before the start the first frame shows, after the end the last.
    const double pos = std::clamp(double(t) * double(total) + kTimeEpsilon, 0.0, double(total - 1));
    size_t k = size_t(pos);
    // The display is called only when the slot changes, not on every engine frame.
    if (int(k) != m_shown) {
        m_shown = int(k);
        display->showAnimationFrame(frames[k % frames.size()]);
    }
}

} // namespace engine
