// The settings store: a map of JSON scalars mirrored to "UserDefault.json".
//
// Saving never leaves a half-written file under the real name: the text goes to a temporary file in the
// same folder, is fsynced, and is renamed over the old file (then the folder is fsynced so the rename
// itself survives a power cut). A file that does not parse is renamed aside, never overwritten.
//
// Another writer (the host layer, a second game) shares the file: reload, change and rename happen under
// an advisory write lock on "UserDefault.json.lock", so neither undoes the other's save. The lock is an
// open-file-description lock: it also excludes the host's fcntl lock (Java's FileChannel.lock) when the
// host and the game share one process.
#include "engine/user_default.h"

#include "float_text.h"
#include "settings_file.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/safe_write.h"
#include "engine/trace.h"

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cmath>
#include <condition_variable>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <memory>
#include <mutex>
#include <set>
#include <thread>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace engine {

namespace {
constexpr const char* kFileName = "UserDefault.json";
constexpr const char* kLockSuffix = ".lock";
// A settings file is a few hundred bytes; anything this large is not one of ours. Saves keep to the same
// bound, so the store never writes a file it would refuse to read.
constexpr off_t kMaxFileBytes = 16 * 1024 * 1024;

// Emscripten's headers name F_OFD_SETLK, but its file system answers only F_SETLK (one process: the page).
#if defined(F_OFD_SETLK) && !defined(__EMSCRIPTEN__)
constexpr int kLockTry = F_OFD_SETLK;
constexpr int kLockWait = F_OFD_SETLKW;
#else
constexpr int kLockWait = F_SETLKW;
constexpr int kLockTry = F_SETLK; // no open-file-description locks (the browser's file system)
#endif
// How long a save waits for another writer's lock before it keeps its change for the next save.
constexpr int kLockWaitMs = 2000;

std::unique_ptr<UserDefault>& instance() {
    static std::unique_ptr<UserDefault> p;
    return p;
}

// What identifies one saved version of the file: a rename gives a new inode, an in-place write a new
// size or time.
struct Stamp {
    bool exists = false;
    dev_t dev = 0;
    ino_t ino = 0;
    off_t size = 0;
    long long mtimeNs = 0;
    long long ctimeNs = 0;
    bool operator==(const Stamp&) const = default;
};

Stamp stampOf(const struct stat& st) {
    return {true,
            st.st_dev,
            st.st_ino,
            st.st_size,
            (long long)st.st_mtim.tv_sec * 1000000000LL + st.st_mtim.tv_nsec,
            (long long)st.st_ctim.tv_sec * 1000000000LL + st.st_ctim.tv_nsec};
}

Stamp stampOfPath(const std::string& path) {
    struct stat st;
    if (::stat(path.c_str(), &st) != 0) return {};
    return stampOf(st);
}

std::optional<double> numberFromText(const std::string& s) {
    return parseDoubleText(s);
}

int clampToInt(double d) {
    if (std::isnan(d)) return 0;
    if (d >= double(INT_MAX)) return INT_MAX;
    if (d <= double(INT_MIN)) return INT_MIN;
    return int(d); // towards zero
}
} // namespace

struct UserDefault::Impl {
    std::string path;
    SettingsMap values;
    std::set<std::string> unsaved; // keys set since the last save
    Stamp stamp;                   // the version of the file that `values` reflects

