// The host layer's class paths, from the build settings JIGSAW_HOST_PACKAGE and JIGSAW_ENGINE_PACKAGE.
#pragma once

#if !defined(JIGSAW_HOST_PACKAGE) || !defined(JIGSAW_ENGINE_PACKAGE) || !defined(JIGSAW_TRACKING_ID)
#error "JIGSAW_HOST_PACKAGE, JIGSAW_ENGINE_PACKAGE and JIGSAW_TRACKING_ID come from the build"
#endif

namespace HostClass {
inline constexpr const char* tumblewick = JIGSAW_HOST_PACKAGE "/tumblewick";
inline constexpr const char* AndroidJNI = JIGSAW_HOST_PACKAGE "/AndroidJNI";
inline constexpr const char* AnalyticsHost = JIGSAW_HOST_PACKAGE "/AnalyticsHost";
/// The engine's Android activity, which shows full-screen ads.
inline constexpr const char* EngineActivity = JIGSAW_ENGINE_PACKAGE "/EngineActivity";
/// What tumblewick's promotion methods return (an instance, ignored).
inline constexpr const char* tumblewickReturn = "()L" JIGSAW_HOST_PACKAGE "/tumblewick;";
} // namespace HostClass

/// The analytics tracking identifier.
inline constexpr const char* kTrackingId = JIGSAW_TRACKING_ID;
