// The host's JNI class: the share sheet, and the game's native entry points.
package com.example.jigsaw;

public final class AndroidJNI {
    private AndroidJNI() {}

    /** The banner leaves this percentage of the height (negative when the banner is on top). */
    public static native void ScaleMyView(String percent);

    /** The share sheet has closed. */
    public static native void saveShareCallback();

    /** The game saved this picture in its writable folder for sharing. */
    public static void SaveImageAndroidJNI(String fileName) {
        HostLog.record("AndroidJNI", "SaveImageAndroidJNI", fileName);
    }
}
