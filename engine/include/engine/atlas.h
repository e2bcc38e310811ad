// Texture atlas in the libGDX text format: pages (image, size, filter, wrap) and named regions on them
// (place, size, whitespace trimmed away, rotation). The skeleton runtime maps its region attachments here.
#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class AtlasFilter { Nearest, Linear, MipMap };
enum class AtlasWrap { ClampToEdge, Repeat };

/// One image of an atlas.
struct AtlasPage {
    std::string name; ///< image file name, relative to the atlas file's folder
    int width = 0, height = 0;
    std::string format = "RGBA8888";
    AtlasFilter minFilter = AtlasFilter::Nearest, magFilter = AtlasFilter::Nearest;
    AtlasWrap wrapU = AtlasWrap::ClampToEdge, wrapV = AtlasWrap::ClampToEdge;
    bool premultipliedAlpha = false;
};

/// One named picture on a page. Pixel units, y down from the page's top-left corner.
struct AtlasRegion {
    std::string name;
    int page = 0;     ///< index into Atlas::pages()
    int x = 0, y = 0; ///< top-left corner of the packed pixels on the page
    int width = 0;    ///< packed (trimmed) size, unrotated
    int height = 0;
    int originalWidth = 0; ///< size before trimming
    int originalHeight = 0;
    int offsetX = 0; ///< trimmed pixels left of and below the packed ones
    int offsetY = 0;
    int degrees = 0; ///< 0, or 90 when packed turned a quarter turn clockwise
    int index = -1;
};

class Atlas {
public:
    /// Parses atlas text; `fileName` names the file in log lines and gives the folder of the page
    /// images. Returns null (and logs one line) when the text is not an atlas.
    static std::shared_ptr<Atlas> parse(std::string_view text, const std::string& fileName);
    /// Reads and parses an atlas file through FileUtils; null with a log line when missing or malformed.
    [[nodiscard]] static std::shared_ptr<Atlas> loadFromFile(const std::string& fileName);

    /// The pages in file order.
    const std::vector<AtlasPage>& pages() const { return m_pages; }
    /// The regions in file order.
    const std::vector<AtlasRegion>& regions() const { return m_regions; }
    /// The first region with this name, or null.
    const AtlasRegion* findRegion(std::string_view name) const;
    /// A page image name with the atlas file's folder in front, as the texture cache wants it.
    std::string pagePath(int page) const;
    /// Sets a page's size once its image is known (pages may omit "size").
    void setPageSize(int page, int width, int height);

private:
    std::string m_folder;
    std::vector<AtlasPage> m_pages;
    std::vector<AtlasRegion> m_regions;
};

} // namespace engine
