// SoundGenerator: every sound of the pack as MP3: music loops, button and board sounds and animal
// calls synthesised here, and the spoken prompts, names and cheers from espeak-ng (its library, in
// helper processes: SpeechServer); libmp3lame encodes.
#pragma once

#include "Languages.h"
#include "PackWriter.h"
#include "SpeechServer.h"
#include "Translations.h"

#include <atomic>
#include <map>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

class SoundGenerator {
public:
    static constexpr int kRate = 22050;

    /// One sound to make.
    struct Job {
        std::string file;
        std::string speech; ///< text to speak, or empty for a synthesised sound
        std::string voice;  ///< espeak-ng voice for speech
        std::string recipe; ///< name of the synthesis recipe when not spoken
        /// sox effects: applied to the speech (an animal call spoken and then reshaped), or, without
        /// speech, a whole sox synthesis from nothing (`synth ...` and effects).
        std::vector<std::string> sox;
        int pitch = 60, speed = 140; ///< espeak-ng's pitch (0-99) and words per minute
    };

    /// `texts` gives the animals' names, `voices` the spoken lines per language (data/voices.tsv).
    SoundGenerator(PackWriter& pack, const Translations& cheers, const Translations& texts,
                   const Translations& voices);

    /// The twelve cheer families, in the game's order.
    static const std::vector<std::string>& cheerFamilies();
    /// The spoken lines of one language in its own folder (`<code>/<file>`, the English files' names):
    /// names, completion lines, prompts and the title; none where the voices table has no line for it.
    [[nodiscard]] std::vector<Job> languageJobs(const LanguageInfo& lang) const;
    /// Every sound job, in a fixed order.
    [[nodiscard]] std::vector<Job> jobs() const;
    /// Makes one sound unless the pack already holds it from the same recipe; "" or a failure line.
    [[nodiscard]] std::string make(const Job& job);
    /// Makes several sounds as `make` does; their phrases are spoken together, a voice loaded once for
    /// all of its phrases, and jobs of the same recipe are made once. "" or the failures, one line.
    [[nodiscard]] std::string makeAll(const std::vector<Job>& jobs);
    /// The jobs cut into batches for `makeAll`: the spoken ones by voice, every other job alone; the
    /// unspoken ones first, then the spoken batches largest first, in an order that depends only on
    /// the jobs.
    [[nodiscard]] static std::vector<std::vector<Job>> batches(const std::vector<Job>& jobs);
    /// Speaks with these helpers instead of an espeak-ng per phrase (the same samples); null for none.
    void useSpeechServer(SpeechServer* server) { m_speech = server; }
    /// Reads and writes the record of which recipe made each sound (so unchanged sounds are skipped).
    void loadRecord();
    [[nodiscard]] bool saveRecord();
    /// Missing tools, as a message, or "" when espeak-ng and sox are both on PATH.
    static std::string missingTools();

    /// 16-bit mono PCM for a synthesis recipe (empty for an unknown recipe).
    static std::vector<int16_t> synthesise(const std::string& recipe);
    /// A WAV file image of PCM samples.
    static std::string wav(const std::vector<int16_t>& pcm);

private:
    [[nodiscard]] static std::string recipeKey(const Job& job);
    /// The samples of a WAV stream whose sizes were left open (as a tool writes it to a pipe).
    [[nodiscard]] static std::string samplesOf(const std::string& wavBytes, const char* tool,
                                               std::vector<int16_t>& pcm);
    /// sox's synthesis (no speech) or its reshaping of the spoken samples in `pcm`.
    [[nodiscard]] static std::string reshape(const Job& job, std::vector<int16_t>& pcm);
    [[nodiscard]] static std::string synthesiseJob(const Job& job, std::vector<int16_t>& pcm);
    [[nodiscard]] std::string speakJob(const Job& job,
                                       const std::map<std::string, std::pair<std::string, size_t>>& phraseOf,
                                       const std::map<std::string, std::vector<SpeechServer::Result>>& spoken,
                                       std::vector<int16_t>& pcm, std::string& mp3);
    [[nodiscard]] std::string speakWithCommand(const Job& job, std::vector<int16_t>& pcm) const;

    PackWriter& m_pack;
    const Translations& m_cheers;
    const Translations& m_texts;
    const Translations& m_voices;
    SpeechServer* m_speech = nullptr;
    std::atomic<bool> m_speechFailed{false};
    std::mutex m_mutex;
    std::map<std::string, std::string> m_record;
};

} // namespace assetgen
