// The JNI boundary on a real JVM: loads libjigsaw.so, launches through the renderer's native init, steps
// frames, and checks the host calls, the banner scaling, the share callback and the trace.
//
// Usage: java -cp ... JigsawJniTest LIBRARY WORK_DIR (full | no-analytics) ASSET_DIR

import com.example.engine.EngineRenderer;
import com.example.jigsaw.AndroidJNI;
import com.example.jigsaw.HostLog;
import com.example.jigsaw.SettingsFile;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.Paths;
import java.util.ArrayList;
import java.util.Comparator;
import java.util.List;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;
import java.util.stream.Stream;

public final class JigsawJniTest {
    private static final float FRAME = 1f / 60f;
    private static final int KEYCODE_BACK = 4;
    private static final int KEYCODE_VOLUME_UP = 24;

    private static int passed;
    private static int failed;
    private static Path trace;
    private static SettingsFile store;

    public static void main(String[] args) throws Exception {
        if (args.length != 4) {
            System.err.println("usage: JigsawJniTest LIBRARY WORK_DIR (full | no-analytics) ASSET_DIR");
            System.exit(2);
        }
        Path work = Paths.get(args[1]);
        boolean analytics = args[2].equals("full");
        deleteTree(work);
        // A folder name beyond the Basic Multilingual Plane: the engine must get the path as UTF-8.
        Path data = work.resolve("data-\uD83E\uDDE9");
        Files.createDirectories(data);
        trace = work.resolve("trace.jsonl");

        System.load(Paths.get(args[0]).toAbsolutePath().toString());
        // A NUL would cut a path short at the system call: such paths are refused, not shortened.
        EngineRenderer.nativeSetWritablePath(work.toString() + "/\u0000/");
        check(!EngineRenderer.nativeOpenTrace(trace.toString() + "\u0000.old"), "a trace path with a NUL is refused");
        check(!Files.exists(trace), "nothing is written under the cut-short name");
        EngineRenderer.nativeSetWritablePath(data.toString() + "/");
        EngineRenderer.nativeAddSearchPath(args[3]);
        EngineRenderer.nativeSetDeviceLanguage("en");
        check(EngineRenderer.nativeOpenTrace(trace.toString()), "trace opens");

        if (analytics) {
            fullHost(data, args[3]);
        } else {
            hostWithoutAnalytics();
        }
        EngineRenderer.nativeCloseTrace();
        System.out.println(passed + " passed, " + failed + " failed");
        System.exit(failed == 0 ? 0 : 1);
    }

    // ---------------------------------------------------------------------------------------------

    private static void fullHost(Path data, String assets) throws Exception {
        EngineRenderer.nativeInit(0, 0);
        checkEquals("", sceneName(), "a surface without a size does not launch");
        EngineRenderer.nativeInit(1280, 800);
        store = SettingsFile.in(data);
        checkEquals(List.of("tumblewick.call_multilang(13)", "AnalyticsHost.setTrackerWithTrackingId(UA-00000000-1)",
                            "tumblewick.hideMore()"),
                    HostLog.calls(), "launch makes its host calls in order");
        checkEquals("SplashActivity", sceneName(), "launch shows the splash");
        checkNear(1.0f, store.getFloat("Scale_Ratio"), "\"Scale_Ratio\" is 1.0 after launch");
        checkEquals(Boolean.TRUE, store.getBool("Ad_Gravity_Bottom"), "\"Ad_Gravity_Bottom\" is true after launch");

        // The background stops the frame loop: the splash waits for running time, not wall time.
        step(5);
        EngineRenderer.nativeOnPause();
        step(60);
        checkEquals("SplashActivity", sceneName(), "no frames run in the background");
        EngineRenderer.nativeOnResume();
        step(10);
        checkEquals("Main_Screen", sceneName(), "the splash leads to the home screen after 0.2 s of running time");
        check(HostLog.calls().contains("AnalyticsHost.sendScreen(TWK_MainScreen)"), "the home screen reports itself");

        check(EngineRenderer.nativeKeyDown(KEYCODE_BACK), "the engine takes the back key");
        check(!EngineRenderer.nativeKeyDown(KEYCODE_VOLUME_UP), "the engine leaves other keys to the host");
        EngineRenderer.nativeTouchesBegin(1, 100, 100);
        EngineRenderer.nativeTouchesMove(new int[] {1}, new float[] {120}, new float[] {100});
        EngineRenderer.nativeTouchesEnd(1, 120, 100);
        EngineRenderer.nativeTouchesMove(new int[] {1, 2}, new float[] {1}, new float[] {1});
        step(2);
        float before = sceneFloat("time");
        EngineRenderer.nativeStep(Float.NaN);
        EngineRenderer.nativeStep(-1f);
        checkNear(before, sceneFloat("time"), "bad frame times are ignored");
        // A stalled host clock: timers must not try to catch up on ages of running time.
        EngineRenderer.nativeStep(Float.MAX_VALUE);
        float after = sceneFloat("time");
        check(after > before && after <= before + 0.5f + 1e-3f, "a huge frame time is cut to half a second (" + (after - before) + ")");
        checkEquals("Main_Screen", sceneName(), "a huge frame time leaves the game running");

        scaleMyView();
        strangeStrings();
        shareCallback();
        hostAndGameSaveTogether();
        entriesFromAnotherThread(data, assets);
    }

