// The skeletal-animation node: a skeleton file and its atlas posed by tracks of animations, advanced on
// the frame step and drawn as textured quads of its region attachments.
#pragma once

#include "engine/node.h"
#include "engine/render_types.h"
#include "engine/skeleton_animation_state.h"
#include "engine/texture.h"

#include <functional>
#include <memory>
#include <string>
#include <vector>

namespace engine {

/// One region attachment ready to draw, in the node's own space. Corners run bottom-left, bottom-right,
/// top-right, top-left; texture coordinates have v = 0 at the top row of the page image.
struct SkeletonQuad {
    int slot = 0;
    int page = -1; ///< atlas page, -1 when the atlas lacks the region (not drawn)
    SkeletonBlend blend = SkeletonBlend::Normal;
    bool premultipliedAlpha = false;
    float x[4] = {}, y[4] = {};
    float u[4] = {}, v[4] = {};
    Color4F color;
};

class SkeletonAnimation : public Node {
public:
    /// Loads both files at a scale. A missing or malformed file gives a node that draws nothing (one log
    /// line names the file); the node is still returned.
    [[nodiscard]] static RefPtr<SkeletonAnimation>
    createWithFile(const std::string& jsonFile, const std::string& atlasFile, float scale = 1.f);
    /// A node over already loaded data (shared between nodes); null data gives an empty node.
    [[nodiscard]] static RefPtr<SkeletonAnimation> createWithData(std::shared_ptr<const SkeletonData> data);

    std::string_view typeName() const override { return "SkeletonAnimation"; }

    /// The skeleton file it was made from.
    const std::string& getFileName() const { return m_fileName; }
    /// True when the files loaded.
    bool isLoaded() const { return m_skeleton != nullptr; }
    const SkeletonData* getSkeletonData() const { return m_data.get(); }
    /// The pose, brought up to date with the tracks, for inspection; null when nothing loaded.
    Skeleton* getSkeleton() const;

    /// Uses the named skin; an unknown name logs one line and changes nothing.
    bool setSkin(const std::string& name);
    /// Bones and slots to the setup pose.
    void setToSetupPose();
    void setBonesToSetupPose();
    void setSlotsToSetupPose();

    /// Replaces what plays on a track. An unknown name logs one line, changes nothing and returns null.
    TrackEntry* setAnimation(int track, const std::string& name, bool loop);
    /// Queues behind the track's last entry; a delay of 0 or less means when the entry before ends (a
    /// loop: at the end of its current cycle). Unknown names as for setAnimation.
    TrackEntry* addAnimation(int track, const std::string& name, bool loop, float delay = 0.f);
    /// Empties a track (what it animated goes back to the setup pose).
    void clearTrack(int track = 0);
    void clearTracks();
    /// The playing entry of a track, or null; valid until it ends or the track changes.
    TrackEntry* getCurrent(int track = 0) const;
    /// The named animation, or null.
    const AnimationClip* findAnimation(const std::string& name) const;

    /// Speed of every track (1 is normal).
    void setTimeScale(float scale);
    float getTimeScale() const;

    /// Line drawing of the bones over the pictures (off by default).
    void setDebugBonesEnabled(bool on) { m_debugBones = on; }
    bool getDebugBonesEnabled() const { return m_debugBones; }

    /// The box around every shown attachment's corners, in the parent's space; a zero box at the position
    /// when nothing shows.
    Rect getBoundingBox() const override;
    /// The quads to draw this frame, in drawing order, in node space.
    const std::vector<SkeletonQuad>& getQuads() const;
    /// Calls `fn` for each quad of getQuads().
    void forEachQuad(const std::function<void(const SkeletonQuad&)>& fn) const;

    /// Advances the tracks by dt (the node schedules this on its frame step).
    void update(float dt) override;
    void draw(Renderer& renderer, const AffineTransform& toWorld) override;

protected:
    SkeletonAnimation() = default;
    ~SkeletonAnimation() override;

private:
    void init(std::shared_ptr<const SkeletonData> data);
    // Poses from the tracks and works out world transforms when something changed since the last time.
    void ensurePose() const;
    // Hands this frame's quads to the renderer, one call per run of quads sharing a page and blend.
    void submitQuads(Renderer& renderer, const AffineTransform& toWorld);
    void drawBones(Renderer& renderer, const AffineTransform& toWorld) const;
    // The page's texture, loaded on first use; null when it cannot load (tried once).
    Texture2D* pageTexture(int page);
    // Logs an unknown animation or skin name, once per name and node.
    void reportUnknown(const char* what, const std::string& name);

    std::shared_ptr<const SkeletonData> m_data;
    std::unique_ptr<Skeleton> m_skeleton;
    std::unique_ptr<AnimationState> m_state;
    std::string m_fileName;
    bool m_debugBones = false;
    std::vector<std::string> m_reported;
    std::vector<RefPtr<Texture2D>> m_pageTextures;
    std::vector<bool> m_pageTried;
    mutable std::vector<Size> m_pageSizes; // from the atlas, or from the texture when the atlas omits it
    std::vector<TexturedQuad> m_batch;
    mutable bool m_poseDirty = false; // a track changed since the last apply
    mutable bool m_worldDirty = true; // bones or slots changed since the quads were made
    mutable std::vector<SkeletonQuad> m_quads;
};

} // namespace engine
