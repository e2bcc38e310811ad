// SoundGenerator: synthesised sounds are sums of enveloped oscillators with fixed-seed noise, so
// every run gives the same samples; libmp3lame encodes them as a CBR MP3 (no tags, no time stamps).
#include "SoundGenerator.h"

#include "AnimalTable.h"
#include "Languages.h"
#include "Mp3Encoder.h"
#include "ProcessRunner.h"
#include "SilenceTrimmer.h"
#include "SpeechServer.h"

#include <glib.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace assetgen {

namespace {

// Holds one line per sound, file name, tab and recipe hash, kept in the pack's root so that the
// next run can tell which sounds are up to date.
constexpr const char* kRecordFile = ".assetgen-sounds";
// Bump when the synthesis or the voice settings change, so old sounds are made again.
constexpr const char* kRecipeVersion = "6";

// Xor first, then multiply, wrapping at 64 bits. The hashes are stored between runs, so a change
// to either constant would make every recorded sound count as changed.
uint64_t fnv1a(const std::string& s) {
    uint64_t h = 1469598103934665603ull;
    for (unsigned char c : s) {
        h ^= c;
        h *= 1099511628211ull;
    }
    return h;
}

/// A growing buffer of float samples with a few instruments.
class Track {
public:
    // The extra sample covers the fraction lost in rounding. The length is fixed from here on:
    // tone and noise cut off what would run past the end.
    explicit Track(double seconds) : m_s(static_cast<size_t>(seconds * SoundGenerator::kRate) + 1, 0.0f) {}

    /// A tone from f0 to f1 (exponential glide) with vibrato, attack/decay envelope and a waveform mix.
    void tone(double at, double dur, double f0, double f1, double amp, double saw = 0, double vibrato = 0,
              double vibRate = 6) {
        const int rate = SoundGenerator::kRate;
        const size_t start = static_cast<size_t>(at * rate), n = static_cast<size_t>(dur * rate);
        // The phase is summed step by step rather than computed from t, so the wave stays
        // continuous while the frequency glides or wobbles.
        double phase = 0;
        for (size_t i = 0; i < n && start + i < m_s.size(); ++i) {
            const double t = static_cast<double>(i) / rate, u = t / dur;
            // The glide is even in pitch, not in hertz: from 1400 to 900 the halfway frequency is
            // about 1122. Both ends must be above zero for the ratio to make sense.
            const double f = f0 * std::pow(f1 / f0, u) * (1 + vibrato * std::sin(2 * M_PI * vibRate * t));
            phase += 2 * M_PI * f / rate;
            const double sine = std::sin(phase);
            // A sawtooth from -1 to 1 in step with the sine: a quarter turn gives 0.5 and three
            // quarters give -0.5.
            const double sawv = 2 * (phase / (2 * M_PI) - std::floor(phase / (2 * M_PI) + 0.5));
            // A 10 ms rise and a 50 ms fall avoid clicks at the ends, and the last factor lets the
            // tone sink to 70 percent along the way.
            const double env = std::min(1.0, t / 0.01) * std::min(1.0, (dur - t) / 0.05) * (1 - 0.3 * u);
            // Adding instead of assigning lets overlapping notes mix; pcm() brings the sum back
            // into range.
            m_s[start + i] += static_cast<float>(amp * env * ((1 - saw) * sine + saw * sawv));
        }
    }

    /// Filtered noise (one-pole low-pass with coefficient k): whooshes, thumps and roars.
    void noise(double at, double dur, double amp, double k, unsigned seed) {
        const int rate = SoundGenerator::kRate;
        const size_t start = static_cast<size_t>(at * rate), n = static_cast<size_t>(dur * rate);
        double y = 0;
        for (size_t i = 0; i < n && start + i < m_s.size(); ++i) {
            // A linear congruential step that wraps at 32 bits, so a given seed yields the same
            // noise on every machine. The next line takes sixteen bits from above the weaker low
            // ones and maps them to -1..1.
            seed = seed * 1664525u + 1013904223u;
            const double x = ((seed >> 9) & 0xffff) / 32768.0 - 1.0;
            // y moves the share k of the way towards each new value. A small k such as the 0.08 of
            // "swoosh" leaves a dull rush; 0.6 keeps more of the hiss.
            y += k * (x - y);
            const double t = static_cast<double>(i) / rate;
            // Half a sine wave: silent at both ends and loudest in the middle.
            const double env = std::sin(M_PI * std::min(1.0, t / dur));
            m_s[start + i] += static_cast<float>(amp * env * y);
        }
    }

