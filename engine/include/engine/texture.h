// A texture: a picture's pixels on the CPU, uploaded to GL lazily when a renderer exists.
//
// Alpha convention: every texture holds PREMULTIPLIED alpha (PNGs are premultiplied when they load,
// render textures are premultiplied by the way nodes draw into them) and every vertex colour is
// premultiplied too. The default blend function is therefore ONE / ONE_MINUS_SRC_ALPHA. A blend function
// written for straight alpha (source factor SRC_ALPHA, as particle files often carry) is drawn with
// source factor ONE instead, which gives the same picture on premultiplied data.
#pragma once

#include "engine/image.h"
#include "engine/ref.h"
#include "engine/texture_coverage.h"
#include "engine/types.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace engine {

class Texture2D : public Ref {
public:
    /// A texture of a decoded image (premultiplied here when it is not yet).
    [[nodiscard]] static RefPtr<Texture2D> createWithImage(Image image);
    /// A texture read from an asset PNG; nothing (and one log line naming the file) on failure.
    [[nodiscard]] static RefPtr<Texture2D> createWithFile(const std::string& name);
    /// A transparent texture of a size, with no pixels kept on the CPU until someone sets them.
    [[nodiscard]] static RefPtr<Texture2D> createEmpty(int width, int height);

    int getPixelsWide() const { return m_width; }
    int getPixelsHigh() const { return m_height; }
    /// The size in points (one point is one pixel).
    Size getContentSize() const { return {float(m_width), float(m_height)}; }
    /// The file it came from, or "".
    const std::string& getPath() const { return m_path; }
    /// What made it when no file did, or "": a render texture's is "render-texture:" and the files drawn
    /// into it, joined by "+" (scene dumps show it).
    const std::string& getOrigin() const { return m_origin; }
    void setOrigin(std::string origin) { m_origin = std::move(origin); }
    bool hasPremultipliedAlpha() const { return true; }

    /// Nearest-neighbour sampling (crisp masks and pixel art).
    void setAliasTexParameters();
    /// Linear sampling (the default).
    void setAntiAliasTexParameters();
    bool isAntiAlias() const { return m_linear; }

    /// The CPU copy of the pixels (premultiplied RGBA, rows in upload order: row 0 is v = 0); may be
    /// empty for a texture that lives only on the GPU. After a render into the texture the copy is read
    /// back from GL here, on first use, while the renderer that drew it is current.
    const Image& getImage() const;
    /// Replaces the pixels; the size follows the image. Uploads again on the next draw.
    void setImage(Image image);
    /// Which texels can show (found when the pixels were set); unknown for pixels drawn on the GPU.
    const TextureCoverage& getCoverage() const { return m_coverage; }

    /// The GL texture name, uploading first when needed; 0 without a renderer. Render code only.
    unsigned getGLName();
    /// Render code: adopts an existing GL texture (a render target) of the current context.
    void adoptGLName(unsigned name, int width, int height);
    /// Render code: records a CPU copy of pixels that are already on the GPU (kept for a new context).
    void keepCopy(Image image);
    /// Render code: the GPU now holds newer pixels than the CPU copy; they are read back when someone
    /// asks for the image, or before the renderer goes away.
    void markGPUNewer();
    /// Render code: reads back every texture marked newer on the GPU (the renderer calls this while its
    /// context is still current, before it is destroyed).
    static void readBackAllFromGPU();

private:
    Texture2D() = default;
    ~Texture2D() override;
    void releaseGL();
    void readBackFromGPU();

    int m_width = 0, m_height = 0;
    std::string m_path;
    std::string m_origin;
    Image m_image;
    TextureCoverage m_coverage;
    bool m_linear = true;
    bool m_paramsDirty = true;
    bool m_pixelsDirty = true;
    bool m_gpuNewer = false;
    unsigned m_glName = 0;
    uint64_t m_glGeneration = 0; // the renderer generation the name belongs to

    friend class TextureCache;
};

} // namespace engine