    // Reads the file into `values`, keeping unsaved sets on top. A file that does not parse is moved
    // aside; what is in memory is then the best copy left, and the next save writes it.
    void load() {
        // A save by another writer that lands while we read a bad copy is read again, not moved aside.
        for (int attempt = 0;; ++attempt) {
            struct stat st;
            if (::stat(path.c_str(), &st) != 0) {
                if (errno != ENOENT)
                    ENGINE_LOGE("store", "cannot read %s: %s", path.c_str(), std::strerror(errno));
                stamp = {};
                return;
            }
            Stamp seen;
            std::string text, why;
            bool readOk = readFile(text, why, seen);
            std::optional<ParsedSettings> parsed;
            if (readOk) parsed = parseSettingsFile(text, why);
            if (!parsed) {
                Stamp now = stampOfPath(path);
                if (seen.exists && now.exists && (now.dev != seen.dev || now.ino != seen.ino) && attempt < 3)
                    continue;
                moveAside(why);
                for (const auto& [k, v] : values)
                    unsaved.insert(k);
                stamp = stampOfPath(path);
                return;
            }
            if (parsed->skipped)
                ENGINE_LOGW("store", "%s: skipped %zu values that are not bool, number or string",
                            path.c_str(), parsed->skipped);
            for (const auto& key : unsaved) {
                auto it = values.find(key);
                if (it != values.end()) parsed->values[key] = it->second;
            }
            values = std::move(parsed->values);
            stamp = seen;
            return;
        }
    }