    [[nodiscard]] std::vector<int16_t> pcm() const {
        // The tiny floor avoids a division by zero when the track is silent.
        float peak = 1e-6f;
        for (float v : m_s)
            peak = std::max(peak, std::abs(v));
        // Loud tracks are scaled down to a peak of 0.9 and quieter ones keep their level: a peak
        // of 1.8 is halved, one of 0.45 stays.
        const float gain = std::min(1.0f, 0.9f / peak) * 32767.0f;
        std::vector<int16_t> out(m_s.size());
        for (size_t i = 0; i < m_s.size(); ++i)
            out[i] = static_cast<int16_t>(std::lround(std::clamp(m_s[i] * gain, -32767.0f, 32767.0f)));
        return out;
    }

private:
    std::vector<float> m_s;
};

// Twelve steps double the frequency, so note(3) is about 523 Hz and note(-9) about 262 Hz.
double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

/// A cheerful looping tune: melody over a bass line, both from a short pentatonic pattern.
std::vector<int16_t> music(int variant) {
    const double beat = variant == 0 ? 0.25 : 0.28;
    // 64 steps of 0.25 s make 16 s for variant 0; at 0.28 s variant 1 lasts about 17.9 s. The 0.05
    // s added below leaves a short tail.
    const int bars = 8, steps = bars * 8;
    Track t(steps * beat + 0.05);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const int melodyA[16] = {0, 2, 4, 2, 5, 4, 2, 0, 3, 4, 5, 7, 5, 4, 2, 4};
    const int melodyB[16] = {4, 5, 7, 5, 4, 2, 0, 2, 7, 5, 4, 5, 2, 4, 0, 0};
    const int* melody = variant == 0 ? melodyA : melodyB;
    const int root = variant == 0 ? 3 : -2; // C5 or G4 feel
    for (int i = 0; i < steps; ++i) {
        // The tune moves on every second step, so its 16 notes fill 32 steps and are heard twice
        // in the piece.
        const int m = melody[(i / 2) % 16];
        // Each note starts two steps after the last but sounds for 1.8, which leaves a small gap
        // between them.
        if (i % 2 == 0)
            t.tone(i * beat, beat * 1.8, note(root + scale[m % 8]), note(root + scale[m % 8]), 0.35, 0.15);
        if (i % 4 == 0) {
            // The bass sits two octaves below the root and changes every 16 steps between the root
            // and the note five semitones above it.
            const int bass = (i / 16) % 2 == 0 ? 0 : 5;
            t.tone(i * beat, beat * 3.5, note(root - 24 + bass), note(root - 24 + bass), 0.3, 0.4);
        }
        // A soft tick in the middle of each group of eight steps; the step number in the seed
        // makes each tick a little different.
        if (i % 8 == 4) t.noise(i * beat, 0.05, 0.15, 0.5, 77u + static_cast<unsigned>(i));
    }
    return t.pcm();
}

std::map<std::string, std::function<std::vector<int16_t>()>> recipes() {
    std::map<std::string, std::function<std::vector<int16_t>()>> r;
    auto simple = [&r](const std::string& name, double seconds, std::function<void(Track&)> f) {
        // seconds and f are captured by value because this function runs long after simple() has
        // returned; a reference to either would dangle.
        r[name] = [seconds, f] {
            Track t(seconds);
            f(t);
            return t.pcm();
        };
    };
    r["music-main"] = [] { return music(0); };
    r["music-level"] = [] { return music(1); };
    simple("click", 0.12, [](Track& t) { t.tone(0, 0.08, 1400, 900, 0.8); });
    simple("tap", 0.12, [](Track& t) { t.tone(0, 0.07, 900, 1300, 0.8); });
    simple("put", 0.25, [](Track& t) {
        t.noise(0, 0.05, 0.8, 0.6, 5);
        t.tone(0.01, 0.18, 520, 780, 0.6);
    });
    // A noise burst with six rising glides over it. The last starts at 0.75 s and ends at 1.0 s,
    // inside the 1.2 s track; a longer run of notes would need a longer track.
    simple("break", 1.2, [](Track& t) {
        t.noise(0, 0.6, 0.7, 0.3, 9);
        for (int i = 0; i < 6; ++i)
            t.tone(0.15 + i * 0.12, 0.25, note(12 + i * 3), note(14 + i * 3), 0.25);
    });
    simple("sparkle", 1.0, [](Track& t) {
        for (int i = 0; i < 8; ++i)
            t.tone(i * 0.08, 0.3, note(15 + i * 2), note(15 + i * 2), 0.3);
    });
    // Three short notes climb to a fourth that is held for 0.9 s. It starts at 0.45 s together
    // with the noise swell, so both belong to the same moment.
    simple("fanfare", 1.6, [](Track& t) {
        const int seq[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i)
            t.tone(i * 0.15, i == 3 ? 0.9 : 0.2, note(seq[i]), note(seq[i]), 0.5, 0.3);
        t.noise(0.45, 0.8, 0.2, 0.2, 21);
    });
    simple("pop", 0.2, [](Track& t) { t.tone(0, 0.12, 300, 1200, 0.8); });
    simple("swoosh", 0.6, [](Track& t) { t.noise(0, 0.5, 0.9, 0.08, 33); });
    return r;
}

// Returns "" on success and a one-line message otherwise; out is set on success alone.
std::string run(const std::vector<std::string>& argv, const std::string& input, std::string& out) {
    const ProcessResult r = ProcessRunner::run(argv, input);
    if (!r.started) return argv[0] + " could not be started";
    if (!r.ok()) {
        // Just the first line of the tool's errors is kept, so that the message stays on one line;
        // with no line break, find gives npos and substr takes the whole text.
        std::string err = r.errors.substr(0, r.errors.find('\n'));
        return argv[0] + " failed with exit " + std::to_string(r.exitCode) + (err.empty() ? "" : ": " + err);
    }
    out = r.output;
    return {};
}

} // namespace

