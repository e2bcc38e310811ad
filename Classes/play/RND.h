// The play scene: cuts the chosen picture into jigsaw pieces, scatters them over the board, lets the child
// drag groups together until the picture is whole, and rewards the result.
#pragma once

#include "PuzzleGeometry.h"
#include "play/JigsawSprite.h"

#include "engine/label.h"
#include "engine/layer.h"
#include "engine/particle_system.h"
#include "engine/render_texture.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite.h"

#include <array>
#include <string>
#include <vector>

class RND : public engine::Layer {
public:
    static constexpr int kMaxGrid = 20; // the target-position table's bound per axis

    /// A new scene holding a new play layer.
    static engine::RefPtr<engine::Scene> scene();
    static engine::RefPtr<RND> create();
    ~RND() override;

    bool init() override;
    void onTouchesBegan(const std::vector<engine::Touch*>& touches) override;
    void onTouchesMoved(const std::vector<engine::Touch*>& touches) override;
    void onTouchesEnded(const std::vector<engine::Touch*>& touches) override;
    /// A cancelled hold is dropped where it is, as if lifted, so the scene never stays stuck holding it.
    void onTouchesCancelled(const std::vector<engine::Touch*>& touches) override;
    void onKeyBackClicked() override;

    // Timers and buttons ------------------------------------------------------------------------------
    void TouchOn(float dt);
    void EnabledKeyBack(float dt);
    void Tap_Sound();
    /// Replay: a fresh copy of this scene, without a transition.
    void Navigate_RND(float dt);
    /// Back to the animal picker under the round fade.
    void Navigate_To_Level(float dt);

    // Cutting -----------------------------------------------------------------------------------------
    /// A new sprite showing `picture` cut to the shape of `mask`, placed where the mask is.
    engine::RefPtr<engine::Sprite> maskedSpriteWithSprite(engine::Sprite* picture, engine::Sprite* mask,
                                                          float offsetX, float offsetY);
    /// Builds the pieces and their layers and starts the opening scatter.
    void Cut_Sprite();
    /// Cuts a group's pieces again so that joined edges show the picture, not the board: each piece is
    /// opaque under the soft edges of the pieces drawn over it.
    void sealSeams(engine::Layer* group);
    /// The same for pieces standing at their places, in drawing order.
    void sealSeams(const std::vector<engine::Node*>& pieces);
    /// Draws the pixels of the pieces still waiting for them, at once (waiting for their pictures' decodes
    /// when needed). The set-up spreads the cuts over the frames before the scene is first shown; whoever
    /// looks at a piece, and the scene's first drawing, get them whole.
    void finishCutting() const;
    void visit(engine::Renderer& renderer, const engine::AffineTransform& parentToWorld) override;

    // Playing -----------------------------------------------------------------------------------------
    /// Re-assigns every piece layer's z-order from its group size.
    void ReOrderChild();
    /// Chooses two groups that fit together and makes them pulse.
    void Identify_Hint1();
    void Create_NamePlate();
    /// A cheer voice, at most one every 3 s.
    void Appreciation();
    void ResetTimer(float dt);
    /// The completion test and, when one group holds every piece, the completion sequence.
    void Check_View_Done();
    void Show_Original_Picture(float dt);
    void Hide_Original_Picture_Parts(float dt);
    void Reset_DoneParticle();
    void Call_NamePlate(float dt);
    // Solved-picture stage -----------------------------------------------------------------------------
    /// Builds the stage once: the picture's scenery, its animals and their idle chooser.
    void Animation_PlayArea();
    /// The scenery routines, one family driven by a table of files, positions and moving elements.
    void Background_Animation_1();
    void Background_Animation_2();
    void Background_Animation_3();
    void Background_Animation_4();
    void Background_Animation_5();
    void Background_Animation_6();
    void Background_Animation_7();
    /// The idle chooser, run by a repeating timer at the picture's interval.
    void Animal_Random_Animation(float dt);
    void Reset_Animal_Walk(float dt);
    void Reset_Animal_2_Walk(float dt);

    // Tables ------------------------------------------------------------------------------------------
    using Edges = puzzle::Edges;
    /// The edge numbers of every cell of a grid, row-major, row 1 at the top.
    static std::vector<Edges> EdgeNumbers(int rows, int columns);
    /// The centre of cell (row, column), both from 1, when the picture is whole; design units.
    static engine::Vec2 TargetPosition(int rows, int columns, int row, int column);
    /// The mask image of cell (row, column).
    static std::string MaskFileName(int rows, int columns, int row, int column);
    /// The translation key of an animal's name.
    static const char* AnimalNameKey(int view);
    /// The cheer file of family k (0 to 11) in a language.
    static std::string CheerFileName(int family, int language);

