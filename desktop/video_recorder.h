// A video of the run: the frames the renderer draws, piped raw to ffmpeg, which writes an H.264 MP4.
#pragma once

#include <string>
#include <sys/types.h>

namespace desktop {

class VideoRecorder {
public:
    /// Video frames per second; the game's 60 Hz frames are kept one in (60 / kFramesPerSecond).
    static constexpr int kFramesPerSecond = 30;

    VideoRecorder() = default;
    ~VideoRecorder();
    VideoRecorder(const VideoRecorder&) = delete;
    VideoRecorder& operator=(const VideoRecorder&) = delete;

    /// Starts ffmpeg writing `file` from frames of width x height pixels; false (with a log line) when
    /// ffmpeg cannot be started.
    [[nodiscard]] bool open(const std::string& file, int width, int height);
    /// Adds the frame the director has just drawn (read back from the renderer's frame target).
    void addFrame();
    /// Ends the video and waits for ffmpeg; false when it failed or a frame could not be written.
    bool close();
    bool isOpen() const { return m_fd >= 0; }
    int frames() const { return m_frames; }

private:
    int m_fd = -1;
    pid_t m_pid = -1;
    int m_width = 0, m_height = 0;
    int m_frames = 0;
    bool m_failed = false;
    std::string m_file;
};

} // namespace desktop
