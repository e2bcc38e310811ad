// The play scene: the solved-picture stage, its animals and their reactions to touches.
#include "play/RND.h"
#include "play/RND_Tuning.h"
#include "stage/RND_StageTable.h"

#include "GameState.h"
#include "actions/CCAddAnimation.h"
#include "actions/CCSetAnimation.h"
#include "actions/CCSoundAction.h"
#include "engine/audio.h"
#include "engine/random.h"

#include <cstdio>

using namespace engine;
using namespace rnd;

namespace {

uint32_t randomDraw() {
    return Random::shared().next();
}

/// The same call on an animal and then on its shadow.
template <class F> void both(SkeletonAnimation* animal, SkeletonAnimation* shadow, F&& f) {
    if (animal) f(animal);
    if (shadow) f(shadow);
}

void playSound(const char* file) {
    if (file) AudioEngine::getInstance()->playEffect(file);
}

} // namespace

// Scenery ------------------------------------------------------------------------------------------------

void RND::Background_Animation_1() {
    Background_Animation(1);
}
void RND::Background_Animation_2() {
    Background_Animation(2);
}
void RND::Background_Animation_3() {
    Background_Animation(3);
}
void RND::Background_Animation_4() {
    Background_Animation(4);
}
void RND::Background_Animation_5() {
    Background_Animation(5);
}
void RND::Background_Animation_6() {
    Background_Animation(6);
}
void RND::Background_Animation_7() {
    Background_Animation(7);
}

void RND::Background_Animation(int routine) {
    const SceneryRoutine& r = kSceneryRoutines[routine];
    auto layer = Layer::create();
    Stage_Layer = addChild(layer, kStageZ);

    // The book cover hides the new stage under the board's own book and fades away.
    auto cover = Sprite::create("book.png");
    cover->setPosition(at(kCoverAt.x, kCoverAt.y));
    scaled(cover.get());
    cover->runAction(Sequence::create(DelayTime::create(r.coverWait), FadeTo::create(kCoverFade, 0)));
    m_stageCover = Stage_Layer->addChild(cover, kCoverZ);

    size_t trees = 0;
    for (int i = 0; i < r.count; ++i) {
        auto picture = Sprite::create(r.pictures[i].file);
        picture->setPosition(at(r.picturesAt.x, r.picturesAt.y));
        scaled(picture.get());
        Sprite* s = Stage_Layer->addChild(picture, kSceneryZ);
        switch (r.pictures[i].role) {
        case SceneryRole::Sky:
            m_stageSky = s;
            break;
        case SceneryRole::Background:
            m_stageBackground = s;
            break;
        case SceneryRole::Sand:
            m_stageSand = s;
            break;
        case SceneryRole::Grass:
            m_stageGrass = s;
            break;
        case SceneryRole::Wall:
            m_stageWall = s;
            break;
        case SceneryRole::Branch:
            m_stageBranch = s;
            break;
        case SceneryRole::Tree:
            if (trees < m_stageTree.size()) m_stageTree[trees++] = s;
            break;
        case SceneryRole::Water:
        case SceneryRole::Frame:
            break;
        }
        if (i == r.framed) m_stageFramed = s;
    }

    if (m_stageFramed && r.framePattern) {
        std::vector<std::string> files;
        for (int f = 1; f <= kLoopFrames; ++f)
            files.push_back(numbered(r.framePattern, f));
        m_stageFrames = Animation::createWithImages(files, kFrameDelay);
        m_stageFrameLoop = RepeatForever::create(Animate::create(m_stageFrames));
        m_stageFramed->runAction(m_stageFrameLoop);
    }
    for (int i = 0; i < r.leaves && i < int(m_stageLeaves.size()); ++i) {
        auto leaves = ParticleSystem::create(kLeafFile);
        leaves->setPosition(at(r.leafAt[i].x, r.leafAt[i].y));
        scaled(leaves.get());
        m_stageLeaves[size_t(i)] = Stage_Layer->addChild(leaves, kSceneryZ);
    }
}

// Animals ------------------------------------------------------------------------------------------------

