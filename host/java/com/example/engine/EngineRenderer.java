// The engine's native entry points that the host's GL thread drives.
package com.example.engine;

public final class EngineRenderer {
    private EngineRenderer() {}

    /** The GL surface exists: launches the game on the first call. */
    public static native void nativeInit(int width, int height);

    /** One frame of dt seconds (nothing happens while paused). */
    public static native void nativeStep(float dt);

    public static native void nativeTouchesBegin(int id, float x, float y);

    public static native void nativeTouchesEnd(int id, float x, float y);

    public static native void nativeTouchesMove(int[] ids, float[] xs, float[] ys);

    public static native void nativeTouchesCancel(int[] ids, float[] xs, float[] ys);

    /** True when the engine took the key (the back key). */
    public static native boolean nativeKeyDown(int keyCode);

    public static native void nativeOnPause();

    public static native void nativeOnResume();

    public static native void nativeOnSurfaceChanged(int width, int height);

    /** Locale.getLanguage(), before nativeInit. */
    public static native void nativeSetDeviceLanguage(String code);

    /** The app's files folder (settings store, saved pictures), before nativeInit. */
    public static native void nativeSetWritablePath(String dir);

    public static native void nativeAddSearchPath(String dir);

    /** Writes the engine's event trace (one JSON object per line) to a file. */
    public static native boolean nativeOpenTrace(String path);

    public static native void nativeCloseTrace();

    /** The running scene as JSON: name, anchor, scale and the game time. */
    public static native String nativeRunningSceneState();
}
