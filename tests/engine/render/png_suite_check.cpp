// Decodes every PNG under the folders given through the engine and holds each against the values it
// stores: a readable picture must match within 1 per channel, an unreadable one must be refused with
// exactly one line on standard error. Prints the figures; fails on any miss.
//   png_suite_check FOLDER...   (libpng's contrib/pngsuite and contrib/testpngs, or the tests' fixture)
#include "png_reference.h"

#include "engine/image.h"
#include "engine/log.h"

#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

namespace fs = std::filesystem;

namespace {

std::vector<uint8_t> readBytes(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

// Runs a load with standard error sent to a file and returns how many lines it wrote there.
template <class F> int stderrLinesOf(F&& load) {
    std::fflush(stderr);
    FILE* tmp = std::tmpfile();
    const int saved = dup(STDERR_FILENO);
    dup2(fileno(tmp), STDERR_FILENO);
    load();
    std::fflush(stderr);
    dup2(saved, STDERR_FILENO);
    close(saved);
    std::rewind(tmp);
    int lines = 0;
    for (int c; (c = std::fgetc(tmp)) != EOF;)
        lines += c == '\n';
    std::fclose(tmp);
    return lines;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 2) {
        std::fprintf(stderr, "usage: %s FOLDER...\n", argv[0]);
        return 2;
    }
    std::vector<fs::path> files;
    for (int i = 1; i < argc; ++i)
        for (const auto& e : fs::recursive_directory_iterator(argv[i]))
            if (e.is_regular_file() && e.path().extension() == ".png") files.push_back(e.path());
    std::sort(files.begin(), files.end());

    int decoded = 0, interlaced = 0, refused = 0, failures = 0, worst = 0;
    for (const auto& f : files) {
        const auto bytes = readBytes(f);
        const auto stored = testing_support::storedPicture(bytes.data(), bytes.size());
        engine::Image img(1, 1); // a picture that a refused load must leave as it is
        const auto before = img.pixels();
        bool ok = false;
        const int lines = stderrLinesOf([&] { ok = img.loadPng(bytes.data(), bytes.size(), f.filename()); });
        if (stored) {
            const int diff = ok ? testing_support::maxDifference(img.pixels(), stored->rgba) : 256;
            const bool match = ok && img.width() == stored->width && img.height() == stored->height &&
                               diff <= 1 && lines == 0;
            if (!match) {
                ++failures;
                std::printf("MISMATCH %s: loaded %d, max difference %d, %d lines\n", f.c_str(), ok, diff,
                            lines);
            }
            worst = std::max(worst, diff);
            ++decoded;
            interlaced += stored->interlaced;
        } else {
            const bool clean = !ok && lines == 1 && img.width() == 1 && img.pixels() == before;
            if (!clean) {
                ++failures;
                std::printf("NOT REFUSED CLEANLY %s: loaded %d, %d lines\n", f.c_str(), ok, lines);
            }
            ++refused;
        }
    }
    std::printf("%zu images: %d decoded (%d interlaced), max difference %d; %d unreadable, refused "
                "with one line each unless listed above; %d failures\n",
                files.size(), decoded, interlaced, worst, refused, failures);
    return failures == 0 && !files.empty() ? 0 : 1;
}
