// The host's side of the settings store the game keeps: one flat JSON object in the app's files folder,
// read whole and written atomically (temporary file, then rename), like the engine does. A save holds the
// write lock on "UserDefault.json.lock" from reading the file to the rename, as the engine does, so that
// neither side's save undoes the other's.
package com.example.jigsaw;

import java.io.IOException;
import java.nio.ByteBuffer;
import java.nio.channels.FileChannel;
import java.nio.charset.StandardCharsets;
import java.nio.file.DirectoryStream;
import java.nio.file.Files;
import java.nio.file.LinkOption;
import java.nio.file.Path;
import java.nio.file.StandardCopyOption;
import java.nio.file.StandardOpenOption;
import java.util.LinkedHashMap;
import java.util.Map;
import java.util.regex.Matcher;
import java.util.regex.Pattern;

public final class SettingsFile {
    /** The store's file name inside the writable folder. */
    public static final String FILE_NAME = "UserDefault.json";
    /** The lock file beside it that every writer holds while it saves. */
    public static final String LOCK_NAME = FILE_NAME + ".lock";
    /** The most the engine reads back; a save that would be larger is refused and the old file stays. */
    public static final int MAX_BYTES = 16 * 1024 * 1024;
    private static final String TEMP_PREFIX = FILE_NAME + ".host-";
    private static final String TEMP_SUFFIX = ".tmp";

    // A JVM may hold a file lock only once: its own threads take turns here before they ask for it.
    private static final Object SAVING = new Object();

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
        put(key, value ? "true" : "false");
    }

    private void put(String key, String json) throws IOException {
        Path dir = file.getParent();
        Path lockFile = file.resolveSibling(LOCK_NAME);
        // Opening a FIFO in its place would block.
        if (Files.exists(lockFile, LinkOption.NOFOLLOW_LINKS)
            && !Files.isRegularFile(lockFile, LinkOption.NOFOLLOW_LINKS)) {
            throw new IOException(lockFile + " is not a regular file");
        }
        synchronized (SAVING) {
            try (FileChannel lockChannel = FileChannel.open(lockFile, StandardOpenOption.CREATE,
                                                            StandardOpenOption.WRITE, LinkOption.NOFOLLOW_LINKS)) {
                lockChannel.lock(); // held until the channel closes
                removeStaleTemps(dir);
                Map<String, String> all = entries();
                all.put(key, json);
                StringBuilder sb = new StringBuilder("{\n");
                int i = 0;
                for (Map.Entry<String, String> e : all.entrySet()) {
                    sb.append(" \"").append(e.getKey()).append("\": ").append(e.getValue());
                    sb.append(++i < all.size() ? ",\n" : "\n");
                }
                sb.append("}\n");
                byte[] text = sb.toString().getBytes(StandardCharsets.UTF_8);
                if (text.length > MAX_BYTES) {
                    throw new IOException(file + ": a save of " + text.length + " bytes is too large");
                }
                // A new file of our own (never an existing name, never through a link), flushed, renamed.
                Path tmp = Files.createTempFile(dir, TEMP_PREFIX, TEMP_SUFFIX);
                try {
                    try (FileChannel out = FileChannel.open(tmp, StandardOpenOption.WRITE,
                                                            LinkOption.NOFOLLOW_LINKS)) {
                        ByteBuffer bytes = ByteBuffer.wrap(text);
                        while (bytes.hasRemaining()) out.write(bytes);
                        out.force(true);
                    }
                    Files.move(tmp, file, StandardCopyOption.REPLACE_EXISTING,
                               StandardCopyOption.ATOMIC_MOVE);
                } finally {
                    Files.deleteIfExists(tmp);
                }
            }
        }
    }

    // Only the lock's holder writes a temporary file, so one found while we hold it was left by a host
    // that died mid-save.
    private static void removeStaleTemps(Path dir) throws IOException {
        try (DirectoryStream<Path> stale = Files.newDirectoryStream(dir, TEMP_PREFIX + "*" + TEMP_SUFFIX)) {
            for (Path p : stale) Files.deleteIfExists(p);
        }
    }
}
