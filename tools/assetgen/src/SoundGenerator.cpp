// SoundGenerator: synthesised sounds are sums of enveloped oscillators with fixed-seed noise, so
// every run gives the same samples; lame reads a WAV on stdin and writes a CBR MP3 (no tags, no
// time stamps) on stdout.
#include "SoundGenerator.h"

#include "AnimalTable.h"
#include "Languages.h"
#include "ProcessRunner.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <sstream>

namespace assetgen {

namespace {

constexpr const char* kRecordFile = ".assetgen-sounds";
// Bump when the synthesis or the voice settings change, so old sounds are made again.
constexpr const char* kRecipeVersion = "3";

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
    explicit Track(double seconds) : m_s(static_cast<size_t>(seconds * SoundGenerator::kRate) + 1, 0.0f) {}

    /// A tone from f0 to f1 (exponential glide) with vibrato, attack/decay envelope and a waveform mix.
    void tone(double at, double dur, double f0, double f1, double amp, double saw = 0, double vibrato = 0,
              double vibRate = 6) {
        const int rate = SoundGenerator::kRate;
        const size_t start = static_cast<size_t>(at * rate), n = static_cast<size_t>(dur * rate);
        double phase = 0;
        for (size_t i = 0; i < n && start + i < m_s.size(); ++i) {
            const double t = static_cast<double>(i) / rate, u = t / dur;
            const double f = f0 * std::pow(f1 / f0, u) * (1 + vibrato * std::sin(2 * M_PI * vibRate * t));
            phase += 2 * M_PI * f / rate;
            const double sine = std::sin(phase);
            const double sawv = 2 * (phase / (2 * M_PI) - std::floor(phase / (2 * M_PI) + 0.5));
            const double env = std::min(1.0, t / 0.01) * std::min(1.0, (dur - t) / 0.05) * (1 - 0.3 * u);
            m_s[start + i] += static_cast<float>(amp * env * ((1 - saw) * sine + saw * sawv));
        }
    }

    /// Filtered noise (one-pole low-pass with coefficient k): whooshes, thumps and roars.
    void noise(double at, double dur, double amp, double k, unsigned seed) {
        const int rate = SoundGenerator::kRate;
        const size_t start = static_cast<size_t>(at * rate), n = static_cast<size_t>(dur * rate);
        double y = 0;
        for (size_t i = 0; i < n && start + i < m_s.size(); ++i) {
            seed = seed * 1664525u + 1013904223u;
            const double x = ((seed >> 9) & 0xffff) / 32768.0 - 1.0;
            y += k * (x - y);
            const double t = static_cast<double>(i) / rate;
            const double env = std::sin(M_PI * std::min(1.0, t / dur));
            m_s[start + i] += static_cast<float>(amp * env * y);
        }
    }

