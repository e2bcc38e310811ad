// assetgen: writes the game's asset pack, verifies a pack, or draws a contact sheet of one.
//
//   assetgen --out DIR [--twemoji DIR] [--data DIR] [--jobs N]   write or update the pack in DIR
//   assetgen --verify DIR [--scan REPO] [--data DIR]             check a pack (scans REPO/Classes, REPO/jni)
//   assetgen --contact-sheet OUT.png DIR                         contact sheet of every picture
#include "AssetCatalog.h"
#include "CaptionFaces.h"
#include "ContactSheet.h"
#include "EmojiLibrary.h"
#include "JobPool.h"
#include "Languages.h"
#include "MaskGenerator.h"
#include "PackVerifier.h"
#include "PackWriter.h"
#include "ParticleGenerator.h"
#include "PictureGenerator.h"
#include "PlistWriter.h"
#include "SkeletonGenerator.h"
#include "SoundGenerator.h"
#include "SpeechServer.h"
#include "Translations.h"

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sched.h>
#include <string>
#include <thread>

namespace fs = std::filesystem;
using namespace assetgen;

// fontconfig (under pango) keeps a few process-lifetime allocations that LeakSanitizer would report
// in the sanitizer build; they are not ours. LeakSanitizer calls this hook when it is linked in.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig.so\n";
}

