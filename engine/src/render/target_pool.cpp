// The render-target pool: textures by exact size, oldest out first beyond a byte budget; framebuffers
// in a short list. Everything kept belongs to one renderer generation.
#include "target_pool.h"

#include "engine/renderer.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <cstdint>
#include <vector>

namespace engine::targetpool {

namespace {
// A replay's 3 x 3 pieces are about 4 MiB; the budget keeps one set, and a few re-cuts.
constexpr size_t kBudgetBytes = size_t(8) << 20;
constexpr size_t kMaxFramebuffers = 16;

struct Kept {
    unsigned name;
    int width, height;
};
struct Pool {
    uint64_t generation = 0;
    std::vector<Kept> textures; // oldest first
    std::vector<unsigned> framebuffers;
};

size_t bytesOf(const Kept& k) {
    return size_t(k.width) * size_t(k.height) * 4;
}

// The pool of the current context: what was kept for an earlier one is forgotten (its names are gone
// with it, and the same numbers may name new objects now).
Pool& pool() {
    static Pool* p = new Pool(); // never destroyed: textures go during static destruction too
    if (p->generation != Renderer::generation()) {
        p->textures.clear();
        p->framebuffers.clear();
        p->generation = Renderer::generation();
    }
    return *p;
}
} // namespace

unsigned takeTexture(int width, int height) {
    if (!Renderer::current()) return 0;
    auto& kept = pool().textures;
    // The most recently kept first: its pages are the likeliest still in the caches.
    for (auto it = kept.rbegin(); it != kept.rend(); ++it)
        if (it->width == width && it->height == height) {
            const unsigned name = it->name;
            kept.erase(std::next(it).base());
            return name;
        }
    return 0;
}

void giveTexture(unsigned name, int width, int height) {
    if (!name || !Renderer::current()) return;
    auto& kept = pool().textures;
    kept.push_back({name, width, height});
    size_t total = 0;
    for (const Kept& k : kept)
        total += bytesOf(k);
    while (total > kBudgetBytes && !kept.empty()) {
        total -= bytesOf(kept.front());
        GLuint n = kept.front().name;
        glDeleteTextures(1, &n);
        kept.erase(kept.begin());
    }
}

unsigned takeFramebuffer() {
    if (!Renderer::current()) return 0;
    auto& kept = pool().framebuffers;
    if (!kept.empty()) {
        const unsigned name = kept.back();
        kept.pop_back();
        return name;
    }
    GLuint name = 0;
    glGenFramebuffers(1, &name);
    return name;
}

void giveFramebuffer(unsigned name) {
    if (!name || !Renderer::current()) return;
    auto& kept = pool().framebuffers;
    if (kept.size() < kMaxFramebuffers) {
        kept.push_back(name);
        return;
    }
    GLuint n = name;
    glDeleteFramebuffers(1, &n);
}

void clear() {
    if (!Renderer::current()) return;
    Pool& p = pool();
    for (const Kept& k : p.textures) {
        GLuint n = k.name;
        glDeleteTextures(1, &n);
    }
    for (unsigned f : p.framebuffers) {
        GLuint n = f;
        glDeleteFramebuffers(1, &n);
    }
    p.textures.clear();
    p.framebuffers.clear();
}

size_t keptBytes() {
    size_t total = 0;
    for (const Kept& k : pool().textures)
        total += bytesOf(k);
    return total;
}

} // namespace engine::targetpool
