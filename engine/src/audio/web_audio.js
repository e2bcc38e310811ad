// The engine's sound in a browser (a --pre-js file): Web Audio, with the MP3s decoded by the browser.
// The engine hands over ids and full paths in the virtual file system; each sound is decoded once.
// Browsers start an AudioContext only from a user gesture: the page calls unlock() on the first tap.
// Until then effects are skipped (they would all burst out at the first tap) and the music waits.
Module.jigsawAudio = (function () {
    var ctx = null;
    var gains = {};
    var volumes = { music: 1, effects: 1 };
    var sounds = new Map(); // path -> { buffer, failed, waiting: [voices] }
    var effects = new Map(); // id -> voice, in start order
    var music = null;

    function sound(path) {
        var s = sounds.get(path);
        if (s) return s;
        s = { buffer: null, failed: false, waiting: [] };
        sounds.set(path, s);
        var bytes;
        try {
            bytes = FS.readFile(path);
        } catch (e) {
            s.failed = true;
            console.warn('audio: cannot read ' + path);
            return s;
        }
        ctx.decodeAudioData(bytes.buffer.slice(bytes.byteOffset, bytes.byteOffset + bytes.byteLength)).then(
            function (buffer) {
                s.buffer = buffer;
                var waiting = s.waiting;
                s.waiting = [];
                waiting.forEach(start);
            },
            function () {
                s.failed = true;
                console.warn('audio: cannot decode ' + path);
                s.waiting.forEach(function (v) { v.done = true; });
                s.waiting = [];
            });
        return s;
    }

    function start(v) {
        if (v.done || v.paused || v.source) return;
        var s = sound(v.path);
        if (s.failed) { v.done = true; return; }
        if (!s.buffer) { if (s.waiting.indexOf(v) < 0) s.waiting.push(v); return; }
        if (ctx.state !== 'running') {
            if (v.isMusic) v.locked = true; else v.done = true;
            return;
        }
        var src = ctx.createBufferSource();
        src.buffer = s.buffer;
        src.loop = v.loop;
        src.connect(gains[v.isMusic ? 'music' : 'effects']);
        var offset = v.offset % s.buffer.duration || 0;
        src.onended = function () {
            if (v.source !== src) return; // stopped for a pause or a stop
            v.source = null;
            v.done = true;
        };
        v.source = src;
        v.startedAt = ctx.currentTime - offset;
        src.start(0, offset);
    }

    function halt(v) {
        if (!v.source) return;
        var src = v.source;
        v.source = null;
        v.offset = ctx.currentTime - v.startedAt;
        try { src.stop(); } catch (e) { /* already ended */ }
    }

    function voice(path, loop, isMusic) {
        return { path: path, loop: loop, isMusic: isMusic, offset: 0, startedAt: 0, source: null,
                 paused: false, done: false, locked: false };
    }

    return {
        open: function () {
            var AC = typeof window !== 'undefined' && (window.AudioContext || window.webkitAudioContext);
            if (!AC) return false;
            ctx = new AC();
            ['music', 'effects'].forEach(function (k) {
                gains[k] = ctx.createGain();
                gains[k].gain.value = volumes[k];
                gains[k].connect(ctx.destination);
            });
            return true;
        },
        // Called by the page from a user gesture.
        unlock: function () {
            if (!ctx || ctx.state === 'running') return;
            ctx.resume().then(function () {
                if (music && music.locked) { music.locked = false; start(music); }
            });
        },
        running: function () { return !!ctx && ctx.state === 'running'; },
        playMusic: function (path, loop) {
            if (music) { music.done = true; halt(music); }
            music = voice(path, loop, true);
            start(music);
        },
        music: function (op) {
            if (!music) return;
            if (op === 'stop') { music.done = true; halt(music); music = null; }
            else if (op === 'pause') { music.paused = true; halt(music); }
            else if (op === 'resume' && music.paused) { music.paused = false; start(music); }
        },
        musicPlaying: function () { return !!music && !music.done && !music.paused; },
        setVolume: function (which, value) {
            volumes[which] = value;
            if (gains[which]) gains[which].gain.value = value;
        },
        playEffect: function (id, path, loop) {
            var v = voice(path, loop, false);
            effects.set(id, v);
            start(v);
            return !v.done || ctx.state !== 'running';
        },
        effect: function (id, op) {
            var v = effects.get(id);
            if (!v) return;
            if (op === 'stop') { v.done = true; halt(v); effects.delete(id); }
            else if (op === 'pause' && !v.done) { v.paused = true; halt(v); }
            else if (op === 'resume' && v.paused) { v.paused = false; start(v); }
        },
        // 0 gone, 1 playing (or waiting for its decoding), 2 paused.
        effectState: function (id) {
            var v = effects.get(id);
            if (!v || v.done) { effects.delete(id); return 0; }
            return v.paused ? 2 : 1;
        },
        aliveEffects: function () {
            var ids = [];
            effects.forEach(function (v, id) { if (v.done) effects.delete(id); else ids.push(id); });
            return ids;
        },
        sound: function (path, op) {
            if (op === 'preload') sound(path);
            else if (op === 'unload') sounds.delete(path);
        },
        duration: function (path) {
            var s = sounds.get(path);
            return s && s.buffer ? s.buffer.duration : -1;
        },
    };
})();