    // `seen` is the version actually opened, which a rename by another writer may since have replaced.
    bool readFile(std::string& text, std::string& why, Stamp& seen) {
        // Non-blocking, so that a FIFO in the file's place cannot stall the game.
        int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
        if (fd < 0) {
            why = std::strerror(errno);
            return false;
        }
        struct stat st;
        if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
            why = "not a regular file";
            ::close(fd);
            return false;
        }
        seen = stampOf(st);
        if (st.st_size > kMaxFileBytes) {
            why = "too large";
            ::close(fd);
            return false;
        }
        text.clear();
        char buf[8192];
        for (;;) {
            ssize_t n = ::read(fd, buf, sizeof buf);
            if (n < 0 && errno == EINTR) continue;
            if (n < 0) {
                why = std::strerror(errno);
                ::close(fd);
                return false;
            }
            if (n == 0) break;
            text.append(buf, size_t(n));
            if (text.size() > size_t(kMaxFileBytes)) {
                why = "too large";
                ::close(fd);
                return false;
            }
        }
        ::close(fd);
        return true;
    }

    void moveAside(const std::string& why) {
        char when[32];
        std::time_t now = std::time(nullptr);
        struct tm tmNow;
        localtime_r(&now, &tmNow);
        std::strftime(when, sizeof when, "%Y%m%d-%H%M%S", &tmNow);
        std::string aside = path + ".corrupt-" + when;
        std::error_code ec;
        for (int n = 2; std::filesystem::exists(aside, ec); ++n)
            aside = path + ".corrupt-" + when + "-" + std::to_string(n);
        if (::rename(path.c_str(), aside.c_str()) == 0) {
            ENGINE_LOGE("store", "%s is unreadable (%s); kept as %s, starting from defaults", path.c_str(),
                        why.c_str(), aside.c_str());
        } else {
            ENGINE_LOGE("store",
                        "%s is unreadable (%s) and cannot be moved aside (%s); starting from defaults",
                        path.c_str(), why.c_str(), std::strerror(errno));
        }
    }

    void reloadIfChanged() {
        if (!(stampOfPath(path) == stamp)) load();
    }

    const nlohmann::json* find(const std::string& key) {
        reloadIfChanged();
        auto it = values.find(key);
        return it == values.end() ? nullptr : &it->second;
    }

    void set(const std::string& key, nlohmann::json v) {
        reloadIfChanged();
        if (Trace::isOpen()) Trace::record("store", {{"key", key}, {"value", v}});
        // The game sets some keys to the same value on every launch: a value the file already holds
        // needs no save (each one is a write and two syncs on the engine thread).
        auto it = values.find(key);
        if (it != values.end() && sameStoredValue(it->second, v)) return;
        values[key] = std::move(v);
        unsaved.insert(key);
    }

    // Equal and stored the same way: 1 and 1.0 are equal numbers, but a file holding 1 where 1.0 was
    // set is rewritten, so that the file always shows the type last set.
    static bool sameStoredValue(const nlohmann::json& a, const nlohmann::json& b) {
        if (a.is_number() && b.is_number()) return a.is_number_float() == b.is_number_float() && a == b;
        return a.type() == b.type() && a == b;
    }

    // Kept open while the store lives: closing any descriptor of the lock file would also drop a host
    // lock taken in this process. Reopened only when the path names another file than this one.
    int lockFd = -1;
    // The lock path could not be made a plain file (a folder with things in it): saves go on unlocked,
    // and this is said once.
    bool unlockedSaidOnce = false;

    std::string lockPath() const { return path + kLockSuffix; }

    // Opens the lock file, replacing a link, FIFO or other special file at its name by a plain file (the
    // link itself, never what it points to). -1 with `why` when there is none to be had.
    int openLockFile(std::string& why) {
        const std::string lp = lockPath();
        for (int attempt = 0; attempt < 2; ++attempt) {
            // Never through a link, and never blocking on a FIFO in its place.
            int fd = ::open(lp.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC, 0644);
            struct stat st;
            if (fd >= 0 && ::fstat(fd, &st) == 0 && S_ISREG(st.st_mode)) return fd;
            const int err = errno;
            if (fd >= 0) ::close(fd);
            struct stat at;
            if (::lstat(lp.c_str(), &at) != 0) {
                why = std::string("lock: ") + std::strerror(err);
                return -1;
            }
            if (S_ISREG(at.st_mode)) { // a plain file we cannot open (permissions)
                why = std::string("lock: ") + std::strerror(err);
                return -1;
            }
            const bool removed = S_ISDIR(at.st_mode) ? ::rmdir(lp.c_str()) == 0 : ::unlink(lp.c_str()) == 0;
            if (!removed) {
                why = "lock: " + lp + " is not a regular file and cannot be replaced (" +
                      std::strerror(errno) + ")";
                return -1;
            }
            ENGINE_LOGW("store", "%s was not a regular file; replaced by one", lp.c_str());
        }
        why = "lock: " + lp + " keeps changing";
        return -1;
    }

    // True when the descriptor is still the file at the lock path: a tidy-up or a host that deletes and
    // makes the file again would otherwise leave us locking a file no one else sees.
    bool lockFdIsAtPath() const {
        struct stat held, at;
        if (::fstat(lockFd, &held) != 0 || ::lstat(lockPath().c_str(), &at) != 0) return false;
        return held.st_dev == at.st_dev && held.st_ino == at.st_ino;
    }

    // A wait for the lock that outlived a save: its thread blocks in fcntl on `lockFd` itself (closing
    // another descriptor of the file would drop a host's lock in this process). A lock it gets while no
    // save waits is let go at once, so that a late grant never shuts the other writer out.
    struct LockWaiter {
        std::mutex mutex;
        std::condition_variable done;
        bool waiting = false;   // a save waits for the grant now
        bool finished = false;  // the thread's fcntl returned
        bool released = false;  // ... with the lock, let go again because no one waited
        bool abandoned = false; // the store went away: the thread closes the descriptor
        int error = 0;
        std::thread thread;
    };
    std::shared_ptr<LockWaiter> waiter;

    static void startWaiter(const std::shared_ptr<LockWaiter>& w, int fd) {
        w->thread = std::thread([w, fd] {
            struct flock fl {};
            fl.l_type = F_WRLCK;
            fl.l_whence = SEEK_SET;
            int err = 0;
            while (::fcntl(fd, kLockWait, &fl) != 0) {
                if (errno == EINTR) continue;
                err = errno;
                break;
            }
            std::lock_guard lock(w->mutex);
            w->finished = true;
            w->error = err;
            if (err == 0 && !w->waiting) {
                fl.l_type = F_UNLCK;
                ::fcntl(fd, kLockTry, &fl);
                w->released = true;
            }
            if (w->abandoned) ::close(fd);
            w->done.notify_all();
        });
    }

    // Waits at most kLockWaitMs for the lock: a stopped or hung holder must not stall the game.
    enum class LockResult { Locked, Busy, Failed };
    LockResult takeLock(std::chrono::steady_clock::time_point deadline, std::string& why) {
        for (;;) {
            if (!waiter) {
                struct flock fl {};
                fl.l_type = F_WRLCK;
                fl.l_whence = SEEK_SET;
                int rc;
                while ((rc = ::fcntl(lockFd, kLockTry, &fl)) != 0 && errno == EINTR) {
                }
                if (rc == 0) return LockResult::Locked;
                if (errno != EAGAIN && errno != EACCES) {
                    why = std::string("lock: ") + std::strerror(errno);
                    return LockResult::Failed;
                }
#ifdef __EMSCRIPTEN__
                return LockResult::Busy; // one process, no threads: the holder is this page itself
#else
                // Blocking, so that the kernel hands the lock over the moment it is free.
                waiter = std::make_shared<LockWaiter>();
                startWaiter(waiter, lockFd);
#endif
            }
            std::unique_lock lock(waiter->mutex);
            waiter->waiting = true;
            const bool finished = waiter->done.wait_until(lock, deadline, [&] { return waiter->finished; });
            waiter->waiting = false;
            if (!finished) return LockResult::Busy;
            const int err = waiter->error;
            const bool released = waiter->released;
            lock.unlock();
            waiter->thread.join();
            waiter.reset();
            if (err != 0) {
                why = std::string("lock: ") + std::strerror(err);
                return LockResult::Failed;
            }
            if (!released) return LockResult::Locked;
            // Granted and let go while no save waited: try again, within what is left of the wait.
        }
    }

    enum class Lock { Held, Unlocked, Busy, Failed };
    Lock lock(std::string& why) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(kLockWaitMs);
        for (;;) {
            if (lockFd < 0) {
                lockFd = openLockFile(why);
                if (lockFd < 0) {
                    if (!unlockedSaidOnce)
                        ENGINE_LOGW("store", "saving %s without a lock (%s): another writer may undo a save",
                                    path.c_str(), why.c_str());
                    unlockedSaidOnce = true;
                    return Lock::Unlocked;
                }
            }
            switch (takeLock(deadline, why)) {
            case LockResult::Locked:
                break;
            case LockResult::Busy:
                return Lock::Busy;
            case LockResult::Failed:
                return Lock::Failed;
            }
            if (lockFdIsAtPath()) return Lock::Held;
            // The file was deleted or replaced while we held it open: lock the one at the path now. No
            // lock of a host is on the old file, so closing it drops nothing.
            ::close(lockFd);
            lockFd = -1;
        }
    }

    void unlock() {
        struct flock fl {};
        fl.l_type = F_UNLCK;
        fl.l_whence = SEEK_SET;
        ::fcntl(lockFd, kLockTry, &fl);
    }

    bool save() {
        if (unsaved.empty() && stampOfPath(path) == stamp && stamp.exists) return true;
        std::string why;
        switch (lock(why)) {
        case Lock::Held: {
            bool saved = saveLocked();
            unlock();
            return saved;
        }
        case Lock::Unlocked:
            return saveLocked();
        case Lock::Busy:
            ENGINE_LOGW("store",
                        "cannot save %s now: another writer has held its lock for %d s; the change is kept "
                        "and saved with the next save",
                        path.c_str(), kLockWaitMs / 1000);
            return false;
        case Lock::Failed:
            break;
        }
        ENGINE_LOGE("store", "cannot save %s (%s)", path.c_str(), why.c_str());
        return false;
    }

    bool saveLocked() {
        reloadIfChanged();
        if (unsaved.empty() && stamp.exists) return true;
        std::string text = writeSettingsFile(values);
        if (text.size() > size_t(kMaxFileBytes)) text = writeSettingsFile(values, /*compact=*/true);
        if (text.size() > size_t(kMaxFileBytes)) {
            ENGINE_LOGE("store",
                        "cannot save %s: %zu bytes is too large (at most %lld are read back); the old "
                        "file stays",
                        path.c_str(), text.size(), (long long)kMaxFileBytes);
            return false;
        }
        std::string temp;
        bool created = false;
        auto fail = [&](const char* step) {
            ENGINE_LOGE("store", "cannot save %s (%s: %s)", path.c_str(), step, std::strerror(errno));
            if (created) ::unlink(temp.c_str());
            return false;
        };
        int fd = createTempBeside(path, temp);
        if (fd < 0) return fail("create");
        created = true;
        if (!writeAll(fd, text) || ::fsync(fd) != 0) {
            int err = errno;
            ::close(fd);
            errno = err;
            return fail("write");
        }
        struct stat st;
        bool statOk = ::fstat(fd, &st) == 0;
        if (::close(fd) != 0) return fail("close");
        if (::rename(temp.c_str(), path.c_str()) != 0) return fail("rename");
        syncFolderOf(path);
        stamp = statOk ? stampOf(st) : stampOfPath(path);
        unsaved.clear();
        return true;
    }

    ~Impl() {
        if (waiter) {
            std::lock_guard lock(waiter->mutex);
            if (!waiter->finished) {
                // Still blocked behind another writer: the thread closes the descriptor when it returns.
                waiter->abandoned = true;
                waiter->thread.detach();
                return;
            }
        }
        if (waiter) waiter->thread.join();
        if (lockFd >= 0) ::close(lockFd);
    }
};

