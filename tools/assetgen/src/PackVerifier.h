// PackVerifier: checks a pack against what the game needs: every loaded name exists, the masks tile
// the picture, facing edge markers meet, skeletons carry their animations and skins, translation
// tables hold 55 entries per key, captions stay readable when fitted, particle files carry their keys,
// sounds are MP3 and the stage's scenery hides the whole stage area.
#pragma once

#include <nlohmann/json.hpp>

#include <filesystem>
#include <map>
#include <optional>
#include <string>
#include <vector>

namespace assetgen {

class PackVerifier {
public:
    PackVerifier(std::filesystem::path pack, std::filesystem::path dataDir)
        : m_pack(std::move(pack)), m_data(std::move(dataDir)) {}

    /// Source folders whose loaded names are checked too (Classes/ and jni/ of the repository).
    void addSourceFolder(const std::filesystem::path& folder) { m_sources.push_back(folder); }
    /// Runs every check, prints one line per failure and a summary; returns the number of failures.
    int run();

    /// A parsed property list's root dictionary: arrays of texts and single values as texts.
    struct Plist {
        std::map<std::string, std::vector<std::string>> arrays;
        std::map<std::string, std::string> values;
    };
    /// Parses the XML form of a property list; false when it is not one.
    static bool parsePlist(const std::string& xml, Plist& out);

    /// Only the check that every loaded name exists; returns the number of failures it found.
    int verifyNames();

    /// Only the caption checks (readable fitted sizes, noun-first stacking); returns the number of failures.
    int verifyCaptions();

    /// Only the check that each family's scenery pictures hide the whole stage area at their places;
    /// returns the number of failures.
    int verifyScenery();
    /// Pixels of the stage area that a family's scenery leaves showing (-1 and a message when a picture
    /// is missing; a message naming the first one otherwise).
    long sceneryGaps(int family, std::string& message) const;

    /// Only the motion checks of one skeleton's animations; returns the number of failures.
    int verifyMotion(const std::string& base, const nlohmann::json& doc,
                     const std::vector<std::string>& names);

    /// Only the body checks of one character's poses (PoseChecker); returns the number of failures.
    int verifyPoses(const std::string& base, const std::string& label, const std::vector<std::string>& names);

    /// Mask coverage of one grid: worst per-pixel deviation of the summed alpha from 1 (0 is perfect).
    /// Returns false (with a message) when a mask is missing.
    bool maskCoverage(int rows, int columns, double& worstDeviation, long& badPixels,
                      std::string& message) const;

private:
    void fail(const std::string& what);
    void pass() { ++m_passed; }
    void checkNames();
    void checkScenery();
    void checkMasks();
    void checkMarkers();
    void checkSkeletons();
    // Every character stays one body in every pose: run for all characters in parallel.
    void checkPoses();
    // Every animation moves a limb; walks move the feet, jumps lift them off the ground.
    void checkMotion(const std::string& base, const nlohmann::json& doc, const std::string& name);
    // The pack's MultiLanguage.plist, read once for the checks that need it; null when unreadable.
    const Plist* texts();
    void checkPlists();
    // Every caption stays readable once fitted to its width; stacked captions keep their language's order.
    void checkCaptions();
    void checkParticles();
    void checkSounds();
    void checkFont();

    std::filesystem::path m_pack;
    std::filesystem::path m_data;
    std::vector<std::filesystem::path> m_sources;
    int m_passed = 0;
    int m_failed = 0;
    std::optional<Plist> m_texts; // the parsed table, when it could be read
    bool m_textsRead = false;
};

} // namespace assetgen
