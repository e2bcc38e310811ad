// RigMotion: every motion is a few keyed poses of the rig's bones. Angles are degrees counter-clockwise
// (y up); the animals face left, so a negative body rotation lifts the front. Legs hang from their hip,
// so a leg rotation swings the foot and a leg's y scale folds it towards the hip.
#include "RigMotion.h"

#include <algorithm>
#include <array>
#include <cctype>
#include <cmath>
#include <numeric>

namespace assetgen {

namespace {

using Keys1 = std::vector<std::pair<double, double>>;
using Keys2 = std::vector<std::array<double, 3>>;

void rot(Animation& an, const std::string& bone, const Keys1& keys) {
    if (bone.empty()) return;
    for (auto [t, a] : keys)
        an[bone].rotate.push_back({t, a, 0});
}

void mov(Animation& an, const std::string& bone, const Keys2& keys) {
    if (bone.empty()) return;
    for (auto k : keys)
        an[bone].translate.push_back({k[0], k[1], k[2]});
}

void scl(Animation& an, const std::string& bone, const Keys2& keys) {
    if (bone.empty()) return;
    for (auto k : keys)
        an[bone].scale.push_back({k[0], k[1], k[2]});
}

std::string lower(std::string s) {
    std::transform(s.begin(), s.end(), s.begin(), [](unsigned char c) { return std::tolower(c); });
    return s;
}

bool has(const std::string& name, const char* word) {
    return lower(name).find(word) != std::string::npos;
}

/// A periodic swing sampled at quarter periods (the eased keys make it a smooth sine).
Keys1 wave(double start, double end, double period, double amp, double phase = 0, double base = 0) {
    Keys1 k;
    for (double t = start; t <= end + 1e-9; t += period / 4) {
        const double u = (t - start) / period + phase;
        k.push_back({t, base + amp * std::sin(2 * M_PI * u)});
    }
    if (k.empty() || k.back().first < end - 1e-9) k.push_back({end, base});
    return k;
}

double meanLeg(const RigRoles& r) {
    if (r.legLength.empty()) return 0.2 * r.size;
    return std::accumulate(r.legLength.begin(), r.legLength.end(), 0.0) / r.legLength.size();
}

/// Front legs (the first half) and hind legs.
bool isFront(const RigRoles& r, size_t i) {
    return i < (r.legs.size() + 1) / 2;
}

/// Front and hind legs swing against each other; the near and far leg of a pair swing together, so
/// that they never cross (crossing legs close a pocket of background between them). A pair cut as one
/// leg is a front or hind leg of its own.
void stepLegs(Animation& an, const RigRoles& r, double start, double end, double period, double amp) {
    for (size_t i = 0; i < r.legs.size(); ++i)
        rot(an, r.legs[i], wave(start, end, period, amp, isFront(r, i) ? 0 : 0.5));
}

/// A faint shift of weight from leg to leg: every idle keeps the animal standing on living legs.
void shiftWeight(Animation& an, const RigRoles& r, double d) {
    for (size_t i = 0; i < r.legs.size(); ++i) {
        const auto side = r.turnSide.find(r.legs[i]);
        const double lean = side != r.turnSide.end() ? 2.0 * side->second : isFront(r, i) ? 2.0 : -2.0;
        rot(an, r.legs[i], {{0, 0}, {d / 2, lean}, {d, 0}});
    }
}

/// Tail turns, signed so that a positive angle swings the tip away from the body: a tail that swung in
/// would close a loop of background against the back or a leg.
void rotTail(Animation& an, const RigRoles& r, Keys1 keys) {
    for (auto& k : keys)
        k.second *= r.tailAway;
    rot(an, r.tail, keys);
}

/// A swish between rest and `amp` degrees away from the body.
void wagTail(Animation& an, const RigRoles& r, double start, double end, double period, double amp) {
    rotTail(an, r, wave(start, end, period, amp / 2, -0.25, amp / 2));
}

void flickEars(Animation& an, const RigRoles& r, double at, double amp) {
    for (size_t i = 0; i < r.ears.size(); ++i) {
        const double s = (i % 2) ? -amp : amp;
        rot(an, r.ears[i],
            {{0, 0}, {at, 0}, {at + 0.1, s}, {at + 0.2, 0}, {at + 0.3, s * 0.7}, {at + 0.42, 0}});
    }
}

void breathe(Animation& an, double d, double amount) {
    scl(an, "body", {{0, 1, 1}, {d / 2, 1 + amount, 1 - amount}, {d, 1, 1}});
}

// --- the motions --------------------------------------------------------------------------------

void idle(Animation& an, const RigRoles& r, const std::string& name) {
    const bool second = has(name, "2");
    const bool flick = has(name, "_eb");
    // Short enough that a variant and one cycle of the loop play within the shortest idle interval
    // (1.8 s), so the queue behind them never grows.
    const double d = second ? 0.8 : 0.85;
    breathe(an, d, 0.02);
    shiftWeight(an, r, d);
    // Content (the "Happy" idles): the tail swishes twice as fast and the head rocks.
    wagTail(an, r, 0, d, has(name, "happy") ? d / 2 : d, has(name, "happy") ? 18 : second ? 16 : 12);
    if (has(name, "happy")) {
        rot(an, "head", wave(0, d, d, 8));
    } else if (flick) {
        // An ear flick and a quick nod (a blink of the whole face), then a look aside.
        flickEars(an, r, d * 0.3, 28);
        rot(an, "head", {{0, 0}, {d * 0.25, 0}, {d * 0.33, -6}, {d * 0.42, 0}, {d * 0.7, 5}, {d, 0}});
    } else {
        rot(an, "head", {{0, 0}, {d / 2, second ? -6.0 : 3.0}, {d, 0}});
    }
    rot(an, r.neck, {{0, 0}, {d / 2, second ? 6.0 : 2.0}, {d, 0}});
    rot(an, r.trunk, {{0, 0}, {d / 2, -8}, {d, 0}});
    mov(an, "body", {{0, 0, 0}, {d / 2, 0, 0.008 * r.size}, {d, 0, 0}});
    for (size_t i = 0; i < r.arms.size(); ++i)
        rot(an, r.arms[i], {{0, 0}, {d / 2, i ? -3.0 : 3.0}, {d, 0}});
}

void walk(Animation& an, const RigRoles& r, const std::string& name) {
    const double T = has(name, "2") ? 0.45 : 0.6;
    const double S = r.size;
    stepLegs(an, r, 0, T, T, has(name, "2") ? 28 : 22);
    mov(an, "body", {{0, 0, 0}, {T / 4, 0, 0.025 * S}, {T / 2, 0, 0}, {3 * T / 4, 0, 0.025 * S}, {T, 0, 0}});
    rot(an, "body", wave(0, T, T / 2, 1.5));
    rot(an, "head", wave(0, T, T / 2, 3, 0.25));
    wagTail(an, r, 0, T, T, 10);
    rot(an, r.neck, wave(0, T, T / 2, 4, 0.25));
    // The trunk swings forwards only: swung back it lies against the face and seems to vanish.
    rot(an, r.trunk, wave(0, T, T, 5, 0, -5));
    for (size_t i = 0; i < r.arms.size(); ++i)
        rot(an, r.arms[i], wave(0, T, T, 18, i ? 0 : 0.5));
}

void jump(Animation& an, const RigRoles& r) {
    const double S = r.size;
    mov(an, "body",
        {{0, 0, 0},
         {0.2, 0, -0.05 * S},
         {0.38, 0, 0.3 * S},
         {0.52, 0, 0.42 * S},
         {0.8, 0, 0},
         {0.9, 0, -0.03 * S},
         {1.05, 0, 0}});
    scl(an, "body", {{0, 1, 1}, {0.2, 1.08, 0.9}, {0.4, 0.95, 1.06}, {0.8, 1.08, 0.9}, {1.05, 1, 1}});
    rot(an, "body", {{0, 0}, {0.38, -8}, {0.65, 6}, {0.8, 0}, {1.05, 0}});
    for (size_t i = 0; i < r.legs.size(); ++i) {
        // Front feet reach forward, hind feet kick back, then both land under the body.
        const double tuck = isFront(r, i) ? -12 : 12;
        rot(an, r.legs[i], {{0, 0}, {0.2, 0}, {0.4, tuck}, {0.62, tuck * 0.6}, {0.8, 0}, {1.05, 0}});
        scl(an, r.legs[i],
            {{0, 1, 1}, {0.2, 1, 0.92}, {0.4, 1, 1}, {0.5, 1, 0.9}, {0.8, 1, 1}, {1.05, 1, 1}});
    }
    rotTail(an, r, {{0, 0}, {0.4, 25}, {0.8, 5}, {1.05, 0}});
    rot(an, "head", {{0, 0}, {0.38, -8}, {0.8, 2}, {1.05, 0}});
    flickEars(an, r, 0.35, 20);
    for (const auto& arm : r.arms)
        rot(an, arm, {{0, 0}, {0.4, -120}, {0.8, -20}, {1.05, 0}});
}

/// The sitting pose: legs folded to `fold` of their length, the body lowered onto them.
void sitPose(Animation& an, const RigRoles& r, double t, double fold, bool first) {
    const double drop = -(1 - fold) * meanLeg(r);
    auto& body = an["body"].translate;
    if (first) body.clear();
    body.push_back({t, 0, drop});
    for (const auto& leg : r.legs) {
        an[leg].scale.push_back({t, 1, fold});
        an[leg].rotate.push_back({t, 0, 0});
    }
}

void sit(Animation& an, const RigRoles& r, const std::string& name) {
    // Folded legs lose their length from the outline: whole legs (a fifth of the animal) fold less, so
    // the animal crouches rather than shrinks.
    const double folded = std::max(0.38, 1 - 0.04 / std::max(r.legShare, 1e-3));
    // On the way down or up a leg is folded a share of the way, never deeper than sitting.
    auto partly = [&](double share) { return 1 - share * (1 - folded); };
    if (has(name, "sit_ideal")) {
        const double d = 1.6;
        sitPose(an, r, 0, folded, true);
        sitPose(an, r, d, folded, false);
        breathe(an, d, 0.02);
        const double look = has(name, "_eb") ? 12 : 5;
        rot(an, "head", {{0, 0}, {0.5, look}, {1.1, -look}, {d, 0}});
        rot(an, r.neck, {{0, 0}, {0.6, look / 2}, {d, 0}});
        wagTail(an, r, 0, d, d, 12);
        if (has(name, "_eb")) flickEars(an, r, 0.4, 25);
        return;
    }
    if (has(name, "stand")) {
        // Hind legs first: the rear rises, then the front.
        sitPose(an, r, 0, folded, true);
        an["body"].translate.push_back({0.5, 0, -0.25 * meanLeg(r)});
        an["body"].translate.push_back({1.0, 0, 0});
        for (size_t i = 0; i < r.legs.size(); ++i) {
            an[r.legs[i]].scale.push_back(
                {isFront(r, i) ? 0.55 : 0.4, 1, isFront(r, i) ? partly(0.73) : 1.0});
            an[r.legs[i]].scale.push_back({1.0, 1, 1});
            an[r.legs[i]].rotate.push_back({1.0, 0, 0});
        }
        rot(an, "body", {{0, 0}, {0.4, 8}, {0.8, -3}, {1.0, 0}});
        rot(an, "head", {{0, 0}, {0.5, -6}, {1.0, 0}});
        rotTail(an, r, {{0, 0}, {0.5, 15}, {1.0, 0}});
        return;
    }
    // Sitting down: the front folds first, then the rear, and the body settles.
    an["body"].translate.push_back({0, 0, 0});
    for (size_t i = 0; i < r.legs.size(); ++i) {
        an[r.legs[i]].scale.push_back({0, 1, 1});
        an[r.legs[i]].scale.push_back(
            {isFront(r, i) ? 0.4 : 0.6, 1, isFront(r, i) ? partly(0.73) : partly(0.32)});
        an[r.legs[i]].rotate.push_back({0, 0, 0});
    }
    an["body"].translate.push_back({0.6, 0, -0.3 * meanLeg(r)});
    sitPose(an, r, 1.0, folded, false);
    // The game keeps "Sit" on a track above the sitting idles until the camel stands again, so the
    // sit holds for the ten idles (16 s) and rises at their end.
    sitPose(an, r, 15.0, folded, false);
    an["body"].translate.push_back({16.0, 0, 0});
    for (const auto& leg : r.legs) {
        an[leg].scale.push_back({16.0, 1, 1});
        an[leg].rotate.push_back({16.0, 0, 0});
    }
    rot(an, "body", {{0, 0}, {0.4, 6}, {0.7, -3}, {1.0, 0}});
    rot(an, "head", {{0, 0}, {0.6, 8}, {1.0, 0}});
    rotTail(an, r, {{0, 0}, {0.5, 12}, {1.0, 0}});
}

void swing(Animation& an, const RigRoles& r, const std::string& name) {
    const double S = r.size, up = -165;
    const std::string arm = r.arms.empty() ? std::string("head") : r.arms.front();
    // The raised arm stretches, cartoon-like, so its hand shows above the head, on the branch.
    const double reach = 1.8;
    if (has(name, "start")) {
        rot(an, arm, {{0, 0}, {0.35, up * 0.6}, {0.6, up}, {0.8, up}});
        scl(an, arm, {{0, 1, 1}, {0.35, 1, 1.3}, {0.6, 1, reach}, {0.8, 1, reach}});
        mov(an, "body", {{0, 0, 0}, {0.3, 0, -0.04 * S}, {0.6, 0, 0.14 * S}, {0.8, 0, 0.12 * S}});
        stepLegs(an, r, 0, 0.8, 0.8, 10);
        rotTail(an, r, {{0, 0}, {0.6, 20}, {0.8, 15}});
        rot(an, "head", {{0, 0}, {0.4, -10}, {0.8, -5}});
    } else if (has(name, "loop")) {
        // Hanging by the raised arm, the body swings like a pendulum, legs and tail trailing.
        const double T = 1.2;
        rot(an, arm, {{0, up}, {T, up}});
        scl(an, arm, {{0, 1, reach}, {T, 1, reach}});
        mov(an, "body",
            {{0, 0, 0.12 * S},
             {T / 4, 0, 0.15 * S},
             {T / 2, 0, 0.12 * S},
             {3 * T / 4, 0, 0.15 * S},
             {T, 0, 0.12 * S}});
        rot(an, "body", wave(0, T, T, 14));
        for (size_t i = 0; i < r.legs.size(); ++i)
            rot(an, r.legs[i], wave(0, T, T, 16, 0.25 + ((i % 2) ? 0.1 : 0)));
        rotTail(an, r, wave(0, T, T, 20, 0.4, 15));
        rot(an, "head", wave(0, T, T, 6, 0.5, -5));
    } else {
        rot(an, arm, {{0, up}, {0.3, up}, {0.6, 0}, {0.8, 0}});
        scl(an, arm, {{0, 1, reach}, {0.3, 1, reach}, {0.6, 1, 1}, {0.8, 1, 1}});
        mov(an, "body", {{0, 0, 0.12 * S}, {0.4, 0, 0.16 * S}, {0.6, 0, -0.03 * S}, {0.8, 0, 0}});
        scl(an, "body", {{0, 1, 1}, {0.6, 1.06, 0.92}, {0.8, 1, 1}});
        stepLegs(an, r, 0, 0.8, 0.8, 8);
        rotTail(an, r, {{0, 15}, {0.8, 0}});
        rot(an, "head", {{0, -5}, {0.8, 0}});
    }
}

/// A joyful hop with a head shake.
void hop(Animation& an, const RigRoles& r, double height) {
    const double S = r.size;
    mov(an, "body", {{0, 0, 0}, {0.15, 0, -0.02 * S}, {0.4, 0, height * S}, {0.7, 0, 0}, {1.0, 0, 0}});
    scl(an, "body", {{0, 1, 1}, {0.15, 1.1, 0.88}, {0.4, 0.95, 1.07}, {0.7, 1.1, 0.9}, {1.0, 1, 1}});
    for (size_t i = 0; i < r.legs.size(); ++i)
        rot(an, r.legs[i], {{0, 0}, {0.15, 0}, {0.4, isFront(r, i) ? -8.0 : 8.0}, {0.7, 0}, {1.0, 0}});
    rot(an, "head", {{0, 0}, {0.3, 12}, {0.5, -12}, {0.7, 8}, {1.0, 0}});
    wagTail(an, r, 0, 1.0, 0.25, 22);
    flickEars(an, r, 0.3, 25);
    for (size_t i = 0; i < r.arms.size(); ++i)
        rot(an, r.arms[i], {{0, 0}, {0.4, i ? 60.0 : -90.0}, {0.7, 0}, {1.0, 0}});
}

/// A front paw lifted and stamped twice, with a nod.
void stomp(Animation& an, const RigRoles& r) {
    const std::string& front = r.legs.empty() ? r.tail : r.legs.front();
    // A leg with no room to turn (cut too close to its neighbour) stays down: folding it would close a
    // pocket just the same.
    const auto room = r.turnScale.find(front);
    const auto side = r.turnSide.find(front);
    const bool lifts = (room == r.turnScale.end() || room->second != 0) && side == r.turnSide.end();
    // A leg with room behind it only paws the ground backwards, like a bull.
    const double paw = side != r.turnSide.end() && side->second > 0 ? 10 : -10;
    rot(an, front, {{0, 0}, {0.2, paw}, {0.35, 0}, {0.55, paw}, {0.7, 0}, {1.1, 0}});
    if (lifts)
        scl(an, front, {{0, 1, 1}, {0.2, 1, 0.9}, {0.35, 1, 1}, {0.55, 1, 0.9}, {0.7, 1, 1}, {1.1, 1, 1}});
    rot(an, "body", {{0, 0}, {0.2, -3}, {0.35, 1}, {0.55, -3}, {0.7, 1}, {1.1, 0}});
    rot(an, "head", {{0, 0}, {0.25, 10}, {0.45, -6}, {0.65, 10}, {0.85, -4}, {1.1, 0}});
    rot(an, r.neck, {{0, 0}, {0.3, 10}, {0.7, -5}, {1.1, 0}});
    wagTail(an, r, 0, 1.1, 0.275, 25);
    flickEars(an, r, 0.5, 22);
}

/// A shake from nose to tail, like shaking off water.
void shake(Animation& an, const RigRoles& r) {
    const double d = 1.2;
    rot(an, "body", wave(0, d, 0.2, 5));
    rot(an, "head", wave(0, d, 0.2, 14, 0.5));
    wagTail(an, r, 0, d, 0.2, 25);
    for (size_t i = 0; i < r.ears.size(); ++i)
        rot(an, r.ears[i], wave(0, d, 0.2, 30, i * 0.5));
    for (size_t i = 0; i < r.legs.size(); ++i)
        rot(an, r.legs[i], wave(0, d, 0.4, 6, (i % 2) * 0.5));
    scl(an, "body", {{0, 1, 1}, {0.6, 1.04, 0.97}, {d, 1, 1}});
}

/// Nodding while it talks.
void speak(Animation& an, const RigRoles& r) {
    rot(an, "head", {{0, 0}, {0.2, -12}, {0.4, 4}, {0.6, -12}, {0.8, 4}, {1.0, 0}});
    scl(an, "head", {{0, 1, 1}, {0.3, 1.06, 0.96}, {0.6, 1, 1}, {1.0, 1, 1}});
    flickEars(an, r, 0.1, 25);
    wagTail(an, r, 0, 1.0, 0.5, 15);
    shiftWeight(an, r, 1.0);
}

/// Rearing up on the hind legs: the roar pose.
void rear(Animation& an, const RigRoles& r) {
    const double S = r.size;
    rot(an, "body", {{0, 0}, {0.35, -8}, {0.9, -8}, {1.3, 0}});
    mov(an, "body", {{0, 0, 0}, {0.35, 0, 0.04 * S}, {0.9, 0, 0.04 * S}, {1.3, 0, 0}});
    rot(an, "head", {{0, 0}, {0.35, -8}, {0.6, -3}, {0.9, -8}, {1.3, 0}});
    scl(an, "head", {{0, 1, 1}, {0.35, 1.04, 1.04}, {0.9, 1.04, 1.04}, {1.3, 1, 1}});
    for (size_t i = 0; i < r.legs.size(); ++i)
        rot(an, r.legs[i],
            {{0, 0}, {0.35, isFront(r, i) ? -40.0 : 10.0}, {0.9, isFront(r, i) ? -30.0 : 10.0}, {1.3, 0}});
    rotTail(an, r, {{0, 0}, {0.35, 8}, {0.9, 4}, {1.3, 0}});
    flickEars(an, r, 0.2, -20);
}

/// A dance: sway from side to side, stepping, with little hops.
void dance(Animation& an, const RigRoles& r) {
    const double S = r.size, d = 2.0;
    rot(an, "body", wave(0, d, 1.0, 8));
    Keys2 bob;
    for (int i = 0; i <= 8; ++i)
        bob.push_back({i * 0.25, (i % 4 == 1 ? 0.05 : i % 4 == 3 ? -0.05 : 0) * S, (i % 2) ? 0.05 * S : 0});
    mov(an, "body", bob);
    rot(an, "head", wave(0, d, 1.0, 8, 0.5));
    stepLegs(an, r, 0, d, 0.5, 20);
    wagTail(an, r, 0, d, 0.5, 25);
    rot(an, r.trunk, wave(0, d, 1.0, 12.5, 0, -12.5));
    flickEars(an, r, 0.5, 25);
}

/// Crouch, wiggle and pounce forwards, then trot back.
void pounce(Animation& an, const RigRoles& r) {
    const double S = r.size;
    mov(an, "body",
        {{0, 0, 0},
         {0.4, 0, -0.06 * S},
         {0.7, 0, -0.06 * S},
         {0.95, -0.12 * S, 0.2 * S},
         {1.2, -0.15 * S, 0},
         {1.8, 0, 0}});
    rot(an, "body", {{0, 0}, {0.4, 3}, {0.55, -2}, {0.7, 3}, {0.95, -10}, {1.2, 4}, {1.8, 0}});
    for (size_t i = 0; i < r.legs.size(); ++i) {
        rot(an, r.legs[i],
            {{0, 0},
             {0.7, 0},
             {0.95, isFront(r, i) ? -35.0 : 35.0},
             {1.2, 0},
             {1.4, (i % 2) ? 15.0 : -15.0},
             {1.6, (i % 2) ? -15.0 : 15.0},
             {1.8, 0}});
        scl(an, r.legs[i], {{0, 1, 1}, {0.4, 1, 0.8}, {0.7, 1, 0.8}, {0.95, 1, 1}, {1.8, 1, 1}});
    }
    rotTail(an, r, wave(0, 0.7, 0.23, 10, 0, 10));
    rot(an, "head", {{0, 0}, {0.4, 8}, {0.95, -10}, {1.8, 0}});
}

/// The trunk lifts high and trumpets, the ears spread.
void trumpet(Animation& an, const RigRoles& r) {
    rot(an, r.trunk, {{0, 0}, {0.35, -95}, {0.55, -110}, {0.75, -95}, {1.2, 0}});
    rot(an, "head", {{0, 0}, {0.35, -10}, {0.9, -10}, {1.2, 0}});
    for (size_t i = 0; i < r.ears.size(); ++i)
        rot(an, r.ears[i], {{0, 0}, {0.3, 20}, {0.5, 5}, {0.7, 20}, {0.9, 5}, {1.2, 0}});
    rot(an, "body", {{0, 0}, {0.35, -4}, {0.9, -4}, {1.2, 0}});
    if (!r.legs.empty()) {
        rot(an, r.legs.front(), {{0, 0}, {0.3, -30}, {0.5, 0}, {0.7, -30}, {0.9, 0}, {1.2, 0}});
        scl(an, r.legs.front(),
            {{0, 1, 1}, {0.3, 1, 0.8}, {0.5, 1, 1}, {0.7, 1, 0.8}, {0.9, 1, 1}, {1.2, 1, 1}});
    }
    wagTail(an, r, 0, 1.2, 0.3, 20);
}

/// The long neck bows down and swings back up.
void bow(Animation& an, const RigRoles& r) {
    rot(an, r.neck, {{0, 0}, {0.4, 20}, {0.7, 20}, {1.0, -6}, {1.3, 0}});
    rot(an, "head", {{0, 0}, {0.4, 10}, {0.8, -10}, {1.3, 0}});
    flickEars(an, r, 0.6, 25);
    wagTail(an, r, 0, 1.3, 0.33, 25);
    shiftWeight(an, r, 1.3);
}

/// The tongue shoots out and back (its bone stretches the tip out of the mouth), the eye turret swivels
/// and the tail curls tighter.
void tongue(Animation& an, const RigRoles& r) {
    scl(an, r.tongue, {{0, 1, 1}, {0.3, 1, 1}, {0.42, 7, 1}, {0.6, 7, 1}, {0.75, 1, 1}, {1.2, 1, 1}});
    rot(an, r.tongue, {{0, 0}, {0.42, 4}, {0.6, 4}, {0.75, 0}});
    rot(an, "head", {{0, 0}, {0.3, -6}, {0.6, -6}, {0.9, 4}, {1.2, 0}});
    for (const auto& eye : r.ears)
        rot(an, eye, {{0, 0}, {0.2, 30}, {0.5, -20}, {0.9, 15}, {1.2, 0}});
    rotTail(an, r, {{0, 0}, {0.4, 25}, {0.8, 25}, {1.2, 0}});
    scl(an, r.tail, {{0, 1, 1}, {0.4, 0.9, 0.9}, {0.8, 0.9, 0.9}, {1.2, 1, 1}});
    shiftWeight(an, r, 1.2);
}

/// Head and legs pulled into the shell, then out again.
void hide(Animation& an, const RigRoles& r) {
    const double S = r.size;
    mov(an, "head", {{0, 0, 0}, {0.3, 0.04 * S, -0.02 * S}, {0.9, 0.04 * S, -0.02 * S}, {1.3, 0, 0}});
    scl(an, "head", {{0, 1, 1}, {0.3, 0.96, 0.96}, {0.9, 0.96, 0.96}, {1.3, 1, 1}});
    for (const auto& leg : r.legs)
        scl(an, leg, {{0, 1, 1}, {0.3, 1, 0.9}, {0.9, 1, 0.9}, {1.3, 1, 1}});
    mov(an, "body", {{0, 0, 0}, {0.3, 0, -0.04 * S}, {0.9, 0, -0.04 * S}, {1.3, 0, 0}});
    rotTail(an, r, {{0, 0}, {0.3, 20}, {0.9, 20}, {1.1, 5}, {1.3, 0}});
}

/// Looking in one direction and back.
void look(Animation& an, const RigRoles& r, const std::string& name) {
    const double dx = name == "Left" ? -0.06 : name == "Right" ? 0.06 : 0;
    const double dy = name == "Down" ? -0.06 : name == "Up" ? 0.08 : 0;
    // Every look is a tilt of the head: a cut-out head moved off its neck would open a gap beside it.
    mov(an, "head", {{0, 0, 0}, {0.35, 0, 0}, {1.0, 0, 0}, {1.4, 0, 0}});
    rot(an, "head", {{0, 0}, {0.35, dx * 200 - dy * 150}, {1.0, dx * 200 - dy * 150}, {1.4, 0}});
    rot(an, "body", {{0, 0}, {0.35, dx * 60}, {1.0, dx * 60}, {1.4, 0}});
    flickEars(an, r, 0.4, 20);
    wagTail(an, r, 0, 1.4, 0.7, 10);
    shiftWeight(an, r, 1.4);
}

/// The gorilla's displays: arms up and a jump, chest beating, a wave, a stamp.
void gorillaDisplay(Animation& an, const RigRoles& r, int kind) {
    const std::string a0 = r.arms.empty() ? "" : r.arms[0], a1 = r.arms.size() > 1 ? r.arms[1] : "";
    if (kind == 3) {
        jump(an, r);
        an[a1].rotate.clear();
        rot(an, a1, {{0, 0}, {0.4, 120}, {0.8, 20}, {1.05, 0}});
    } else if (kind == 4) {
        rot(an, a0, {{0, 0}, {0.15, -30}, {0.3, -8}, {0.45, -30}, {0.6, -8}, {0.75, -30}, {1.0, 0}});
        rot(an, a1, {{0, 0}, {0.225, 30}, {0.375, 8}, {0.525, 30}, {0.675, 8}, {0.825, 30}, {1.0, 0}});
        rot(an, "head", {{0, 0}, {0.3, -10}, {0.8, -10}, {1.0, 0}});
        scl(an, "body", {{0, 1, 1}, {0.3, 1.04, 1.04}, {0.8, 1.04, 1.04}, {1.0, 1, 1}});
        shiftWeight(an, r, 1.0);
    } else if (kind == 5) {
        rot(an, a0, {{0, 0}, {0.3, -150}, {0.5, -120}, {0.7, -150}, {0.9, -120}, {1.2, 0}});
        scl(an, a0, {{0, 1, 1}, {0.3, 1, 1.3}, {0.9, 1, 1.3}, {1.2, 1, 1}});
        rot(an, "head", {{0, 0}, {0.4, 10}, {0.9, -5}, {1.2, 0}});
        rot(an, "body", {{0, 0}, {0.4, 4}, {1.2, 0}});
        shiftWeight(an, r, 1.2);
    } else {
        stepLegs(an, r, 0, 1.2, 0.6, 18);
        for (size_t i = 0; i < r.legs.size(); ++i)
            scl(an, r.legs[i],
                {{0, 1, 1}, {0.15 + 0.3 * (i % 2), 1, 0.8}, {0.3 + 0.3 * (i % 2), 1, 1}, {1.2, 1, 1}});
        mov(an, "body",
            {{0, 0, 0}, {0.3, 0, 0.03 * r.size}, {0.6, 0, 0}, {0.9, 0, 0.03 * r.size}, {1.2, 0, 0}});
        rot(an, a0, wave(0, 1.2, 0.6, 30));
        rot(an, a1, wave(0, 1.2, 0.6, 30, 0.5));
    }
}

/// The title's children lean out from behind the title, wave, kick, nod and jump.
void childMotion(Animation& an, const RigRoles& r, const std::string& name) {
    const double S = r.size;
    const std::string n = lower(name);
    // The arms rest raised, hands at the shoulders' height; a negative turn lifts the left arm towards
    // the face, a positive one the right. They wave outwards: a hand against the face would close a
    // pocket of background.
    auto arms = [&](double end, double amp, double period) {
        rot(an, "arm_left", wave(0, end, period, amp / 2, -0.25, amp / 2));
        rot(an, "arm_right", wave(0, end, period, amp / 2, 0.25, -amp / 2));
        rot(an, "hand_left", wave(0, end, period / 2, 15));
        rot(an, "hand_right", wave(0, end, period / 2, 15, 0.5));
    };
    if (n == "idle" || n == "idle_eb") {
        const double d = 1.6;
        breathe(an, d, 0.015);
        rot(an, "arm_left", {{0, 0}, {d / 2, 6}, {d, 0}});
        rot(an, "arm_right", {{0, 0}, {d / 2, -6}, {d, 0}});
        rot(an, "leg_left", {{0, 0}, {d / 2, 2}, {d, 0}});
        if (n == "idle_eb") {
            rot(an, "head", {{0, 0}, {0.4, 8}, {1.0, 8}, {d, 0}});
            rot(an, "hand_right", {{0, 0}, {0.4, 25}, {0.6, -15}, {0.8, 25}, {1.0, -15}, {d, 0}});
        } else {
            rot(an, "head", {{0, 0}, {d / 2, -3}, {d, 0}});
        }
    } else if (n == "happy") {
        mov(an, "body", {{0, 0, 0}, {0.2, 0, -0.03 * S}, {0.45, 0, 0.18 * S}, {0.7, 0, 0}, {1.0, 0, 0}});
        rot(an, "arm_left", {{0, 0}, {0.45, 16}, {0.7, 8}, {1.0, 0}});
        rot(an, "arm_right", {{0, 0}, {0.45, -16}, {0.7, -8}, {1.0, 0}});
        rot(an, "leg_left", {{0, 0}, {0.45, -20}, {0.7, 0}, {1.0, 0}});
        rot(an, "leg_right", {{0, 0}, {0.45, 20}, {0.7, 0}, {1.0, 0}});
        rot(an, "head", {{0, 0}, {0.45, 8}, {0.8, -8}, {1.0, 0}});
        rot(an, "hand_left", wave(0, 1.0, 0.25, 20));
        rot(an, "hand_right", wave(0, 1.0, 0.25, 20, 0.5));
    } else if (n == "say_yes") {
        rot(an, "head", {{0, 0}, {0.2, -12}, {0.4, 4}, {0.6, -12}, {0.8, 4}, {1.0, 0}});
        rot(an, "arm_right", {{0, 0}, {0.3, -14}, {0.7, -14}, {1.0, 0}});
        rot(an, "hand_right", wave(0, 1.0, 0.2, 25));
        rot(an, "leg_left", {{0, 0}, {0.5, 3}, {1.0, 0}});
    } else if (n == "up") {
        mov(an, "body", {{0, 0, 0}, {0.4, 0, 0.12 * S}, {1.0, 0, 0.12 * S}, {1.4, 0, 0}});
        arms(1.4, 15, 0.7);
        rot(an, "leg_left", {{0, 0}, {0.4, -10}, {1.0, -10}, {1.4, 0}});
        rot(an, "leg_right", {{0, 0}, {0.4, 10}, {1.0, 10}, {1.4, 0}});
    } else {
        // Left_side, Right_side, Down_cross_*, up_cross_*: lean out, wave, kick a leg.
        const double dir = has(name, "left") ? 1 : -1;
        const double lift = has(name, "down") ? -0.12 : has(name, "up") ? 0.12 : 0;
        rot(an, "body", {{0, 0}, {0.4, 14 * dir}, {1.1, 14 * dir}, {1.5, 0}});
        mov(an, "body",
            {{0, 0, 0}, {0.4, -0.1 * dir * S, lift * S}, {1.1, -0.1 * dir * S, lift * S}, {1.5, 0, 0}});
        rot(an, "head", {{0, 0}, {0.5, -8 * dir}, {0.8, 6 * dir}, {1.1, -8 * dir}, {1.5, 0}});
        const std::string arm = dir > 0 ? "arm_right" : "arm_left";
        const std::string hand = dir > 0 ? "hand_right" : "hand_left";
        // The waving arm is on the side the lean lifts: it turns outwards, clear of the face.
        rot(an, arm, {{0, 0}, {0.4, -24 * dir}, {1.1, -24 * dir}, {1.5, 0}});
        rot(an, hand, wave(0.4, 1.1, 0.35, 25));
        const std::string leg = dir > 0 ? "leg_left" : "leg_right";
        rot(an, leg, {{0, 0}, {0.4, -25 * dir}, {1.1, -25 * dir}, {1.5, 0}});
    }
}

} // namespace

bool isLimbBone(const std::string& bone) {
    return bone != "root" && bone != "body" && bone != "head";
}

Animation motionFor(const std::string& name, const RigRoles& r) {
    Animation an;
    if (r.child) {
        childMotion(an, r, name);
        return an;
    }
    const std::string n = lower(name);
    if (n.rfind("sit", 0) == 0 || n == "stand_up")
        sit(an, r, name);
    else if (has(name, "walk"))
        walk(an, r, name);
    else if (has(name, "jump") || n == "idel3")
        r.arms.size() > 1 ? gorillaDisplay(an, r, 3) : jump(an, r);
    else if (has(name, "swing"))
        swing(an, r, name);
    else if (n == "idel4" || n == "idel5" || n == "idel6")
        gorillaDisplay(an, r, n[4] - '0');
    else if (name == "Down" || name == "Up" || name == "Left" || name == "Right")
        look(an, r, name);
    else if (has(name, "idle") || has(name, "idel2"))
        idle(an, r, name);
    else if (n == "speak")
        speak(an, r);
    else if (n == "movement")
        rear(an, r);
    else if (has(name, "dance"))
        dance(an, r);
    else if (n == "movement_demo")
        pounce(an, r);
    else if (!r.tongue.empty() && n == "tap")
        tongue(an, r);
    else if (!r.trunk.empty() && n == "tap")
        trumpet(an, r);
    else if (!r.trunk.empty() && n == "tap2")
        dance(an, r);
    else if (!r.neck.empty() && n == "anim")
        bow(an, r);
    else if (n == "anim" && r.tail.empty() && r.arms.empty() && r.ears.empty())
        hop(an, r, 0.2); // the hedgehog bounces
    else if (n == "anim" && r.legs.size() >= 2 && r.ears.empty())
        hide(an, r); // the turtle withdraws into its shell
    else if (n == "tap2" || n == "tap_2" || n == "anim2")
        stomp(an, r);
    else if (n == "tap3")
        shake(an, r);
    else
        hop(an, r, 0.16);
    for (auto& [bone, track] : an)
        if (auto it = r.turnScale.find(bone); it != r.turnScale.end())
            for (auto& k : track.rotate)
                k.a *= it->second;
    for (auto& [bone, track] : an)
        if (auto it = r.turnSide.find(bone); it != r.turnSide.end())
            for (auto& k : track.rotate)
                k.a = it->second > 0 ? std::max(0.0, k.a) : std::min(0.0, k.a);
    // A timeline keyed twice keeps its keys in time order, later keys winning at equal times.
    for (auto& [bone, track] : an)
        for (auto* keys : {&track.rotate, &track.translate, &track.scale}) {
            std::stable_sort(keys->begin(), keys->end(),
                             [](const Key& a, const Key& b) { return a.t < b.t; });
            for (size_t i = 1; i < keys->size();)
                if ((*keys)[i].t - (*keys)[i - 1].t < 1e-6)
                    keys->erase(keys->begin() + static_cast<std::ptrdiff_t>(i - 1));
                else
                    ++i;
        }
    return an;
}

} // namespace assetgen
