// The settings store saves as on the desktop (a temporary file, renamed over the old one), so the
// in-memory folder always holds a whole file; IDBFS then writes every changed file of the folder in
// one IndexedDB transaction, so the browser's copy is whole too. A change is noticed by the folder's
// listing (names, sizes, times, inodes): a save by rename gives the file a new inode.
#include "web_storage.h"

#include "engine/log.h"

#include <emscripten.h>

#include <dirent.h>
#include <sys/stat.h>

#include <string>

namespace engine {

namespace {
constexpr const char* kTag = "storage";

std::string g_folder;
std::function<void()> g_ready;
std::string g_savedListing; // the listing last handed to the browser's storage
bool g_mounted = false;

std::string listing() {
    std::string out;
    DIR* dir = ::opendir(g_folder.c_str());
    if (!dir) return out;
    while (dirent* e = ::readdir(dir)) {
        const std::string name = e->d_name;
        if (name == "." || name == "..") continue;
        struct stat st {};
        if (::stat((g_folder + "/" + name).c_str(), &st) != 0) continue;
        out += name + ':' + std::to_string(st.st_size) + ':' + std::to_string(st.st_mtime) + ':' +
               std::to_string(st.st_ino) + '\n';
    }
    ::closedir(dir);
    return out;
}

// clang-format off
EM_JS(void, jsMount, (const char* folder), {
    var dir = UTF8ToString(folder);
    try { FS.mkdirTree(dir); } catch (e) { /* already there */ }
    try {
        FS.mount(IDBFS, {}, dir);
    } catch (e) {
        console.warn("storage: no IndexedDB (" + e + "); settings last only this visit");
        _jigsaw_storage_loaded(0);
        return;
    }
    FS.syncfs(true, function (err) {
        if (err) console.warn("storage: cannot read the saved settings (" + err + ")");
        _jigsaw_storage_loaded(err ? 0 : 1);
    });
});
// Saves run one at a time; a change during a save is saved after it.
EM_JS(void, jsPersist, (), {
    var s = Module.jigsawStorage || (Module.jigsawStorage = { busy: false, again: false, saves: 0 });
    if (s.busy) { s.again = true; return; }
    s.busy = true;
    FS.syncfs(false, function (err) {
        s.busy = false;
        if (err) console.warn("storage: cannot save the settings (" + err + ")");
        else s.saves++;
        if (s.again) { s.again = false; _jigsaw_storage_persist_again(); }
    });
});
// clang-format on
} // namespace

extern "C" {
EMSCRIPTEN_KEEPALIVE void jigsaw_storage_loaded(int ok) {
    g_mounted = ok != 0;
    g_savedListing = listing();
    if (auto ready = std::move(g_ready)) ready();
}
EMSCRIPTEN_KEEPALIVE void jigsaw_storage_persist_again() {
    jsPersist();
}
}

void WebStorage::mount(const std::string& folder, std::function<void()> ready) {
    g_folder = folder;
    while (g_folder.size() > 1 && g_folder.back() == '/')
        g_folder.pop_back();
    g_ready = std::move(ready);
    jsMount(g_folder.c_str());
}

void WebStorage::persistIfChanged() {
    if (!g_mounted) return;
    std::string now = listing();
    if (now == g_savedListing) return;
    g_savedListing = std::move(now);
    ENGINE_LOGD(kTag, "saving %s to the browser's storage", g_folder.c_str());
    jsPersist();
}

} // namespace engine
