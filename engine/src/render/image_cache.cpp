// The decoded-image cache and its decodes on the worker pool.
#include "engine/image_cache.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/texture.h"
#include "engine/worker_pool.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <deque>
#include <filesystem>

// glibc's allocator only: a sanitizer's allocator has no arenas to tune or trim.
#if defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JIGSAW_SANITIZED_HEAP 1
#endif
#endif
#if defined(__SANITIZE_ADDRESS__)
#define JIGSAW_SANITIZED_HEAP 1
#endif
#if defined(__GLIBC__) && !defined(JIGSAW_SANITIZED_HEAP)
#define JIGSAW_TUNE_GLIBC_HEAP 1
#include <malloc.h>
#endif

namespace fs = std::filesystem;

namespace engine {

namespace {
constexpr const char* kTag = "image";
#if JIGSAW_TUNE_GLIBC_HEAP
constexpr int kMmapThreshold = 256 << 10;
constexpr size_t kTrimAfterBytes = size_t(8) << 20;
#endif
} // namespace

// Decodes -------------------------------------------------------------------------------------------

namespace {
// Every finished decode, for a thread that waits for one of them while it has other work to do.
struct Finished {
    std::mutex mutex;
    std::condition_variable cv;
    uint64_t count = 0;
};
Finished& finished() {
    static auto* f = new Finished(); // never destroyed: workers may finish during static destruction
    return *f;
}
constexpr auto kLongestQuietWait = std::chrono::milliseconds(5);

// Decodes not taken up yet, in the order they were asked for. A worker takes the oldest: what a scene
// asks for first (the cut's picture and masks) it needs first. A thread that waits for a picture takes up
// one meanwhile that should be done before it (see ImageDecode::runOneWithin).
struct Waiting {
    struct Decode {
        size_t pixels;
        std::shared_ptr<ImageDecode> decode;
    };
    std::mutex mutex;
    std::deque<Decode> queue;
};
Waiting& waiting() {
    static auto* w = new Waiting(); // never destroyed, like the pool that takes from it
    return *w;
}

// The pace of the decodes so far: pixels and nanoseconds, summed over every finished one.
std::atomic<uint64_t> s_decodedPixels{0}, s_decodeNs{0};
// Before any decode has finished: about what this machine does with the pack's pictures.
constexpr double kFirstPixelsPerMs = 100000;

// The oldest waiting decode of at most `maxPixels`, taken off the queue; null when there is none. Those a
// waiting thread ran itself go on the way: they would only keep their pixels alive here.
std::shared_ptr<ImageDecode> takeWaiting(size_t maxPixels) {
    Waiting& w = waiting();
    std::lock_guard lock(w.mutex);
    for (auto it = w.queue.begin(); it != w.queue.end();) {
        if (it->decode->isStarted()) {
            it = w.queue.erase(it);
        } else if (it->pixels <= maxPixels) {
            auto d = std::move(it->decode);
            w.queue.erase(it);
            return d;
        } else {
            ++it;
        }
    }
    return nullptr;
}

void queueDecode(std::shared_ptr<ImageDecode> decode, size_t pixels) {
    {
        Waiting& w = waiting();
        std::lock_guard lock(w.mutex);
        w.queue.push_back({pixels, std::move(decode)});
    }
    // One task for each decode queued, so every one is taken; when a waiting thread took one meanwhile,
    // the last task finds the queue empty and returns at once.
    WorkerPool::shared().post([] {
        if (auto d = takeWaiting(SIZE_MAX)) d->run();
    });
}
} // namespace

uint64_t ImageDecode::finishedCount() {
    std::lock_guard lock(finished().mutex);
    return finished().count;
}

void ImageDecode::waitForAnotherThan(uint64_t seen) {
    Finished& f = finished();
    std::unique_lock lock(f.mutex);
    f.cv.wait_for(lock, kLongestQuietWait, [&] { return f.count > seen; });
}

double ImageDecode::expectedMs(size_t pixels) {
    const uint64_t ns = s_decodeNs.load(std::memory_order_relaxed);
    const uint64_t done = s_decodedPixels.load(std::memory_order_relaxed);
    const double perMs = ns > 0 && done > 0 ? double(done) / (double(ns) / 1e6) : kFirstPixelsPerMs;
    return double(pixels) / perMs;
}

double ImageDecode::remainingMs() const {
    std::lock_guard lock(m_mutex);
    if (m_finished) return 0;
    const double all = expectedMs(m_pixels);
    if (!m_started) return all;
    const double gone =
        std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - m_startedAt).count();
    return std::max(0.0, all - gone);
}

bool ImageDecode::runOneWithin(double ms) {
    if (!(ms > 0)) return false;
    // The largest picture that fits the time at the pace so far.
    const double pixels = ms / expectedMs(1);
    auto d = takeWaiting(pixels >= 1e15 ? SIZE_MAX : size_t(pixels));
    if (!d) return false;
    d->run();
    return true;
}

