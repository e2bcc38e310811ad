// Render textures: an FBO over a texture that lives on the GPU; its pixels are read back only when
// someone asks for them (a save) or before the context goes, so that the picture outlives it.
#include "engine/render_texture.h"

#include "engine/file_utils.h"
#include "engine/log.h"
#include "engine/renderer.h"
#include "target_pool.h"

#include <GLES2/gl2.h>

#include <algorithm>

namespace engine {

namespace {
constexpr const char* kOrigin = "render-texture";

// The image files a node tree shows, in drawing order, each once.
void addShownFiles(const Node& n, std::vector<std::string>& out) {
    if (auto* s = dynamic_cast<const Sprite*>(&n); s && s->getTexture()) {
        const Texture2D* t = s->getTexture();
        const std::string& file = t->getPath().empty() ? t->getOrigin() : t->getPath();
        if (!file.empty() && std::find(out.begin(), out.end(), file) == out.end()) out.push_back(file);
    }
    for (const Node* c : n.getChildren())
        addShownFiles(*c, out);
}
} // namespace

RefPtr<RenderTexture> RenderTexture::create(int width, int height) {
    RefPtr<RenderTexture> rt(new RenderTexture());
    rt->initWithSize(width, height); // refused: an empty node with no texture, which draws nothing
    return rt;
}

bool RenderTexture::initWithSize(int width, int height) {
    if (width <= 0 || height <= 0) {
        ENGINE_LOGE("render", "render texture of size %dx%d refused", width, height);
        return false;
    }
    m_width = width;
    m_height = height;
    // Transparent, made on the GPU when first drawn into: no zeroed copy on the CPU.
    m_texture = Texture2D::createEmpty(width, height);
    m_texture->setOrigin(kOrigin);
    m_anchor = {0.5f, 0.5f};
    setContentSize({float(width), float(height)});
    auto sprite = Sprite::createWithTexture(m_texture.get());
    sprite->setFlippedY(true);
    sprite->setAnchorPoint({0, 0});
    m_sprite = addChild(sprite);
    return true;
}

RenderTexture::~RenderTexture() {
    if (!m_fbo || m_generation != Renderer::generation() || !Renderer::current()) return;
    // Kept for the next render texture, holding nothing: the texture may go (or be kept) on its own.
    GLint previous = 0;
    glGetIntegerv(GL_FRAMEBUFFER_BINDING, &previous);
    glBindFramebuffer(GL_FRAMEBUFFER, m_fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, 0, 0);
    glBindFramebuffer(GL_FRAMEBUFFER, GLuint(previous));
    targetpool::giveFramebuffer(m_fbo);
}

void RenderTexture::begin() {
    if (!m_texture) return;
    m_active = true;
    Renderer* r = Renderer::current();
    if (!r) return;
    if (!m_fbo || m_generation != Renderer::generation()) {
        // Quads batched for the current target are drawn there before the framebuffer binding changes.
        r->flush();
        // First use in this context: the texture gets a GL name holding its last known pixels.
        unsigned name = m_texture->getGLName();
        const GLuint fbo = targetpool::takeFramebuffer();
        glBindFramebuffer(GL_FRAMEBUFFER, fbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_TEXTURE_2D, name, 0);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE)
            ENGINE_LOGE("render", "render texture %dx%d: framebuffer incomplete", m_width, m_height);
        m_fbo = fbo;
        m_generation = Renderer::generation();
    }
    r->pushTarget(m_fbo, {float(m_width), float(m_height)});
}

void RenderTexture::beginWithClear(float r, float g, float b, float a) {
    begin();
    if (!m_texture) return;
    forgetDrawn();
    if (Renderer* rr = Renderer::current())
        rr->clear({r, g, b, a});
    else
        m_texture->keepCopy(Image(m_width, m_height));
}

void RenderTexture::drawNode(Node* node) {
    if (!m_active || !node) return;
    noteDrawn(*node);
    Renderer* r = Renderer::current();
    if (!r) return;
    node->visit(*r, AffineTransform::identity());
}

void RenderTexture::noteDrawn(const Node& node) {
    addShownFiles(node, m_drawnFiles);
    std::string origin = std::string(kOrigin) + ":";
    for (size_t i = 0; i < m_drawnFiles.size(); ++i)
        origin += (i ? "+" : "") + m_drawnFiles[i];
    m_texture->setOrigin(std::move(origin));
}

void RenderTexture::forgetDrawn() {
    m_drawnFiles.clear();
    if (m_texture) m_texture->setOrigin(kOrigin);
}

void RenderTexture::end() {
    if (!m_active) return;
    m_active = false;
    Renderer* r = Renderer::current();
    if (!r) return;
    // The pixels stay on the GPU; the CPU copy is read back only if someone asks for it (a read-back
    // per cut stalls a software GL for longer than the drawing takes).
    r->flush();
    m_texture->markGPUNewer();
    r->popTarget();
}

void RenderTexture::clear(float r, float g, float b, float a) {
    if (m_active) {
        forgetDrawn();
        if (Renderer* rr = Renderer::current()) rr->clear({r, g, b, a});
        return;
    }
    beginWithClear(r, g, b, a);
    end();
}

bool RenderTexture::saveToFile(const std::string& fileName, bool withAlpha) {
    if (!FileUtils::isSafeRelativeName(fileName)) {
        ENGINE_LOGE("render", "render texture: refusing to save as %s", fileName.c_str());
        return false;
    }
    return saveToPath(FileUtils::getInstance()->getWritablePath() + fileName, withAlpha);
}

bool RenderTexture::saveToPath(const std::string& path, bool withAlpha) {
    if (!m_texture) {
        ENGINE_LOGE("render", "render texture without pixels: nothing saved to %s", path.c_str());
        return false;
    }
    Image img = m_texture->getImage();
    if (img.empty()) img = Image(m_width, m_height);
    img.setPremultiplied(true);
    img.flipVertically(); // stored upside down; files are the right way up
    return img.savePng(path, withAlpha);
}

} // namespace engine
