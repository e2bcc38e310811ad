// Shared by the game's native entry points: the names of the host's natives (the engine's own come
// with engine/jni_entry.h).
#pragma once

#include "engine/jni_entry.h"

// JIGSAW_JNI_HOST_PREFIX is the host's class path, mangled (e.g. Java_com_example_jigsaw_).
#define HOST_JNI(name) ENGINE_JNI_CAT(JIGSAW_JNI_HOST_PREFIX, name)
