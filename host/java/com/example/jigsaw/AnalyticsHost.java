// The host's analytics: each report is only recorded here.
package com.example.jigsaw;

public final class AnalyticsHost {
    private AnalyticsHost() {}

    public static void setTrackerWithTrackingId(String id) {
        HostLog.record("AnalyticsHost", "setTrackerWithTrackingId", id);
    }

    public static void sendScreen(String name) {
        HostLog.record("AnalyticsHost", "sendScreen", name);
    }

    public static void sendEvent(String category, String action, String label, int value) {
        HostLog.record("AnalyticsHost", "sendEvent", category, action, label, value);
    }

    public static void setCustomDimension(int index, String value) {
        HostLog.record("AnalyticsHost", "setCustomDimension", index, value);
    }

    public static void setDispatchInterval(int seconds) {
        HostLog.record("AnalyticsHost", "setDispatchInterval", seconds);
    }

    public static void setTrackUncaughtExceptions(boolean on) {
        HostLog.record("AnalyticsHost", "setTrackUncaughtExceptions", on);
    }
}
