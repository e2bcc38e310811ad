// Every call the game makes into the host classes, in order, for tests to read.
package com.example.jigsaw;

import java.util.ArrayList;
import java.util.List;

public final class HostLog {
    private static final List<String> calls = new ArrayList<>();

    private HostLog() {}

    /** Records "Class.method(arg, ...)". */
    public static synchronized void record(String cls, String method, Object... args) {
        StringBuilder sb = new StringBuilder(cls).append('.').append(method).append('(');
        for (int i = 0; i < args.length; i++) {
            if (i > 0) sb.append(", ");
            sb.append(args[i]);
        }
        calls.add(sb.append(')').toString());
    }

    /** The calls so far, oldest first. */
    public static synchronized List<String> calls() {
        return new ArrayList<>(calls);
    }

    public static synchronized void clear() {
        calls.clear();
    }
}
