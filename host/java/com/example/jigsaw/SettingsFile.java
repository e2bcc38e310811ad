// The host's side of the settings store the game keeps: one flat JSON object in the app's files folder,
// read whole and written atomically (temporary file, then rename), like the engine does.
package com.example.jigsaw;

import java.io.IOException;
import java.nio.charset.StandardCharsets;
import java.nio.file.Files;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class SettingsFile {
    /** The store's file name inside the writable folder. */
    public static final String FILE_NAME = "UserDefault.json";

    private static final Pattern ENTRY =
        Pattern.compile("\"((?:[^\"\\\\]|\\\\.)*)\"\\s*:\\s*(\"(?:[^\"\\\\]|\\\\.)*\"|true|false|[-0-9.eE+]+)");

    private final Path file;

    private SettingsFile(Path file) {
        this.file = file;
    }

    /** The store in the writable folder `dir`. */
    public static SettingsFile in(Path dir) {
        return new SettingsFile(dir.resolve(FILE_NAME));
    }

    /** The file's text ("" when it does not exist yet). */
    public String text() throws IOException {
        return Files.exists(file) ? Files.readString(file, StandardCharsets.UTF_8) : "";
    }

    /** Every key with its value as JSON text, in file order. */
    public Map<String, String> entries() throws IOException {
        Map<String, String> out = new LinkedHashMap<>();
        Matcher m = ENTRY.matcher(text());
        while (m.find()) out.put(m.group(1), m.group(2));
        return out;
    }

    public Float getFloat(String key) throws IOException {
        String v = entries().get(key);
        try {
            return v == null ? null : Float.valueOf(v);
        } catch (NumberFormatException e) {
            return null;
        }
    }

    public Boolean getBool(String key) throws IOException {
        String v = entries().get(key);
        return v == null ? null : Boolean.valueOf(v.equals("true"));
    }

    /** Writes one bool, keeping every other key. */
    public void putBool(String key, boolean value) throws IOException {
        Map<String, String> all = entries();
        all.put(key, value ? "true" : "false");
        StringBuilder sb = new StringBuilder("{\n");
        int i = 0;
        for (Map.Entry<String, String> e : all.entrySet()) {
            sb.append(" \"").append(e.getKey()).append("\": ").append(e.getValue());
            sb.append(++i < all.size() ? ",\n" : "\n");
        }
        sb.append("}\n");
        Path tmp = file.resolveSibling(FILE_NAME + ".host-tmp");
        Files.writeString(tmp, sb.toString(), StandardCharsets.UTF_8);
        Files.move(tmp, file, StandardCopyOption.REPLACE_EXISTING, StandardCopyOption.ATOMIC_MOVE);
    }
}
