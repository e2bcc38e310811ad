#include "HostNatives.h"

#include "demoClass.h"

#include "engine/log.h"

namespace HostNatives {

void ScaleMyView(const std::string& percent) {
    demoClass::ScaleMyView(percent);
}

void saveShareCallback() {
    ENGINE_LOGD("AndroidJNI", "Sharing Done");
}

} // namespace HostNatives
