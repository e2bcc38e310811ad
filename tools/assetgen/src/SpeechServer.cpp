// SpeechServer: three levels of processes. A helper sets the library up once and waits for requests
// on its socket; per request it forks a voice process that loads the voice; that one forks a phrase
// process per phrase, which speaks and exits, and relays its samples. A phrase process that fails or
// crashes costs one error line; a voice process that dies takes its helper down, so our end of the
// socket sees the end instead of waiting for answers that never come.
#include "SpeechServer.h"

#include "Mp3Encoder.h"
#include "SilenceTrimmer.h"

#include <espeak-ng/espeak_ng.h>
#include <espeak-ng/speak_lib.h>

#include <cerrno>
#include <csignal>
#include <cstring>
#include <fcntl.h>
#include <poll.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

extern char** environ;

namespace assetgen {

namespace {

// Where a spawned helper finds its socket.
constexpr int kHelperFd = 3;

// Longest a phrase may take before its helper counts as hung (espeak-ng speaks one in milliseconds).
constexpr int kAnswerTimeoutMs = 60'000;
// No phrase of ours comes near this; anything larger is a broken stream, not audio.
constexpr uint32_t kMaxPayload = 64u << 20;

bool writeAll(int fd, const void* data, size_t size) {
    const char* p = static_cast<const char*>(data);
    while (size > 0) {
        // MSG_NOSIGNAL: a helper that died must give an error here, not a SIGPIPE that ends the generator.
        const ssize_t n = ::send(fd, p, size, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

/// Reads exactly `size` bytes; with a timeout (ms) it gives up when the other side stays silent.
bool readAll(int fd, void* data, size_t size, int timeoutMs = -1) {
    char* p = static_cast<char*>(data);
    while (size > 0) {
        if (timeoutMs >= 0) {
            pollfd pfd{fd, POLLIN, 0};
            const int r = ::poll(&pfd, 1, timeoutMs);
            if (r < 0 && errno == EINTR) continue;
            if (r <= 0) return false;
        }
        const ssize_t n = ::read(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

void putU32(std::string& s, uint32_t v) {
    s.append(reinterpret_cast<const char*>(&v), 4);
}

bool readU32(int fd, uint32_t& v, int timeoutMs = -1) {
    return readAll(fd, &v, 4, timeoutMs);
}

bool readString(int fd, std::string& s) {
    uint32_t n = 0;
    if (!readU32(fd, n) || n > kMaxPayload) return false;
    s.resize(n);
    return readAll(fd, s.data(), n);
}

// What an answer carries.
enum Status : uint32_t { kSamples = 0, kError = 1, kMp3 = 2 };

bool sendResult(int fd, Status status, const void* data, size_t size) {
    std::string head;
    putU32(head, status);
    putU32(head, static_cast<uint32_t>(size));
    return writeAll(fd, head.data(), head.size()) && writeAll(fd, data, size);
}

bool sendError(int fd, const std::string& message) {
    return sendResult(fd, kError, message.data(), message.size());
}

struct Request {
    std::string voice;
    std::vector<SpeechServer::Phrase> phrases;
};

bool readRequest(int fd, Request& r) {
    uint32_t count = 0;
    if (!readString(fd, r.voice) || !readU32(fd, count) || count > 1'000'000) return false;
    r.phrases.assign(count, {});
    for (auto& p : r.phrases) {
        uint32_t speed = 0, pitch = 0, mp3 = 0;
        if (!readU32(fd, speed) || !readU32(fd, pitch) || !readU32(fd, mp3) || !readString(fd, p.text))
            return false;
        p.speed = static_cast<int>(speed);
        p.pitch = static_cast<int>(pitch);
        p.mp3 = mp3 != 0;
    }
    return true;
}

// Set up once in the helper; each phrase process encodes with its own pristine copy.
Mp3Encoder* g_encoder = nullptr;
// The frames one piece of samples completes, on their way to the pipe (its room reserved in the
// helper, so that a phrase process does not grow it).
std::string* g_frames = nullptr;

// What the phrase process of this one phrase does with the samples as espeak-ng makes them: feeds
// them to the encoder, whose frames go straight down its pipe, or writes them straight down the
// pipe. Either way nothing of the whole phrase is kept: every page a phrase process writes costs a
// fault, its copy and its release at the exit.
struct PhraseOutput {
    int fd = -1;
    bool mp3 = false;
    bool failed = false;
    size_t samples = 0;
    SilenceTrimmer* trimmer = nullptr;
};
PhraseOutput g_phrase;

bool writeToPipe(int fd, const char* p, size_t size) {
    while (size > 0) {
        const ssize_t n = ::write(fd, p, size);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) return false;
        p += n;
        size -= static_cast<size_t>(n);
    }
    return true;
}

bool sendFrames() {
    const bool ok = writeToPipe(g_phrase.fd, g_frames->data(), g_frames->size());
    g_frames->clear();
    return ok;
}

bool encode(const int16_t* pcm, size_t count) {
    return g_encoder->add(pcm, count, *g_frames).empty() && sendFrames();
}

int collect(short* wav, int count, espeak_EVENT*) {
    if (!wav || count <= 0 || g_phrase.failed) return 0;
    g_phrase.samples += static_cast<size_t>(count);
    if (g_phrase.mp3)
        g_phrase.failed = !g_phrase.trimmer->add(wav, static_cast<size_t>(count));
    else
        g_phrase.failed = !writeToPipe(g_phrase.fd, reinterpret_cast<const char*>(wav),
                                       static_cast<size_t>(count) * sizeof(int16_t));
    return 0;
}

/// Speaks one phrase in a process of its own and exits: 0 with the samples or the MP3 written to `out`.
[[noreturn]] void phraseMain(int out, const SpeechServer::Phrase& phrase) {
    g_phrase.fd = out;
    g_phrase.mp3 = phrase.mp3;
    // An encoded phrase loses the end pause espeak-ng writes after it, as the command's samples do
    // where the generator encodes them (SoundGenerator).
    SilenceTrimmer trimmer(encode);
    g_phrase.trimmer = &trimmer;
    // The options in the order the espeak-ng command sets them: speed, amplitude, pitch.
    espeak_SetParameter(espeakRATE, phrase.speed, 0);
    espeak_SetParameter(espeakVOLUME, 160, 0);
    espeak_SetParameter(espeakPITCH, phrase.pitch, 0);
    const int flags = espeakCHARS_AUTO | espeakPHONEMES | espeakENDPAUSE;
    if (espeak_Synth(phrase.text.c_str(), phrase.text.size() + 1, 0, POS_CHARACTER, 0, flags, nullptr,
                     nullptr) != EE_OK ||
        espeak_ng_Synchronize() != ENS_OK)
        ::_exit(3);
    if (phrase.mp3) {
        if (g_phrase.failed || g_phrase.samples == 0 || !trimmer.finish()) ::_exit(5);
        if (!g_encoder->finish(*g_frames).empty()) ::_exit(5);
        if (!sendFrames()) ::_exit(4);
    } else if (g_phrase.failed) {
        ::_exit(4);
    }
    ::_exit(0);
}

std::string speakOne(const SpeechServer::Phrase& phrase, std::string& samples) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0) return "no pipe for the phrase process";
    // The voice process has one thread (a fork copies only the calling one), so the phrase process may
    // use the heap after _Fork; fork() would also run the C library's fork handlers, whose lock and
    // unlock writes cost both processes a dozen copied pages per phrase.
    const pid_t pid = ::_Fork();
    if (pid == 0) {
        ::close(pipeFds[0]);
        phraseMain(pipeFds[1], phrase);
    }
    ::close(pipeFds[1]);
    if (pid < 0) {
        ::close(pipeFds[0]);
        return "the phrase process could not be started";
    }
    samples.clear();
    char buffer[65536];
    for (;;) {
        const ssize_t n = ::read(pipeFds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        samples.append(buffer, static_cast<size_t>(n));
    }
    ::close(pipeFds[0]);
    int status = 0;
    while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
    }
    if (WIFSIGNALED(status)) return "libespeak-ng stopped with signal " + std::to_string(WTERMSIG(status));
    if (WIFEXITED(status) && WEXITSTATUS(status) == 5) return "the phrase could not be encoded";
    if (!WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return "libespeak-ng could not speak it (" + std::to_string(WEXITSTATUS(status)) + ")";
    if (samples.empty()) return "libespeak-ng spoke no samples";
    return {};
}

/// Loads one voice and answers the request's phrases in order, then exits.
[[noreturn]] void voiceMain(int fd, const Request& r, const std::string& setupError) {
    std::string error = setupError;
    if (error.empty() && espeak_ng_SetVoiceByName(r.voice.c_str()) != ENS_OK) {
        // As the espeak-ng command does: a name it does not know may still be a language ("en-gb").
        espeak_VOICE wanted;
        std::memset(&wanted, 0, sizeof wanted);
        wanted.languages = r.voice.c_str();
        if (espeak_ng_SetVoiceByProperties(&wanted) != ENS_OK) error = "libespeak-ng has no voice " + r.voice;
    }
    std::string samples;
    for (const auto& phrase : r.phrases) {
        const std::string e = error.empty() ? speakOne(phrase, samples) : error;
        const bool sent = e.empty()
                              ? sendResult(fd, phrase.mp3 ? kMp3 : kSamples, samples.data(), samples.size())
                              : sendError(fd, e);
        if (!sent) ::_exit(1);
    }
    ::_exit(0);
}

[[noreturn]] void helperMain(int fd) {
    // The library's notes ("Full dictionary is not installed for ...") went to the command's captured
    // error stream; failures come back over the socket.
    if (const int null = ::open("/dev/null", O_WRONLY); null >= 0) {
        ::dup2(null, 2);
        ::close(null);
    }
    std::string setupError;
    espeak_ng_InitializePath(nullptr);
    espeak_ng_ERROR_CONTEXT context = nullptr;
    if (espeak_ng_Initialize(&context) != ENS_OK)
        setupError = "libespeak-ng could not load its data";
    else if (espeak_ng_InitializeOutput(ENOUTPUT_MODE_SYNCHRONOUS, 0, nullptr) != ENS_OK)
        setupError = "libespeak-ng could not set up its output";
    if (context) espeak_ng_ClearErrorContext(&context);
    espeak_SetSynthCallback(collect);
    Mp3Encoder encoder;
    g_encoder = &encoder;
    std::string frames;
    frames.reserve(16384); // two seconds of frames at 64 kb/s; a piece of samples is far shorter
    g_frames = &frames;
    for (;;) {
        Request r;
        if (!readRequest(fd, r)) ::_exit(0); // our owner closed the socket, or sent garbage
        const pid_t pid = ::fork();
        if (pid == 0) voiceMain(fd, r, setupError);
        if (pid < 0) {
            for (size_t i = 0; i < r.phrases.size(); ++i)
                if (!sendError(fd, "the voice process could not be started")) ::_exit(1);
            continue;
        }
        int status = 0;
        while (::waitpid(pid, &status, 0) < 0 && errno == EINTR) {
        }
        // A voice process that did not finish may have cut an answer short: end the stream.
        if (!WIFEXITED(status) || WEXITSTATUS(status) != 0) ::_exit(1);
    }
}

} // namespace

void SpeechServer::serve(int fd) {
    helperMain(fd);
}

SpeechServer::SpeechServer(unsigned helpers, const std::string& program) {
    bool spawn = !program.empty() && ::access(program.c_str(), X_OK) == 0;
    for (unsigned i = 0; i < helpers; ++i) {
        int fds[2];
        if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) break;
        if (spawn) {
            // A program of its own maps far fewer libraries than this one, and every phrase's fork
            // copies and then tears down the helper's mappings (measured: 40 % less system time).
            posix_spawn_file_actions_t actions;
            posix_spawn_file_actions_init(&actions);
            posix_spawn_file_actions_adddup2(&actions, fds[1], kHelperFd);
            std::string fdArg = std::to_string(kHelperFd);
            char* argv[] = {const_cast<char*>(program.c_str()), fdArg.data(), nullptr};
            pid_t pid = -1;
            const int rc = ::posix_spawn(&pid, program.c_str(), &actions, nullptr, argv, environ);
            posix_spawn_file_actions_destroy(&actions);
            ::close(fds[1]);
            if (rc == 0) {
                m_helpers.push_back({pid, fds[0], false});
                continue;
            }
            // The program would not start: forks of this process speak the same.
            ::close(fds[0]);
            spawn = false;
            if (::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, fds) != 0) break;
        }
        const pid_t pid = ::fork();
        if (pid == 0) {
            // Keep no end of the other helpers' sockets, or they would never see our owner go.
            for (const auto& h : m_helpers)
                ::close(h.fd);
            ::close(fds[0]);
            helperMain(fds[1]);
        }
        ::close(fds[1]);
        if (pid < 0) {
            ::close(fds[0]);
            break;
        }
        m_helpers.push_back({pid, fds[0], false});
    }
}

SpeechServer::~SpeechServer() {
    for (auto& h : m_helpers) {
        if (h.fd >= 0) ::close(h.fd);
        if (h.pid > 0)
            while (::waitpid(h.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
    }
}

bool SpeechServer::available() const {
    std::lock_guard lock(m_mutex);
    for (const auto& h : m_helpers)
        if (h.fd >= 0) return true;
    return false;
}

int SpeechServer::acquire() {
    std::unique_lock lock(m_mutex);
    for (;;) {
        bool anyAlive = false;
        for (size_t i = 0; i < m_helpers.size(); ++i) {
            if (m_helpers[i].fd < 0) continue;
            anyAlive = true;
            if (!m_helpers[i].busy) {
                m_helpers[i].busy = true;
                return static_cast<int>(i);
            }
        }
        if (!anyAlive) return -1;
        m_free.wait(lock);
    }
}

void SpeechServer::release(int index, bool alive) {
    {
        std::lock_guard lock(m_mutex);
        Helper& h = m_helpers[static_cast<size_t>(index)];
        h.busy = false;
        if (!alive) {
            // Hung or gone: make sure it ends, and reap it now rather than at the end.
            ::kill(h.pid, SIGKILL);
            ::close(h.fd);
            h.fd = -1;
            while (::waitpid(h.pid, nullptr, 0) < 0 && errno == EINTR) {
            }
            h.pid = -1;
        }
    }
    m_free.notify_all();
}

std::vector<SpeechServer::Result> SpeechServer::speak(const std::string& voice,
                                                      const std::vector<Phrase>& phrases) {
    std::vector<Result> results(phrases.size());
    const int index = acquire();
    if (index < 0) {
        for (auto& r : results)
            r.error = "no speech helper runs";
        return results;
    }
    const int fd = m_helpers[static_cast<size_t>(index)].fd;
    std::string request;
    putU32(request, static_cast<uint32_t>(voice.size()));
    request += voice;
    putU32(request, static_cast<uint32_t>(phrases.size()));
    for (const auto& p : phrases) {
        putU32(request, static_cast<uint32_t>(p.speed));
        putU32(request, static_cast<uint32_t>(p.pitch));
        putU32(request, p.mp3 ? 1 : 0);
        putU32(request, static_cast<uint32_t>(p.text.size()));
        request += p.text;
    }
    bool alive = writeAll(fd, request.data(), request.size());
    for (auto& r : results) {
        uint32_t status = 0, size = 0;
        std::string payload;
        alive = alive && readU32(fd, status, kAnswerTimeoutMs) && readU32(fd, size, kAnswerTimeoutMs) &&
                size <= kMaxPayload;
        if (alive) {
            payload.resize(size);
            alive = readAll(fd, payload.data(), size, kAnswerTimeoutMs);
        }
        if (!alive) {
            r.error = "the speech helper stopped answering";
            continue;
        }
        if (status == kError) {
            r.error = payload;
        } else if (status == kMp3) {
            r.mp3 = std::move(payload);
        } else {
            r.pcm.resize(size / sizeof(int16_t));
            std::memcpy(r.pcm.data(), payload.data(), r.pcm.size() * sizeof(int16_t));
        }
    }
    release(index, alive);
    return results;
}

} // namespace assetgen
