// PNG decoding: the values as stored for every colour type, depth, interlace and gamma tag; damaged,
// oversized and unaffordable files refused with one log line and the picture left as it was.
#include "log_counter.h"
#include "png_reference.h"

#include "engine/image.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

using engine::Image;
using testing_support::LogCounter;

namespace {

std::vector<uint8_t> fixture(const std::string& name) {
    std::ifstream in(std::string(JIGSAW_PNG_FIXTURE) + "/" + name, std::ios::binary);
    EXPECT_TRUE(in) << name;
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

void appendChunk(std::vector<uint8_t>& out, const char* type, const std::vector<uint8_t>& body) {
    const auto put32 = [&](uint32_t v) {
        for (int s = 24; s >= 0; s -= 8)
            out.push_back(uint8_t(v >> s));
    };
    put32(uint32_t(body.size()));
    const size_t start = out.size();
    out.insert(out.end(), type, type + 4);
    out.insert(out.end(), body.begin(), body.end());
    put32(uint32_t(crc32(0, out.data() + start, uInt(out.size() - start))));
}

// A small, well-formed file whose header claims an RGBA picture of w × h; its data runs out early.
std::vector<uint8_t> pngClaiming(uint32_t w, uint32_t h) {
    std::vector<uint8_t> out = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    std::vector<uint8_t> ihdr;
    for (uint32_t v : {w, h})
        for (int s = 24; s >= 0; s -= 8)
            ihdr.push_back(uint8_t(v >> s));
    ihdr.insert(ihdr.end(), {8, 6, 0, 0, 0});
    appendChunk(out, "IHDR", ihdr);
    const std::vector<uint8_t> zeros(64 * 1024, 0);
    uLongf packedSize = compressBound(uLong(zeros.size()));
    std::vector<uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, zeros.data(), uLong(zeros.size()));
    packed.resize(packedSize);
    appendChunk(out, "IDAT", packed);
    appendChunk(out, "IEND", {});
    return out;
}

std::array<int, 4> pixelAt(const Image& img, int x, int y) {
    const uint8_t* p = &img.pixels()[(size_t(y) * size_t(img.width()) + size_t(x)) * 4];
    return {p[0], p[1], p[2], p[3]};
}

// Restores the pixel limit when a test that changed it ends.
struct PixelLimit {
    explicit PixelLimit(size_t pixels) { Image::setMaxPixels(pixels); }
    ~PixelLimit() { Image::setMaxPixels(Image::kDefaultMaxPixels); }
};

} // namespace

TEST(ImageDecode, EveryKindGivesTheStoredValues) {
    struct Case {
        const char* file;
        int x;
        std::array<int, 4> pixel; // a value read off the file's samples by hand, on the first row
    };
    const Case cases[] = {
        {"gray-16.png", 2, {2, 2, 2, 255}},              // 16-bit grey ramp 0, 1, 2 … (not 0, 20, 28)
        {"basn0g16.png", 1, {9, 9, 9, 255}},             // 16-bit grey, gAMA 1.0
        {"ibasn0g16.png", 0, {0, 0, 0, 255}},            // interlaced 16-bit grey
        {"basn2c16.png", 1, {247, 255, 0, 255}},         // 16-bit colour
        {"ibasn2c16.png", 1, {247, 255, 0, 255}},        // interlaced 16-bit colour
        {"basn6a16.png", 0, {255, 255, 0, 0}},           // 16-bit RGBA
        {"basn0g08.png", 2, {2, 2, 2, 255}},             // gAMA 1.0 changes nothing
        {"rgb-8-1.8.png", 2, {2, 2, 2, 255}},            // nor does gAMA 1/1.8
        {"palette-8-tRNS.png", 0, {239, 239, 255, 252}}, // palette, alpha from tRNS
        {"gray-1-tRNS.png", 1, {255, 255, 255, 0}},      // 1-bit grey, white transparent
        {"gray-2-tRNS.png", 1, {85, 85, 85, 0}},         // 2-bit grey, level 1 transparent
        {"gray-4-tRNS.png", 2, {34, 34, 34, 255}},       // 4-bit grey, level 1 transparent
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.file);
        const auto bytes = fixture(c.file);
        const auto stored = testing_support::storedPicture(bytes.data(), bytes.size());
        ASSERT_TRUE(stored);
        LogCounter lines("");
        Image img;
        ASSERT_TRUE(img.loadPng(bytes.data(), bytes.size(), c.file));
        EXPECT_EQ(lines.count(), 0);
        ASSERT_EQ(img.width(), stored->width);
        ASSERT_EQ(img.height(), stored->height);
        EXPECT_LE(testing_support::maxDifference(img.pixels(), stored->rgba), 1);
        EXPECT_EQ(pixelAt(img, c.x, 0), c.pixel);
        EXPECT_FALSE(img.isPremultiplied());
    }
}

