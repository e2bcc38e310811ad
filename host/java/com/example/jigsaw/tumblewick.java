// The host's main activity, as the game sees it: promotion button and popup, and the language number.
package com.example.jigsaw;

public class tumblewick {
    private static final tumblewick instance = new tumblewick();

    public static tumblewick getInstance() {
        HostLog.record("tumblewick", "getInstance");
        return instance;
    }

    public static tumblewick showMore() {
        HostLog.record("tumblewick", "showMore");
        return instance;
    }

    public static tumblewick hideMore() {
        HostLog.record("tumblewick", "hideMore");
        return instance;
    }

    public static tumblewick mainScreenTrue() {
        HostLog.record("tumblewick", "mainScreenTrue");
        return instance;
    }

    public static tumblewick mainScreenFalse() {
        HostLog.record("tumblewick", "mainScreenFalse");
        return instance;
    }

    /** The game's current language number, as decimal text. */
    public static void call_multilang(String languageId) {
        HostLog.record("tumblewick", "call_multilang", languageId);
    }
}
