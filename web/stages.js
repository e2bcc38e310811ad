// The page's file layer (a --pre-js file): the asset pack comes in stages ("stages.json", written by
// web/pack.mjs). The first stage is in the file system before the game starts; the game asks for the
// others through engine::AssetStages and waits, frame by frame, until they are in. Each stage is one
// file; its files are written into Emscripten's file system where the native game would find them.
// Everything fetched is also kept in the browser's Cache Storage, from which the service worker
// (sw.js) serves the page when the network is gone.
Module.jigsawStages = (function () {
    var manifestUrl = 'stages.json';
    var cacheName = 'jigsaw-files';
    var manifest = null;
    var states = {}; // stage -> 'loading' | 'ready' | 'failed'
    var waiters = {}; // stage -> [function (ok)]
    var fetchedBytes = 0;

    // What a parent reads when a stage does not come.
    function describe(stage) {
        var m = /^(picture|language)_(\d+)$/.exec(stage);
        if (m && m[1] === 'picture') return 'picture ' + m[2];
        if (m) return 'the voices of language ' + m[2];
        return stage === 'boot' ? 'the game' : stage === 'fonts' ? 'the fonts' : 'the game\u2019s files';
    }

    function keep(url, response) {
        if (typeof caches === 'undefined') return;
        caches.open(cacheName).then(function (c) { return c.put(url, response); }).catch(function () {});
    }

    // The response's body, counting the bytes as they come.
    function readAll(response, total, progress) {
        if (!response.body || !response.body.getReader) return response.arrayBuffer().then(function (b) { return new Uint8Array(b); });
        var reader = response.body.getReader();
        var out = new Uint8Array(total);
        var at = 0;
        function next() {
            return reader.read().then(function (r) {
                if (r.done) return at === total ? out : out.slice(0, at);
                if (at + r.value.length > out.length) {
                    var bigger = new Uint8Array(Math.max(out.length * 2, at + r.value.length));
                    bigger.set(out.subarray(0, at));
                    out = bigger;
                }
                out.set(r.value, at);
                at += r.value.length;
                fetchedBytes += r.value.length;
                if (progress) progress(at, total);
                return next();
            });
        }
        return next();
    }

    function fetchOk(url, options) {
        return fetch(url, options).then(function (response) {
            if (!response.ok) throw new Error('HTTP ' + response.status);
            return response;
        });
    }

    function loadManifest() {
        if (manifest) return Promise.resolve(manifest);
        return fetchOk(manifestUrl, { cache: 'no-cache' }).then(function (response) {
            keep(manifestUrl, response.clone());
            return response.json();
        }).then(function (m) {
            manifest = m;
            forgetOldStages();
            return m;
        });
    }

    // Stage files of earlier builds stay in the cache until a newer page is seen.
    function forgetOldStages() {
        if (typeof caches === 'undefined') return;
        var current = {};
        Object.keys(manifest.stages).forEach(function (s) { current[manifest.stages[s].file] = true; });
        caches.open(cacheName).then(function (c) {
            return c.keys().then(function (requests) {
                requests.forEach(function (r) {
                    var path = new URL(r.url).pathname;
                    var m = /\/(stages\/[^/]+)$/.exec(path);
                    if (m && !current[m[1]]) c.delete(r);
                });
            });
        }).catch(function () {});
    }

    // Stages fetched before the file system is up (the first one comes while the code compiles) are
    // written into it once it is.
    var pending = [];
    var fsReady = false;
    function whenFsReady(fn) {
        if (fsReady) fn();
        else pending.push(fn);
    }

    function install(stage, bytes) {
        var entry = manifest.stages[stage];
        if (bytes.length !== entry.bytes) throw new Error('incomplete (' + bytes.length + ' of ' + entry.bytes + ' bytes)');
        entry.files.forEach(function (f) {
            var path = f[0];
            FS.mkdirTree(path.slice(0, path.lastIndexOf('/')) || '/');
            FS.writeFile(path, bytes.subarray(f[1], f[1] + f[2]));
        });
    }

    function settle(stage, ok) {
        states[stage] = ok ? 'ready' : 'failed';
        var list = waiters[stage] || [];
        delete waiters[stage];
        list.forEach(function (w) { w(ok); });
    }

    function load(stage, progress) {
        if (states[stage] === 'ready' || states[stage] === 'loading') return;
        states[stage] = 'loading';
        var started = performance.now();
        loadManifest().then(function (m) {
            var entry = m.stages[stage];
            if (!entry) return null; // a stage this build does not have: nothing to wait for
            return fetchOk(entry.file).then(function (response) {
                keep(entry.file, response.clone());
                return readAll(response, entry.bytes, progress);
            }).then(function (bytes) {
                return new Promise(function (resolve) {
                    whenFsReady(function () { install(stage, bytes); resolve(); });
                });
            });
        }).then(function () {
            console.log('stages: ' + stage + ' in after ' + Math.round(performance.now() - started) + ' ms');
            settle(stage, true);
            if (Module.onStageLoaded) Module.onStageLoaded(stage);
        }, function (e) {
            var offline = typeof navigator !== 'undefined' && navigator.onLine === false;
            var reason = offline ? 'no network' : (e && e.message) || String(e);
            console.warn('stages: ' + stage + ' failed: ' + reason);
            settle(stage, false);
            if (Module.onStageFailed) Module.onStageFailed(stage, describe(stage), reason, offline);
        });
    }

    function needsOf(stage) {
        return (manifest && manifest.stages[stage] && manifest.stages[stage].needs) || [];
    }

    // 0 ready, 1 on its way or not asked for yet, 2 failed; a stage counts as in once what it needs is.
    function stateOf(stage) {
        if (manifest && !manifest.stages[stage]) return 0;
        var s = states[stage];
        var own = s === 'ready' ? 0 : s === 'failed' ? 2 : 1;
        return needsOf(stage).reduce(function (worst, need) { return Math.max(worst, stateOf(need)); }, own);
    }

    return {
        state: stateOf,
        /// Starts a stage and what it needs (again after a failure); `then(ok)` runs when the stage
        /// itself has settled.
        request: function (stage, then) {
            if (then) {
                if (states[stage] === 'ready') { then(true); return; }
                (waiters[stage] = waiters[stage] || []).push(then);
            }
            if (states[stage] === 'failed') delete states[stage];
            load(stage, stage === 'boot' && Module.onBootProgress ? Module.onBootProgress : null);
            var self = this;
            loadManifest().then(function () {
                needsOf(stage).forEach(function (need) { if (states[need] !== 'ready') self.request(need); });
            }, function () {});
        },
        /// The file system is up: stages that came before it go in now.
        fileSystemReady: function () {
            fsReady = true;
            pending.splice(0).forEach(function (fn) { fn(); });
        },
        states: function () { return Object.assign({}, states); },
        fetchedBytes: function () { return fetchedBytes; },
        manifest: function () { return manifest; },
    };
})();

// The first stage is fetched at once, beside the code; the game starts once it is in the file system.
(function () {
    var bootIn = false, waiting = false;
    Module.jigsawStages.request('boot', function (ok) {
        bootIn = ok;
        if (ok && waiting) removeRunDependency('boot stage');
    });
    Module.preRun = Module.preRun || [];
    Module.preRun.push(function () {
        if (!bootIn) {
            waiting = true;
            addRunDependency('boot stage');
        }
        Module.jigsawStages.fileSystemReady();
    });
})();
