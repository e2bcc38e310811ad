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
    // Either pointer may be null, so a picture without a second animal passes through with no
    // effect. Random choices must be made before the call: a draw inside `f` would happen twice
    // and could part the shadow from its animal.
    if (animal) f(animal);
    if (shadow) f(shadow);
}

void playSound(const char* file) {
    // A null file means a silent reaction, or one whose sound the caller has already started.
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
    // The table is indexed without a range check; the numbered wrappers above pass 1 to 7.
    const SceneryRoutine& r = kSceneryRoutines[routine];
    auto layer = Layer::create();
    // Set before anything else, because the pictures, leaves and animals are all added to this
    // layer. Animation_PlayArea also takes a non-null Stage_Layer as the sign that the stage is
    // built.
    Stage_Layer = addChild(layer, kStageZ);

    // The book cover hides the new stage under the board's own book and fades away.
    auto cover = Sprite::create("book.png");
    cover->setPosition(at(kCoverAt.x, kCoverAt.y));
    scaled(cover.get());
    // The cover only turns transparent; it stays a child of the layer and m_stageCover keeps
    // pointing to it.
    cover->runAction(Sequence::create(DelayTime::create(r.coverWait), FadeTo::create(kCoverFade, 0)));
    m_stageCover = Stage_Layer->addChild(cover, kCoverZ);

    // Counts the trees placed so far, so that several of them fill successive slots of
    // m_stageTree.
    size_t trees = 0;
    for (int i = 0; i < r.count; ++i) {
        auto picture = Sprite::create(r.pictures[i].file);
        picture->setPosition(at(r.picturesAt.x, r.picturesAt.y));
        scaled(picture.get());
        Sprite* s = Stage_Layer->addChild(picture, kSceneryZ);
        // The role decides which member remembers the sprite. If a routine lists a role twice, the
        // later picture takes the member over; only trees are collected in an array.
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
            // A tree beyond the array's size is still on the stage, but no member points to it.
            if (trees < m_stageTree.size()) m_stageTree[trees++] = s;
            break;
        // Pictures of these two roles are shown without a member of their own; one that is
        // animated is reached through m_stageFramed.
        case SceneryRole::Water:
        case SceneryRole::Frame:
            break;
        }
        // `framed` is an index into the routine's pictures. A value outside 0 to count - 1 matches
        // none, and m_stageFramed is left as it was.
        if (i == r.framed) m_stageFramed = s;
    }

    // The frame loop needs both a chosen picture and a file pattern; without either the scenery
    // stays still.
    if (m_stageFramed && r.framePattern) {
        std::vector<std::string> files;
        // The frame files are numbered from 1, so the last one is kLoopFrames itself.
        for (int f = 1; f <= kLoopFrames; ++f)
            files.push_back(format(r.framePattern, f));
        m_stageFrames = Animation::createWithImages(files, kFrameDelay);
        m_stageFrameLoop = RepeatForever::create(Animate::create(m_stageFrames));
        m_stageFramed->runAction(m_stageFrameLoop);
    }
    // Bounded by the routine's count and by the array, so a longer list in the table creates no
    // emitters past the last slot.
    for (int i = 0; i < r.leaves && i < int(m_stageLeaves.size()); ++i) {
        auto leaves = ParticleSystem::create(kLeafFile);
        leaves->setPosition(at(r.leafAt[i].x, r.leafAt[i].y));
        scaled(leaves.get());
        m_stageLeaves[size_t(i)] = Stage_Layer->addChild(leaves, kSceneryZ);
    }
}

// Animals ------------------------------------------------------------------------------------------------

RefPtr<SkeletonAnimation> RND::Stage_Animal(bool shadow, float scaleX, float scaleY, bool withSkin,
                                            Vec2 position, bool idleLoops) {
    // Builds one skeleton, body or shadow, and puts it on the stage in its idle animation. The
    // files follow from the picture number: with CurrentView 5 the body loads Animal_5.json and
    // Animal_5.atlas, the shadow Animal_5_Shadow.json and Animal_5_Shadow.atlas. Stage_Layer must
    // exist by now.
    auto node = shadow
                    ? SkeletonAnimation::createWithFile(format("Animal_%d_Shadow.json", CurrentView),
                                                        format("Animal_%d_Shadow.atlas", CurrentView), 1.0f)
                    : SkeletonAnimation::createWithFile(format("Animal_%d.json", CurrentView),
                                                        format("Animal_%d.atlas", CurrentView), 1.0f);
    node->setScale(scaleX, scaleY);
    if (withSkin) node->setSkin("Default");
    // Comes after the skin: in Spine, slots pick up a newly set skin's attachments when they are
    // put back to the setup pose.
    node->setSlotsToSetupPose();
    node->setTimeScale(1.0f);
    node->setPosition(position);
    SkeletonAnimation* target = Stage_Layer->addChild(node, kAnimalZ); // the action does not retain its node
    node->runAction(CCSetAnimation::create(target, "Idle", idleLoops));
    return node;
}

