// Textures of files decode on the worker pool into the decoded-image cache: sizes at once, pixels when
// needed, one decode per unchanged file across emptied texture caches, CPU copies (the cache's too) let
// go once uploaded and brought back for a new context, a texture still shown shared by the next scene,
// uploaded pictures kept within their budget, failures logged on the engine thread, and a waiting thread
// decoding what fits its wait itself.
#include "gl_fixture.h"
#include "log_counter.h"

#include "engine/image_cache.h"
#include "engine/sprite.h"
#include "engine/texture_cache.h"
#include "engine/worker_pool.h"

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <filesystem>
#include <fstream>
#include <map>
#include <memory>
#include <mutex>
#include <thread>

using namespace engine;
using testing_support::makeImage;

namespace {

Color4B gradient(int x, int y) {
    return {uint8_t(x * 9), uint8_t(y * 7), 77, uint8_t(x < 4 ? 0 : 160 + y)};
}

class ImageCacheTest : public testing_support::GLTest {
protected:
    void SetUp() override {
        GLTest::SetUp();
        ImageCache::shared().clear();
    }
    void TearDown() override {
        ImageCache::shared().clear();
        ImageCache::shared().setBudget(size_t(64) << 20);
        ImageCache::shared().setKeptBudget(size_t(16) << 20);
        GLTest::TearDown();
    }
    // Rewrites a file and moves its time on, as an edit would.
    void rewrite(const std::string& name, const Image& img) {
        m_assets.writePng(name, img);
        auto path = m_assets.path(name);
        std::filesystem::last_write_time(path,
                                         std::filesystem::last_write_time(path) + std::chrono::seconds(2));
    }
    static Image premultiplied(Image img) {
        img.premultiply();
        return img;
    }
    testing_support::AssetDir m_assets;
};

} // namespace

TEST_F(ImageCacheTest, SizeAtOnceAndThePixelsOfTheFileWhenAskedFor) {
    const Image img = makeImage(24, 18, gradient);
    m_assets.writePng("g.png", img);
    auto t = Texture2D::createWithFile("g.png");
    ASSERT_TRUE(t);
    EXPECT_EQ(t->getContentSize(), Size(24, 18));
    EXPECT_EQ(t->getImage().pixels(), premultiplied(img).pixels());
    EXPECT_FALSE(t->isLoading());
    EXPECT_EQ(t->getCoverage().visible, (TexelRect{3, 0, 24, 18}));
}

TEST_F(ImageCacheTest, AnEmptiedTextureCacheDecodesNothingAgainUntilTheFileChanges) {
    m_assets.writePng("g.png", makeImage(24, 18, gradient));
    auto* cache = TextureCache::getInstance();
    auto first = ImageCache::shared().request("g.png");
    ASSERT_TRUE(first);
    RefPtr<Texture2D> before(cache->addImage("g.png"));
    cache->removeAllTextures();
    RefPtr<Texture2D> again(cache->addImage("g.png"));
    EXPECT_EQ(before.get(), again.get()) << "still shown, so shared rather than made again";
    EXPECT_EQ(ImageCache::shared().request("g.png")->decode, first->decode) << "one decode for both";
    auto shown = Sprite::createWithTexture(again.get());
    shown->setPosition(40, 30);
    render(*shown); // uploaded: its pixels live on the GPU only

    const Image edited =
        makeImage(30, 10, [](int x, int y) { return Color4B(1, uint8_t(x), uint8_t(y), 255); });
    rewrite("g.png", edited);
    cache->removeAllTextures();
    Texture2D* fresh = cache->addImage("g.png");
    ASSERT_TRUE(fresh);
    EXPECT_EQ(fresh->getContentSize(), Size(30, 10));
    EXPECT_EQ(fresh->getImage().pixels(), edited.pixels());
    EXPECT_EQ(again->getImage().pixels(), premultiplied(makeImage(24, 18, gradient)).pixels())
        << "a texture keeps the picture it was made of";
}

TEST_F(ImageCacheTest, CopiesGoOnceUploadedAndComeBackForANewContext) {
    m_assets.writePng("g.png", makeImage(24, 18, gradient));
    auto s = Sprite::create("g.png");
    s->setPosition(40, 30);
    const Image drawn = render(*s);
    EXPECT_FALSE(s->getTexture()->hasCPUCopy());
    ImageCache::shared().clear(); // not even the cache has it: the file is read again
    EXPECT_EQ(s->getTexture()->getImage().pixels(), premultiplied(makeImage(24, 18, gradient)).pixels());

    // A lost context: a new renderer, the same frame.
    s_renderer.reset();
    s_renderer = std::make_unique<Renderer>();
    ASSERT_TRUE(s_renderer->isValid());
    ImageCache::shared().clear();
    EXPECT_EQ(render(*s).pixels(), drawn.pixels());
}