    // Read access for the runner's dumps and the tests -----------------------------------------------
    /// The piece layer a touch at a scene point picks: the group drawn on top whose piece is opaque
    /// there, else the topmost whose piece's box holds the point; -1 for none.
    int pieceLayerAt(engine::Vec2 point) const;
    int getPieceCount() const { return m_pieceCount; }
    /// Pieces whose pixels are still to be drawn (without drawing them, unlike the getters below).
    int getUncutPieceCount() const { return int(m_waitingCuts.size()); }
    engine::Layer* getPieceLayer(int k) const {
        finishCutting();
        return k >= 0 && k < int(m_pieceLayers.size()) ? m_pieceLayers[size_t(k)] : nullptr;
    }
    JigsawSprite* getPiece(int row, int column) const {
        finishCutting();
        return m_piece[size_t(row)][size_t(column)];
    }
    engine::Vec2 getTargetPosition(int row, int column) const {
        return m_target[size_t(row)][size_t(column)];
    }
    engine::Sprite* getMaskSprite(int row, int column) const { return m_mask[size_t(row)][size_t(column)]; }
    engine::Sprite* getPictureSprite() const { return m_picture; }
    /// Buttons 1 to 5: solved, hint, preview, replay, new image.
    engine::Sprite* getButton(int i) const { return i >= 1 && i <= 5 ? m_button[size_t(i - 1)] : nullptr; }
    /// Labels 1 to 6: solved, hint, preview, replay, "new", "image".
    engine::Label* getLabel(int i) const { return i >= 1 && i <= 6 ? m_label[size_t(i - 1)] : nullptr; }
    engine::Sprite* getMenuButton() const { return m_menuButton; }
    engine::Sprite* getPreviewPopup() const { return m_previewPopup; }
    engine::Layer* getNamePlateLayer() const { return m_plateLayer; }
    engine::Label* getNameLabel() const { return m_nameLabel; }
    engine::ParticleSystem* getCompletionParticle() const { return m_doneParticle; }
    bool isDone() const { return m_done; }
    bool isPreviewOpen() const { return m_previewOpen; }
    bool isDragging() const { return m_dragging == 1; }
    int getSelectedLayer() const { return m_selectedLayer; }
    bool isCheerAllowed() const { return m_cheerAllowed; }
    int getLastCheer() const { return m_lastCheer; }
    engine::Layer* getStageLayer() const { return Stage_Layer; }
    engine::SkeletonAnimation* getAnimalNode() const { return Animal_Node.get(); }
    engine::SkeletonAnimation* getAnimalShadowNode() const { return Animal_Shadow_Node.get(); }
    engine::SkeletonAnimation* getAnimal2Node() const { return Animal_2_Node.get(); }
    engine::SkeletonAnimation* getAnimal2ShadowNode() const { return Animal_2_Shadow_Node.get(); }
    engine::Sprite* getBookCover() const { return m_stageCover; }
    /// The scenery picture running the frame loop, or null.
    engine::Sprite* getFramedScenery() const { return m_stageFramed; }
    int getAnimalWalk() const { return Animal_Walk; }
    int getAnimal2Walk() const { return Animal_2_Walk; }

protected:
    RND() = default;

private:
    void askForCutFilesFirst();
    void buildDecoration();
    void buildButtons();
    void buildPreview();
    /// Moves a caption right when its swing would carry it past the window's left edge.
    void keepCaptionInWindow(engine::Label* label, const engine::Sprite* button);
    /// maskedSpriteWithSprite, with the cover of the masks `over` added to the mask's.
    engine::RefPtr<engine::Sprite> cutWithMasks(engine::Sprite* picture, engine::Sprite* mask,
                                                const std::vector<engine::Sprite*>& over, float offsetX,
                                                float offsetY);
    /// Draws `mask`'s piece of `picture` into `target` (cleared), with the cover of the masks `over`.
    void drawCut(engine::RenderTexture& target, engine::Sprite* picture, engine::Sprite* mask,
                 const std::vector<engine::Sprite*>& over, float offsetX, float offsetY);
    /// Draws waiting cuts for about `budgetMs` or `budgetPixels` of pieces, whichever comes first (at least
    /// one); without `wait`, only those whose pictures are decoded.
    void cutWaitingPieces(double budgetMs, double budgetPixels, bool wait);
    /// Neither this layer nor a parent is hidden (a transition hides the scene it brings in at first).
    bool isShown() const;
    bool pickPiece();
    void dropPiece();
    /// The first other group one of whose markers overlaps a marker of the same edge number in `held`.
    int findJoin(int held) const;
    /// The picture is done: the hint and solved buttons and their captions dim.
    void dimDoneButtons();
    void joinInto(int layerIndex);
    void solveAtOnce();
    void openPreview();
    void closePreview();
    /// Touch reactions of the solved-picture stage's animals; true when one took the touch.
    bool animalsTouch();
    /// The scenery family: routine 1 to 7 of the scenery table.
    void Background_Animation(int routine);
    /// Loads the picture's animal (or its shadow) skeleton, scaled, set up and placed on the stage with
    /// "Idle" on track 0.
    engine::RefPtr<engine::SkeletonAnimation> stageAnimal(bool shadow, float scaleX, float scaleY,
                                                          bool withSkin, engine::Vec2 at, bool idleLoops);
    void animalReaction();
    void secondAnimalReaction();
    /// The shared reaction patterns; `second` picks the second animal's flag and reset.
    void tapPattern(bool second, float busy, const char* sound, const char* animation);
    void walkPattern(bool second, float busy, const char* animation, float pause);
    void sitSequence(bool second);
    void swingReaction();
    void camelWalkSounds(float gap);
    void setBusy(bool second, float busy);
    void refillIdle(engine::SkeletonAnimation* animal, engine::SkeletonAnimation* shadow, int busy);
    void queueIdlePair(engine::SkeletonAnimation* animal, engine::SkeletonAnimation* shadow,
                       const char* variant, const char* loop);
    void Bounce(engine::Node* node);
    void TouchOff() { setTouchEnabled(false); }
    int groupSize(int k) const { return int(m_pieceLayers[size_t(k)]->getChildrenCount()); }
    int restingZ(int k) const { return m_pieceCount - groupSize(k) + kPieceLayerZ; }
    static engine::Rect markerRect(engine::Node* marker);
    const engine::Touch* followedTouch(const std::vector<engine::Touch*>& touches) const;

