// A texture: a picture's pixels on the CPU, uploaded to GL lazily when a renderer exists.
//
// Alpha convention: every texture holds PREMULTIPLIED alpha (PNGs are premultiplied when they load,
// render textures are premultiplied by the way nodes draw into them) and every vertex colour is
// premultiplied too. The default blend function is therefore ONE / ONE_MINUS_SRC_ALPHA. A blend function
// written for straight alpha (source factor SRC_ALPHA, as particle files often carry) is drawn with
// source factor ONE instead, which gives the same picture on premultiplied data.
#pragma once

#include "engine/image.h"
#include "engine/image_cache.h"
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
    /// back from GL here, on first use, while the renderer that drew it is current. A file's texture
    /// lets its copy go once uploaded and fetches it again (decoded-image cache, else the file) here.
    const Image& getImage() const;
    /// Replaces the pixels; the size follows the image. Uploads again on the next draw.
    void setImage(Image image);
    /// Which texels can show (found when the pixels were set); unknown for pixels drawn on the GPU.
    const TextureCoverage& getCoverage() const;
    /// Whether the pixels of a file's texture are still being decoded.
    bool isLoading() const { return m_pending && !m_pending->isDone(); }
    /// Whether a CPU copy of the pixels is held now.
    bool hasCPUCopy() const { return !m_image.empty() || m_decoded; }

    /// The GL texture name, uploading first when needed; 0 without a renderer. Render code only.
    unsigned getGLName();
    /// Render code: adopts an existing GL texture (a render target) of the current context.
    void adoptGLName(unsigned name, int width, int height);
    /// Render code: records a CPU copy of pixels that are already on the GPU (kept for a new context).
    void keepCopy(Image image);
    /// Render code: the GPU now holds newer pixels than the CPU copy; they are read back when someone
    /// asks for the image, or before the renderer goes away.
    void markGPUNewer();
    /// Render code: what the code that drew into a render target knows of its pixels (markGPUNewer
    /// forgets it); it must hold for every texel, or pixels go missing.
    void setCoverage(const TextureCoverage& coverage) { m_coverage = coverage; }
    /// Render code: reads back every texture marked newer on the GPU (the renderer calls this while its
    /// context is still current, before it is destroyed).
    static void readBackAllFromGPU();
    /// Render code: uploads file textures whose pixels are decoded but that nobody has drawn yet, for
    /// up to `budgetMs` (at least one), so that a scene built ahead of its first frame (under a
    /// transition) does not upload everything in the frame that first shows it. Returns how many.
    static size_t uploadDecoded(double budgetMs);
    /// What uploads and waits for decodes cost the engine thread since the last call (benchmarks print
    /// it for a long frame).
    struct UploadStats {
        size_t uploads = 0;
        double uploadMs = 0;
        size_t waits = 0; // pixels wanted before their decode had finished
        double decodeWaitMs = 0;
    };
    static UploadStats takeUploadStats();

private:
    Texture2D() = default;
    ~Texture2D() override;
    void releaseGL();
    void readBackFromGPU();
    // Takes the decoded pixels of a file, waiting for them; with `reload`, asks for them again when the
    // copy was let go.
    void resolve(bool reload) const;
    // Uploads one file texture whose pixels are decoded, other than `besides`; false when there is none.
    static bool uploadOneDecoded(const Texture2D* besides);
    const Image& pixelsForUpload() const;

    int m_width = 0, m_height = 0;
    std::string m_path;
    std::string m_origin;
    Image m_image;
    // A file's pixels as the decoded-image cache shares them (instead of a copy in m_image), and the
    // decode that brings them.
    mutable std::shared_ptr<const DecodedImage> m_decoded;
    mutable std::shared_ptr<ImageDecode> m_pending;
    mutable TextureCoverage m_coverage;
    mutable bool m_failed = false; // its file did not decode: not asked for again
    bool m_linear = true;
    bool m_paramsDirty = true;
    bool m_pixelsDirty = true;
    bool m_gpuNewer = false;
    bool m_target = false; // its GL name was made as a render target's: kept for the next one when it goes
    unsigned m_glName = 0;
    uint64_t m_glGeneration = 0; // the renderer generation the name belongs to

    friend class TextureCache;
};

} // namespace engine
