// Frames go to ffmpeg's standard input as raw RGBA. ffmpeg is started without a shell, so the file name
// reaches it as one argument whatever it holds.
#include "video_recorder.h"

#include "engine/director.h"
#include "engine/log.h"
#include "engine/renderer.h"

#include <cerrno>
#include <csignal>
#include <cstring>
#include <spawn.h>
#include <string>
#include <sys/wait.h>
#include <unistd.h>
#include <vector>

extern char** environ;

namespace desktop {

namespace {
constexpr const char* kTag = "record";
}

// Ends a recording still under way, so that ffmpeg sees the end of its input and is waited for.
VideoRecorder::~VideoRecorder() {
    if (isOpen()) close();
}

bool VideoRecorder::open(const std::string& file, int width, int height) {
    m_width = width;
    m_height = height;
    m_file = file;
    int fds[2];
    if (pipe(fds) != 0) {
        ENGINE_LOGE(kTag, "cannot make a pipe to ffmpeg: %s", std::strerror(errno));
        return false;
    }
    // A dead ffmpeg must show as a failed write, not end the runner.
    std::signal(SIGPIPE, SIG_IGN);
    const std::string size = std::to_string(width) + "x" + std::to_string(height);
    const std::string rate = std::to_string(kFramesPerSecond);
    // A name that starts with '-' would read as an option: it goes in as a path.
    const std::string out = !file.empty() && file[0] == '-' ? "./" + file : file;
    // Raw frames carry no header, so size, pixel format and rate stand before -i, where they
    // describe the input. The strings must outlive the spawn, because argv points into them.
    std::vector<std::string> args = {
        "ffmpeg", "-loglevel", "error", "-nostdin", "-y", "-f", "rawvideo", "-pixel_format", "rgba",
        "-video_size", size, "-framerate", rate, "-i", "pipe:0",
        // H.264 in 4:2:0 wants even sides.
        "-vf", "scale=trunc(iw/2)*2:trunc(ih/2)*2", "-c:v", "libx264", "-preset", "veryfast", "-crf", "26",
        "-pix_fmt", "yuv420p", "-movflags", "+faststart", out};
    std::vector<char*> argv;
    for (auto& a : args)
        argv.push_back(a.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // Done in the child in this order: the read end becomes standard input before the original is
    // closed. The write end goes too, or ffmpeg would hold its own input open and never see it
    // end.
    posix_spawn_file_actions_adddup2(&actions, fds[0], STDIN_FILENO);
    posix_spawn_file_actions_addclose(&actions, fds[1]);
    posix_spawn_file_actions_addclose(&actions, fds[0]);
    const int rc = posix_spawnp(&m_pid, "ffmpeg", &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    ::close(fds[0]);
    // posix_spawnp returns the error number itself, hence strerror(rc) and not errno.
    if (rc != 0) {
        ::close(fds[1]);
        m_pid = -1;
        ENGINE_LOGE(kTag, "cannot start ffmpeg (%s): scripts/bootstrap installs it", std::strerror(rc));
        return false;
    }
    // Set last: isOpen() turns true only once ffmpeg has been started.
    m_fd = fds[1];
    ENGINE_LOGI(kTag, "recording %s at %s, %d frames a second", file.c_str(), size.c_str(), kFramesPerSecond);
    return true;
}

void VideoRecorder::addFrame() {
    if (!isOpen() || m_failed) return;
    engine::Renderer* r = engine::Director::getInstance()->getRenderer();
    engine::Image img = r ? r->readPixels() : engine::Image();
    // The stream has no frame marks, so a frame of another size would shift all that follow. One
    // of the recorded size takes its place.
    if (img.width() != m_width || img.height() != m_height)
        img = engine::Image(m_width, m_height); // no pixels
    const uint8_t* p = img.pixels().data();
    size_t left = img.pixels().size();
    // A pipe may take only part of a frame, so the loop goes on from where the last write stopped.
    // A write interrupted by a signal is tried again.
    while (left > 0) {
        ssize_t n = ::write(m_fd, p, left);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) {
            ENGINE_LOGE(kTag, "ffmpeg stopped taking frames (%s); the video ends here", std::strerror(errno));
            // The pipe stays open until close(), which then reports the failure; frames added in
            // between are skipped.
            m_failed = true;
            return;
        }
        p += n;
        left -= size_t(n);
    }
    ++m_frames;
}

// The pipe is closed before the wait: ffmpeg finishes the file when its input ends, and the wait
// would otherwise not return.
bool VideoRecorder::close() {
    if (!isOpen()) return false;
    ::close(m_fd);
    m_fd = -1;
    int status = 0;
    while (waitpid(m_pid, &status, 0) < 0 && errno == EINTR) {
    }
    m_pid = -1;
    const bool ok = !m_failed && WIFEXITED(status) && WEXITSTATUS(status) == 0;
    // The length comes from the frame count, not from a clock: 45 frames at 30 a second are logged
    // as 1.5 s.
    if (ok)
        ENGINE_LOGI(kTag, "wrote %s: %d frames, %.1f s", m_file.c_str(), m_frames,
                    double(m_frames) / kFramesPerSecond);
    else
        ENGINE_LOGE(kTag, "ffmpeg could not write %s", m_file.c_str());
    return ok;
}

} // namespace desktop