    private static void scaleMyView() throws Exception {
        int mark = traceLines().size();
        AndroidJNI.ScaleMyView("90");
        checkNear(1.0f, sceneFloat("scaleY"), "\"90\": the scene starts again from full height");
        step(40);
        checkNear(0.5f, sceneFloat("anchorX"), "\"90\": anchor x 0.5");
        checkNear(1.0f, sceneFloat("anchorY"), "\"90\" with the banner at the bottom: anchor y 1.0 (top edge kept)");
        checkNear(0.91f, sceneFloat("scaleY"), "\"90\": the scene shrinks to 0.91");
        checkNear(1.0f, sceneFloat("scaleX"), "\"90\": the width is kept");
        checkNear(0.91f, store.getFloat("Scale_Ratio"), "\"90\": stored \"Scale_Ratio\" 0.91");
        check(hasLog(mark, "Scale : 0.910000"), "\"90\": log \"Scale : %f\"");
        check(hasLog(mark, "90 View Scale"), "\"90\": log \"%d View Scale\"");

        AndroidJNI.ScaleMyView("abc");
        step(40);
        checkNear(0.01f, store.getFloat("Scale_Ratio"), "\"abc\" counts as 0: scale 0.01");

        // The host moves its banner to the top and reports a negative percentage.
        store.putBool("Ad_Gravity_Bottom", false);
        mark = traceLines().size();
        AndroidJNI.ScaleMyView("-91");
        step(40);
        checkNear(0.0f, sceneFloat("anchorY"), "\"-91\" with the banner on top: anchor y 0.0 (bottom edge kept)");
        checkNear(0.5f, sceneFloat("anchorX"), "\"-91\": anchor x 0.5");
        checkNear(0.91f, sceneFloat("scaleY"), "\"-91\": scale 0.91");
        checkNear(0.91f, store.getFloat("Scale_Ratio"), "\"-91\": stored \"Scale_Ratio\" 0.91");
        check(hasLog(mark, "-91 View Scale"), "\"-91\": log line");

        store.putBool("Ad_Gravity_Bottom", true);
        mark = traceLines().size();
        AndroidJNI.ScaleMyView("99999999999");
        step(40);
        check(hasLog(mark, "2147483647 View Scale"), "\"99999999999\" is clamped to the int range");
        float huge = sceneFloat("scaleY");
        check(huge > 2.0e7f && !Float.isInfinite(huge), "\"99999999999\": a large positive scale, not a wrapped one (" + huge + ")");

        // A report from a thread of the host's own: queued, and applied in the engine's next frame.
        mark = traceLines().size();
        Thread banner = new Thread(() -> AndroidJNI.ScaleMyView("50"), "banner");
        banner.start();
        banner.join();
        check(!hasLog(mark, "50 View Scale"), "a report from another thread waits for the engine's thread");
        check(sceneFloat("scaleY") > 2.0e7f, "the scene is unchanged until the next frame");
        step(1);
        check(hasLog(mark, "50 View Scale"), "the report runs in the next frame");
        step(40);
        checkNear(0.51f, sceneFloat("scaleY"), "the queued report scales the scene to 0.51");
        checkNear(0.51f, store.getFloat("Scale_Ratio"), "the queued report stores 0.51");
    }

    private static void strangeStrings() throws Exception {
        int mark = traceLines().size();
        AndroidJNI.ScaleMyView("9".repeat(200_000));
        check(hasLog(mark, "Java string of 200000 chars cut to 65536"), "a huge report is cut, with a log line");
        check(hasLog(mark, "2147483647 View Scale"), "a huge report still reads as a clamped number");
        mark = traceLines().size();
        AndroidJNI.ScaleMyView("12\uD83E\uDDE9");
        check(hasLog(mark, "12 View Scale"), "a character beyond U+FFFF ends the number");
        mark = traceLines().size();
        AndroidJNI.ScaleMyView("\uDC00");
        check(hasLog(mark, "0 View Scale"), "an unpaired surrogate is no number");
        AndroidJNI.ScaleMyView(null);
        step(40);
        checkEquals("Main_Screen", sceneName(), "strange reports leave the game running");
    }