UserDefault* UserDefault::getInstance() {
    auto& p = instance();
    if (!p) p.reset(new UserDefault());
    return p.get();
}

void UserDefault::destroyInstance() {
    instance().reset();
}

bool UserDefault::hasInstance() {
    return instance() != nullptr;
}

UserDefault::UserDefault() : m_impl(std::make_unique<Impl>()) {
    m_impl->path = FileUtils::getInstance()->getWritablePath() + kFileName;
    removeStaleTemps(m_impl->path);
    m_impl->load();
}

UserDefault::~UserDefault() = default;

std::string UserDefault::filePath() const {
    return m_impl->path;
}
void UserDefault::reloadIfChanged() {
    m_impl->reloadIfChanged();
}
bool UserDefault::flush() {
    return m_impl->save();
}

// Gets -----------------------------------------------------------------------------------------------

bool UserDefault::getBoolForKey(const std::string& key, bool def) {
    const nlohmann::json* v = m_impl->find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>();
    if (v->is_number()) return v->get<double>() != 0.0;
    const auto& s = v->get_ref<const std::string&>();
    if (s == "true") return true;
    if (s == "false") return false;
    if (auto d = numberFromText(s)) return *d != 0.0;
    return def;
}

int UserDefault::getIntegerForKey(const std::string& key, int def) {
    const nlohmann::json* v = m_impl->find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>() ? 1 : 0;
    if (v->is_number_integer() && !v->is_number_unsigned()) {
        long long n = v->get<long long>();
        return n > INT_MAX ? INT_MAX : n < INT_MIN ? INT_MIN : int(n);
    }
    if (v->is_number()) return clampToInt(v->get<double>());
    if (auto d = numberFromText(v->get_ref<const std::string&>())) return clampToInt(*d);
    return def;
}