TEST_F(ImageCacheTest, AnUploadedPictureLivesOnTheGPUOnlyAndTheNextSceneSharesItsTexture) {
    m_assets.writePng("g.png", makeImage(24, 18, gradient));
    auto* cache = TextureCache::getInstance();
    auto s = Sprite::create("g.png");
    s->setPosition(40, 30);
    const Image drawn = render(*s);
    EXPECT_EQ(ImageCache::shared().bytes(), 0u) << "no CPU copy once uploaded, not even the cache's";

    // A replay: the texture cache is emptied while the old scene still shows the picture.
    cache->removeAllTextures();
    auto replay = Sprite::create("g.png");
    replay->setPosition(40, 30);
    EXPECT_EQ(replay->getTexture(), s->getTexture());
    EXPECT_EQ(ImageCache::shared().bytes(), 0u) << "nothing decoded again";
    EXPECT_EQ(render(*replay).pixels(), drawn.pixels());

    // Once nothing shows it, it stays uploaded within the budget of kept pictures (a screen shown again);
    // without that budget the file is decoded again, into a texture of its own.
    for (const size_t kept : {size_t(1) << 20, size_t(0)}) {
        ImageCache::shared().setKeptBudget(kept);
        const Texture2D* shown = replay->getTexture();
        s.reset();
        replay.reset();
        cache->removeAllTextures();
        replay = Sprite::create("g.png");
        replay->setPosition(40, 30);
        // (A texture let go may leave its address to the next one, so only the kept one is compared.)
        if (kept > 0) {
            EXPECT_EQ(replay->getTexture(), shown) << "kept";
        }
        EXPECT_EQ(ImageCache::shared().bytes() > 0, kept == 0) << kept << ": decoded again";
        EXPECT_EQ(render(*replay).pixels(), drawn.pixels()) << kept;
        EXPECT_EQ(ImageCache::shared().bytes(), 0u);
    }
}

TEST_F(ImageCacheTest, KeptPicturesNothingShowsGoOldestFirstBeyondTheirBudget) {
    auto* cache = TextureCache::getInstance();
    ImageCache::shared().setKeptBudget(40 << 10); // two of the three 16 KiB pictures
    std::map<std::string, const Texture2D*> uploaded;
    for (const char* name : {"a.png", "b.png", "c.png"}) {
        m_assets.writePng(name, makeImage(64, 64, gradient));
        auto s = Sprite::create(name);
        s->setPosition(40, 30);
        render(*s);
        uploaded[name] = s->getTexture();
        cache->removeAllTextures(); // the sprite goes here: nothing shows the picture any more
    }
    for (const std::string name : {"c.png", "b.png", "a.png"}) { // a was asked for longest ago
        const size_t decoding = ImageCache::shared().bytes();
        RefPtr<Texture2D> again(cache->addImage(name));
        if (name == "a.png") {
            EXPECT_GT(ImageCache::shared().bytes(), decoding) << "let go, so decoded again";
        } else {
            EXPECT_EQ(again.get(), uploaded[name]) << name << " kept";
            EXPECT_EQ(ImageCache::shared().bytes(), decoding) << name;
        }
    }
}

TEST_F(ImageCacheTest, ABrokenPictureBehindAGoodHeaderShowsNothingAndSaysSoOnTheEngineThread) {
    m_assets.writePng("good.png", makeImage(24, 18, gradient));
    std::filesystem::resize_file(m_assets.path("good.png"), 60); // the header stays, the pixels go
    const auto engineThread = std::this_thread::get_id();
    int lines = 0;
    bool elsewhere = false;
    const int sink = Log::addSink([&](LogLevel, std::string_view, std::string_view text) {
        if (text.find("good.png") == std::string_view::npos) return;
        ++lines;
        elsewhere |= std::this_thread::get_id() != engineThread;
    });
    auto s = Sprite::create("good.png");
    EXPECT_EQ(s->getContentSize(), Size(24, 18));
    s->setPosition(40, 30);
    const Image frame = render(*s, {0.2f, 0.4f, 0.6f, 1});
    Log::removeSink(sink);
    EXPECT_EQ(testing_support::pixelAt(frame, 40, kHeight - 30), Color4B(51, 102, 153, 255));
    EXPECT_GE(lines, 1);
    EXPECT_FALSE(elsewhere);
}

TEST_F(ImageCacheTest, ManyPicturesAtOnceAllArriveWhole) {
    std::vector<RefPtr<Texture2D>> textures;
    for (int i = 0; i < 24; ++i) {
        m_assets.writePng("p" + std::to_string(i) + ".png", makeImage(40 + i, 30, [i](int x, int y) {
                              return Color4B(uint8_t(i), uint8_t(x), uint8_t(y), 255);
                          }));
    }
    for (int i = 0; i < 24; ++i)
        textures.push_back(Texture2D::createWithFile("p" + std::to_string(i) + ".png"));
    for (int i = 0; i < 24; ++i) {
        const Image& img = textures[size_t(i)]->getImage();
        ASSERT_EQ(img.width(), 40 + i);
        EXPECT_EQ(img.pixels()[(size_t(29) * size_t(40 + i) + 39) * 4 + 0], uint8_t(i));
        EXPECT_TRUE(textures[size_t(i)]->getCoverage().opaque);
    }
}