SoundGenerator::SoundGenerator(PackWriter& pack, const Translations& cheers, const Translations& texts,
                               const Translations& voices)
    : m_pack(pack), m_cheers(cheers), m_texts(texts), m_voices(voices) {}

std::vector<SoundGenerator::Job> SoundGenerator::languageJobs(const LanguageInfo& lang) const {
    std::vector<Job> v;
    // Two codes are in play: texts and voice lines are looked up under lang.texts, while the files
    // go into a folder named after lang.code.
    const std::string& code = lang.texts;
    // English speaks from the root's files (the fallback every other language shares); a language
    // espeak-ng cannot speak has none.
    if (lang.voice.empty() || code == "en" || !m_voices.translated("hooray", code)) return v;
    const std::string folder = lang.code + "/";
    // An empty text or "-" adds no job, so a line that has no translation leaves no file in the
    // language's folder.
    auto say = [&](const std::string& file, const std::string& text) {
        if (!text.empty() && text != "-") v.push_back({folder + file, text, lang.voice, "", {}, 60, 140});
    };
    auto line = [&](const char* key) {
        return m_voices.translated(key, code) ? m_voices.text(key, code) : "";
    };
    std::string title = line("title");
    // Without a spoken title of its own, the language gets one built from the text shown on
    // screen.
    if (title.empty()) {
        // The title's first line as a word (a word in capitals may be spelt out), then the name.
        gchar* lower = g_utf8_strdown(m_texts.text("JIGSAW", code).c_str(), -1);
        title = std::string(lower) + " Wombrell!";
        g_free(lower);
    }
    say("tumblewick.mp3", title);
    // The space before ".mp3" is part of the file name and appears in jobs() too. The two
    // spellings must stay the same for the translated file to match the English one.
    say("CHOOSE YOUR FAVORITE ANIMAL .mp3", line("favourite"));
    say("CHOOSE THE ANIMAL YOU WANT TO PLAY WITH.mp3", line("play with"));
    say("CHOOSE THE NUMBER OF PIECES.mp3", line("pieces"));
    const std::string hooray = line("hooray");
    for (const auto& a : AnimalTable::all()) {
        // A "name ..." entry in the voice texts overrides the displayed name, for words the voice
        // needs spelt differently.
        const std::string own = "name " + a.key;
        const std::string name =
            m_voices.translated(own, code) ? m_voices.text(own, code) : m_texts.text(a.key, code);
        if (name == "-") continue; // the voice cannot say it: the English file plays
        const std::string n = std::to_string(a.number);
        say("Selected_Animal_" + n + ".mp3", name + "!");
        // The animal's name replaces the two characters "%s": "Hooray, %s!" with "Lion" becomes
        // "Hooray, Lion!". A phrase without the marker gives no completion sound for this
        // language.
        const auto at = hooray.find("%s");
        if (at != std::string::npos)
            say("Animal_Complete_vocal_" + n + ".mp3", hooray.substr(0, at) + name + hooray.substr(at + 2));
    }
    return v;
}

// Each entry is both the key of the cheer's translations and the start of its file names, as in
// CLEVER_1.mp3, so spelling and capitals must be kept exactly.
const std::vector<std::string>& SoundGenerator::cheerFamilies() {
    static const std::vector<std::string> f = {"CLEVER",    "CORRECT",   "EXCELLENT", "FABULOUS",
                                               "FANTASTIC", "lovely",    "superb",    "tarrific",
                                               "too_good",  "very_good", "very_nice", "wow"};
    return f;
}

