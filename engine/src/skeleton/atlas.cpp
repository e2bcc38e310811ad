// libGDX text atlas reader. Line based: a page name, its "key: value" lines, then region names each with
// their own "key: value" lines; a blank line starts the next page. Both the older keys (xy, size, orig,
// offset) and the newer ones (bounds, offsets, rotate in degrees) are read.
#include "engine/atlas.h"

#include "engine/file_utils.h"
#include "engine/log.h"

#include <charconv>
#include <climits>

namespace engine {

namespace {

// Turns atlas text into pages and regions. The parser walks the text line by line, hands "key:
// value" lines to the reader for the current region or else the last page, and lets other lines
// open a new page or region. Helpers work on views into the caller's text, and names are copied
// into the atlas. After reading, regions are normalised and those that do not fit their page are
// dropped, so lookups see just the ones that passed; a file left without regions yields null.
constexpr const char* kTag = "atlas";

std::string_view trim(std::string_view s) {
    // Carriage returns are trimmed too, so files with CRLF line ends read the same and their blank
    // lines still count as blank.
    while (!s.empty() && (s.front() == ' ' || s.front() == '\t' || s.front() == '\r'))
        s.remove_prefix(1);
    while (!s.empty() && (s.back() == ' ' || s.back() == '\t' || s.back() == '\r'))
        s.remove_suffix(1);
    return s;
}

// Up to 4 comma-separated values of one line.
struct Values {
    std::string_view item[4];
    int count = 0;
};

Values splitValues(std::string_view v) {
    Values out;
    // "2, 4" gives count 2. The count is at least 1, even for an empty value, and anything after
    // the fourth item is ignored. Unfilled items stay empty, which toInt turns into its fallback.
    while (out.count < 4) {
        size_t comma = v.find(',');
        out.item[out.count++] = trim(v.substr(0, comma));
        if (comma == std::string_view::npos) break;
        v.remove_prefix(comma + 1);
    }
    return out;
}

int toInt(std::string_view s, int fallback = 0) {
    int value = fallback;
    // from_chars stops at the first non-digit, so "90x" gives 90. Empty, non-numeric or
    // overflowing text gives the fallback.
    auto res = std::from_chars(s.data(), s.data() + s.size(), value);
    return res.ec == std::errc() ? value : fallback;
}

bool equalsNoCase(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (size_t i = 0; i < a.size(); ++i) {
        char x = a[i], y = b[i];
        if (x >= 'A' && x <= 'Z') x = char(x - 'A' + 'a');
        if (y >= 'A' && y <= 'Z') y = char(y - 'A' + 'a');
        if (x != y) return false;
    }
    return true;
}

AtlasFilter toFilter(std::string_view s) {
    if (equalsNoCase(s, "Linear")) return AtlasFilter::Linear;
    // The prefix is enough, so "MipMapLinearNearest" counts as MipMap. Unknown names fall through
    // to Nearest.
    if (s.size() >= 6 && equalsNoCase(s.substr(0, 6), "MipMap")) return AtlasFilter::MipMap;
    return AtlasFilter::Nearest;
}

void readPageKey(AtlasPage& page, std::string_view key, const Values& v) {
    if (key == "size") {
        page.width = std::max(0, toInt(v.item[0]));
        page.height = std::max(0, toInt(v.item[1]));
    } else if (key == "format") {
        page.format = std::string(v.item[0]);
    } else if (key == "filter") {
        page.minFilter = toFilter(v.item[0]);
        // A single value serves both filters.
        page.magFilter = toFilter(v.count > 1 ? v.item[1] : v.item[0]);
    } else if (key == "repeat") {
        std::string_view r = v.item[0];
        page.wrapU = (r == "x" || r == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
        page.wrapV = (r == "y" || r == "xy") ? AtlasWrap::Repeat : AtlasWrap::ClampToEdge;
    } else if (key == "pma") {
        page.premultipliedAlpha = v.item[0] == "true";
    }
}

// Sizes are clamped to zero or more here, while positions keep their sign and are tested against
// the page at the end of parse. Unknown keys are ignored.
void readRegionKey(AtlasRegion& region, std::string_view key, const Values& v) {
    if (key == "xy") {
        region.x = toInt(v.item[0]);
        region.y = toInt(v.item[1]);
    } else if (key == "size") {
        region.width = std::max(0, toInt(v.item[0]));
        region.height = std::max(0, toInt(v.item[1]));
    } else if (key == "bounds") {
        region.x = toInt(v.item[0]);
        region.y = toInt(v.item[1]);
        region.width = std::max(0, toInt(v.item[2]));
        region.height = std::max(0, toInt(v.item[3]));
    } else if (key == "orig") {
        region.originalWidth = std::max(0, toInt(v.item[0]));
        region.originalHeight = std::max(0, toInt(v.item[1]));
    } else if (key == "offset") {
        region.offsetX = toInt(v.item[0]);
        region.offsetY = toInt(v.item[1]);
    } else if (key == "offsets") {
        region.offsetX = toInt(v.item[0]);
        region.offsetY = toInt(v.item[1]);
        region.originalWidth = std::max(0, toInt(v.item[2]));
        region.originalHeight = std::max(0, toInt(v.item[3]));
    } else if (key == "rotate") {
        // Accepts both the true/false form and a number of degrees; parse later keeps just 0 and
        // 90.
        if (v.item[0] == "true") {
            region.degrees = 90;
        } else if (v.item[0] == "false") {
            region.degrees = 0;
        } else {
            region.degrees = toInt(v.item[0]);
        }
    } else if (key == "index") {
        region.index = toInt(v.item[0], -1);
    }
    // split and pad belong to nine-patch drawing, which skeletons do not use.
}

} // namespace

std::shared_ptr<Atlas> Atlas::parse(std::string_view text, const std::string& fileName) {
    auto atlas = std::make_shared<Atlas>();
    size_t slash = fileName.find_last_of('/');
    // The slash stays in the folder, so pagePath can simply join: "ui/hero.atlas" gives "ui/", and
    // a page "hero.png" becomes "ui/hero.png".
    atlas->m_folder = slash == std::string::npos ? std::string() : fileName.substr(0, slash + 1);

    bool pageExpected = true;
    bool inRegion = false;
    int badRotations = 0;
    while (!text.empty()) {
        size_t eol = text.find('\n');
        std::string_view line = trim(text.substr(0, eol));
        text.remove_prefix(eol == std::string_view::npos ? text.size() : eol + 1);

        if (line.empty()) {
            pageExpected = true;
            inRegion = false;
            continue;
        }
        size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            std::string_view key = trim(line.substr(0, colon));
            Values values = splitValues(trim(line.substr(colon + 1)));
            // Keys go to the region opened last, otherwise to the page. Before the first page
            // there is nothing to fill, so they are skipped.
            if (inRegion) {
                readRegionKey(atlas->m_regions.back(), key, values);
            } else if (!atlas->m_pages.empty()) {
                readPageKey(atlas->m_pages.back(), key, values);
            }
            continue;
        }
        if (pageExpected || atlas->m_pages.empty()) {
            atlas->m_pages.push_back(AtlasPage{});
            atlas->m_pages.back().name = std::string(line);
            pageExpected = false;
            inRegion = false;
        } else {
            AtlasRegion region;
            region.name = std::string(line);
            // A region is created only once a page exists, so this index is valid, and the size
            // check below relies on that.
            region.page = int(atlas->m_pages.size()) - 1;
            atlas->m_regions.push_back(std::move(region));
            inRegion = true;
        }
    }