    static constexpr int kPieceLayerZ = 19;

    engine::Vec2 m_touchPoint;
    engine::Vec2 m_previousTouchPoint;
    int m_dragging = 0;
    int m_selectedLayer = -1;
    int m_heldTouchId = -1;

    int m_pieceCount = 0;
    std::array<std::array<engine::Vec2, kMaxGrid + 1>, kMaxGrid + 1> m_target{};
    std::array<std::array<engine::Sprite*, kMaxGrid + 1>, kMaxGrid + 1> m_mask{};
    engine::Sprite* m_picture = nullptr;
    float m_offsetX = 0.f, m_offsetY = 0.f;
    std::array<std::array<JigsawSprite*, kMaxGrid + 1>, kMaxGrid + 1> m_piece{};
    std::vector<engine::Layer*> m_pieceLayers;
    engine::RefPtr<engine::RenderTexture> m_renderTexture;
    // Pieces made but not drawn yet: each mask and the target its piece shows.
    struct WaitingCut {
        engine::Sprite* mask;
        engine::RefPtr<engine::RenderTexture> target;
    };
    std::vector<WaitingCut> m_waitingCuts;

    std::vector<int> m_edgesA, m_edgesB;
    std::vector<int> m_heldTags, m_targetTags;

    bool m_done = false;
    bool m_previewOpen = false;
    bool m_cheerAllowed = false;
    int m_lastCheer = 0;

    engine::Sprite* m_frame = nullptr;
    engine::Sprite* m_cutFrame = nullptr;
    engine::Sprite* m_book = nullptr;
    engine::Sprite* m_leftFlower = nullptr;
    engine::Sprite* m_rightFlower = nullptr;
    engine::ParticleSystem* m_shineParticle = nullptr;
    engine::ParticleSystem* m_doneParticle = nullptr;
    std::array<engine::Sprite*, 5> m_button{};
    std::array<engine::Label*, 6> m_label{};
    engine::Sprite* m_previewPopup = nullptr;
    engine::Sprite* m_previewPicture = nullptr;
    engine::Layer* m_plateLayer = nullptr;
    engine::Sprite* m_leftRope = nullptr;
    engine::Sprite* m_rightRope = nullptr;
    engine::Sprite* m_board = nullptr;
    engine::Label* m_nameLabel = nullptr;
    engine::Sprite* m_menuButton = nullptr;

    // Solved-picture stage. The scene keeps its own reference to each of the four skeleton nodes.
    engine::Layer* Stage_Layer = nullptr;
    engine::RefPtr<engine::SkeletonAnimation> Animal_Node;
    engine::RefPtr<engine::SkeletonAnimation> Animal_Shadow_Node;
    engine::RefPtr<engine::SkeletonAnimation> Animal_2_Node;
    engine::RefPtr<engine::SkeletonAnimation> Animal_2_Shadow_Node;
    std::array<float, 25> Animal_Scale{};
    std::array<engine::Vec2, 100> Animal_Position{};
    int32_t Animal_Walk = 0;
    int32_t Animal_2_Walk = 0;
    // The scenery's nodes, by role; they belong to Stage_Layer.
    engine::Sprite* m_stageCover = nullptr;
    engine::Sprite* m_stageBackground = nullptr;
    engine::Sprite* m_stageSky = nullptr;
    engine::Sprite* m_stageFramed = nullptr;
    engine::RefPtr<engine::Animation> m_stageFrames;
    engine::RefPtr<engine::Action> m_stageFrameLoop;
    std::array<engine::Sprite*, 4> m_stageTree{};
    engine::Sprite* m_stageSand = nullptr;
    engine::Sprite* m_stageGrass = nullptr;
    engine::Sprite* m_stageBranch = nullptr;
    engine::Sprite* m_stageWall = nullptr;
    std::array<engine::ParticleSystem*, 2> m_stageLeaves{};
};
