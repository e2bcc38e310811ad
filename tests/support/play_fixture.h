// A play scene on the virtual clock with the generated asset pack, the silent audio back-end, the event
// trace in memory and the log captured; touches are injected in design units.
#pragma once

#include "GameState.h"
#include "MultiLanguage.h"
#include "play/RND.h"

#include "drag_plan.h"
#include "engine_fixture.h"
#include "game_world.h"

#include <nlohmann/json.hpp>

#include <functional>
#include <string>
#include <vector>

namespace play_test {

using engine::Vec2;

struct Effect {
    std::string op, file;
    unsigned id = 0;
    double t = 0;
};

class PlayTest : public testing_support::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        m_world.open("play", 1);
        engine::Trace::openMemory();
        engine::Trace::clearEvents();
        m_sink = engine::Log::addSink([this](engine::LogLevel, std::string_view tag, std::string_view text) {
            m_log.push_back(std::string(tag) + ": " + std::string(text));
        });
    }
    void TearDown() override {
        engine::Log::removeSink(m_sink);
        engine::Trace::close();
        EngineTest::TearDown();
        m_world.release();
        m_world.close();
    }

    /// Runs a new play scene of `view` at rows x columns; returns its layer.
    RND* start(int view = 1, int rows = 2, int columns = 2) {
        CurrentView = view;
        puzzle_2_2_row = rows;
        puzzle_2_2_column = columns;
        auto scene = RND::scene();
        auto* d = engine::Director::getInstance();
        if (d->getRunningScene()) {
            d->replaceScene(scene);
            step(); // the new scene takes over at the start of the next frame
        } else {
            d->runWithScene(scene);
        }
        return play();
    }
    /// A play scene of `view` solved by its solved button and run until its stage is built (at
    /// m_stageAt); touch comes back 2.2 s later (5.5 s after the button).
    RND* stage(int view) {
        RND* r = start(view);
        runUntil(engine::Director::getInstance()->getTotalTime() + 3.1); // touch comes on after 3 s
        tap({75, 675});
        while (!r->getStageLayer())
            step();
        m_stageAt = engine::Director::getInstance()->getTotalTime();
        return r;
    }
    void untilStageTouch() { runUntil(m_stageAt + 2.3); }
    /// The middle of a node's bounding box, for a tap.
    static Vec2 middle(engine::Node* n) {
        const engine::Rect b = n->getBoundingBox();
        return {b.getMidX(), b.getMidY()};
    }

    /// The running play layer, if the running scene is one.
    static RND* play() {
        auto* s = engine::Director::getInstance()->getRunningScene();
        return s ? dynamic_cast<RND*>(s->getMainLayer()) : nullptr;
    }
    static std::string runningName() {
        auto* s = engine::Director::getInstance()->getRunningScene();
        if (!s) return "";
        if (auto* l = s->getMainLayer()) return std::string(l->getClassName());
        return std::string(s->getClassName());
    }

    /// Where the centre of cell (row, column)'s piece is on screen now.
    static Vec2 pieceCentre(RND* r, int row, int column) {
        auto* piece = r->getPiece(row, column);
        return piece->getParent()->convertToWorldSpace(piece->getPosition());
    }
    /// Index of the piece layer holding cell (row, column).
    static int layerOf(RND* r, int row, int column) {
        auto* parent = r->getPiece(row, column)->getParent();
        for (int k = 0; k < r->getPieceCount(); ++k)
            if (r->getPieceLayer(k) == parent) return k;
        return -1;
    }

    /// One drag of a scripted solve: piece layer `layer`, grabbed at `from`, moved by `by` onto `target`.
    struct SolvingDrag {
        int layer, target;
        Vec2 from, by;
    };
    /// Solves the puzzle by drags, at most 40 turns: the group holding the top-left piece goes onto the
    /// next cell's piece it has not joined yet, a little off so that their edges meet. `drag` gives the
    /// input of one drag and runs the frames after it; the next drag is planned on the frame it ran last.
    static void dragUntilSolved(RND* r, const std::function<void(const SolvingDrag&)>& drag) {
        int cell = 1, guard = 0;
        while (!r->isDone() && guard++ < 40 && cell < r->getPieceCount()) {
            const int row = cell / No_Of_Columns + 1, col = cell % No_Of_Columns + 1;
            const int k = layerOf(r, 1, 1), j = layerOf(r, row, col);
            if (k == j) {
                ++cell;
                continue;
            }
            const Vec2 delta =
                r->getPieceLayer(j)->getPosition() - r->getPieceLayer(k)->getPosition() + Vec2(3, -2);
            const auto move = planDrag(r, k, delta);
            ASSERT_TRUE(move.has_value()) << "no grab for layer " << k;
            drag({k, j, move->first, move->second});
            if (::testing::Test::HasFatalFailure()) return;
        }
    }

    static std::vector<Effect> effects(const std::string& op = "") {
        std::vector<Effect> out;
        for (const auto& e : engine::Trace::events()) {
            if (e.value("kind", "") != "effect") continue;
            Effect f{e.value("op", ""), e.value("file", ""), e.value("id", 0u), e.value("t", 0.0)};
            if (op.empty() || f.op == op) out.push_back(f);
        }
        return out;
    }
    static std::vector<Effect> played(const std::string& file) {
        std::vector<Effect> out;
        for (auto& e : effects("play"))
            if (e.file == file) out.push_back(e);
        return out;
    }
    static void clearTrace() { engine::Trace::clearEvents(); }

    std::vector<std::string> m_log;
    testing_support::GameWorld m_world;
    double m_stageAt = 0;
    int m_sink = 0;
};

} // namespace play_test
