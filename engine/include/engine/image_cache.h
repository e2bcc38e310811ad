// Decoded pictures by asset file, below the texture cache: a picture is decoded once on the worker pool
// and kept (within a memory budget) until a texture has uploaded it, while its file stays the same. Once
// uploaded the pixels live only on the GPU: the cache remembers the texture instead, so that a screen
// built again while the old one still shows it (a replay, which empties the texture cache as it starts)
// shares that texture and neither decodes nor uploads again. Uploaded pictures that nothing shows any
// more are kept too, within a small budget of their own (the home screen and the picker, shown again and
// again, neither decode nor upload on each visit). A picture whose texture has gone, or whose GL context
// was lost, is decoded again from its file.
//
// Use from the engine thread only; the decoding itself runs on the workers.
#pragma once

#include "engine/image.h"
#include "engine/log.h"
#include "engine/ref.h"
#include "engine/texture_coverage.h"

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

namespace engine {

class Texture2D;

/// A picture as textures want it: premultiplied RGBA and what of it can show.
struct DecodedImage {
    Image image;
    TextureCoverage coverage;
};

/// One decode of one file, queued on the worker pool. Whoever needs the pixels first waits; if no worker
/// has started it yet, the waiting thread decodes it itself instead of idling.
class ImageDecode {
public:
    /// The file's name (for log lines), its bytes, which the decode frees once it has run, and the
    /// picture's size in pixels from its header (what the decode is expected to take follows from it).
    ImageDecode(std::string name, std::vector<uint8_t> bytes, size_t pixels = 0)
        : m_name(std::move(name)), m_bytes(std::move(bytes)), m_pixels(pixels) {}
    /// Decodes now unless a thread already did or does.
    void run();
    /// The picture, waiting for it when needed; null (the lines were written here) when it cannot load.
    std::shared_ptr<const DecodedImage> wait();
    bool isDone() const;
    /// Whether a thread has taken it up (a worker, or one that waited for it).
    bool isStarted() const;
    const std::string& name() const { return m_name; }
    /// About how long until it is done, in ms, from its size and how fast decodes have gone so far.
    double remainingMs() const;

    /// How many decodes have finished so far, in any thread.
    static uint64_t finishedCount();
    /// Blocks until more than `seen` decodes have finished (or a short while has passed, so that a
    /// caller polling something else is never stuck).
    static void waitForAnotherThan(uint64_t seen);
    /// About how long a decode of a picture of this many pixels takes here, in ms (decodes so far, on
    /// any thread, give the pace).
    static double expectedMs(size_t pixels);
    /// Runs here, now, the oldest decode no thread has taken up yet that should take at most `ms`;
    /// false when there is none. For a thread that would otherwise sit waiting for a decode running
    /// elsewhere: with few workers (a device of two cores has one) the pictures come in at twice the
    /// pace, and what it takes up is done before the picture it waits for would have been.
    static bool runOneWithin(double ms);

private:
    std::string m_name;
    std::vector<uint8_t> m_bytes;
    size_t m_pixels = 0;
    mutable std::mutex m_mutex;
    std::chrono::steady_clock::time_point m_startedAt;
    std::condition_variable m_done;
    bool m_started = false, m_finished = false, m_reported = false;
    std::shared_ptr<const DecodedImage> m_result;
    std::vector<Log::Capture::Line> m_log;
};

class ImageCache {
public:
    static ImageCache& shared();

    /// What a texture gets at once: the picture's size from the file's header, and either its decode or
    /// the live texture that already shows the unchanged file.
    struct Request {
        int width = 0, height = 0;
        std::shared_ptr<ImageDecode> decode;
        Texture2D* live = nullptr;
        std::string path; // the full path, the entry's key
    };
    /// Starts decoding an asset PNG on the worker pool, unless the cache holds it and the file has not
    /// changed since. With `shareLive`, a texture that shows the unchanged file is given instead of a
    /// decode. Nothing (and the decoder's log line naming the file) when the file is missing or its header
    /// is not a readable PNG's; a file that fails further in shows nothing once waited for.
    std::optional<Request> request(const std::string& name, bool shareLive = false);

    /// Texture code: `texture` shows the picture of the entry at `path` (a later request may share it).
    void attach(const std::string& path, Texture2D* texture);
    /// Texture code: `texture` uploaded its picture; the decoded pixels need not stay, the texture may.
    void uploaded(Texture2D* texture);
    /// Texture code: `texture` goes, or no longer shows its file's picture.
    void detach(const Texture2D* texture);

    /// Forgets every picture (textures keep those they hold), the kept textures too.
    void clear();
    /// Uploaded pictures no node shows are kept up to this many bytes (their GPU size), the least
    /// recently asked for going first. 16 MiB by default; 0 keeps none.
    void setKeptBudget(size_t bytes);
    size_t getKeptBudget() const { return m_keptBudget; }
    /// Bytes of the kept textures that nothing else holds now.
    size_t keptBytes() const;
    /// Pictures beyond this many bytes are dropped, least recently asked for first. 64 MiB by default.
    void setBudget(size_t bytes);
    size_t getBudget() const { return m_budget; }
    /// Bytes of the decoded pictures held (decodes still running count by their header's size).
    size_t bytes() const;
    size_t size() const { return m_entries.size(); }
    /// Render code: a texture of `bytes` went (memory is handed back after a scene's worth).
    void released(size_t bytes);

private:
    ImageCache();
    void trim();
    // Lets the oldest unused kept textures go beyond the kept budget; never `except` (being handed out).
    void trimKept(const Texture2D* except);
    // Kept textures are let go only from here: a texture that goes tells the cache (detach), which must
    // not then be in the middle of changing its entries.
    void releaseDropped();
    struct Entry {
        std::shared_ptr<ImageDecode> decode; // null once uploaded, or dropped by the budget
        int64_t mtime = 0;
        uintmax_t fileSize = 0;
        int width = 0, height = 0;
        uint64_t lastUse = 0;
        Texture2D* texture = nullptr; // the live texture made of it (it detaches as it goes)
        RefPtr<Texture2D> kept;       // the same, held by the cache once uploaded
    };
    std::map<std::string, Entry> m_entries;   // by full path
    std::vector<RefPtr<Texture2D>> m_dropped; // kept textures to let go (see releaseDropped)
    size_t m_budget = size_t(64) << 20;
    size_t m_keptBudget = size_t(16) << 20;
    uint64_t m_clock = 0;
    [[maybe_unused]] size_t m_releasedSinceTrim = 0; // glibc only
};

} // namespace engine