RefPtr<SkeletonAnimation> RND::stageAnimal(bool shadow, float scaleX, float scaleY, bool withSkin,
                                           Vec2 position, bool idleLoops) {
    auto node = shadow
                    ? SkeletonAnimation::createWithFile(numbered("Animal_%d_Shadow.json", CurrentView),
                                                        numbered("Animal_%d_Shadow.atlas", CurrentView), 1.0f)
                    : SkeletonAnimation::createWithFile(numbered("Animal_%d.json", CurrentView),
                                                        numbered("Animal_%d.atlas", CurrentView), 1.0f);
    node->setScale(scaleX, scaleY);
    if (withSkin) node->setSkin("Default");
    node->setSlotsToSetupPose();
    node->setTimeScale(1.0f);
    node->setPosition(position);
    SkeletonAnimation* target = Stage_Layer->addChild(node, kAnimalZ); // the action does not retain its node
    node->runAction(CCSetAnimation::create(target, "Idle", idleLoops));
    return node;
}

void RND::Animation_PlayArea() {
    if (Stage_Layer) return; // built once
    const int view = CurrentView >= 1 && CurrentView <= kPictures ? CurrentView : 1;
    const Factors f = factors();
    for (int i = 1; i <= kPictures; ++i) {
        Animal_Scale[size_t(i)] = kPictureStages[i].animalScale;
        Animal_Position[size_t(i)] =
            at(kPictureStages[i].animalPosition.x, kPictureStages[i].animalPosition.y);
    }

    switch (kPictureStages[view].sceneryRoutine) {
    case 1:
        Background_Animation_1();
        break;
    case 2:
        Background_Animation_2();
        break;
    case 3:
        Background_Animation_3();
        break;
    case 4:
        Background_Animation_4();
        break;
    case 5:
        Background_Animation_5();
        break;
    case 6:
        Background_Animation_6();
        break;
    default:
        Background_Animation_7();
        break;
    }

    for (const SecondAnimal& second : kSecondAnimals) {
        if (second.picture != view) continue;
        const float sx = float(double(f.x) * second.factor), sy = float(double(f.y) * second.factor);
        Animal_2_Shadow_Node =
            stageAnimal(true, sx, sy, false, at(second.shadow.x, second.shadow.y), second.shadowIdleLoops);
        Animal_2_Node =
            stageAnimal(false, sx, sy, false, at(second.animal.x, second.animal.y), second.shadowIdleLoops);
    }
    const float s = f.mean * Animal_Scale[size_t(view)];
    const Vec2 p = Animal_Position[size_t(view)];
    Animal_Shadow_Node =
        stageAnimal(true, s, s, true, {p.x - kShadowOffset.x * f.x, p.y - kShadowOffset.y * f.y}, false);
    Animal_Node = stageAnimal(false, s, s, true, p, false);

    const float interval = kPictureStages[view].idleInterval;
    if (interval > 0.f)
        schedule([this](float dt) { Animal_Random_Animation(dt); }, interval, "Animal_Random_Animation");
    else
        schedule([this](float dt) { Animal_Random_Animation(dt); }, "Animal_Random_Animation");
}

// Idle chooser -------------------------------------------------------------------------------------------

void RND::refillIdle(SkeletonAnimation* animal, SkeletonAnimation* shadow, int busy) {
    if (!animal || busy != 0) return;
    const TrackEntry* current = animal->getCurrent(0);
    if (current && current->getNext()) return;
    static constexpr const char* kQueue[10] = {"Idle",    "Idle", "Idle", "Idle", "Idle",
                                               "Idle_EB", "Idle", "Idle", "Idle", "Idle"};
    both(animal, shadow, [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
        n->setAnimation(1, "Idle", false);
        for (const char* name : kQueue)
            n->addAnimation(0, name, false);
    });
}

void RND::queueIdlePair(SkeletonAnimation* animal, SkeletonAnimation* shadow, const char* variant,
                        const char* loop) {
    both(animal, shadow, [&](SkeletonAnimation* n) {
        n->addAnimation(1, variant, false);
        n->addAnimation(1, loop, true);
    });
}

