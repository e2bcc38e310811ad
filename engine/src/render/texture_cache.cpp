// The texture cache, keyed by asset name.
#include "engine/texture_cache.h"

#include "engine/director.h"

#include <vector>

namespace engine {

TextureCache* TextureCache::getInstance() {
    static TextureCache cache;
    // Cached textures are reference counted: a director reset (tests, shutdown) leaves none behind.
    [[maybe_unused]] static const bool resets = [] {
        Director::getInstance()->addResetHook([] { cache.removeAllTextures(); });
        return true;
    }();
    return &cache;
}

Texture2D* TextureCache::addImage(const std::string& name) {
    if (auto it = m_textures.find(name); it != m_textures.end()) return it->second.get();
    RefPtr<Texture2D> t = Texture2D::createWithFile(name);
    if (!t) return nullptr;
    return addTexture(name, std::move(t));
}

Texture2D* TextureCache::addTexture(const std::string& key, RefPtr<Texture2D> texture) {
    if (!texture) return nullptr;
    Texture2D* raw = texture.get();
    m_textures[key] = std::move(texture);
    return raw;
}

Texture2D* TextureCache::getTextureForKey(const std::string& name) const {
    auto it = m_textures.find(name);
    return it == m_textures.end() ? nullptr : it->second.get();
}

void TextureCache::removeTextureForKey(const std::string& name) {
    m_textures.erase(name);
}

void TextureCache::removeTexture(Texture2D* texture) {
    std::erase_if(m_textures, [&](const auto& kv) { return kv.second.get() == texture; });
}

void TextureCache::removeUnusedTextures() {
    std::erase_if(m_textures, [](const auto& kv) { return kv.second->getReferenceCount() == 1; });
}

void TextureCache::removeAllTextures() {
    // Move out first: releasing a texture must not re-enter a map being cleared.
    auto old = std::move(m_textures);
    m_textures.clear();
}

} // namespace engine
