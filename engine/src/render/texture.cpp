// Textures: CPU pixels kept for lazy upload (and re-upload in a new context), GL names per generation.
#include "engine/texture.h"

#include "engine/log.h"
#include "engine/renderer.h"
#include "target_pool.h"

#include <GLES2/gl2.h>

#include <algorithm>
#include <chrono>
#include <unordered_set>
#include <vector>

namespace engine {

namespace {
// Textures whose newest pixels are only on the GPU (render targets since their last read-back).
std::unordered_set<Texture2D*>& gpuNewer() {
    static std::unordered_set<Texture2D*> set;
    return set;
}
// File textures not uploaded yet, oldest first. Never destroyed: cached textures go at exit, after it.
std::vector<Texture2D*>& awaitingUpload() {
    static auto* list = new std::vector<Texture2D*>();
    return *list;
}
Texture2D::UploadStats& uploadStats() {
    static Texture2D::UploadStats stats;
    return stats;
}
double msSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double, std::milli>(std::chrono::steady_clock::now() - start).count();
}
} // namespace

Texture2D::UploadStats Texture2D::takeUploadStats() {
    return std::exchange(uploadStats(), {});
}

RefPtr<Texture2D> Texture2D::createWithImage(Image image) {
    if (image.empty()) return nullptr;
    RefPtr<Texture2D> t(new Texture2D());
    t->setImage(std::move(image));
    return t;
}

RefPtr<Texture2D> Texture2D::createWithFile(const std::string& name) {
    auto request = ImageCache::shared().request(name, true);
    if (!request) return nullptr;
    // Still shown (a scene built again over the one it replaces): its pixels are on the GPU already.
    if (request->live) return RefPtr<Texture2D>(request->live);
    RefPtr<Texture2D> t(new Texture2D());
    ImageCache::shared().attach(request->path, t.get());
    t->m_path = name;
    t->m_width = request->width;
    t->m_height = request->height;
    t->m_pending = std::move(request->decode);
    awaitingUpload().push_back(t.get());
    return t;
}

size_t Texture2D::uploadDecoded(double budgetMs) {
    if (!Renderer::current()) return 0;
    const auto start = std::chrono::steady_clock::now();
    size_t done = 0;
    while (uploadOneDecoded(nullptr)) {
        ++done;
        if (msSince(start) >= budgetMs) break;
    }
    return done;
}

bool Texture2D::uploadOneDecoded(const Texture2D* besides) {
    for (Texture2D* t : awaitingUpload())
        // One whose decode still runs is never waited for here.
        if (t != besides && !t->isLoading()) {
            t->getGLName(); // takes it off the list
            return true;
        }
    return false;
}

void Texture2D::resolve(bool reload) const {
    if (!m_pending && reload && !m_failed && !m_decoded && m_image.empty() && !m_path.empty() &&
        !m_gpuNewer) {
        // The copy went after the upload: the cache may still hold it, else the file is decoded again.
        if (auto request = ImageCache::shared().request(m_path)) {
            m_pending = std::move(request->decode);
            ImageCache::shared().attach(request->path, const_cast<Texture2D*>(this));
        }
    }
    if (!m_pending) return;
    const bool waits = !m_pending->isDone();
    const auto start = std::chrono::steady_clock::now();
    // While a worker decodes it, pictures that are decoded already go up: the frame that has to wait
    // (a scene shown before its pictures are in) spends the wait on uploads it would make after it.
    while (waits && Renderer::current() && m_pending->isStarted() && !m_pending->isDone()) {
        const uint64_t seen = ImageDecode::finishedCount();
        if (uploadOneDecoded(this)) continue;
        if (ImageDecode::runOneWithin(m_pending->remainingMs())) continue;
        if (!m_pending->isDone()) ImageDecode::waitForAnotherThan(seen);
    }
    auto decoded = m_pending->wait();
    if (waits) {
        ++uploadStats().waits;
        uploadStats().decodeWaitMs += msSince(start);
    }
    m_pending.reset();
    if (decoded && decoded->image.width() == m_width && decoded->image.height() == m_height) {
        m_decoded = std::move(decoded);
        m_coverage = m_decoded->coverage;
    } else {
        // It did not decode (its lines are written): the texture shows nothing.
        if (decoded) ENGINE_LOGE("render", "%s: changed size since it was first read", m_path.c_str());
        m_decoded.reset();
        m_failed = true;
        m_coverage = {};
        m_coverage.known = true;
    }
}