    for (AtlasRegion& r : atlas->m_regions) {
        // Without an original size the region counts as untrimmed, so its own size stands in.
        if (r.originalWidth == 0 && r.originalHeight == 0) {
            r.originalWidth = r.width;
            r.originalHeight = r.height;
        }
        if (r.degrees != 0 && r.degrees != 90) {
            ++badRotations;
            r.degrees = 0;
        }
    }
    // A region must lie on its page: texture coordinates are computed from these numbers, and a size near
    // INT_MAX would overflow them. Pages without a size are checked against what an int can hold.
    size_t before = atlas->m_regions.size();
    std::string firstDropped;
    std::erase_if(atlas->m_regions, [&](const AtlasRegion& r) {
        const AtlasPage& page = atlas->m_pages[size_t(r.page)];
        // A turned region lies on the page with its sides swapped. At x 1000 with width 60 and
        // height 20 on a page 1024 wide, it ends at 1020 and fits; unturned it would end at 1060
        // and be dropped.
        const bool turned = r.degrees == 90;
        // The sum is made in long long, since two large ints could overflow before the comparison.
        const long long right = (long long)r.x + (turned ? r.height : r.width);
        const long long bottom = (long long)r.y + (turned ? r.width : r.height);
        const long long maxX = page.width > 0 ? page.width : INT_MAX;
        const long long maxY = page.height > 0 ? page.height : INT_MAX;
        const bool off = r.x < 0 || r.y < 0 || right > maxX || bottom > maxY;
        // Region names come from non-blank lines, so an empty string reliably means that nothing
        // has been dropped yet.
        if (off && firstDropped.empty()) firstDropped = r.name;
        return off;
    });
    if (size_t dropped = before - atlas->m_regions.size())
        ENGINE_LOGE(kTag, "%s: %zu regions outside their page dropped (the first: '%s')", fileName.c_str(),
                    dropped, firstDropped.c_str());
    // Tested after the drop, so a file whose regions all lay outside their pages fails as well.
    if (atlas->m_regions.empty()) {
        ENGINE_LOGE(kTag, "%s: not an atlas (no regions)", fileName.c_str());
        return nullptr;
    }
    if (badRotations > 0)
        ENGINE_LOGW(kTag, "%s: %d regions with a rotation other than 0 or 90 drawn unrotated",
                    fileName.c_str(), badRotations);
    return atlas;
}

// Returns null both for an unreadable file and for text that parse rejects, each with its own log
// line.
std::shared_ptr<Atlas> Atlas::loadFromFile(const std::string& fileName) {
    auto text = FileUtils::getInstance()->getStringFromFile(fileName);
    if (!text) {
        ENGINE_LOGE(kTag, "cannot read atlas %s", fileName.c_str());
        return nullptr;
    }
    return parse(*text, fileName);
}

// With duplicate names the first in file order wins. The pointer refers into the atlas, so it must
// not be used after the atlas is gone.
const AtlasRegion* Atlas::findRegion(std::string_view name) const {
    for (const AtlasRegion& r : m_regions)
        if (r.name == name) return &r;
    return nullptr;
}

// An index outside the page list gives an empty string.
std::string Atlas::pagePath(int page) const {
    if (page < 0 || size_t(page) >= m_pages.size()) return {};
    return m_folder + m_pages[size_t(page)].name;
}

// Changes the stored size alone; regions were tested in parse against the size known then.
void Atlas::setPageSize(int page, int width, int height) {
    if (page < 0 || size_t(page) >= m_pages.size()) return;
    m_pages[size_t(page)].width = width;
    m_pages[size_t(page)].height = height;
}

} // namespace engine