void RND::Animal_Random_Animation(float) {
    SkeletonAnimation* animal = Animal_Node.get();
    SkeletonAnimation* shadow = Animal_Shadow_Node.get();
    switch (CurrentView) {
    case 1:
    case 5:
        refillIdle(animal, shadow, Animal_Walk);
        if (CurrentView == 1) refillIdle(Animal_2_Node.get(), Animal_2_Shadow_Node.get(), Animal_2_Walk);
        return;
    case 2: {
        // Runs every frame: a new pair is queued only once the track is down to its last entry, so the
        // queue never grows.
        if (Animal_Walk != 0 || !animal) return;
        const TrackEntry* current = animal->getCurrent(1);
        if (current && current->getNext()) return;
        static constexpr const char* kPicks[3] = {"Idle_Happy_EB", "Idle_Happy", "Idle_EB"};
        const char* pick = kPicks[randomDraw() % 3];
        both(animal, shadow, [&](SkeletonAnimation* n) {
            n->addAnimation(1, pick, false);
            n->addAnimation(1, "Idle", false);
        });
        return;
    }
    case 9: {
        const bool first = (randomDraw() & 1u) == 0;
        queueIdlePair(animal, shadow, first ? "Idle_Eb" : "Idle2_EB", first ? "Idle" : "Idle2");
        queueIdlePair(Animal_2_Node.get(), Animal_2_Shadow_Node.get(), first ? "Idle2_EB" : "Idle_Eb",
                      first ? "Idle2" : "Idle");
        return;
    }
    case 11: {
        const bool first = (randomDraw() & 1u) == 0;
        queueIdlePair(animal, shadow, first ? "Idle_EB" : "idel2_EB", first ? "Idle" : "idel2");
        return;
    }
    case 22: {
        static constexpr const char* kLooks[5] = {"Idle_Eb", "Down", "Left", "Right", "Up"};
        queueIdlePair(animal, shadow, kLooks[randomDraw() % 5], "Idle");
        return;
    }
    case 24: {
        const bool first = (randomDraw() & 1u) == 0;
        queueIdlePair(animal, shadow, first ? "Idle_Eb" : "Idle2_Eb", first ? "Idle" : "Idle2");
        return;
    }
    default:
        if (CurrentView >= 1 && CurrentView <= kPictures && kPictureStages[CurrentView].idlePair.variant) {
            const IdlePair& pair = kPictureStages[CurrentView].idlePair;
            queueIdlePair(animal, shadow, pair.variant, pair.loop);
        }
        return;
    }
}

void RND::Reset_Animal_Walk(float) {
    Animal_Walk = 0;
}

void RND::Reset_Animal_2_Walk(float) {
    Animal_2_Walk = 0;
}

// Reactions ----------------------------------------------------------------------------------------------

bool RND::animalsTouch() {
    if (Animal_Node && Animal_Walk == 0 && Animal_Node->getBoundingBox().containsPoint(m_touchPoint)) {
        animalReaction();
        return true;
    }
    if (Animal_2_Node && Animal_2_Walk == 0 && Animal_2_Node->getBoundingBox().containsPoint(m_touchPoint)) {
        secondAnimalReaction();
        return true;
    }
    return false;
}

void RND::setBusy(bool second, float busy) {
    if (second) {
        Animal_2_Walk = 1;
        scheduleOnce([this](float dt) { Reset_Animal_2_Walk(dt); }, busy, "Reset_Animal_2_Walk");
    } else {
        Animal_Walk = 1;
        scheduleOnce([this](float dt) { Reset_Animal_Walk(dt); }, busy, "Reset_Animal_Walk");
    }
}

void RND::tapPattern(bool second, float busy, const char* sound, const char* animation) {
    setBusy(second, busy);
    SkeletonAnimation* animal = second ? Animal_2_Node.get() : Animal_Node.get();
    SkeletonAnimation* shadow = second ? Animal_2_Shadow_Node.get() : Animal_Shadow_Node.get();
    both(animal, shadow, [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
    });
    playSound(sound);
    both(animal, shadow, [&](SkeletonAnimation* n) {
        n->setAnimation(1, animation, false);
        n->addAnimation(1, "Idle", false);
        n->addAnimation(1, "Idle", false);
    });
}

