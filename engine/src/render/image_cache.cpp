// The decoded-image cache and its decodes on the worker pool.
#include "engine/image_cache.h"

#include "engine/file_utils.h"
#include "engine/worker_pool.h"

#include <algorithm>
#include <filesystem>

namespace fs = std::filesystem;

namespace engine {

namespace {
constexpr const char* kTag = "image";
} // namespace

// Decodes -------------------------------------------------------------------------------------------

void ImageDecode::run() {
    {
        std::lock_guard lock(m_mutex);
        if (m_started) return;
        m_started = true;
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
    {
        std::lock_guard lock(m_mutex);
        m_result = std::move(result);
        m_log = std::move(lines);
        m_finished = true;
    }
    m_done.notify_all();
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
    static ImageCache cache;
    return cache;
}

std::optional<ImageCache::Request> ImageCache::request(const std::string& name) {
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
        const bool failed = e.decode->isDone() && !e.decode->wait();
        if (current && !failed) {
            e.lastUse = ++m_clock;
            return Request{e.width, e.height, e.decode};
        }
        m_entries.erase(it);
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
    auto decode = std::make_shared<ImageDecode>(name, std::move(*bytes));
    m_entries[path] = Entry{decode, stamp, fileSize, w, h, ++m_clock};
    WorkerPool::shared().post([decode] { decode->run(); });
    trim();
    return Request{w, h, decode};
}

void ImageCache::clear() {
    m_entries.clear();
}

void ImageCache::setBudget(size_t bytes) {
    m_budget = bytes;
    trim();
}

size_t ImageCache::bytes() const {
    size_t total = 0;
    for (const auto& [path, e] : m_entries)
        total += size_t(e.width) * size_t(e.height) * 4;
    return total;
}

void ImageCache::trim() {
    // Counted from the headers, so that decodes still running count too.
    size_t total = bytes();
    while (total > m_budget && !m_entries.empty()) {
        auto oldest = std::min_element(m_entries.begin(), m_entries.end(), [](const auto& a, const auto& b) {
            return a.second.lastUse < b.second.lastUse;
        });
        total -= size_t(oldest->second.width) * size_t(oldest->second.height) * 4;
        m_entries.erase(oldest);
    }
}

} // namespace engine