TEST(ImageDecode, InterlacedTwinsAreIdentical) {
    for (const char* base : {"basn0g16.png", "basn2c16.png"}) {
        SCOPED_TRACE(base);
        const auto plain = fixture(base), laced = fixture(std::string("i") + base);
        Image a, b;
        ASSERT_TRUE(a.loadPng(plain.data(), plain.size(), base));
        ASSERT_TRUE(b.loadPng(laced.data(), laced.size(), base));
        EXPECT_EQ(a.pixels(), b.pixels());
    }
}

TEST(ImageDecode, TransparencyComesFromTheTransparentLevelOnly) {
    // The fixture's low-bit files hold each grey level once, level 1 transparent.
    for (const char* file : {"gray-1-tRNS.png", "gray-2-tRNS.png", "gray-4-tRNS.png"}) {
        SCOPED_TRACE(file);
        const auto bytes = fixture(file);
        Image img;
        ASSERT_TRUE(img.loadPng(bytes.data(), bytes.size(), file));
        for (int x = 0; x < img.width(); ++x)
            EXPECT_EQ(pixelAt(img, x, 0)[3], x == 1 ? 0 : 255) << "level " << x;
    }
}

TEST(ImageDecode, DamagedFilesAreRefusedWithOneLineAndNoChange) {
    std::vector<std::pair<std::string, std::vector<uint8_t>>> files;
    for (const char* f :
         {"badadler.png", "badcrc.png", "huge_IDAT.png", "huge_iCCP_chunk.png", "bad_iCCP.png"})
        files.emplace_back(f, fixture(std::string("crashers/") + f));
    auto cut = fixture("basn6a16.png");
    cut.resize(cut.size() / 2);
    files.emplace_back("cut-in-half.png", cut);
    files.emplace_back("not-a-png.png", std::vector<uint8_t>{'h', 'e', 'l', 'l', 'o'});
    files.emplace_back("empty.png", std::vector<uint8_t>{});
    files.emplace_back("zero-size.png", pngClaiming(0, 5));

    for (const auto& [name, bytes] : files) {
        SCOPED_TRACE(name);
        Image img(2, 3);
        img.pixels()[5] = 77;
        const auto before = img.pixels();
        LogCounter all(""), named(name);
        EXPECT_FALSE(img.loadPng(bytes.data(), bytes.size(), name));
        EXPECT_EQ(all.count(), 1);
        EXPECT_EQ(named.count(), 1);
        EXPECT_EQ(img.width(), 2);
        EXPECT_EQ(img.height(), 3);
        EXPECT_EQ(img.pixels(), before);
    }
}

