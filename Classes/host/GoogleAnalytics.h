// Analytics through the host's AnalyticsHost class. A host without it loses the reports, nothing else.
#pragma once

#include <string>

class GoogleAnalytics {
public:
    GoogleAnalytics() = delete;

    /// AnalyticsHost.setTrackerWithTrackingId(String).
    static void setTrackerWithTrackingId(const std::string& id);
    /// AnalyticsHost.sendScreen(String): a screen was built.
    static void sendScreen(const std::string& name);
    /// AnalyticsHost.sendEvent(String, String, String, int); `value` is passed as a 32-bit int.
    static void sendEvent(const std::string& category, const std::string& action, const std::string& label,
                          long value);
    /// AnalyticsHost.setCustomDimension(int, String).
    static void setCustomDimension(int index, const std::string& value);
    /// AnalyticsHost.setDispatchInterval(int).
    static void setDispatchInterval(int seconds);
    /// AnalyticsHost.setTrackUncaughtExceptions(boolean).
    static void setTrackUncaughtExceptions(bool on);
};