TEST_F(ImageCacheTest, AThreadThatWaitsDecodesWhatFitsItsWaitOldestFirstAndLeavesTheRestToTheWorkers) {
    m_assets.writePng("large.png", makeImage(600, 480, gradient));
    m_assets.writePng("small1.png", makeImage(40, 30, gradient));
    m_assets.writePng("small2.png", makeImage(30, 40, gradient));
    // Every worker held, so that only this thread can take the decodes up. The workers' state is shared,
    // not on this stack: a failed check returns before they have woken.
    struct Hold {
        std::mutex mutex;
        std::condition_variable cv;
        bool released = false;
        std::atomic<unsigned> held{0};
        void release() {
            {
                std::lock_guard lock(mutex);
                released = true;
            }
            cv.notify_all();
        }
    };
    auto hold = std::make_shared<Hold>();
    struct Releaser {
        std::shared_ptr<Hold> hold;
        ~Releaser() { hold->release(); }
    } releaser{hold};
    WorkerPool& pool = WorkerPool::shared();
    // Threads start on demand, only while the queue is longer than the threads there are: once the first
    // holds block, later ones could sit in the queue with no thread left to take them.
    pool.startAll();
    for (unsigned i = 0; i < pool.workers(); ++i)
        pool.post([hold] {
            ++hold->held;
            std::unique_lock lock(hold->mutex);
            hold->cv.wait(lock, [&] { return hold->released; });
        });
    while (hold->held < pool.workers())
        std::this_thread::yield();

    auto large = Texture2D::createWithFile("large.png");
    auto small1 = Texture2D::createWithFile("small1.png");
    auto small2 = Texture2D::createWithFile("small2.png");
    ASSERT_TRUE(large && small1 && small2);
    // A wait as long as a 100 x 100 picture takes (at the pace so far, which each decode moves): small
    // pictures an earlier test left undecoded may come first, then these two, oldest first, and never the
    // large one.
    auto wait = [] { return ImageDecode::expectedMs(100 * 100); };
    EXPECT_GT(ImageDecode::expectedMs(600 * 480), 20 * wait());
    EXPECT_FALSE(ImageDecode::runOneWithin(0));
    EXPECT_TRUE(small1->isLoading());
    while (small1->isLoading())
        ASSERT_TRUE(ImageDecode::runOneWithin(wait()));
    EXPECT_TRUE(small2->isLoading());
    while (small2->isLoading())
        ASSERT_TRUE(ImageDecode::runOneWithin(wait()));
    while (ImageDecode::runOneWithin(wait())) {
    }
    EXPECT_TRUE(large->isLoading()) << "a picture that would outlast the wait is left to the workers";
    EXPECT_EQ(small1->getImage().pixels(), premultiplied(makeImage(40, 30, gradient)).pixels());

    hold->release();
    EXPECT_EQ(large->getImage().pixels(), premultiplied(makeImage(600, 480, gradient)).pixels());
}

TEST_F(ImageCacheTest, TheBudgetDropsTheLeastRecentlyAskedFor) {
    for (const char* name : {"a.png", "b.png", "c.png"})
        m_assets.writePng(name, makeImage(64, 64, gradient)); // 16 KiB each, decoded
    ImageCache::shared().setBudget(40 << 10);
    auto a = ImageCache::shared().request("a.png");
    auto b = ImageCache::shared().request("b.png");
    ImageCache::shared().request("a.png");
    ImageCache::shared().request("c.png"); // b goes
    EXPECT_EQ(ImageCache::shared().size(), 2u);
    EXPECT_EQ(ImageCache::shared().request("a.png")->decode, a->decode);
    EXPECT_NE(ImageCache::shared().request("b.png")->decode, b->decode);
}

TEST(LogCapture, LinesOfAWorkerAreWrittenByTheThreadThatReplaysThem) {
    std::vector<std::thread::id> seenOn;
    const int sink = Log::addSink([&](LogLevel, std::string_view tag, std::string_view) {
        if (tag == "worker") seenOn.push_back(std::this_thread::get_id());
    });
    std::vector<Log::Capture::Line> lines;
    std::thread([&] {
        Log::Capture capture;
        ENGINE_LOGW("worker", "one");
        ENGINE_LOGE("worker", "two");
        lines = capture.take();
    }).join();
    EXPECT_TRUE(seenOn.empty());
    ASSERT_EQ(lines.size(), 2u);
    EXPECT_EQ(lines[1].text, "two");
    Log::Capture::replay(lines);
    Log::removeSink(sink);
    EXPECT_EQ(seenOn, std::vector<std::thread::id>(2, std::this_thread::get_id()));
}