void RND::walkPattern(bool second, float busy, const char* animation, float pause) {
    setBusy(second, busy);
    SkeletonAnimation* animal = second ? Animal_2_Node.get() : Animal_Node.get();
    SkeletonAnimation* shadow = second ? Animal_2_Shadow_Node.get() : Animal_Shadow_Node.get();
    const float out = kWalkOut * factors().x;
    both(animal, shadow, [&](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
        n->setAnimation(1, animation, true);
        // Out of the picture to the left, back in from the right.
        const Vec2 p = n->getPosition();
        n->runAction(Sequence::create(
            DelayTime::create(kWalkStart), MoveTo::create(kWalkLeg, {p.x - out, p.y}),
            Place::create({p.x + out, p.y}), DelayTime::create(pause), MoveTo::create(kWalkLeg, p)));
    });
}

void RND::camelWalkSounds(float gap) {
    runAction(Sequence::create(
        DelayTime::create(kCamelStepsWait), CCSoundAction::create("Camel walk.mp3", kCamelStepsLength),
        DelayTime::create(gap), CCSoundAction::create("Camel walk.mp3", kCamelStepsLength)));
}

void RND::sitSequence(bool second) {
    setBusy(second, kSitBusy);
    playSound("Camel sit.mp3");
    SkeletonAnimation* animal = second ? Animal_2_Node.get() : Animal_Node.get();
    SkeletonAnimation* shadow = second ? Animal_2_Shadow_Node.get() : Animal_Shadow_Node.get();
    both(animal, shadow, [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
        n->setAnimation(1, "Sit", false);
        // Four sits, a blink, three sits, a blink, one sit.
        static constexpr const char* kSitting[10] = {"Sit_Ideal",    "Sit_Ideal", "Sit_Ideal", "Sit_Ideal",
                                                     "Sit_Ideal_EB", "Sit_Ideal", "Sit_Ideal", "Sit_Ideal",
                                                     "Sit_Ideal_EB", "Sit_Ideal"};
        std::vector<RefPtr<FiniteTimeAction>> steps;
        for (const char* name : kSitting)
            steps.emplace_back(CCAddAnimation::create(n, name, false));
        steps.emplace_back(CCSoundAction::create("Camel stand up.mp3", kStandUpSoundLength));
        steps.emplace_back(CCAddAnimation::create(n, "Stand_Up", false));
        n->runAction(Sequence::create(std::move(steps)));
    });
}

void RND::swingReaction() {
    setBusy(false, kTapBusy);
    both(Animal_Node.get(), Animal_Shadow_Node.get(), [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
    });
    playSound("Monkey.mp3");
    both(Animal_Node.get(), Animal_Shadow_Node.get(), [](SkeletonAnimation* n) {
        n->setAnimation(1, "Swing_Start", false);
        n->addAnimation(1, "Swing_Loop", false);
        n->addAnimation(1, "Swing_End", false);
        n->addAnimation(1, "Idle", false);
        n->addAnimation(1, "Idle", false);
    });
}

void RND::animalReaction() {
    if (CurrentView < 1 || CurrentView > kPictures) return;
    const PictureReactions& row = kReactions[CurrentView];
    if (row.leadSound) playSound(row.leadSound);
    const Reaction& r = row.choices[row.count > 1 ? randomDraw() % uint32_t(row.count) : 0];
    switch (r.kind) {
    case ReactionKind::Tap:
        tapPattern(false, r.busy, r.sound, r.animation);
        break;
    case ReactionKind::Walk:
        walkPattern(false, kWalkBusy,
                    r.otherAnimation && (randomDraw() & 1u) != 0 ? r.otherAnimation : r.animation,
                    kWalkPause);
        break;
    case ReactionKind::CamelWalk:
        walkPattern(false, kWalkBusy, r.animation, kWalkPause);
        camelWalkSounds(kCamelStepsGap);
        break;
    case ReactionKind::Sit:
        sitSequence(false);
        break;
    case ReactionKind::Swing:
        swingReaction();
        break;
    }
}

void RND::secondAnimalReaction() {
    if (CurrentView == 9) {
        tapPattern(true, kTapBusy, "Giraffe tap.mp3", "Anim");
    } else if ((randomDraw() & 1u) == 0) {
        walkPattern(true, kSecondCamelWalkBusy, "Walk", kSecondCamelPause);
        camelWalkSounds(kSecondCamelStepsGap);
    } else {
        sitSequence(true);
    }
}