    private static void shareCallback() throws Exception {
        int mark = traceLines().size();
        int calls = HostLog.calls().size();
        String scene = sceneWithoutTime();
        String settings = store.text();
        AndroidJNI.saveShareCallback();
        step(2);
        check(hasLog(mark, "Sharing Done"), "saveShareCallback logs \"Sharing Done\"");
        checkEquals(calls, HostLog.calls().size(), "saveShareCallback makes no host call");
        checkEquals(scene, sceneWithoutTime(), "saveShareCallback leaves the scene alone");
        checkEquals(settings, store.text(), "saveShareCallback leaves the store alone");
        long logs = traceLines().subList(mark, traceLines().size()).stream()
                        .filter(l -> l.contains("\"kind\":\"log\"")).count();
        checkEquals(1L, logs, "saveShareCallback writes one log line");
    }

    // The host saves from a thread of its own while the game saves on its thread: under the shared lock
    // neither save undoes the other, so every key the host wrote is still there.
    private static void hostAndGameSaveTogether() throws Exception {
        final int saves = 200;
        List<Exception> errors = new ArrayList<>();
        Thread host = new Thread(() -> {
            try {
                for (int i = 0; i < saves; i++) store.putBool("host" + i, true);
            } catch (Exception e) {
                synchronized (errors) {
                    errors.add(e);
                }
            }
        }, "host-settings");
        host.start();
        int gameSaves = 0;
        // The game saves banner reports once a frame: a report and a frame, over and over.
        while (host.isAlive() && gameSaves < 100_000) {
            AndroidJNI.ScaleMyView(gameSaves % 2 == 0 ? "80" : "90");
            EngineRenderer.nativeStep(FRAME);
            gameSaves++;
        }
        host.join();
        checkEquals(List.of(), errors, "the host's saves raise nothing");
        Map<String, String> entries = store.entries();
        int lost = 0;
        for (int i = 0; i < saves; i++) lost += "true".equals(entries.get("host" + i)) ? 0 : 1;
        checkEquals(0, lost, "no host save is lost beside " + gameSaves + " saves of the game");
        check(entries.containsKey("Scale_Ratio"), "the game's key is kept too");
        step(40);

        // The host keeps to the size the engine reads back: a save beyond it is refused, the file stays.
        String before = store.text();
        boolean refused = false;
        try {
            store.putBool("x".repeat(SettingsFile.MAX_BYTES), true);
        } catch (IOException e) {
            refused = true;
        }
        check(refused, "a host save larger than the engine reads is refused");
        checkEquals(before, store.text(), "the refused save leaves the file as it was");
    }

    // Android calls some entries from its UI thread while the GL thread steps frames: every entry, driven
    // from a second thread thousands of times, must leave the engine whole (ASan and -Xcheck:jni watch),
    // and banner reports coalesce to the latest one a frame.
    private static void entriesFromAnotherThread(Path data, String assets) throws Exception {
        final int calls = 3000;
        int mark = traceLines().size();
        List<Throwable> errors = new ArrayList<>();
        Thread ui = new Thread(() -> {
            try {
                for (int i = 0; i < calls; i++) {
                    EngineRenderer.nativeTouchesBegin(7, 3, 3);
                    EngineRenderer.nativeTouchesMove(new int[] {7}, new float[] {4}, new float[] {3});
                    EngineRenderer.nativeTouchesEnd(7, 4, 3);
                    EngineRenderer.nativeTouchesCancel(new int[] {8}, new float[] {1}, new float[] {1});
                    AndroidJNI.ScaleMyView(i % 2 == 0 ? "80" : "70");
                    EngineRenderer.nativeRunningSceneState();
                    if (i % 10 == 0) Thread.sleep(0, 200_000); // spread over many of the GL thread's frames
                    if (i % 100 == 0) {
                        EngineRenderer.nativeKeyDown(KEYCODE_BACK);
                        EngineRenderer.nativeOnSurfaceChanged(1280, 800);
                        EngineRenderer.nativeSetDeviceLanguage("en");
                        EngineRenderer.nativeAddSearchPath(assets);
                        EngineRenderer.nativeSetWritablePath(data.toString() + "/");
                        EngineRenderer.nativeOnPause();
                        EngineRenderer.nativeOnResume();
                        AndroidJNI.saveShareCallback();
                    }
                }
                AndroidJNI.ScaleMyView("60"); // the last report of the flood
            } catch (Throwable t) {
                synchronized (errors) {
                    errors.add(t);
                }
            }
        }, "ui");
        ui.start();
        int frames = 0;
        while (ui.isAlive()) {
            EngineRenderer.nativeStep(FRAME);
            frames++;
        }
        ui.join();
        step(40);
        frames += 40;
        checkEquals(List.of(), errors, "the entries raise nothing from another thread");
        checkEquals("Main_Screen", sceneName(), "the game runs on after the flood");
        long reports = traceLines().subList(mark, traceLines().size()).stream()
                           .filter(l -> l.contains("\"kind\":\"log\"") && l.contains("View Scale")).count();
        check(reports >= 1 && reports <= frames, "the " + (calls + 1) + " reports coalesce to at most one a frame (" + reports + " in " + frames + " frames)");
        checkNear(0.61f, sceneFloat("scaleY"), "the latest report wins: the scene at 0.61");
        checkNear(0.61f, store.getFloat("Scale_Ratio"), "the latest report is saved: 0.61");
    }

