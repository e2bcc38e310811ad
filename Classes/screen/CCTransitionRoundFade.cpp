// The round fade: the opaque frame around a transparent disc shrinks until it covers the screen, the
// scenes swap behind it, and it grows back.
#include "screen/CCTransitionRoundFade.h"
#include "screen/ScreenFactors.h"

#include "engine/action.h"
#include "engine/log.h"

using namespace engine;

namespace {
constexpr const char* kIrisImage = "CCTransitionRoundFade.png";
constexpr float kOpenScale = 17.f; // the disc is wider than the screen
constexpr float kClosedScale = 1.f;

// The iris shows in every scene change, so its texture stays for the game's life: screens empty the
// texture cache as they start, and a picture no texture holds is decoded again, which the first frame of
// the next change would wait for.
void keepIris(const Sprite& iris) {
    static auto* kept = [] {
        auto* k = new RefPtr<Texture2D>(); // never destroyed: it may outlive the GL context
        Director::getInstance()->addResetHook([k] { k->reset(); }); // a reset leaves nothing behind
        return k;
    }();
    if (iris.getTexture()) *kept = RefPtr(iris.getTexture());
}
} // namespace

RefPtr<CCTransitionRoundFade> CCTransitionRoundFade::create(float duration, RefPtr<Scene> scene) {
    RefPtr<CCTransitionRoundFade> t(new CCTransitionRoundFade());
    t->setClassName("CCTransitionRoundFade");
    if (!t->initWithDuration(duration, std::move(scene))) {
        ENGINE_LOGE("CCTransitionRoundFade", "no scene to go to");
        return nullptr;
    }
    return t;
}

void CCTransitionRoundFade::onEnter() {
    TransitionScene::onEnter();
    if (m_in) m_in->setVisible(false);

    const Size win = Director::getInstance()->getWinSize();
    const float m = M();

    auto iris = Sprite::create(kIrisImage); // empty when missing: the swap still happens on time
    keepIris(*iris);
    iris->setPosition(win.width / 2, win.height / 2);
    iris->setScale(kOpenScale * m);
    m_iris = addChild(iris, 1);

    const float half = m_duration / 2;
    iris->runAction(Sequence::create(
        ScaleTo::create(half, kClosedScale * m), CallFunc::create([this] { hideOutShowIn(); }),
        ScaleTo::create(half, kOpenScale * m), CallFunc::create([this] { finish(); })));
}