bool ImageDecode::isStarted() const {
    std::lock_guard lock(m_mutex);
    return m_started;
}

void ImageDecode::run() {
    {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
        m_startedAt = std::chrono::steady_clock::now();
    }
    std::shared_ptr<DecodedImage> result;
    std::vector<Log::Capture::Line> lines;
    {
        Log::Capture capture; // this may run on a worker: its lines are written by whoever waits
        auto d = std::make_shared<DecodedImage>();
        if (d->image.loadPng(m_bytes.data(), m_bytes.size(), m_name)) {
            d->image.premultiply();
            d->coverage = TextureCoverage::analyse(d->image);
            result = std::move(d);
        }
        std::vector<uint8_t>().swap(m_bytes);
        lines = capture.take();
    }
    if (m_pixels > 0) {
        const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(
            std::chrono::steady_clock::now() - m_startedAt);
        s_decodedPixels += m_pixels;
        s_decodeNs += uint64_t(std::max<int64_t>(1, ns.count()));
    }
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_log = std::move(lines);
        m_finished = true;
    }
    m_done.notify_all();
    {
        std::lock_guard lock(finished().mutex);
        ++finished().count;
    }
    finished().cv.notify_all();
}

std::shared_ptr<const DecodedImage> ImageDecode::wait() {
    run();
    std::vector<Log::Capture::Line> lines;
    std::shared_ptr<const DecodedImage> result;
    {
        std::unique_lock lock(m_mutex);
        m_done.wait(lock, [this] { return m_finished; });
        if (!m_reported) {
            m_reported = true;
            lines = m_log;
        }
        result = m_result;
    }
    Log::Capture::replay(lines);
    return result;
}

bool ImageDecode::isDone() const {
    std::lock_guard lock(m_mutex);
    return m_finished;
}

// The cache -----------------------------------------------------------------------------------------

ImageCache& ImageCache::shared() {
    // Never destroyed: textures cached until exit still report to it as they go.
    static ImageCache* cache = [] {
        auto* c = new ImageCache();
        // A reset (tests, shutdown) leaves no kept texture behind.
        Director::getInstance()->addResetHook([c] {
            for (auto& [path, e] : c->m_entries)
                if (e.kept) c->m_dropped.push_back(std::move(e.kept));
            c->releaseDropped();
        });
        return c;
    }();
    return *cache;
}

ImageCache::ImageCache() {
#if JIGSAW_TUNE_GLIBC_HEAP
    // Pictures, file bytes and vertex arrays come and go by megabytes with every scene. glibc raises its
    // mmap threshold after each such buffer is freed and then serves the next ones from the heap, where
    // they fragment it and the peak grows scene after scene; a fixed threshold keeps them in mappings
    // of their own, handed back to the system the moment they are freed.
    mallopt(M_MMAP_THRESHOLD, kMmapThreshold);
#endif
}

void ImageCache::released(size_t bytes) {
#if JIGSAW_TUNE_GLIBC_HEAP
    // Once a scene's worth of pictures has gone, hand the heap's free pages back, off the engine thread.
    m_releasedSinceTrim += bytes;
    if (m_releasedSinceTrim < kTrimAfterBytes) return;
    m_releasedSinceTrim = 0;
    WorkerPool::shared().post([] { malloc_trim(0); });
#else
    (void)bytes;
#endif
}

std::optional<ImageCache::Request> ImageCache::request(const std::string& name, bool shareLive) {
    releaseDropped();
    auto* files = FileUtils::getInstance();
    const std::string path = files->fullPathForFilename(name); // logs a missing file
    if (path.empty()) {
        ENGINE_LOGE(kTag, "%s: cannot load image", name.c_str());
        return std::nullopt;
    }
    std::error_code ec;
    const auto mtime = fs::last_write_time(path, ec);
    const int64_t stamp = ec ? 0 : int64_t(mtime.time_since_epoch().count());
    const uintmax_t fileSize = fs::file_size(path, ec);
    auto it = m_entries.find(path);
    if (it != m_entries.end()) {
        Entry& e = it->second;
        const bool current = e.mtime == stamp && e.fileSize == fileSize;
        // A picture that could not load is tried again, so its failure is reported again.
        const bool failed = e.decode && e.decode->isDone() && !e.decode->wait();
        if (current && !failed) {
            e.lastUse = ++m_clock;
            if (shareLive && e.texture) {
                Texture2D* live = e.texture;
                trimKept(live);
                return Request{e.width, e.height, nullptr, live, path};
            }
            if (e.decode) return Request{e.width, e.height, e.decode, nullptr, path};
            // Its pixels went up with a texture (or the budget dropped them): decoded again below.
        } else {
            if (e.kept) m_dropped.push_back(std::move(e.kept)); // a changed file: its old picture goes
            m_entries.erase(it);
            it = m_entries.end();
        }
    }
    auto bytes = files->getDataFromFile(name);
    if (!bytes) {
        ENGINE_LOGE(kTag, "%s: cannot load image", name.c_str());
        return std::nullopt;
    }
    // The size comes from the header now; the pixels follow on a worker.
    const auto size = Image::readPngSize(bytes->data(), bytes->size(), name);
    if (!size) return std::nullopt;
    const int w = size->width, h = size->height;
    auto decode = std::make_shared<ImageDecode>(name, std::move(*bytes), size_t(w) * size_t(h));
    if (it != m_entries.end()) {
        Entry& e = it->second;
        e.decode = decode;
        e.width = w;
        e.height = h;
    } else {
        m_entries[path] = Entry{decode, stamp, fileSize, w, h, ++m_clock, nullptr, nullptr};
    }
    queueDecode(decode, size_t(w) * size_t(h));
    trim();
    trimKept(nullptr);
    return Request{w, h, decode, nullptr, path};
}

