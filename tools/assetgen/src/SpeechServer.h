// SpeechServer: speaks phrases with libespeak-ng in helper processes instead of one espeak-ng per
// phrase, whose start-up (loading its data) cost far more than the speaking.
//
// The library keeps state from one phrase to the next (the same phrase spoken twice in one process
// gives other samples), so every phrase is spoken in a fresh fork of a process that has set up the
// library and the voice and spoken nothing yet: the samples are those of a new espeak-ng run with the
// same options, whatever was spoken before and on whichever helper.
#pragma once

#include <condition_variable>
#include <cstdint>
#include <mutex>
#include <string>
#include <vector>

namespace assetgen {

class SpeechServer {
public:
    /// One phrase in the voice of the request: espeak-ng's words per minute and pitch (0-99); with
    /// `mp3`, encoded as the pack's MP3 (Mp3Encoder) instead of returned as samples.
    struct Phrase {
        std::string text;
        int speed = 140, pitch = 60;
        bool mp3 = false;
    };
    /// 16-bit mono samples at the library's rate or the MP3, or an error line (then neither).
    struct Result {
        std::vector<int16_t> pcm;
        std::string mp3;
        std::string error;
    };

    /// Starts `helpers` helper processes: `program` (the assetgen-speech helper) where it can be run,
    /// else forks of this process. Call it while the process has one thread: a fork copies only the
    /// calling thread, so locks held by others would stay locked in the helper.
    explicit SpeechServer(unsigned helpers, const std::string& program = {});
    ~SpeechServer();
    SpeechServer(const SpeechServer&) = delete;
    SpeechServer& operator=(const SpeechServer&) = delete;

    /// True while at least one helper can be asked.
    [[nodiscard]] bool available() const;
    /// Speaks the phrases in one voice (an espeak-ng voice name or language), one result per phrase in
    /// their order. Safe from several threads at once: each call takes a free helper.
    [[nodiscard]] std::vector<Result> speak(const std::string& voice, const std::vector<Phrase>& phrases);

    /// The helper's loop on socket `fd`, for the helper program's main(); never returns.
    [[noreturn]] static void serve(int fd);

private:
    struct Helper {
        int pid = -1;
        int fd = -1; ///< our end of the helper's socket
        bool busy = false;
    };
    /// Waits for a free helper that still runs; -1 when none runs any more.
    int acquire();
    void release(int index, bool alive);

    mutable std::mutex m_mutex;
    std::condition_variable m_free;
    std::vector<Helper> m_helpers;
};

} // namespace assetgen
