// The headless runner keeps its memory flat: the peak of a long run is about that of a short one (no
// GL work may pile up behind frames). A generous bound on memory, not a timing.
#include <gtest/gtest.h>

#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>

namespace {

// The runner's peak resident memory in KB for `seconds` of game time at the play scene, or -1.
long peakOfRun(const std::string& scene, int seconds) {
    const std::string data =
        (std::filesystem::temp_directory_path() / ("jigsaw-memory-" + std::to_string(::getpid()))).string();
    const std::string time = std::to_string(seconds);
    pid_t pid = ::fork();
    if (pid == 0) {
        ::execl(JIGSAW_RUNNER, JIGSAW_RUNNER, "--headless", "--seconds", time.c_str(), "--data-dir",
                data.c_str(), "--assets", JIGSAW_ASSET_DIR, "--scene", scene.c_str(), "--picture", "7",
                "--grid", "3x3", static_cast<char*>(nullptr));
        ::_exit(127);
    }
    int status = 0;
    struct rusage ru {};
    if (pid < 0 || ::wait4(pid, &status, 0, &ru) != pid || !WIFEXITED(status) || WEXITSTATUS(status) != 0)
        return -1;
    std::filesystem::remove_all(data);
    return ru.ru_maxrss;
}

} // namespace

TEST(HeadlessRunner, MemoryStaysFlatOverALongRun) {
    for (const char* scene : {"home", "play"}) {
        SCOPED_TRACE(scene);
        const long shortPeak = peakOfRun(scene, 5);
        const long longPeak = peakOfRun(scene, 60);
        ASSERT_GT(shortPeak, 0);
        ASSERT_GT(longPeak, 0);
        RecordProperty(std::string(scene) + "_short_peak_kb", std::to_string(shortPeak));
        RecordProperty(std::string(scene) + "_long_peak_kb", std::to_string(longPeak));
        // Twelve times the game time; a run that kept every frame's GL work grew by about 5 MB a second.
        EXPECT_LT(longPeak, shortPeak + shortPeak / 4 + 16 * 1024)
            << "peak " << shortPeak / 1024 << " MB after 5 s, " << longPeak / 1024 << " MB after 60 s";
    }
}