void RND::Animation_PlayArea() {
    if (Stage_Layer) return; // built once
    // Keeps the table lookups below in range: a number outside 1 to kPictures reads row 1.
    const int view = CurrentView >= 1 && CurrentView <= kPictures ? CurrentView : 1;
    const Factors f = factors();
    // Fills the scales and positions of all pictures, with the positions already turned from
    // design units into window points. Slot 0 is not written, as pictures count from 1.
    for (int i = 1; i <= kPictures; ++i) {
        Animal_Scale[size_t(i)] = kAnimalScale[i];
        Animal_Position[size_t(i)] = at(kAnimalPosition[i].x, kAnimalPosition[i].y);
    }

    // The table maps each picture to one of seven scenery routines. The routine has to run before
    // the animals are made, because it creates the layer they are added to.
    switch (kSceneryRoutine[view]) {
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

    // Only pictures listed in kSecondAnimals get a second pair; for the others both Animal_2 nodes
    // stay unset, which the code below checks for.
    for (const SecondAnimal& second : kSecondAnimals) {
        if (second.picture != view) continue;
        // The product is taken in double and then narrowed to float. This pair is scaled by the x
        // and y factors separately, while the first animal below uses their mean on both axes.
        const float sx = float(double(f.x) * second.factor), sy = float(double(f.y) * second.factor);
        Animal_2_Shadow_Node =
            Stage_Animal(true, sx, sy, false, at(second.shadow.x, second.shadow.y), second.shadowIdleLoops);
        Animal_2_Node =
            Stage_Animal(false, sx, sy, false, at(second.animal.x, second.animal.y), second.shadowIdleLoops);
    }
    const float s = f.mean * Animal_Scale[size_t(view)];
    const Vec2 p = Animal_Position[size_t(view)];
    // The offset is in design units, so each part is scaled by its own axis factor before it is
    // taken from the animal's position.
    Animal_Shadow_Node =
        Stage_Animal(true, s, s, true, {p.x - kShadowOffset.x * f.x, p.y - kShadowOffset.y * f.y}, false);
    Animal_Node = Stage_Animal(false, s, s, true, p, false);

    const float interval = kIdleInterval[view];
    // A positive interval is the time between two idle choices. Zero or less schedules the chooser
    // without an interval, so it runs every frame and has to check for itself whether anything is
    // due.
    if (interval > 0.f)
        schedule([this](float dt) { Animal_Random_Animation(dt); }, interval, "Animal_Random_Animation");
    else
        schedule([this](float dt) { Animal_Random_Animation(dt); }, "Animal_Random_Animation");
}

// Idle chooser -------------------------------------------------------------------------------------------

void RND::Refill_Idle(SkeletonAnimation* animal, SkeletonAnimation* shadow, int busy) {
    // Refills one pair's idle queue on track 0, but not while a reaction runs.
    if (!animal || busy != 0) return;
    const TrackEntry* current = animal->getCurrent(0);
    // An entry with a successor means the queue is not used up. Of the ten queued below, the first
    // nine return here; the tenth, or an empty track, lets the refill go on.
    if (current && current->getNext()) return;
    // One play in ten, the sixth, is the Idle_EB variant.
    static constexpr const char* kQueue[10] = {"Idle",    "Idle", "Idle", "Idle", "Idle",
                                               "Idle_EB", "Idle", "Idle", "Idle", "Idle"};
    both(animal, shadow, [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
        // clearTrack(0) leaves track 1 alone, where the reactions play. In Spine, setting an
        // animation replaces the track's current one and drops what is queued behind it, so this
        // ends a leftover walk loop.
        n->setAnimation(1, "Idle", false);
        for (const char* name : kQueue)
            n->addAnimation(0, name, false);
    });
}

void RND::Queue_Idle_Pair(SkeletonAnimation* animal, SkeletonAnimation* shadow, const char* variant,
                          const char* loop) {
    // Both entries go behind what track 1 already holds: the variant once, then the loop until
    // something follows it. In Spine, an entry queued behind a looping one starts when a pass of
    // the loop is complete, so the next call's variant does not cut a pass short.
    both(animal, shadow, [&](SkeletonAnimation* n) {
        n->addAnimation(1, variant, false);
        n->addAnimation(1, loop, true);
    });
}

void RND::Animal_Random_Animation(float) {
    SkeletonAnimation* animal = Animal_Node.get();
    SkeletonAnimation* shadow = Animal_Shadow_Node.get();
    // Three ways to idle: pictures 1 and 5 refill a queue on track 0, picture 2 tops up track 1 as
    // it runs low, and the rest append a variant and a loop at each call.
    switch (CurrentView) {
    case 1:
    case 5:
        Refill_Idle(animal, shadow, Animal_Walk);
        // The second camel goes by its own busy flag, so it keeps idling while the first one walks
        // or sits, and the other way round.
        if (CurrentView == 1) Refill_Idle(Animal_2_Node.get(), Animal_2_Shadow_Node.get(), Animal_2_Walk);
        return;
    case 2: {
        // Runs every frame: a new pair is queued only once the track is down to its last entry, so the
        // queue never grows.
        if (Animal_Walk != 0 || !animal) return;
        const TrackEntry* current = animal->getCurrent(1);
        if (current && current->getNext()) return;
        static constexpr const char* kPicks[3] = {"Idle_Happy_EB", "Idle_Happy", "Idle_EB"};
        // Picked once, outside the lambda, so animal and shadow queue the same variant.
        const char* pick = kPicks[randomDraw() % 3];
        both(animal, shadow, [&](SkeletonAnimation* n) {
            n->addAnimation(1, pick, false);
            n->addAnimation(1, "Idle", false);
        });
        return;
    }
    case 9: {
        // One draw serves both giraffes and gives them opposite variants: an even number plays
        // Idle_Eb on the first and Idle2_EB on the second, an odd number swaps them.
        const bool first = (randomDraw() & 1u) == 0;
        Queue_Idle_Pair(animal, shadow, first ? "Idle_Eb" : "Idle2_EB", first ? "Idle" : "Idle2");
        Queue_Idle_Pair(Animal_2_Node.get(), Animal_2_Shadow_Node.get(), first ? "Idle2_EB" : "Idle_Eb",
                        first ? "Idle2" : "Idle");
        return;
    }
    case 11: {
        const bool first = (randomDraw() & 1u) == 0;
        // Spine looks animations up by exact name, so spellings such as idel2_EB, or Eb beside EB,
        // have to match the skeleton files and cannot be tidied here alone.
        Queue_Idle_Pair(animal, shadow, first ? "Idle_EB" : "idel2_EB", first ? "Idle" : "idel2");
        return;
    }
    case 22: {
        static constexpr const char* kLooks[5] = {"Idle_Eb", "Down", "Left", "Right", "Up"};
        // Each look has one chance in five; a draw of 7 leaves 2 and picks Left.
        Queue_Idle_Pair(animal, shadow, kLooks[randomDraw() % 5], "Idle");
        return;
    }
    case 24: {
        const bool first = (randomDraw() & 1u) == 0;
        Queue_Idle_Pair(animal, shadow, first ? "Idle_Eb" : "Idle2_Eb", first ? "Idle" : "Idle2");
        return;
    }
    default:
        // The range is tested before the table is read. A row without a variant means the picture
        // has no idle pair, and nothing is queued.
        if (CurrentView >= 1 && CurrentView <= kPictures && kIdlePairs[CurrentView].variant)
            Queue_Idle_Pair(animal, shadow, kIdlePairs[CurrentView].variant, kIdlePairs[CurrentView].loop);
        return;
    }
}

void RND::Reset_Animal_Walk(float) {
    // Lets the first animal be tapped again and, on pictures 1, 2 and 5, lets the idle chooser go
    // on.
    Animal_Walk = 0;
}

void RND::Reset_Animal_2_Walk(float) {
    Animal_2_Walk = 0;
}

// Reactions ----------------------------------------------------------------------------------------------

bool RND::Animals_Touch() {
    // The first animal is asked first, so it wins where the two boxes overlap. While it is busy,
    // such a touch can still reach the second. True means an animal took the touch; a busy animal
    // does not count.
    if (Animal_Node && Animal_Walk == 0 && Animal_Node->getBoundingBox().containsPoint(m_touchPoint)) {
        Animal_Reaction();
        return true;
    }
    if (Animal_2_Node && Animal_2_Walk == 0 && Animal_2_Node->getBoundingBox().containsPoint(m_touchPoint)) {
        Animal_2_Reaction();
        return true;
    }
    return false;
}

void RND::Set_Busy(bool second, float busy) {
    // Each animal has its own flag and its own timer key, so a reaction of one neither ends nor
    // prolongs the busy time of the other. The flag blocks new taps until the timer clears it
    // after `busy` seconds.
    if (second) {
        Animal_2_Walk = 1;
        scheduleOnce([this](float dt) { Reset_Animal_2_Walk(dt); }, busy, "Reset_Animal_2_Walk");
    } else {
        Animal_Walk = 1;
        scheduleOnce([this](float dt) { Reset_Animal_Walk(dt); }, busy, "Reset_Animal_Walk");
    }
}

void RND::Tap_Pattern(bool second, float busy, const char* sound, const char* animation) {
    // Plays one animation once on track 1, followed by two plays of Idle. A null `sound` keeps the
    // reaction silent.
    Set_Busy(second, busy);
    SkeletonAnimation* animal = second ? Animal_2_Node.get() : Animal_Node.get();
    SkeletonAnimation* shadow = second ? Animal_2_Shadow_Node.get() : Animal_Shadow_Node.get();
    both(animal, shadow, [](SkeletonAnimation* n) {
        n->setToSetupPose();
        // Drops the idles Refill_Idle may have queued on track 0, so they do not run on beneath
        // the reaction.
        n->clearTrack(0);
    });
    playSound(sound);
    both(animal, shadow, [&](SkeletonAnimation* n) {
        n->setAnimation(1, animation, false);
        n->addAnimation(1, "Idle", false);
        n->addAnimation(1, "Idle", false);
    });
}

void RND::Walk_Pattern(bool second, float busy, const char* animation, float pause) {
    Set_Busy(second, busy);
    SkeletonAnimation* animal = second ? Animal_2_Node.get() : Animal_Node.get();
    SkeletonAnimation* shadow = second ? Animal_2_Shadow_Node.get() : Animal_Shadow_Node.get();
    // The distance is in design units and scaled by the x factor alone, as the walk is horizontal.
    const float out = kWalkOut * factors().x;
    both(animal, shadow, [&](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
        // Looped, because the moves below and not the animation decide how long the walk lasts. On
        // pictures 1 and 5 Refill_Idle puts Idle in its place once the busy flag is cleared.
        n->setAnimation(1, animation, true);
        // Out of the picture to the left, back in from the right.
        const Vec2 p = n->getPosition();
        // With p.x 500 and `out` 800 the node walks to -300, jumps to 1300 and walks back to 500,
        // both legs equally long and equally fast. Each node starts from its own position, so the
        // shadow keeps its offset. `busy` must outlast the start delay, both legs and the pause: a
        // walk begun midway would take that point as its home.
        n->runAction(Sequence::create(
            DelayTime::create(kWalkStart), MoveTo::create(kWalkLeg, {p.x - out, p.y}),
            Place::create({p.x + out, p.y}), DelayTime::create(pause), MoveTo::create(kWalkLeg, p)));
    });
}

void RND::Camel_Walk_Sounds(float gap) {
    // Runs on the scene and not on the animals, so the steps sound once and not again for the
    // shadow. The gap between the two bursts is the caller's, to go with the pause of its walk.
    runAction(Sequence::create(
        DelayTime::create(kCamelStepsWait), CCSoundAction::create("Camel walk.mp3", kCamelStepsLength),
        DelayTime::create(gap), CCSoundAction::create("Camel walk.mp3", kCamelStepsLength)));
}

void RND::Sit_Sequence(bool second) {
    Set_Busy(second, kSitBusy);
    playSound("Camel sit.mp3");
    SkeletonAnimation* animal = second ? Animal_2_Node.get() : Animal_Node.get();
    SkeletonAnimation* shadow = second ? Animal_2_Shadow_Node.get() : Animal_Shadow_Node.get();
    both(animal, shadow, [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
        // The sit itself starts at once on track 1; everything after it is queued by the sequence
        // below.
        n->setAnimation(1, "Sit", false);
        // Four sits, a blink, three sits, a blink, one sit.
        static constexpr const char* kSitting[10] = {"Sit_Ideal",    "Sit_Ideal", "Sit_Ideal", "Sit_Ideal",
                                                     "Sit_Ideal_EB", "Sit_Ideal", "Sit_Ideal", "Sit_Ideal",
                                                     "Sit_Ideal_EB", "Sit_Ideal"};
        // Built anew for each node, because every CCAddAnimation is created for the one skeleton
        // it acts on.
        std::vector<RefPtr<FiniteTimeAction>> steps;
        for (const char* name : kSitting)
            steps.emplace_back(CCAddAnimation::create(n, name, false));
        steps.emplace_back(CCSoundAction::create("Camel stand up.mp3", kStandUpSoundLength));
        steps.emplace_back(CCAddAnimation::create(n, "Stand_Up", false));
        n->runAction(Sequence::create(std::move(steps)));
    });
}

void RND::Swing_Reaction() {
    // A reaction in several parts, which Tap_Pattern cannot play since it takes a single animation
    // name. It works on the first animal only.
    Set_Busy(false, kTapBusy);
    both(Animal_Node.get(), Animal_Shadow_Node.get(), [](SkeletonAnimation* n) {
        n->setToSetupPose();
        n->clearTrack(0);
    });
    playSound("Monkey.mp3");
    both(Animal_Node.get(), Animal_Shadow_Node.get(), [](SkeletonAnimation* n) {
        n->setAnimation(1, "Swing_Start", false);
        // Queued with looping off, so it passes once before Swing_End.
        n->addAnimation(1, "Swing_Loop", false);
        n->addAnimation(1, "Swing_End", false);
        n->addAnimation(1, "Idle", false);
        n->addAnimation(1, "Idle", false);
    });
}

void RND::Animal_Reaction() {
    // Every case ends in Tap_Pattern, Walk_Pattern, Sit_Sequence or Swing_Reaction, and each of
    // these sets the busy flag. A new case must do so too, or a second tap would restart the
    // reaction midway.
    switch (CurrentView) {
    case 1:
        if ((randomDraw() & 1u) == 0) {
            Walk_Pattern(false, kWalkBusy, "Walk", kWalkPause);
            Camel_Walk_Sounds(kCamelStepsGap);
        } else {
            Sit_Sequence(false);
        }
        return;
    case 2: {
        // A single draw picks both sound and movement, so the two stay matched.
        const bool first = (randomDraw() & 1u) == 0;
        Tap_Pattern(false, kTapBusy, first ? "Cat Anim2.mp3" : "CatAnim.mp3", first ? "Tap2" : "Tap");
        return;
    }
    case 3:
        Tap_Pattern(false, kTapBusy, "Chameleon.mp3", "Tap");
        return;
    case 4:
        Tap_Pattern(false, kTapBusy, "Cow tap.mp3", (randomDraw() & 1u) == 0 ? "Tap2" : "Tap");
        return;
    case 5:
        // Played here because both branches share it: Walk_Pattern takes no sound, and Tap_Pattern
        // is given null so that it is not heard twice.
        playSound("Deer tap.mp3");
        if ((randomDraw() & 1u) == 0)
            Walk_Pattern(false, kWalkBusy, "Walk", kWalkPause);
        else
            Tap_Pattern(false, kTapBusy, nullptr, "jump");
        return;
    case 6: {
        static constexpr const char* kSounds[3] = {"Dog 2.mp3", "Dog 1.mp3", nullptr};
        static constexpr const char* kMoves[3] = {"Tap2", "Tap", "Jump"};
        // The same index reads both arrays, so their order has to agree. The third move, Jump, has
        // no sound.
        const uint32_t k = randomDraw() % 3;
        Tap_Pattern(false, kTapBusy, kSounds[k], kMoves[k]);
        return;
    }
    case 7: {
        const bool first = (randomDraw() & 1u) == 0;
        Tap_Pattern(false, kTapBusy, first ? "elephant-DANCE.mp3" : "elephant SHOUTING.mp3",
                    first ? "Tap2" : "Tap");
        return;
    }
    case 8:
        Tap_Pattern(false, kTapBusy, "Fox tap.mp3", (randomDraw() & 1u) == 0 ? "Speak" : "Tap");
        return;
    case 9:
        Tap_Pattern(false, kTapBusy, "Giraffe tap.mp3", "Anim");
        return;
    case 10: {
        static constexpr const char* kSounds[3] = {"Goat Movement.mp3", "Goat.mp3", "Goat Movement.mp3"};
        static constexpr const char* kMoves[3] = {"Tap2", "Tap", "Tap3"};
        // A draw of 5 leaves 2, which plays Goat Movement.mp3 with Tap3.
        const uint32_t k = randomDraw() % 3;
        Tap_Pattern(false, kTapBusy, kSounds[k], kMoves[k]);
        return;
    }
    case 11: {
        static constexpr const char* kMoves[4] = {"idel3", "idel4", "idel5", "idel6"};
        const uint32_t k = randomDraw() % 4;
        // Only the first move has its own sound; the other three share one.
        Tap_Pattern(false, kTapBusy, k == 0 ? "Gorilla jump.mp3" : "Gorilla idel2_EB.mp3", kMoves[k]);
        return;
    }
    case 12:
        Tap_Pattern(false, kTapBusy, "grasshopher.mp3", (randomDraw() & 1u) == 0 ? "Anim" : "Anim2");
        return;
    case 13: {
        const bool first = (randomDraw() & 1u) == 0;
        Tap_Pattern(false, kTapBusy, first ? "Hedgehog Anim.mp3" : "Hedgehog Anim2.mp3",
                    first ? "Anim" : "Anim2");
        return;
    }
    case 14: {
        static constexpr const char* kSounds[3] = {"Hippo jump.mp3", "Hippo Anim.mp3", "Hippo Anim.mp3"};
        static constexpr const char* kMoves[3] = {"Jump", "Tap", "Tap2"};
        const uint32_t k = randomDraw() % 3;
        Tap_Pattern(false, kTapBusy, kSounds[k], kMoves[k]);
        return;
    }
    case 15: {
        const bool first = (randomDraw() & 1u) == 0;
        Tap_Pattern(false, kTapBusy, first ? "Horse Movement.mp3" : "Horse Movement_2.mp3",
                    first ? "Tap" : "Tap2");
        return;
    }
    case 16:
        Tap_Pattern(false, kTapBusy, "Jaguar.mp3", (randomDraw() & 1u) == 0 ? "Tap_1" : "Tap_2");
        return;
    case 17:
        Tap_Pattern(false, kTapBusy, "Kangaroo.mp3", "Tap");
        return;
    case 18:
        Tap_Pattern(false, kTapBusy, "Lemur touch.mp3", "Tap");
        return;
    case 19:
        Tap_Pattern(false, kTapBusy, "Lion movement.mp3", "movement");
        return;
    case 20:
        Tap_Pattern(false, kTapBusy, "Llama tap.mp3", "Tap");
        return;
    case 21:
        // Both halves play Monkey.mp3; the draw decides between the single tap animation and the
        // swing.
        if ((randomDraw() & 1u) == 0)
            Tap_Pattern(false, kTapBusy, "Monkey.mp3", "Tap");
        else
            Swing_Reaction();
        return;
    case 22:
        Tap_Pattern(false, kTapBusy, "Raccoon tap.mp3", "Tap");
        return;
    case 23:
        Tap_Pattern(false, kLongTapBusy, "Tiger.mp3",
                    (randomDraw() & 1u) == 0 ? "Idel_Dance_Movement" : "Movement_Demo");
        return;
    case 24:
        // One remainder in five leads to a walk, and a second draw then chooses its style: Walk
        // and Walk2 come up one time in ten each, Anim four times in five.
        if (randomDraw() % 5 == 2)
            Walk_Pattern(false, kWalkBusy, (randomDraw() & 1u) == 0 ? "Walk" : "Walk2", kWalkPause);
        else
            Tap_Pattern(false, kLongTapBusy, "Turtle.mp3", "Anim");
        return;
    default:
        return;
    }
}

void RND::Animal_2_Reaction() {
    // Every picture other than 9 gets the camel reactions, so another picture added to
    // kSecondAnimals needs a branch of its own here.
    if (CurrentView == 9) {
        Tap_Pattern(true, kTapBusy, "Giraffe tap.mp3", "Anim");
    } else if ((randomDraw() & 1u) == 0) {
        // The second camel has its own busy time, pause and step gap. They belong together: a
        // longer pause needs a longer busy time and a longer gap between the steps.
        Walk_Pattern(true, kSecondCamelWalkBusy, "Walk", kSecondCamelPause);
        Camel_Walk_Sounds(kSecondCamelStepsGap);
    } else {
        Sit_Sequence(true);
    }
}