const TextureCoverage& Texture2D::getCoverage() const {
    resolve(false);
    return m_coverage;
}

const Image& Texture2D::pixelsForUpload() const {
    resolve(true);
    return m_decoded ? m_decoded->image : m_image;
}

RefPtr<Texture2D> Texture2D::createEmpty(int width, int height) {
    if (width <= 0 || height <= 0) return nullptr;
    RefPtr<Texture2D> t(new Texture2D());
    t->m_width = width;
    t->m_height = height;
    return t;
}

Texture2D::~Texture2D() {
    ImageCache::shared().detach(this);
    ImageCache::shared().released(size_t(m_width) * size_t(m_height) * 4);
    gpuNewer().erase(this);
    std::erase(awaitingUpload(), this);
    releaseGL();
}

const Image& Texture2D::getImage() const {
    // A file's picture already up in this context is read from the GPU, not decoded again: its file may
    // have changed since, and the texture keeps the picture it was made of.
    const bool uploadedFile = !m_path.empty() && !m_pending && !m_decoded && m_image.empty() && m_glName &&
                              !m_pixelsDirty && m_glGeneration == Renderer::generation() &&
                              Renderer::current();
    if (m_gpuNewer || uploadedFile) const_cast<Texture2D*>(this)->readBackFromGPU();
    return pixelsForUpload();
}

void Texture2D::markGPUNewer() {
    ImageCache::shared().detach(this);
    m_coverage = {}; // drawn on the GPU: nothing is known of its pixels any more
    m_gpuNewer = true;
    gpuNewer().insert(this);
}

void Texture2D::readBackAllFromGPU() {
    auto pending = gpuNewer(); // a copy: each read-back takes itself out of the set
    for (Texture2D* t : pending)
        t->readBackFromGPU();
}

void Texture2D::readBackFromGPU() {
    m_gpuNewer = false;
    gpuNewer().erase(this);
    if (!m_glName || m_glGeneration != Renderer::generation() || !Renderer::current()) {
        ENGINE_LOGW("render", "texture %dx%d: its GL context is gone before its pixels were read back",
                    m_width, m_height);
        return;
    }
    Renderer::current()->flush();
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    GLuint fbo = 0;
    glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, m_glName, 0);
    Image img(m_width, m_height);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE && !img.empty()) {
        // Rows come back bottom first, which is the texture's own row order.
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glReadPixels(0, 0, m_width, m_height, GL_RGBA, GL_UNSIGNED_BYTE, img.pixels().data());
        img.setPremultiplied(true);
        m_image = std::move(img);
        m_decoded.reset();
    } else {
        ENGINE_LOGE("render", "texture %dx%d: cannot read its pixels back", m_width, m_height);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    glDeleteFramebuffers(1, &fbo);
}

void Texture2D::releaseGL() {
    if (m_glName && m_glGeneration == Renderer::generation() && Renderer::current()) {
        GLuint name = m_glName;
        if (m_target)
            targetpool::giveTexture(name, m_width, m_height); // the next target of its size takes it
        else
            glDeleteTextures(1, &name);
    }
    m_glName = 0;
    m_target = false;
}

void Texture2D::setAliasTexParameters() {
    m_linear = false;
    m_paramsDirty = true;
}

void Texture2D::setAntiAliasTexParameters() {
    m_linear = true;
    m_paramsDirty = true;
}

void Texture2D::setImage(Image image) {
    m_pending.reset();
    m_decoded.reset();
    m_path.clear(); // its pixels are its own now, not the file's
    ImageCache::shared().detach(this);
    m_gpuNewer = false;
    gpuNewer().erase(this);
    image.premultiply();
    m_width = image.width();
    m_height = image.height();
    m_coverage = TextureCoverage::analyse(image);
    m_image = std::move(image);
    m_pixelsDirty = true;
}

void Texture2D::adoptGLName(unsigned name, int width, int height) {
    if (name != m_glName) releaseGL();
    ImageCache::shared().detach(this);
    m_glName = name;
    m_glGeneration = Renderer::generation();
    m_width = width;
    m_height = height;
    m_coverage = {};
    m_pixelsDirty = false;
    m_paramsDirty = true;
}

