/*
 * Holds back a callback until a stage of asset files has arrived, by polling the stage's state
 * from a node. whenFilesReady answers at once for a ready stage; otherwise it requests the files
 * and hangs a FilesWait on the host. That node polls under its own schedule key, puts up a turning
 * star once the wait has lasted a moment, and takes itself off the host before it runs one of the
 * two callbacks.
 */
#include "screen/FilesReady.h"

#include "screen/ScreenFactors.h"

#include "engine/action.h"
#include "engine/asset_stages.h"
#include "engine/log.h"
#include "engine/sprite.h"

using namespace engine;

namespace {
constexpr const char* kTag = "files";
constexpr const char* kWaitKey = "whenFilesReady";
// The sign shows only when the wait is long enough to notice.
constexpr float kSignAfter = 0.3f;
constexpr const char* kSignImage = "particle_star.png";
constexpr int kSignZ = 10000;
constexpr float kSignTurn = 1.f; // seconds a turn
constexpr float kSignScale = 1.8f;
constexpr Color3B kSignColour{255, 196, 40}; // sunny yellow, seen on sky and sand alike

// One wait: a node on the host, so that it ends with the host.
class FilesWait : public Node {
public:
    FilesWait(std::string stage, std::function<void()> ready, std::function<void()> failed)
        : m_stage(std::move(stage)), m_ready(std::move(ready)), m_failed(std::move(failed)) {}

    void start() {
        schedule([this](float dt) { poll(dt); }, kWaitKey);
    }

private:
    void poll(float dt) {
        m_waited += dt;
        const AssetStages::State state = AssetStages::state(m_stage);
        if (state == AssetStages::State::Loading) {
            if (m_waited >= kSignAfter && !m_sign) showSign();
            return;
        }
        // Finishing removes this node: keep it alive until the callback is done.
        RefPtr<Node> keep(this);
        unschedule(kWaitKey);
        // Moved into a local, so the call below does not depend on the node's members. It may be
        // empty, since `failed` is optional.
        auto next = state == AssetStages::State::Ready ? std::move(m_ready) : std::move(m_failed);
        if (state == AssetStages::State::Failed)
            ENGINE_LOGW(kTag, "the files of %s did not arrive", m_stage.c_str());
        // Detached before the callback runs, so the callback finds the host already rid of the
        // wait and its star.
        removeFromParent();
        if (next) next();
    }

    void showSign() {
        auto sign = Sprite::create(kSignImage);
        if (!sign) return;
        sign->setPosition(at(kDesignWidth / 2, kDesignHeight / 2));
        sign->setScale(kSignScale * M());
        sign->setColor(kSignColour);
        sign->runAction(RepeatForever::create(RotateBy::create(kSignTurn, 360.f)));
        // A plain pointer, as the child list owns the star; being set also stops poll from adding
        // a second one.
        m_sign = sign.get();
        addChild(sign);
    }

    std::string m_stage;
    std::function<void()> m_ready;
    std::function<void()> m_failed;
    float m_waited = 0.f;
    Node* m_sign = nullptr;
};
} // namespace

std::string pictureFiles(int picture) {
    return "picture_" + std::to_string(picture);
}

std::string languageFiles(int language) {
    return "language_" + std::to_string(language);
}

void whenFilesReady(Node* host, const std::string& stage, std::function<void()> ready,
                    std::function<void()> failed) {
    if (AssetStages::isReady(stage)) {
        if (ready) ready();
        return;
    }
    // Requested before the host is checked: a call without a host still starts the fetch, but then
    // neither callback runs.
    AssetStages::request(stage);
    if (!host) return;
    auto wait = makeRef<FilesWait>(stage, std::move(ready), std::move(failed));
    host->addChild(wait, kSignZ);
    wait->start();
}