// Returns the absent tools joined by commas, for instance "espeak-ng, sox", or "" when both are on
// the path.
std::string SoundGenerator::missingTools() {
    std::string missing;
    for (const char* tool : {"espeak-ng", "sox"})
        if (!ProcessRunner::onPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

// Builds the full list without making a sound. The fields a job fills decide its route in makeAll:
// a recipe alone is synthesised here, speech goes to a voice, and a sox list reshapes the speech
// or, without speech, creates the sound.
std::vector<SoundGenerator::Job> SoundGenerator::jobs() const {
    std::vector<Job> v;
    auto synth = [&v](std::string file, std::string recipe) {
        v.push_back({std::move(file), "", "", std::move(recipe), {}, 60, 140});
    };
    auto say = [&v](std::string file, std::string text, std::string voice = "en-us") {
        v.push_back({std::move(file), std::move(text), std::move(voice), "", {}, 60, 140});
    };
    synth("MAIN SCREEN.mp3", "music-main");
    synth("LEVEL SCREEN.mp3", "music-level");
    synth("Other button.mp3", "click");
    synth("tap button.mp3", "tap");
    synth("put sound.mp3", "put");
    synth("break particle.mp3", "break");
    synth("particle 1.mp3", "sparkle");
    synth("particle 2.mp3", "fanfare");
    synth("image pop.mp3", "pop");
    synth("sheet Swoosh.mp3", "swoosh");
    // Animal calls: the call spoken by espeak-ng as a child would say it, then pitched, shaken and
    // roughened by sox into the animal's voice; steps, hooves, splashes and chirps made by sox from
    // noise and tones. Every sox run is repeatable (-R), so the pack is the same on each run.
    using A = std::vector<std::string>;
    // pitch and speed are settings for the voice; the "pitch" inside effects is a separate sox
    // step in hundredths of a semitone, so "-600" lowers the spoken call by half an octave.
    auto call = [&v](std::string file, std::string text, int pitch, int speed, A effects) {
        v.push_back({std::move(file), std::move(text), "en-us", "", std::move(effects), pitch, speed});
    };
    // The recipe "sox" is a label for the key and is not looked up in recipes(), because
    // synthesiseJob checks the sox list first.
    auto made = [&v](std::string file, A synthesis) {
        v.push_back({std::move(file), "", "", "sox", std::move(synthesis), 60, 140});
    };
    // Soft padded steps in sand, hooves clip-clopping, a chest drumming: noise cut into beats.
    const A steps = {"synth", "2.0",     "brownnoise", "synth", "2.0", "square", "amod", "2.5", "0",  "0",
                     "20",    "lowpass", "600",        "gain",  "6",   "fade",   "0",    "2.0", "0.2"};
    // The second synth is a square wave that multiplies the noise, switching it on and off. At 6
    // beats a second and 7 percent on, each hoof beat lasts about 12 ms; the softer steps above,
    // with 2.5 beats and 20 percent, last 80 ms.
    const A hooves = {"synth", "1.2",      "pinknoise", "synth", "1.2",  "square", "amod", "6", "0",   "0",
                      "7",     "bandpass", "2200",      "1500h", "gain", "10",     "fade", "0", "1.2", "0.1"};
    const A gallop = {"synth", "1.4",  "pinknoise", "synth",    "1.4",  "square", "amod",    "9",
                      "0",     "0",    "6",         "bandpass", "1800", "1200h",  "tremolo", "3",
                      "70",    "gain", "10",        "fade",     "0",    "1.4",    "0.1"};
    call("Camel sit.mp3", "hrrrmph", 5, 90, {"pitch", "-600", "lowpass", "1200", "gain", "4"});
    made("Camel walk.mp3", steps);
    call("Camel stand up.mp3", "hmmmph hup", 10, 110, {"pitch", "-500", "lowpass", "1500", "gain", "3"});
    call("Cat Anim2.mp3", "mrrreow", 85, 110, {"pitch", "500", "tremolo", "7", "30"});
    call("CatAnim.mp3", "meeow", 95, 120, {"pitch", "600"});
    made("Chameleon.mp3", {"synth", "0.35", "sine", "2400:250", "synth", "0.35", "pinknoise", "mix", "fade",
                           "0", "0.35", "0.25", "gain", "-3", "repeat", "1"});
    call("Cow tap.mp3", "moooooo", 0, 70,
         {"pitch", "-800", "lowpass", "900", "tremolo", "4", "20", "gain", "6"});
    call("Deer tap.mp3", "mehh", 80, 110, {"pitch", "500", "tremolo", "12", "40"});
    call("Dog 2.mp3", "woof woof", 20, 140, {"pitch", "-300", "overdrive", "8", "gain", "-2"});
    call("Dog 1.mp3", "arf arf", 60, 160, {"pitch", "200", "overdrive", "5", "gain", "-2"});
    made("elephant-DANCE.mp3", {"synth", "1.8", "sawtooth", "260:520", "tremolo", "2.2", "90", "overdrive",
                                "12", "bandpass", "900", "500h", "gain", "4", "fade", "0.05", "1.8", "0.3"});
    call("elephant SHOUTING.mp3", "pawoooo", 99, 90,
         {"pitch", "300", "overdrive", "18", "bandpass", "1100", "700h", "gain", "4"});
    call("Fox tap.mp3", "yip yip yip", 90, 170, {"pitch", "500"});
    made("Giraffe tap.mp3",
         {"synth", "1.0", "sine",    "92",  "synth", "1.0", "sawtooth", "mix", "184", "tremolo",
          "7",     "60",  "lowpass", "500", "gain",  "8",   "fade",     "0.1", "1.0", "0.3"});
    made("Goat Movement.mp3", hooves);
    call("Goat.mp3", "meeeeh", 70, 90, {"pitch", "250", "tremolo", "9", "60"});
    call("Gorilla jump.mp3", "ooh ooh ooh", 10, 150, {"pitch", "-400", "overdrive", "6"});
    made("Gorilla idel2_EB.mp3", {"synth", "1.3", "brownnoise", "synth", "1.3", "square", "amod", "5", "0",
                                  "0", "15", "lowpass", "250", "gain", "14", "fade", "0", "1.3", "0.2"});
    made("grasshopher.mp3", {"synth", "1.0", "sine", "4600", "synth", "1.0", "square", "amod", "18", "0", "0",
                             "30", "tremolo", "3", "80", "gain", "-4"});
    made("Hedgehog Anim.mp3", {"synth", "0.8", "pinknoise", "synth", "0.8", "square", "amod", "5", "0", "0",
                               "25", "highpass", "1800", "gain", "-2"});
    call("Hedgehog Anim2.mp3", "eek eek", 99, 170, {"pitch", "900"});
    made("Hippo jump.mp3", {"synth", "1.1", "brownnoise", "synth", "1.1", "sine", "mix", "70:40", "lowpass",
                            "1500", "fade", "q", "0", "1.1", "0.9", "reverb", "40", "gain", "6"});
    call("Hippo Anim.mp3", "hrunh hrunh", 0, 110, {"pitch", "-700", "overdrive", "6", "lowpass", "900"});
    made("Horse Movement.mp3", gallop);
    call("Horse Movement_2.mp3", "neeeeigh", 99, 120, {"pitch", "300", "tremolo", "14", "50"});
    call("Jaguar.mp3", "rrrawrr", 20, 100, {"pitch", "-400", "overdrive", "20", "gain", "-4"});
    made("Kangaroo.mp3",
         {"synth", "0.7", "sine", "110:650", "fade", "0", "0.7", "0.4", "gain", "-2", "repeat", "1"});
    call("Lemur touch.mp3", "chee chee chee", 99, 190, {"pitch", "700"});
    call("Lion movement.mp3", "rrroaarr", 0, 80,
         {"pitch", "-600", "overdrive", "25", "reverb", "30", "gain", "-4"});
    call("Llama tap.mp3", "mmmmmm", 50, 80, {"pitch", "-100", "tremolo", "5", "30"});
    call("Monkey.mp3", "ooh ooh aah aah", 90, 180, {"pitch", "300"});
    call("Raccoon tap.mp3", "churr churr", 80, 170, {"pitch", "400", "tremolo", "20", "60"});
    call("Tiger.mp3", "grrrrowr", 10, 90, {"pitch", "-500", "overdrive", "22", "gain", "-4"});
    made("Turtle.mp3",
         {"synth", "0.45", "pluck", "180", "fade", "0", "0.45", "0.4", "gain", "4", "repeat", "1"});
    // These English files lie in the pack's root and share their names with the ones
    // languageJobs() puts in the language folders.
    say("tumblewick.mp3", "Jigsaw Wombrell!");
    say("CHOOSE YOUR FAVORITE ANIMAL .mp3", "Choose your favorite animal!");
    say("CHOOSE THE ANIMAL YOU WANT TO PLAY WITH.mp3", "Choose the animal you want to play with!");
    say("CHOOSE THE NUMBER OF PIECES.mp3", "Choose the number of pieces!");
    // The animal's number, not its name, ties both sounds to it, so renumbering the table renames
    // the files.
    for (const auto& a : AnimalTable::all()) {
        const std::string n = std::to_string(a.number);
        say("Selected_Animal_" + n + ".mp3", a.english + "!");
        say("Animal_Complete_vocal_" + n + ".mp3", "Hooray! It's the " + a.english + "!");
    }
    for (const auto& lang : Languages::all()) {
        auto own = languageJobs(lang);
        v.insert(v.end(), std::make_move_iterator(own.begin()), std::make_move_iterator(own.end()));
    }
    // Each family gets a file for each language, even one without a voice. Such fallbacks repeat
    // the English phrase, so they share a recipe key and makeAll encodes them once per call.
    for (const auto& family : cheerFamilies()) {
        for (const auto& lang : Languages::all()) {
            // Speak the language's own cheer with its voice; English where either is missing.
            const bool own = !lang.voice.empty() && m_cheers.translated(family, lang.texts);
            say(family + "_" + std::to_string(lang.number) + ".mp3",
                m_cheers.text(family, own ? lang.texts : "en"), own ? lang.voice : "en-us");
        }
    }
    return v;
}

std::string SoundGenerator::wav(const std::vector<int16_t>& pcm) {
    // Bytes are put out lowest first by shifting, as WAV requires, whatever the machine's own
    // order.
    auto u32 = [](std::string& s, uint32_t v) {
        for (int i = 0; i < 4; ++i)
            s += static_cast<char>((v >> (8 * i)) & 0xff);
    };
    auto u16 = [](std::string& s, uint16_t v) {
        s += static_cast<char>(v & 0xff);
        s += static_cast<char>(v >> 8);
    };
    const uint32_t bytes = static_cast<uint32_t>(pcm.size() * 2);
    std::string s = "RIFF";
    // The RIFF size leaves out its own tag and size field: the header is 44 bytes, so 44 - 8 = 36
    // plus the samples.
    u32(s, 36 + bytes);
    s += "WAVEfmt ";
    u32(s, 16);
    // The format fields in order: 1 for plain PCM, 1 channel, the sample rate, bytes per second, 2
    // bytes per frame and 16 bits per sample. A change to stereo or another depth has to alter the
    // last four together.
    u16(s, 1);
    u16(s, 1);
    u32(s, kRate);
    u32(s, kRate * 2);
    u16(s, 2);
    u16(s, 16);
    s += "data";
    u32(s, bytes);
    for (int16_t v : pcm)
        u16(s, static_cast<uint16_t>(v));
    return s;
}

std::vector<int16_t> SoundGenerator::synthesise(const std::string& recipe) {
    // Built at the first call and then shared; C++ makes the initialisation of a local static
    // happen once even with several threads.
    static const auto table = recipes();
    auto it = table.find(recipe);
    // An unknown name gives no samples, which synthesiseJob turns into its failure message.
    return it == table.end() ? std::vector<int16_t>{} : it->second();
}

// makeAll skips a sound only if it finds it in m_record, so this has to run first; with no record
// file the map stays empty and all is made anew. Neither this nor saveRecord takes m_mutex, so
// both belong outside the time when makeAll runs on other threads.
void SoundGenerator::loadRecord() {
    std::ifstream in(m_pack.root() / kRecordFile);
    std::string line;
    while (std::getline(in, line)) {
        // A line without a tab is ignored, so a damaged entry costs one remake and not the run.
        const auto tab = line.find('\t');
        if (tab != std::string::npos) m_record[line.substr(0, tab)] = line.substr(tab + 1);
    }
}

bool SoundGenerator::saveRecord() {
    std::string text;
    for (const auto& [file, key] : m_record)
        text += file + "\t" + key + "\n";
    return m_pack.write(kRecordFile, text);
}

// The key lists what shapes the sound and leaves out the file name, so equal sounds can share one
// result. A plain spoken "Lion!" gives "6||en-us|Lion!".
std::string SoundGenerator::recipeKey(const Job& job) {
    std::string key = std::string(kRecipeVersion) + "|" + job.recipe + "|" + job.voice + "|" + job.speech;
    // Pitch and speed count only with sox steps. Jobs without them use 60 and 140 throughout the
    // lists above; giving one other values would not change its key, and the old file would be
    // kept.
    if (!job.sox.empty()) {
        key += "|" + std::to_string(job.pitch) + "|" + std::to_string(job.speed);
        for (const auto& a : job.sox)
            key += "|" + a;
    }
    return key;
}

std::vector<std::vector<SoundGenerator::Job>> SoundGenerator::batches(const std::vector<Job>& jobs) {
    std::vector<std::vector<Job>> out;
    std::map<std::string, size_t> byVoice;
    for (const auto& job : jobs) {
        // A sound without speech is a batch of its own, as it gains nothing from sharing a request
        // to a voice.
        if (job.speech.empty()) {
            out.push_back({job});
            continue;
        }
        // The map holds the position of each voice's batch in out. out.size() is read before the
        // new batch is appended, so it is the index that batch is about to get; the sort below
        // makes these positions stale, and they are not used after it.
        auto [it, added] = byVoice.emplace(job.voice, out.size());
        if (added) out.emplace_back();
        out[it->second].push_back(job);
    }
    // The sounds made here first, while the pictures keep the cores busy; then the spoken batches,
    // largest first, so that at the end every helper is speaking until the last batch is done and no
    // worker is left with a long batch while the others have finished.
    std::stable_sort(out.begin(), out.end(), [](const auto& a, const auto& b) {
        // front() is valid because no batch is created empty. Looking at the first job is enough:
        // a batch is either all speech or a single sound without it.
        const bool aSpoken = !a.front().speech.empty(), bSpoken = !b.front().speech.empty();
        if (aSpoken != bSpoken) return bSpoken;
        return a.size() > b.size();
    });
    return out;
}

std::string SoundGenerator::make(const Job& job) {
    return makeAll({job});
}

std::string SoundGenerator::speakWithCommand(const Job& job, std::vector<int16_t>& pcm) const {
    // Speed 140 and a raised pitch give a clear, friendly voice for children.
    std::string wavBytes;
    // The arguments go in as a list, so the spoken text stays a single argument whatever spaces or
    // quotes it holds; the WAV comes back on standard output.
    const std::string err = run({"espeak-ng", "-v", job.voice, "-s", std::to_string(job.speed), "-p",
                                 std::to_string(job.pitch), "-a", "160", "--stdout", job.speech},
                                "", wavBytes);
    if (!err.empty()) return err;
    return samplesOf(wavBytes, "espeak-ng", pcm);
}

std::string SoundGenerator::samplesOf(const std::string& wavBytes, const char* tool,
                                      std::vector<int16_t>& pcm) {
    // espeak-ng and sox leave the RIFF sizes open on a pipe: take everything after the data tag.
    const auto data = wavBytes.find("data");
    // Needs the 44 bytes of a plain header and room for the data tag with its 4-byte size, so that
    // the offset of 8 below stays inside the string.
    if (wavBytes.size() < 44 || data == std::string::npos || data + 8 > wavBytes.size())
        return std::string(tool) + " wrote no audio";
    // Two bytes make a sample; the division drops an odd byte at the end. The copy takes the bytes
    // as they are and so expects a little-endian machine.
    pcm.resize((wavBytes.size() - data - 8) / 2);
    std::memcpy(pcm.data(), wavBytes.data() + data + 8, pcm.size() * 2);
    return {};
}

// pcm is input and output at once: spoken samples go in and shaped ones come out. A job without
// speech ignores what pcm held, and if sox cannot be run or fails, pcm is left as it was.
std::string SoundGenerator::reshape(const Job& job, std::vector<int16_t>& pcm) {
    std::vector<std::string> argv = {"sox", "-R"};
    // -n means no input file, for sounds sox creates itself; speech arrives as a WAV on standard
    // input instead.
    if (job.speech.empty())
        argv.push_back("-n");
    else
        argv.insert(argv.end(), {"-t", "wav", "-"});
    argv.insert(argv.end(), {"-t", "wav", "-r", std::to_string(kRate), "-c", "1", "-b", "16", "-"});
    argv.insert(argv.end(), job.sox.begin(), job.sox.end());
    // Spoken calls are brought to a common peak of -1 dB after all their effects, so their gain
    // steps shape the tone more than the final level. Sounds made by sox keep the level their own
    // list sets.
    if (!job.speech.empty()) argv.insert(argv.end(), {"norm", "-1"});
    std::string out;
    if (std::string e = run(argv, job.speech.empty() ? std::string() : wav(pcm), out); !e.empty()) return e;
    return samplesOf(out, "sox", pcm);
}

std::string SoundGenerator::synthesiseJob(const Job& job, std::vector<int16_t>& pcm) {
    if (!job.sox.empty()) return reshape(job, pcm);
    pcm = synthesise(job.recipe);
    return pcm.empty() ? "no sound recipe " + job.recipe : std::string();
}

// Success leaves either mp3 filled, when the helper has already encoded the phrase, or pcm filled,
// for makeAll to encode.
std::string SoundGenerator::speakJob(const Job& job,
                                     const std::map<std::string, std::pair<std::string, size_t>>& phraseOf,
                                     const std::map<std::string, std::vector<SpeechServer::Result>>& spoken,
                                     std::vector<int16_t>& pcm, std::string& mp3) {
    // at() throws for an unlisted file; makeAll enters each spoken job in phraseOf before it calls
    // this.
    const auto& [voice, index] = phraseOf.at(job.file);
    const auto it = spoken.find(voice);
    // The index is the phrase's place in the voice's request, so the helper must answer with one
    // result per phrase in the same order. r stays null when no helper was used, and the command
    // then speaks without a warning.
    const SpeechServer::Result* r = it == spoken.end() ? nullptr : &it->second[index];
    if (r && r->error.empty() && !r->mp3.empty()) {
        mp3 = r->mp3;
        return {};
    }
    if (r && r->error.empty()) {
        pcm = r->pcm;
    } else {
        // The command speaks exactly as the helpers do, only slower: a helper's failure costs time, not
        // the sound.
        if (r && !m_speechFailed.exchange(true))
            std::fprintf(stderr,
                         "assetgen: the speech helper failed (%s: %s); speaking with espeak-ng instead\n",
                         job.file.c_str(), r->error.c_str());
        if (std::string e = speakWithCommand(job, pcm); !e.empty()) return e;
    }
    // Reshaped sounds go back before the trim below, so pauses made by their effects stay in.
    if (!job.sox.empty()) return reshape(job, pcm);
    // As the helpers cut what they encode.
    SilenceTrimmer::trim(pcm);
    return {};
}

// Works in three passes: drop the jobs that are up to date, have the remaining phrases spoken
// together, then encode and write. One job's failure is noted and the others go on; the result
// joins all the messages, or is "" if there are none.
std::string SoundGenerator::makeAll(const std::vector<Job>& jobs) {
    std::vector<std::string> failures;
    // The jobs still to make (their recipe changed or their file is missing), with their keys.
    std::vector<std::pair<const Job*, std::string>> todo;
    for (const auto& job : jobs) {
        std::string key = recipeKey(job);
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
        // m_record is shared by all calls of this object, so it is read under the lock. The guard
        // lives to the end of the loop body and covers the rewrite below as well.
        std::lock_guard lock(m_mutex);
        auto it = m_record.find(job.file);
        // All three must hold: a recorded entry, the same recipe hash and the file still present.
        // A deleted file is therefore made again even though its hash matches.
        if (it != m_record.end() && it->second == hash && m_pack.exists(job.file)) {
            // An unchanged file goes through the writer with the bytes it already has, so the
            // writer sees every sound of the list and not just the new ones.
            m_pack.write(job.file, [&] {
                std::string bytes;
                readFile(m_pack.root() / job.file, bytes);
                return bytes;
            }());
            continue;
        }
        todo.emplace_back(&job, std::move(key));
    }
    // Speak every distinct phrase once, each voice's phrases in one request.
    std::map<std::string, std::vector<SpeechServer::Phrase>> phrases;
    std::map<std::string, std::pair<std::string, size_t>> phraseOf; // job file -> voice, index
    std::map<std::string, size_t> seen;
    for (const auto& [job, key] : todo) {
        if (job->speech.empty()) continue;
        // The id tells apart all that changes the helper's answer, including whether it should
        // return MP3 or samples. Without that part, a plain phrase and a reshaped one with the
        // same words would share a result in the wrong form.
        const std::string id = job->voice + "|" + std::to_string(job->speed) + "|" +
                               std::to_string(job->pitch) + "|" + (job->sox.empty() ? "mp3|" : "pcm|") +
                               job->speech;
        auto& list = phrases[job->voice];
        // list.size() is the place a new phrase will take. A known id keeps its first place
        // instead, which lies in the same list because the id begins with the voice.
        auto [it, added] = seen.emplace(id, list.size());
        // A phrase sox does not reshape is encoded where it was spoken, by an encoder set up once.
        if (added) list.push_back({job->speech, job->speed, job->pitch, job->sox.empty()});
        phraseOf[job->file] = {job->voice, it->second};
    }
    // Stays empty without a speech helper, and speakJob then falls back to the command.
    std::map<std::string, std::vector<SpeechServer::Result>> spoken;
    if (m_speech)
        for (const auto& [voice, list] : phrases)
            spoken[voice] = m_speech->speak(voice, list);
    // Jobs with the same recipe give the same bytes: encode once, write each file.
    std::map<std::string, std::string> madeByKey;
    for (const auto& [job, key] : todo) {
        auto done = madeByKey.find(key);
        std::string mp3;
        if (done != madeByKey.end()) {
            mp3 = done->second;
        } else {
            std::vector<int16_t> pcm;
            std::string err =
                job->speech.empty() ? synthesiseJob(*job, pcm) : speakJob(*job, phraseOf, spoken, pcm, mp3);
            // mp3 is already filled when the helper did the encoding; only raw samples still need
            // it.
            if (err.empty() && mp3.empty()) err = Mp3Encoder().encode(pcm, mp3);
            if (!err.empty()) {
                failures.push_back(job->file + ": " + err);
                continue;
            }
            // Only successes are stored, so a later job with the same key tries again instead of
            // inheriting the failure.
            madeByKey.emplace(key, mp3);
        }
        if (!m_pack.write(job->file, mp3)) {
            failures.push_back("cannot write " + job->file);
            continue;
        }
        // The hash is recorded after the file is written, so a sound that failed is not marked as
        // done and gets another try on the next run.
        char hash[32];
        std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(key)));
        // The lock covers just this entry; speaking, encoding and writing happen outside it, so
        // that batches on other threads are not held up.
        std::lock_guard lock(m_mutex);
        m_record[job->file] = hash;
    }
    std::string joined;
    for (const auto& f : failures)
        joined += (joined.empty() ? "" : "; ") + f;
    return joined;
}

} // namespace assetgen