    private static void hostWithoutAnalytics() throws Exception {
        boolean missing = false;
        try {
            Class.forName("com.example.jigsaw.AnalyticsHost");
        } catch (ClassNotFoundException e) {
            missing = true;
        }
        check(missing, "this host has no AnalyticsHost");
        EngineRenderer.nativeInit(1024, 768);
        checkEquals(List.of("tumblewick.call_multilang(13)", "tumblewick.hideMore()"), HostLog.calls(),
                    "launch still makes the other host calls");
        check(hasLog(0, "Failed to find static method of setTrackerWithTrackingId"), "the tracker call logs its failure");
        step(20);
        checkEquals("Main_Screen", sceneName(), "the home screen opens without analytics");
        check(hasLog(0, "called"), "sendScreen logs \"called\"");
        check(hasLog(0, "Failed to find static method of sendScreen"), "sendScreen logs its failure");
        boolean allMissing = true;
        int analyticsCalls = 0;
        for (String line : traceLines()) {
            if (line.contains("\"kind\":\"host\"") && line.contains("AnalyticsHost")) {
                analyticsCalls++;
                allMissing &= line.contains("\"found\":false");
            }
        }
        check(analyticsCalls >= 2 && allMissing, "the trace shows every analytics call as not found");
    }

    // ---------------------------------------------------------------------------------------------

    private static void step(int frames) {
        for (int i = 0; i < frames; i++) EngineRenderer.nativeStep(FRAME);
    }

    private static String sceneName() {
        Matcher m = Pattern.compile("\"name\":\"([^\"]*)\"").matcher(EngineRenderer.nativeRunningSceneState());
        return m.find() ? m.group(1) : "";
    }

    private static String sceneWithoutTime() {
        return EngineRenderer.nativeRunningSceneState().replaceAll(",?\"time\":[^,}]*", "");
    }

    private static float sceneFloat(String field) {
        Matcher m = Pattern.compile("\"" + field + "\":([-0-9.eE+]+)").matcher(EngineRenderer.nativeRunningSceneState());
        return m.find() ? Float.parseFloat(m.group(1)) : Float.NaN;
    }

    private static List<String> traceLines() throws IOException {
        return Files.exists(trace) ? Files.readAllLines(trace, StandardCharsets.UTF_8) : new ArrayList<>();
    }

    private static boolean hasLog(int fromLine, String text) throws IOException {
        List<String> lines = traceLines();
        String needle = "\"text\":\"" + text + "\"";
        for (int i = fromLine; i < lines.size(); i++) {
            if (lines.get(i).contains("\"kind\":\"log\"") && lines.get(i).contains(needle)) return true;
        }
        return false;
    }

    private static void check(boolean ok, String what) {
        if (ok) {
            passed++;
            System.out.println("ok    " + what);
        } else {
            failed++;
            System.out.println("FAIL  " + what);
        }
    }

    private static void checkEquals(Object expected, Object actual, String what) {
        boolean ok = expected == null ? actual == null : expected.equals(actual);
        check(ok, ok ? what : what + ": expected " + expected + ", got " + actual);
    }

    private static void checkNear(float expected, Float actual, String what) {
        boolean ok = actual != null && Math.abs(expected - actual) < 1e-5f;
        check(ok, ok ? what : what + ": expected " + expected + ", got " + actual);
    }

    private static void deleteTree(Path dir) throws IOException {
        if (!Files.exists(dir)) return;
        try (Stream<Path> paths = Files.walk(dir)) {
            for (Path p : paths.sorted(Comparator.reverseOrder()).toList()) Files.delete(p);
        }
    }
}