    [[nodiscard]] std::vector<int16_t> pcm() const {
        float peak = 1e-6f;
        for (float v : m_s)
            peak = std::max(peak, std::abs(v));
        const float gain = std::min(1.0f, 0.9f / peak) * 32767.0f;
        std::vector<int16_t> out(m_s.size());
        for (size_t i = 0; i < m_s.size(); ++i)
            out[i] = static_cast<int16_t>(std::lround(std::clamp(m_s[i] * gain, -32767.0f, 32767.0f)));
        return out;
    }

private:
    std::vector<float> m_s;
};

double note(int semitonesFromA4) {
    return 440.0 * std::pow(2.0, semitonesFromA4 / 12.0);
}

/// A cheerful looping tune: melody over a bass line, both from a short pentatonic pattern.
std::vector<int16_t> music(int variant) {
    const double beat = variant == 0 ? 0.25 : 0.28;
    const int bars = 8, steps = bars * 8;
    Track t(steps * beat + 0.05);
    const int scale[] = {0, 2, 4, 7, 9, 12, 14, 16};
    const int melodyA[16] = {0, 2, 4, 2, 5, 4, 2, 0, 3, 4, 5, 7, 5, 4, 2, 4};
    const int melodyB[16] = {4, 5, 7, 5, 4, 2, 0, 2, 7, 5, 4, 5, 2, 4, 0, 0};
    const int* melody = variant == 0 ? melodyA : melodyB;
    const int root = variant == 0 ? 3 : -2; // C5 or G4 feel
    for (int i = 0; i < steps; ++i) {
        const int m = melody[(i / 2) % 16];
        if (i % 2 == 0)
            t.tone(i * beat, beat * 1.8, note(root + scale[m % 8]), note(root + scale[m % 8]), 0.35, 0.15);
        if (i % 4 == 0) {
            const int bass = (i / 16) % 2 == 0 ? 0 : 5;
            t.tone(i * beat, beat * 3.5, note(root - 24 + bass), note(root - 24 + bass), 0.3, 0.4);
        }
        if (i % 8 == 4) t.noise(i * beat, 0.05, 0.15, 0.5, 77u + static_cast<unsigned>(i));
    }
    return t.pcm();
}

std::map<std::string, std::function<std::vector<int16_t>()>> recipes() {
    std::map<std::string, std::function<std::vector<int16_t>()>> r;
    auto simple = [&r](const std::string& name, double seconds, std::function<void(Track&)> f) {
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
    simple("break", 1.2, [](Track& t) {
        t.noise(0, 0.6, 0.7, 0.3, 9);
        for (int i = 0; i < 6; ++i)
            t.tone(0.15 + i * 0.12, 0.25, note(12 + i * 3), note(14 + i * 3), 0.25);
    });
    simple("sparkle", 1.0, [](Track& t) {
        for (int i = 0; i < 8; ++i)
            t.tone(i * 0.08, 0.3, note(15 + i * 2), note(15 + i * 2), 0.3);
    });
    simple("fanfare", 1.6, [](Track& t) {
        const int seq[] = {3, 7, 10, 15};
        for (int i = 0; i < 4; ++i)
            t.tone(i * 0.15, i == 3 ? 0.9 : 0.2, note(seq[i]), note(seq[i]), 0.5, 0.3);
        t.noise(0.45, 0.8, 0.2, 0.2, 21);
    });
    simple("pop", 0.2, [](Track& t) { t.tone(0, 0.12, 300, 1200, 0.8); });
    simple("swoosh", 0.6, [](Track& t) { t.noise(0, 0.5, 0.9, 0.08, 33); });
    // Animal calls: pitch glides and vibrato shaped like each animal's voice.
    simple("moo", 1.4, [](Track& t) { t.tone(0, 1.3, 140, 110, 0.8, 0.6, 0.02, 5); });
    simple("meow", 0.8, [](Track& t) { t.tone(0, 0.7, 600, 450, 0.7, 0.2, 0.04, 7); });
    simple("meow2", 0.9, [](Track& t) {
        t.tone(0, 0.35, 500, 800, 0.6, 0.2, 0.03);
        t.tone(0.35, 0.45, 800, 500, 0.6, 0.2, 0.03);
    });
    simple("bark", 0.7, [](Track& t) {
        t.tone(0, 0.15, 420, 300, 0.7, 0.7);
        t.noise(0, 0.12, 0.4, 0.4, 3);
        t.tone(0.3, 0.15, 450, 320, 0.7, 0.7);
        t.noise(0.3, 0.12, 0.4, 0.4, 4);
    });
    simple("yip", 0.6, [](Track& t) {
        t.tone(0, 0.18, 900, 1300, 0.6, 0.3);
        t.tone(0.25, 0.2, 1000, 1400, 0.6, 0.3);
    });
    simple("trumpet", 1.2, [](Track& t) { t.tone(0, 1.1, 500, 700, 0.8, 0.8, 0.03, 8); });
    simple("trumpet-dance", 1.8, [](Track& t) {
        for (int i = 0; i < 4; ++i)
            t.tone(i * 0.4, 0.35, note(-5 + i * 4), note(-3 + i * 4), 0.6, 0.7, 0.02);
    });
    simple("bleat", 0.9, [](Track& t) { t.tone(0, 0.8, 420, 380, 0.7, 0.5, 0.12, 11); });
    simple("hooves", 1.2, [](Track& t) {
        for (int i = 0; i < 6; ++i)
            t.noise(i * 0.18, 0.06, 0.9, 0.15, 40u + static_cast<unsigned>(i));
    });
    simple("neigh", 1.3, [](Track& t) { t.tone(0, 1.2, 900, 350, 0.7, 0.4, 0.09, 13); });
    simple("roar", 1.3, [](Track& t) {
        t.tone(0, 1.2, 160, 100, 0.6, 0.9, 0.05, 9);
        t.noise(0, 1.2, 0.5, 0.1, 17);
    });
    simple("grunt", 0.8, [](Track& t) {
        t.tone(0, 0.25, 120, 90, 0.8, 0.8);
        t.tone(0.35, 0.3, 130, 95, 0.8, 0.8);
    });
    simple("chirp", 1.0, [](Track& t) {
        for (int i = 0; i < 10; ++i)
            t.tone(i * 0.09, 0.05, 4200, 4600, 0.4);
    });
    simple("sniff", 0.8, [](Track& t) {
        for (int i = 0; i < 4; ++i)
            t.noise(i * 0.18, 0.1, 0.7, 0.5, 60u + static_cast<unsigned>(i));
    });
    simple("squeak", 0.7, [](Track& t) {
        t.tone(0, 0.2, 1500, 2200, 0.5);
        t.tone(0.3, 0.25, 1700, 2400, 0.5);
    });
    simple("splash", 1.0, [](Track& t) {
        t.tone(0, 0.3, 200, 90, 0.6, 0.5);
        t.noise(0.15, 0.7, 0.8, 0.35, 71);
    });
    simple("boing", 0.9, [](Track& t) { t.tone(0, 0.8, 150, 600, 0.7, 0.1, 0.15, 18); });
    simple("chatter", 1.0, [](Track& t) {
        for (int i = 0; i < 6; ++i)
            t.tone(i * 0.15, 0.1, 700 + 100 * (i % 3), 1100, 0.6, 0.3);
    });
    simple("hum", 1.0, [](Track& t) { t.tone(0, 0.9, 220, 260, 0.6, 0.3, 0.04, 4); });
    simple("flick", 0.6, [](Track& t) {
        t.tone(0, 0.08, 2000, 3000, 0.5);
        t.tone(0.15, 0.3, 300, 200, 0.4, 0.2, 0.1, 20);
    });
    simple("steps", 1.8, [](Track& t) {
        for (int i = 0; i < 8; ++i)
            t.noise(i * 0.22, 0.08, 0.8, 0.12, 90u + static_cast<unsigned>(i));
    });
    simple("sit", 1.2, [](Track& t) {
        t.tone(0, 0.5, 180, 120, 0.6, 0.6, 0.03);
        t.noise(0.5, 0.3, 0.6, 0.15, 97);
    });
    simple("stand", 1.2, [](Track& t) {
        t.noise(0, 0.3, 0.6, 0.15, 98);
        t.tone(0.3, 0.6, 120, 190, 0.6, 0.6, 0.03);
    });
    simple("shell", 0.8, [](Track& t) {
        t.noise(0, 0.1, 0.7, 0.3, 99);
        t.tone(0.1, 0.5, 300, 250, 0.4, 0.2);
    });
    return r;
}

std::string run(const std::vector<std::string>& argv, const std::string& input, std::string& out) {
    const ProcessResult r = ProcessRunner::run(argv, input);
    if (!r.started) return argv[0] + " could not be started";
    if (!r.ok()) {
        std::string err = r.errors.substr(0, r.errors.find('\n'));
        return argv[0] + " failed with exit " + std::to_string(r.exitCode) + (err.empty() ? "" : ": " + err);
    }
    out = r.output;
    return {};
}

} // namespace

SoundGenerator::SoundGenerator(PackWriter& pack, const Translations& cheers)
    : m_pack(pack), m_cheers(cheers) {}

const std::vector<std::string>& SoundGenerator::cheerFamilies() {
    static const std::vector<std::string> f = {"CLEVER",    "CORRECT",   "EXCELLENT", "FABULOUS",
                                               "FANTASTIC", "lovely",    "superb",    "tarrific",
                                               "too_good",  "very_good", "very_nice", "wow"};
    return f;
}

std::string SoundGenerator::missingTools() {
    std::string missing;
    for (const char* tool : {"espeak-ng", "lame"})
        if (!ProcessRunner::onPath(tool)) missing += std::string(missing.empty() ? "" : ", ") + tool;
    return missing;
}

std::vector<SoundGenerator::Job> SoundGenerator::jobs() const {
    std::vector<Job> v;
    auto synth = [&v](std::string file, std::string recipe) {
        v.push_back({std::move(file), "", "", std::move(recipe)});
    };
    auto say = [&v](std::string file, std::string text, std::string voice = "en-us") {
        v.push_back({std::move(file), std::move(text), std::move(voice), ""});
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
    const std::pair<const char*, const char*> calls[] = {
        {"Camel sit.mp3", "sit"},
        {"Camel walk.mp3", "steps"},
        {"Camel stand up.mp3", "stand"},
        {"Cat Anim2.mp3", "meow2"},
        {"CatAnim.mp3", "meow"},
        {"Chameleon.mp3", "flick"},
        {"Cow tap.mp3", "moo"},
        {"Deer tap.mp3", "squeak"},
        {"Dog 2.mp3", "bark"},
        {"Dog 1.mp3", "yip"},
        {"elephant-DANCE.mp3", "trumpet-dance"},
        {"elephant SHOUTING.mp3", "trumpet"},
        {"Fox tap.mp3", "yip"},
        {"Giraffe tap.mp3", "hum"},
        {"Goat Movement.mp3", "hooves"},
        {"Goat.mp3", "bleat"},
        {"Gorilla jump.mp3", "grunt"},
        {"Gorilla idel2_EB.mp3", "grunt"},
        {"grasshopher.mp3", "chirp"},
        {"Hedgehog Anim.mp3", "sniff"},
        {"Hedgehog Anim2.mp3", "squeak"},
        {"Hippo jump.mp3", "splash"},
        {"Hippo Anim.mp3", "grunt"},
        {"Horse Movement.mp3", "hooves"},
        {"Horse Movement_2.mp3", "neigh"},
        {"Jaguar.mp3", "roar"},
        {"Kangaroo.mp3", "boing"},
        {"Lemur touch.mp3", "chatter"},
        {"Lion movement.mp3", "roar"},
        {"Llama tap.mp3", "hum"},
        {"Monkey.mp3", "chatter"},
        {"Raccoon tap.mp3", "squeak"},
        {"Tiger.mp3", "roar"},
        {"Turtle.mp3", "shell"},
    };
    for (const auto& [file, recipe] : calls)
        synth(file, recipe);
    say("tumblewick.mp3", "Jigsaw Wombrell!");
    say("CHOOSE YOUR FAVORITE ANIMAL .mp3", "Choose your favorite animal!");
    say("CHOOSE THE ANIMAL YOU WANT TO PLAY WITH.mp3", "Choose the animal you want to play with!");
    say("CHOOSE THE NUMBER OF PIECES.mp3", "Choose the number of pieces!");
    for (const auto& a : AnimalTable::all()) {
        const std::string n = std::to_string(a.number);
        say("Selected_Animal_" + n + ".mp3", a.english + "!");
        say("Animal_Complete_vocal_" + n + ".mp3", "Hooray! It's the " + a.english + "!");
    }
    for (const auto& family : cheerFamilies()) {
        for (const auto& lang : Languages::all()) {
            // Speak the language's own cheer with its voice; English where either is missing.
            const bool own = !lang.voice.empty() && m_cheers.translated(family, lang.code);
            say(family + "_" + std::to_string(lang.number) + ".mp3",
                m_cheers.text(family, own ? lang.code : "en"), own ? lang.voice : "en-us");
        }
    }
    return v;
}

std::string SoundGenerator::wav(const std::vector<int16_t>& pcm) {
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
    u32(s, 36 + bytes);
    s += "WAVEfmt ";
    u32(s, 16);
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
    static const auto table = recipes();
    auto it = table.find(recipe);
    return it == table.end() ? std::vector<int16_t>{} : it->second();
}

std::string SoundGenerator::encode(const std::string& wavBytes, std::string& mp3) const {
    return run({"lame", "--quiet", "-m", "m", "-b", "64", "-", "-"}, wavBytes, mp3);
}

void SoundGenerator::loadRecord() {
    std::ifstream in(m_pack.root() / kRecordFile);
    std::string line;
    while (std::getline(in, line)) {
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

std::string SoundGenerator::make(const Job& job) {
    const std::string recipeKey =
        std::string(kRecipeVersion) + "|" + job.recipe + "|" + job.voice + "|" + job.speech;
    char hash[32];
    std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(fnv1a(recipeKey)));
    {
        std::lock_guard lock(m_mutex);
        auto it = m_record.find(job.file);
        if (it != m_record.end() && it->second == hash && m_pack.exists(job.file)) {
            m_pack.write(job.file, [&] {
                std::string bytes;
                readFile(m_pack.root() / job.file, bytes);
                return bytes;
            }());
            return {};
        }
    }
    std::string wavBytes;
    if (job.speech.empty()) {
        const auto pcm = synthesise(job.recipe);
        if (pcm.empty()) return "no sound recipe " + job.recipe + " for " + job.file;
        wavBytes = wav(pcm);
    } else {
        // Speed 140 and a raised pitch give a clear, friendly voice for children.
        const std::string err =
            run({"espeak-ng", "-v", job.voice, "-s", "140", "-p", "60", "-a", "160", "--stdout", job.speech},
                "", wavBytes);
        if (!err.empty()) return job.file + ": " + err;
        // espeak-ng leaves the RIFF sizes open on a pipe; rewrite them so lame reads a well-formed file.
        const auto data = wavBytes.find("data");
        if (wavBytes.size() < 44 || data == std::string::npos || data + 8 > wavBytes.size())
            return job.file + ": espeak-ng wrote no audio";
        std::vector<int16_t> pcm((wavBytes.size() - data - 8) / 2);
        std::memcpy(pcm.data(), wavBytes.data() + data + 8, pcm.size() * 2);
        wavBytes = wav(pcm);
    }
    std::string mp3;
    const std::string err = encode(wavBytes, mp3);
    if (!err.empty()) return job.file + ": " + err;
    if (mp3.empty()) return job.file + ": lame wrote nothing";
    if (!m_pack.write(job.file, mp3)) return "cannot write " + job.file;
    std::lock_guard lock(m_mutex);
    m_record[job.file] = hash;
    return {};
}

} // namespace assetgen