float UserDefault::getFloatForKey(const std::string& key, float def) {
    const nlohmann::json* v = m_impl->find(key);
    if (!v) return def;
    if (v->is_boolean()) return v->get<bool>() ? 1.f : 0.f;
    if (v->is_number()) return float(v->get<double>());
    if (auto d = numberFromText(v->get_ref<const std::string&>())) return float(*d);
    return def;
}

std::string UserDefault::getStringForKey(const std::string& key, const std::string& def) {
    const nlohmann::json* v = m_impl->find(key);
    if (!v) return def;
    if (v->is_string()) return v->get<std::string>();
    return v->dump();
}

// Sets -----------------------------------------------------------------------------------------------

void UserDefault::setBoolForKey(const std::string& key, bool v) {
    m_impl->set(key, v);
}
void UserDefault::setIntegerForKey(const std::string& key, int v) {
    m_impl->set(key, v);
}

void UserDefault::setFloatForKey(const std::string& key, float v) {
    if (!std::isfinite(v)) {
        ENGINE_LOGW("store", "refused a non-finite float for key '%s'; the old value stays", key.c_str());
        return;
    }
    m_impl->set(key, floatToJson(v));
}

void UserDefault::setStringForKey(const std::string& key, const std::string& v) {
    m_impl->set(key, v);
}

} // namespace engine
