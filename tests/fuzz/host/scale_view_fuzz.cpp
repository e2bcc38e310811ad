// Fuzzes the banner report as the host sends it: the input is the Java string's UTF-16 units (little
// endian), converted as the JNI entry converts them, then handed to ScaleMyView over a running scene,
// which reads the number, scales the scene and stores the scale. Nothing may crash, and the scene's
// scale stays a finite number.
#include "GameState.h"
#include "host/demoClass.h"

#include "engine/director.h"
#include "engine/file_utils.h"
#include "engine/jni_helper.h"
#include "engine/layer.h"
#include "engine/log.h"

#include <unistd.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <string>

using namespace engine;

namespace {
constexpr size_t kMaxChars = 65536; // what the JNI entry keeps of a longer string
constexpr float kFrame = 1.f / 60.f;

std::filesystem::path& storeDir() {
    static std::filesystem::path dir;
    return dir;
}

void setUp() {
    Log::setStderrLevel(LogLevel::Error);
    // The store saves on every report: keep its file in memory where the system offers a folder for it.
    std::filesystem::path& dir = storeDir();
    dir = std::filesystem::exists("/dev/shm") ? std::filesystem::path("/dev/shm")
                                              : std::filesystem::temp_directory_path();
    dir /= "jigsaw-scale-view-fuzz-" + std::to_string(::getpid());
    std::filesystem::create_directories(dir);
    // libFuzzer ends a run that found nothing with exit(): the folder goes with it (a crash keeps it).
    std::atexit([] {
        std::error_code ec;
        std::filesystem::remove_all(storeDir(), ec);
    });
    FileUtils::getInstance()->setWritablePath(dir.string() + "/");
    Director::getInstance()->runWithScene(Scene::create());
    Director::getInstance()->mainLoop(kFrame);
}
} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    static bool ready = (setUp(), true);
    (void)ready;
    std::u16string units;
    for (size_t i = 0; i + 1 < size && units.size() < kMaxChars; i += 2)
        units.push_back(char16_t(data[i] | (data[i + 1] << 8)));
    demoClass::ScaleMyView(JniHelper::utf16ToUtf8(units));
    Director::getInstance()->mainLoop(kFrame);
    Scene* scene = Director::getInstance()->getRunningScene();
    if (!scene || !std::isfinite(scene->getScaleY()) || !std::isfinite(ScalePixels)) __builtin_trap();
    return 0;
}