TEST(ImageLimits, AHeaderClaimingTooManyPixelsIsRefusedBeforeAnyAllocation) {
    const auto huge = pngClaiming(16384, 16384); // 1 GiB of RGBA from a file of a few hundred bytes
    ASSERT_LT(huge.size(), 1000u);
    Image img;
    LogCounter all(""), refused("huge.png: unsupported PNG size 16384x16384");
    EXPECT_FALSE(img.loadPng(huge.data(), huge.size(), "huge.png"));
    EXPECT_FALSE(Image::readPngSize(huge.data(), huge.size(), "huge.png"));
    EXPECT_EQ(refused.count(), 2);
    EXPECT_EQ(all.count(), 2);
    EXPECT_TRUE(img.empty());

    // The largest picture the game draws is 1024 × 1024; a screenshot of a 4K screen still loads back.
    const auto fits = pngClaiming(3840, 2160);
    LogCounter sized("unsupported PNG size");
    EXPECT_FALSE(img.loadPng(fits.data(), fits.size(), "fits.png")); // its data runs out, nothing more
    EXPECT_EQ(sized.count(), 0);
    const auto size = Image::readPngSize(fits.data(), fits.size(), "fits.png");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 3840);
}

TEST(ImageLimits, TheLimitCanBeChanged) {
    const auto bytes = fixture("basn0g16.png"); // 32 × 32
    {
        PixelLimit limit(32 * 32 - 1);
        Image img;
        LogCounter refused("unsupported PNG size 32x32");
        EXPECT_FALSE(img.loadPng(bytes.data(), bytes.size(), "basn0g16.png"));
        EXPECT_EQ(refused.count(), 1);
    }
    PixelLimit limit(32 * 32);
    Image img;
    EXPECT_TRUE(img.loadPng(bytes.data(), bytes.size(), "basn0g16.png"));
}

TEST(ImageLimits, ReadingTheSizeReadsOnlyTheHeader) {
    const auto bytes = fixture("rgb-8-1.8.png");
    const auto size = Image::readPngSize(bytes.data(), bytes.size(), "rgb-8-1.8.png");
    ASSERT_TRUE(size);
    EXPECT_EQ(size->width, 256);
    EXPECT_EQ(size->height, 256);
    // No pixel is read: a file that ends where its image data begins still gives its size.
    const auto header = pngClaiming(100, 60);
    const auto cut = Image::readPngSize(header.data(), 8 + 25 + 8, "header.png");
    ASSERT_TRUE(cut);
    EXPECT_EQ(cut->width, 100);
    EXPECT_EQ(cut->height, 60);
}

#if defined(__SANITIZE_ADDRESS__)
#define JIGSAW_ASAN 1
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
#define JIGSAW_ASAN 1
#endif
#endif

#ifndef JIGSAW_ASAN
// Raises the pixel limit above what the process may allocate (1 GiB under a cap of 256 MB more than it
// uses now), then loads; 0 when the load failed with one line and nothing else.
int loadUnderMemoryCap(const std::vector<uint8_t>& png) {
    Image::setMaxPixels(SIZE_MAX);
    long pages = 0;
    if (FILE* f = std::fopen("/proc/self/statm", "r")) {
        if (std::fscanf(f, "%ld", &pages) != 1) pages = 0;
        std::fclose(f);
    }
    const rlim_t cap = rlim_t(pages) * rlim_t(sysconf(_SC_PAGESIZE)) + (rlim_t(256) << 20);
    const rlimit lim{cap, cap};
    setrlimit(RLIMIT_AS, &lim);
    LogCounter all(""), oom("huge.png: not enough memory");
    Image img;
    const bool loaded = img.loadPng(png.data(), png.size(), "huge.png");
    return !loaded && img.empty() && oom.count() == 1 && all.count() == 1 ? 0 : 1;
}
#endif

TEST(ImageLimitsDeathTest, AnAllocationFailureIsALogLineNotTheEndOfTheGame) {
#ifdef JIGSAW_ASAN
    GTEST_SKIP() << "AddressSanitizer's reserved address space leaves no room for a memory limit";
#else
    const auto huge = pngClaiming(16384, 16384);
    EXPECT_EXIT(std::_Exit(loadUnderMemoryCap(huge)), testing::ExitedWithCode(0), "");
#endif
}