void Texture2D::keepCopy(Image image) {
    m_pending.reset();
    m_decoded.reset();
    m_coverage = {};
    m_gpuNewer = false;
    gpuNewer().erase(this);
    image.setPremultiplied(true);
    m_image = std::move(image);
}

namespace {
// A texture allocated on the GPU without pixels is made transparent there, through a framebuffer of
// its own: no zeroed copy is made on the CPU and uploaded. The caller's framebuffer and scissor stay.
void clearOnGPU(GLuint name) {
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    GLfloat colour[4] = {};
    glGetFloatv(GL_COLOR_CLEAR_VALUE, colour);
    const GLuint fbo = targetpool::takeFramebuffer();
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
    if (glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE) {
        if (scissor) glDisable(GL_SCISSOR_TEST);
        glClearColor(0, 0, 0, 0);
        glClear(GL_COLOR_BUFFER_BIT);
        glClearColor(colour[0], colour[1], colour[2], colour[3]);
        if (scissor) glEnable(GL_SCISSOR_TEST);
    } else {
        ENGINE_LOGE("render", "texture %u: cannot be cleared on the GPU", name);
    }
    // Kept framebuffers hold no texture: one deleted while still attached would keep its memory.
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    targetpool::giveFramebuffer(fbo);
}
} // namespace

unsigned Texture2D::getGLName() {
    if (!Renderer::current()) return 0;
    if (m_glName && m_glGeneration != Renderer::generation()) {
        m_glName = 0; // belonged to a context that is gone
        m_pixelsDirty = true;
        m_paramsDirty = true;
    }
    if (!m_glName) {
        // A target without pixels of its own takes a kept name of its size, cleared: nothing allocated.
        const bool target = m_path.empty() && m_image.empty() && !m_decoded && m_width > 0 && m_height > 0;
        if (const unsigned kept = target ? targetpool::takeTexture(m_width, m_height) : 0) {
            m_glName = kept;
            m_glGeneration = Renderer::generation();
            m_target = true;
            clearOnGPU(kept);
            m_pixelsDirty = false;
            m_paramsDirty = true;
        } else {
            GLuint name = 0;
            glGenTextures(1, &name);
            m_glName = name;
            m_glGeneration = Renderer::generation();
            m_pixelsDirty = true;
            m_paramsDirty = true;
        }
    }
    // Asked for on every draw: binds only when there is something to send (draws bind their own).
    if (!m_pixelsDirty && !m_paramsDirty) return m_glName;
    // The pixels before the binding: waiting for them may upload other pictures, which bind theirs.
    const Image* const fetched = m_pixelsDirty ? &pixelsForUpload() : nullptr;
    glBindTexture(GL_TEXTURE_2D, m_glName);
    if (m_pixelsDirty) {
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        const Image& pixels = *fetched;
        const void* data = pixels.empty() ? nullptr : pixels.pixels().data();
        if (!data && m_width > 0) {
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, nullptr);
            clearOnGPU(m_glName);
            m_target = m_path.empty();
        } else if (data) {
            m_target = false; // pixels of its own now: deleted with it, not kept for a target
            const auto start = std::chrono::steady_clock::now();
            glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, m_width, m_height, 0, GL_RGBA, GL_UNSIGNED_BYTE, data);
            ++uploadStats().uploads;
            uploadStats().uploadMs += msSince(start);
        }
        m_pixelsDirty = false;
        if (!m_path.empty()) {
            // A file's pixels can be fetched again (a new context, a read): no copy need stay, not even
            // the cache's.
            m_decoded.reset();
            ImageCache::shared().uploaded(this);
        } else if (data) {
            // Pixels of its own (a label, a picture made in code): the GPU holds them now. They are read
            // back if someone asks, or before the context goes, like a render target's; what is known of
            // their coverage stays true.
            m_image = Image();
            m_gpuNewer = true;
            gpuNewer().insert(this);
        }
        std::erase(awaitingUpload(), this);
    }
    if (m_paramsDirty) {
        GLint filter = m_linear ? GL_LINEAR : GL_NEAREST;
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
        // Clamp: no mipmaps, and GLES2 needs it for textures whose sides are not powers of two.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        m_paramsDirty = false;
    }
    return m_glName;
}

} // namespace engine