void ImageCache::attach(const std::string& path, Texture2D* texture) {
    if (auto it = m_entries.find(path); it != m_entries.end()) it->second.texture = texture;
}

void ImageCache::uploaded(Texture2D* texture) {
    for (auto& [path, e] : m_entries)
        if (e.texture == texture) {
            e.decode.reset();
            if (m_keptBudget > 0) e.kept = RefPtr(texture);
        }
    trimKept(texture);
}

void ImageCache::detach(const Texture2D* texture) {
    for (auto it = m_entries.begin(); it != m_entries.end();) {
        if (it->second.texture == texture) {
            it->second.texture = nullptr;
            // It no longer shows the file (its pixels were replaced): let go later, not while it works.
            if (it->second.kept) m_dropped.push_back(std::move(it->second.kept));
            // Neither pixels nor a texture: nothing left worth remembering.
            if (!it->second.decode) {
                it = m_entries.erase(it);
                continue;
            }
        }
        ++it;
    }
}

void ImageCache::clear() {
    for (auto& [path, e] : m_entries)
        if (e.kept) m_dropped.push_back(std::move(e.kept));
    m_entries.clear();
    releaseDropped();
}

void ImageCache::setKeptBudget(size_t bytes) {
    m_keptBudget = bytes;
    if (bytes == 0) {
        // None kept: not even those still shown stay once nothing shows them.
        for (auto& [path, e] : m_entries)
            if (e.kept) m_dropped.push_back(std::move(e.kept));
    }
    trimKept(nullptr);
    releaseDropped();
}

size_t ImageCache::keptBytes() const {
    size_t total = 0;
    for (const auto& [path, e] : m_entries)
        if (e.kept && e.kept->getReferenceCount() == 1) total += size_t(e.width) * size_t(e.height) * 4;
    return total;
}

void ImageCache::trimKept(const Texture2D* except) {
    // Only what nothing else holds counts: a kept texture a scene still shows costs nothing extra.
    size_t total = keptBytes();
    while (total > m_keptBudget) {
        Entry* oldest = nullptr;
        for (auto& [path, e] : m_entries)
            if (e.kept && e.kept.get() != except && e.kept->getReferenceCount() == 1 &&
                (!oldest || e.lastUse < oldest->lastUse))
                oldest = &e;
        if (!oldest) break;
        total -= size_t(oldest->width) * size_t(oldest->height) * 4;
        m_dropped.push_back(std::move(oldest->kept));
    }
}

void ImageCache::releaseDropped() {
    // Each texture that goes detaches, which may erase its entry, and may queue more: taken out first.
    while (!m_dropped.empty()) {
        std::vector<RefPtr<Texture2D>> dropped;
        dropped.swap(m_dropped);
        dropped.clear();
    }
}

void ImageCache::setBudget(size_t bytes) {
    m_budget = bytes;
    trim();
}

size_t ImageCache::bytes() const {
    size_t total = 0;
    for (const auto& [path, e] : m_entries)
        if (e.decode) total += size_t(e.width) * size_t(e.height) * 4;
    return total;
}

void ImageCache::trim() {
    // Counted from the headers, so that decodes still running count too. Only pixels are dropped: an
    // entry whose texture lives stays, so that the texture can still be shared.
    size_t total = bytes();
    while (total > m_budget) {
        auto oldest = m_entries.end();
        for (auto it = m_entries.begin(); it != m_entries.end(); ++it)
            if (it->second.decode &&
                (oldest == m_entries.end() || it->second.lastUse < oldest->second.lastUse))
                oldest = it;
        if (oldest == m_entries.end()) break;
        total -= size_t(oldest->second.width) * size_t(oldest->second.height) * 4;
        if (oldest->second.texture)
            oldest->second.decode.reset();
        else
            m_entries.erase(oldest);
    }
}

} // namespace engine
