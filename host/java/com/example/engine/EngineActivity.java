// The engine's activity: full-screen ads.
package com.example.engine;

import com.example.jigsaw.HostLog;

public class EngineActivity {
    public static void showInterstitialAd() {
        HostLog.record("EngineActivity", "showInterstitialAd");
    }
}