namespace {

#ifndef ASSETGEN_DATA_DIR
#define ASSETGEN_DATA_DIR "data"
#endif

constexpr const char* kFontLicence = "/usr/share/doc/fonts-comfortaa/copyright";

struct Options {
    std::string out, verify, sheet, sheetPack, scan, twemoji, data = ASSETGEN_DATA_DIR;
    unsigned jobs = 0;
};

int usage() {
    std::fprintf(stderr, "usage: assetgen --out DIR [--twemoji DIR] [--data DIR] [--jobs N]\n"
                         "       assetgen --verify DIR [--scan REPO] [--data DIR]\n"
                         "       assetgen --contact-sheet OUT.png DIR\n");
    return 2;
}

std::string languagePlists(PackWriter& pack, const Translations& texts) {
    PlistWriter multi;
    for (const auto& key : texts.keys()) {
        std::vector<std::string> values;
        for (const auto& lang : Languages::all())
            values.push_back(texts.text(key, lang.texts));
        multi.add(key, values);
    }
    PlistWriter names;
    std::vector<std::string> own, codes;
    for (const auto& lang : Languages::all()) {
        own.push_back(lang.name);
        std::string code = lang.code;
        std::transform(code.begin(), code.end(), code.begin(), ::toupper);
        codes.push_back(code);
    }
    names.add("Name", own);
    names.add("LanguageCode", codes);
    const bool ok =
        pack.write("MultiLanguage.plist", multi.str()) && pack.write("LanguageName.plist", names.str());
    return ok ? std::string() : "cannot write the language tables";
}

// Every face the captions are measured and drawn with must be there, or sizes would depend on whatever
// fontconfig finds instead.
std::string missingFaces() {
    std::string missing;
    auto need = [&](const captionfaces::Face& f) {
        if (!fs::exists(f.file))
            missing += std::string(missing.empty() ? "" : "; ") + f.family + " (" + f.file + ", install " +
                       f.package + ")";
    };
    need(captionfaces::kDisplay);
    need(captionfaces::kPlate);
    need(captionfaces::kUrdu);
    for (const auto& f : captionfaces::kFallbacks)
        need(f);
    return missing;
}

std::string fontAndCredits(PackWriter& pack) {
    std::string font, licence;
    if (!readFile(captionfaces::kDisplay.file, font))
        return std::string("the display font is missing: ") + captionfaces::kDisplay.file + " (install " +
               captionfaces::kDisplay.package + ")";
    readFile(kFontLicence, licence);
    std::string credits =
        "Credits for the generated asset pack\n"
        "====================================\n\n"
        "Emoji artwork (animals, children, flags, trees, icons): Twemoji, Copyright 2019 Twitter, Inc and\n"
        "other contributors, from the npm package @twemoji/svg 15.0.0. Graphics licensed under CC-BY 4.0:\n"
        "https://creativecommons.org/licenses/by/4.0/ . Pictures of this pack are derived from it\n"
        "(rendered, recoloured, combined with drawn scenery).\n\n"
        "Font Big_Bottom_Typeface_Normal.ttf: \"Comfortaa\" Bold by Johan Aakerlund, SIL Open Font License\n"
        "1.1 (Reserved Font Name \"Comfortaa\"), copied unmodified from Debian's fonts-comfortaa under\n"
        "another file name; its licence is in Big_Bottom_Typeface_Normal.LICENSE.txt.\n\n"
        "Voices: spoken by espeak-ng; music and sound effects: synthesised by assetgen; MP3 encoding: "
        "LAME.\n";
    bool ok = pack.write("Big_Bottom_Typeface_Normal.ttf", font);
    ok = pack.write("Big_Bottom_Typeface_Normal.LICENSE.txt",
                    licence.empty() ? "Comfortaa: SIL Open Font License 1.1\n" : licence) &&
         ok;
    ok = pack.write("CREDITS.txt", credits) && ok;
    return ok ? std::string() : "cannot write the font";
}

int generate(const Options& o) {
    const auto start = std::chrono::steady_clock::now();
    const std::string missing = SoundGenerator::missingTools();
    if (!missing.empty()) {
        std::fprintf(stderr, "assetgen: missing tools: %s (install espeak-ng and lame)\n", missing.c_str());
        return 1;
    }
    // Count the cores this process may run on (taskset, containers), not the machine's.
    cpu_set_t cpus;
    CPU_ZERO(&cpus);
    const unsigned usable = sched_getaffinity(0, sizeof cpus, &cpus) == 0
                                ? static_cast<unsigned>(CPU_COUNT(&cpus))
                                : std::thread::hardware_concurrency();
    const unsigned workers = o.jobs ? o.jobs : std::max(1u, usable);
    // First, while this process has one thread: the helpers are forks of it.
    std::error_code selfError;
    const fs::path self = fs::read_symlink("/proc/self/exe", selfError);
    SpeechServer speech(workers,
                        selfError ? std::string() : (self.parent_path() / "assetgen-speech").string());
    if (const std::string faces = missingFaces(); !faces.empty()) {
        std::fprintf(stderr, "assetgen: missing caption fonts: %s\n", faces.c_str());
        return 1;
    }
    const fs::path twemoji =
        o.twemoji.empty() ? fs::path(o.data) / "../node_modules/@twemoji/svg" : fs::path(o.twemoji);
    EmojiLibrary emoji(twemoji);
    if (!emoji.valid()) {
        std::fprintf(stderr,
                     "assetgen: no emoji artwork in %s and no colour emoji font (install "
                     "fonts-noto-color-emoji, or run npm ci in tools/assetgen)\n",
                     twemoji.c_str());
        return 1;
    }
    if (!emoji.hasVectorArt())
        std::fprintf(stderr,
                     "assetgen: no vector artwork in %s; drawing from the colour emoji font "
                     "(softer at large sizes)\n",
                     twemoji.c_str());
    Translations texts, cheers, voices;
    if (!texts.load(fs::path(o.data) / "translations.tsv") || !cheers.load(fs::path(o.data) / "cheers.tsv") ||
        !voices.load(fs::path(o.data) / "voices.tsv"))
        return 1;
    AssetCatalog catalog;
    if (!catalog.load(fs::path(o.data) / "asset-names.txt")) return 1;
    std::error_code ec;
    fs::create_directories(o.out, ec);
    if (!fs::is_directory(o.out)) {
        std::fprintf(stderr, "assetgen: cannot create %s\n", o.out.c_str());
        return 1;
    }
    PackWriter pack(o.out);
    SoundGenerator sounds(pack, cheers, texts, voices);
    sounds.loadRecord();
    if (speech.available())
        sounds.useSpeechServer(&speech);
    else
        std::fprintf(stderr, "assetgen: no speech helper started; speaking with an espeak-ng per phrase\n");

    // Two pools side by side: a sound worker mostly waits on its speech helper, so with the sounds in
    // the same pool as the pictures a core sat idle behind every waiting worker.
    JobPool soundPool(workers);
    for (auto& batch : SoundGenerator::batches(sounds.jobs()))
        soundPool.add([&sounds, batch = std::move(batch)] { return sounds.makeAll(batch); });
    JobPool pool(workers);
    // Longest first (a rig takes ~0.1 s, the other pictures ~0.02 s on average), so the many small jobs fill
    // the last gaps.
    SkeletonGenerator skeletons(emoji, pack);
    for (int n = 1; n <= 24; ++n)
        pool.add([&skeletons, n] { return skeletons.animal(n); });
    pool.add([&skeletons] { return skeletons.child(true); });
    pool.add([&skeletons] { return skeletons.child(false); });
    PictureGenerator pictures(emoji, texts, pack);
    for (auto& job : pictures.jobs())
        pool.add(job);
    pool.add([&pack] { return MaskGenerator::generate(pack) ? std::string() : "cannot write the masks"; });
    pool.add([&pack] { return ParticleGenerator::generate(pack); });
    pool.add([&pack, &texts] { return languagePlists(pack, texts); });
    pool.add([&pack] { return fontAndCredits(pack); });
    std::vector<std::string> soundFailures;
    std::thread soundWorkers([&] { soundFailures = soundPool.runAll(); });
    auto failures = pool.runAll();
    soundWorkers.join();
    failures.insert(failures.begin(), soundFailures.begin(), soundFailures.end());
    if (!sounds.saveRecord()) failures.push_back("cannot write the sound record");

    // Every name the game loads must have been made by this run.
    const auto made = pack.names();
    for (const auto& name : catalog.names())
        if (!made.count(name)) failures.push_back("the generator made no \"" + name + "\"");
    for (const auto& f : failures)
        std::fprintf(stderr, "assetgen: %s\n", f.c_str());
    const double seconds = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
    if (!failures.empty() || pack.failureCount() > 0) {
        std::fprintf(stderr, "assetgen: %zu problems; the pack in %s is incomplete\n", failures.size(),
                     o.out.c_str());
        return 1;
    }
    // The stamp is rewritten every run: the build uses its time to know the pack is up to date.
    std::ofstream(fs::path(o.out) / ".assetgen-stamp", std::ios::trunc) << "files " << made.size() << "\n";
    std::printf("assetgen: %zu files in %s (%d changed) in %.1f s with %u workers\n", made.size(),
                o.out.c_str(), pack.changedCount(), seconds, workers);
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    Options o;
    for (int i = 1; i < argc; ++i) {
        const std::string a = argv[i];
        auto next = [&](std::string& into) {
            if (i + 1 >= argc) return false;
            into = argv[++i];
            return true;
        };
        bool ok = true;
        if (a == "--out")
            ok = next(o.out);
        else if (a == "--verify")
            ok = next(o.verify);
        else if (a == "--scan")
            ok = next(o.scan);
        else if (a == "--twemoji")
            ok = next(o.twemoji);
        else if (a == "--data")
            ok = next(o.data);
        else if (a == "--contact-sheet")
            ok = next(o.sheet) && next(o.sheetPack);
        else if (a == "--jobs") {
            std::string n;
            ok = next(n);
            o.jobs = ok ? static_cast<unsigned>(std::strtoul(n.c_str(), nullptr, 10)) : 0;
        } else if (a == "--help" || a == "-h") {
            usage();
            return 0;
        } else {
            ok = false;
        }
        if (!ok) return usage();
    }
    if (!o.sheet.empty()) return ContactSheet::write(o.sheetPack, o.sheet) ? 0 : 1;
    if (!o.verify.empty()) {
        PackVerifier verifier(o.verify, o.data);
        if (!o.scan.empty()) {
            verifier.addSourceFolder(fs::path(o.scan) / "Classes");
            verifier.addSourceFolder(fs::path(o.scan) / "jni");
        }
        return verifier.run() == 0 ? 0 : 1;
    }
    if (!o.out.empty()) return generate(o);
    return usage();
}
