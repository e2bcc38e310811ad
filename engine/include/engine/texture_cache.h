// The texture cache: one texture per image file name, shared by every sprite that shows it.
#pragma once

#include "engine/texture.h"

#include <map>
#include <string>

namespace engine {

class TextureCache {
public:
    static TextureCache* getInstance();

    /// The texture of an asset PNG, loading it on first use; nullptr (one log line) when it cannot load.
    [[nodiscard]] Texture2D* addImage(const std::string& name);
    /// Registers a texture under a key (embedded particle pictures); returns it.
    Texture2D* addTexture(const std::string& key, RefPtr<Texture2D> texture);
    /// The cached texture of a name, or nullptr.
    Texture2D* getTextureForKey(const std::string& name) const;
    void removeTextureForKey(const std::string& name);
    void removeTexture(Texture2D* texture);
    /// Forgets textures no node uses any more.
    void removeUnusedTextures();
    /// Empties the cache; textures still shown stay alive with their nodes.
    void removeAllTextures();
    size_t size() const { return m_textures.size(); }

private:
    TextureCache() = default;
    std::map<std::string, RefPtr<Texture2D>> m_textures;
};

} // namespace engine
