// The browser test: Debian's Chromium (headless; WebGL on SwiftShader) opens the served page, waits for
// the home screen, taps through to a puzzle, solves a 2 x 2 by mouse drags read from the game's own
// scene dump, and checks in the game's trace that the completion sequence ran. Around that: the page's
// load on a phone's connection (the DevTools network throttled to 10 Mbit/s and 40 ms) and on the
// loopback, the bytes sent before the first home frame, a language and a picture fetched when chosen,
// a fetch that fails, a phone's landscape screen and touch, and a second visit without the network.
// Screenshots and the page's figures (web-figures.json) go to OUT.
//
//   node browser_test.mjs PAGE_DIR OUT_DIR [--chromium PATH] [--measure]
//   --measure: only the loads, printing the benchmark table's rows ("table | ..." lines)
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../serve.mjs';
import { existsSync } from 'node:fs';

const args = process.argv.slice(2);
const [pageDir, outDir] = args;
const chromiumAt = args.indexOf('--chromium');
const chromiumPath = chromiumAt >= 0 ? args[chromiumAt + 1] : '/usr/bin/chromium';
const measureOnly = args.includes('--measure');
// The browser's language is the device language the game starts in.
const locale = process.env.JIGSAW_TEST_LOCALE || 'en-US';
if (!pageDir || !outDir) {
    console.error('usage: node browser_test.mjs PAGE_DIR OUT_DIR [--chromium PATH]');
    process.exit(2);
}
// playwright-core is installed into the build tree: JIGSAW_NPM_DIR names the folder that holds its
// node_modules.
const require = createRequire(resolve(process.env.JIGSAW_NPM_DIR || '.', 'package.json'));
const { chromium } = require('playwright-core');

const DESIGN = { width: 1024, height: 768 };
const log = (...a) => console.log('web test:', ...a);

function fail(message) {
    throw new Error(message);
}

// Waits until fn() gives a truthy value, polling every `every` ms.
async function until(what, fn, timeoutMs = 20000, every = 100) {
    const end = Date.now() + timeoutMs;
    for (;;) {
        const v = await fn();
        if (v) return v;
        if (Date.now() > end) fail(`timed out waiting for ${what}`);
        await new Promise((r) => setTimeout(r, every));
    }
}

function walk(node, visit, parent = null) {
    if (!node) return;
    visit(node, parent);
    for (const c of node.children || []) walk(c, visit, node);
}

function mainLayer(dump) {
    // None during a transition (it shows its own picture over the scenes).
    return dump && (dump.children || []).find((c) => c.type === 'Layer');
}

// The scene dump's boxes are in design units, y up; the page's are CSS pixels, y down.
async function toPage(page, x, y) {
    const r = await page.evaluate(() => {
        const b = document.getElementById('canvas').getBoundingClientRect();
        return { left: b.left, top: b.top, width: b.width, height: b.height };
    });
    return { x: r.left + (x / DESIGN.width) * r.width, y: r.top + (1 - y / DESIGN.height) * r.height };
}

async function tap(page, x, y) {
    const p = await toPage(page, x, y);
    await page.mouse.move(p.x, p.y);
    await page.mouse.down();
    await page.waitForTimeout(50);
    await page.mouse.up();
}

async function drag(page, from, to, steps = 12) {
    const a = await toPage(page, from.x, from.y);
    const b = await toPage(page, to.x, to.y);
    await page.mouse.move(a.x, a.y);
    await page.mouse.down();
    for (let i = 1; i <= steps; ++i) {
        await page.mouse.move(a.x + ((b.x - a.x) * i) / steps, a.y + ((b.y - a.y) * i) / steps);
        await page.waitForTimeout(16);
    }
    await page.waitForTimeout(100); // the last move is in a frame before the lift
    await page.mouse.up();
}

const centre = (bbox) => ({ x: bbox[0] + bbox[2] / 2, y: bbox[1] + bbox[3] / 2 });
// Null until the game runs.
const dump = (page) => page.evaluate(() => (window.jigsaw && window.jigsaw.ready ? window.jigsaw.sceneDump() : null));
const sceneName = async (page) => mainLayer(await dump(page))?.class;
const traceOf = (page) => page.evaluate(() => window.jigsaw.trace(0));

async function waitForScene(page, name, timeoutMs = 20000) {
    await until(`the ${name} scene`, async () => (await sceneName(page)) === name, timeoutMs);
}

// Taps a target (found anew in each dump) until the running scene is no longer `from`.
async function tapUntilLeft(page, from, findTarget, what, timeoutMs = 20000) {
    await until(`a tap on ${what} to leave ${from}`, async () => {
        if ((await sceneName(page)) !== from) return true;
        const target = findTarget(await dump(page));
        if (target) await tap(page, target.x, target.y);
        await page.waitForTimeout(400);
        return (await sceneName(page)) !== from;
    }, timeoutMs, 200);
}

// The home screen's play button: the menu item tagged 104, else its only (or lowest) image item.
function playButton(d) {
    const items = [];
    walk(d, (n) => {
        if (n.type === 'MenuItemImage' && n.visible && n.bbox[2] > 10 && n.bbox[3] > 10) items.push(n);
    });
    const tagged = items.find((n) => n.tag === 104);
    const item = tagged || items.sort((a, b) => a.bbox[1] - b.bbox[1])[0];
    return item && centre(item.bbox);
}

// A thumbnail of the picker's first page (picture `n`, 1 to 12): a sprite of the shown page (a layer of
// twelve sprites at scale 1), or an item of a menu of thumbnails.
function thumbnail(d, n = 1) {
    let found = null;
    walk(mainLayer(d), (node) => {
        if (found || !node.visible) return;
        const kind = node.type === 'Layer' && node.scale[0] === 1 ? 'Sprite' : node.type === 'Menu' ? 'MenuItemImage' : null;
        const items = (node.children || []).filter((c) => c.type === kind);
        if (items.length >= 12 && items[n - 1].bbox[2] > 10) found = centre(items[n - 1].bbox);
    });
    return found;
}
const firstThumbnail = (d) => thumbnail(d, 1);

// The play scene's pieces: each piece layer holds its pieces at their places in the picture, so a
// group is home when its layer is at (0, 0).
function pieceGroups(d) {
    const groups = [];
    for (const layer of mainLayer(d)?.children || []) {
        if (layer.type !== 'Layer') continue;
        const pieces = (layer.children || []).filter((c) => c.type === 'JigsawSprite' && c.visible);
        if (pieces.length) groups.push({ position: layer.position, pieces });
    }
    return groups;
}

// A point to take a group by: inside one of its pieces, on the canvas, and outside the pieces of the
// groups drawn over it where that can be, the nearest such point to a piece's middle.
function grabPoint(group, others) {
    const margin = 12;
    const covered = (p) => others.some((g) => g.pieces.some((q) => inside(q.bbox, p)));
    // The play scene's buttons (the column on the left, home at the top right) claim a touch that begins
    // on them: a piece lying under them cannot be taken there.
    const onButton = (p) => p.x < 150 || (p.x > 910 && p.y > 650);
    let best = null;
    for (const piece of group.pieces) {
        const [x, y, w, h] = piece.bbox;
        const mid = centre(piece.bbox);
        // The middle half of the piece: its tabs and blanks stay out of reach.
        for (let i = 1; i <= 7; ++i) {
            for (let j = 1; j <= 7; ++j) {
                const p = { x: x + w * (0.25 + (0.5 * i) / 8), y: y + h * (0.25 + (0.5 * j) / 8) };
                if (p.x < margin || p.x > DESIGN.width - margin || p.y < margin || p.y > DESIGN.height - margin) continue;
                const score = (covered(p) || onButton(p) ? 1e6 : 0) + Math.hypot(p.x - mid.x, p.y - mid.y);
                if (!best || score < best.score) best = { ...p, score };
            }
        }
    }
    return best;
}

const inside = (bbox, p) => p.x >= bbox[0] && p.x <= bbox[0] + bbox[2] && p.y >= bbox[1] && p.y <= bbox[1] + bbox[3];

// How many times a piece has been taken up: the play scene sounds a tap for each.
const piecesTaken = async (page) => (await traceOf(page)).filter((e) => e.kind === 'effect' && e.op === 'play' && e.file === 'tap button.mp3').length;

async function solvePuzzle(page, pieceCount) {
    const seen = [];
    // A group a drag did not move (the touch took another group there) is taken next time only after
    // what lies over it has been moved out of the way.
    let last = null;
    let prefer = null; // the group whose cover was just moved away: its turn next
    const idOf = (g) => g.pieces.map((q) => q.file).join(' ');
    // On a loaded machine a drag now and then ends short of its place: more tries than pieces.
    for (let move = 0; move < 8 * pieceCount; ++move) {
        const groups = pieceGroups(await dump(page));
        const stuck = last && groups.some((g) => idOf(g) === last.id &&
                                                 Math.hypot(g.position[0] - last.at[0], g.position[1] - last.at[1]) < 2);
        seen.push(groups.map((g) => `${g.pieces.length}@${g.position.map((v) => v.toFixed(0))}`).join(' '));
        if (groups.length === 1 && groups[0].pieces.length === pieceCount) return move;
        // The smallest group away from home; a drag by its offset puts it at its place in the picture. A
        // group a unit or two off is home: the next join lines it up.
        const away = groups
            .filter((g) => Math.hypot(g.position[0], g.position[1]) > 2)
            .sort((a, b) => a.pieces.length - b.pieces.length);
        // Every group home but not yet one: taking one up and dropping it again lets it join.
        if (!away.length && groups.length > 1) away.push(...groups);
        if (!away.length) return move;
        // A touch takes the group drawn on top where the finger is, and the dump lists the groups in
        // drawing order, so only the groups drawn over a group can hide it. The smallest group away from
        // home that can be reached goes first; when none can, what lies over the smallest is moved aside.
        const above = (group) => groups.slice(groups.indexOf(group) + 1);
        const free = (g) => (grabPoint(g, above(g))?.score ?? 1e6) < 1e6;
        const target = away.find((g) => idOf(g) === prefer) || away.find(free) || away[0];
        const from = grabPoint(target, above(target));
        const again = stuck && idOf(target) === last.id;
        last = null;
        prefer = null;
        if (from && from.score < 1e6 && !again) {
            const before = await piecesTaken(page);
            await drag(page, from, { x: from.x - target.position[0], y: from.y - target.position[1] });
            // A drag that took no piece (the scene does not answer touches yet: on a slow machine its
            // clock runs behind the page's) is tried again as it was.
            if ((await piecesTaken(page)) === before) {
                await page.waitForTimeout(500);
                continue;
            }
            last = { id: idOf(target), at: target.position }; // a direct drag: was it this group that moved?
        } else {
            const mid = centre(target.pieces[0].bbox);
            const cover = above(target)
                .reverse()
                .map((g) => ({ group: g, at: grabPoint(g, above(g)) }))
                .find((c) => c.at && c.at.score < 1e6 && c.group.pieces.some((q) => inside(q.bbox, mid)));
            if (cover) {
                prefer = idOf(target);
                const d = { x: cover.at.x - mid.x, y: cover.at.y - mid.y };
                const len = Math.hypot(d.x, d.y) || 1;
                // Out of the way but still on the board, clear of the buttons, where it can be taken again.
                const clamp = (v, lo, hi) => Math.min(hi, Math.max(lo, v));
                await drag(page, cover.at, { x: clamp(cover.at.x + (600 * d.x) / len, 200, 880),
                                             y: clamp(cover.at.y + (600 * d.y) / len, 80, 690) });
            } else if (from) {
                await drag(page, from, { x: from.x - target.position[0], y: from.y - target.position[1] });
            }
        }
        await page.waitForTimeout(300);
    }
    fail(`the puzzle did not come together (groups before each drag: ${seen.join(' | ')}; ${await piecesTaken(page)} pieces taken)`);
}


const MiB = 1048576;
// A letter no text of the pack has, so the cut-down fonts lack it; the whole Chinese font has it.
const RARE_LETTER = '\u9b31';
// A phone's connection, as the DevTools throttle it: 10 Mbit/s both ways, 40 ms latency.
const PHONE_NETWORK = { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 };
const stagesOf = (pageDir) => JSON.parse(readFileSync(join(pageDir, 'stages.json'), 'utf8')).stages;
const stageState = (page, stage) => page.evaluate((s) => Module.jigsawStages.states()[s] || null, stage);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// What a browser that takes brotli is sent for a built file: its smallest copy.
function sentSize(pageDir, file) {
    const path = join(pageDir, file);
    return Math.min(...['', '.br', '.gz'].filter((e) => existsSync(path + e)).map((e) => statSync(path + e).size));
}

// The whole game with one language: the page, its code, every shared stage, every picture and the
// files of that one language, as sent.
function wholeGameBytes(pageDir, language) {
    const stages = stagesOf(pageDir);
    const files = ['jigsaw.html', 'jigsaw.js', 'jigsaw.wasm', 'stages.json', 'sw.js', 'manifest.webmanifest',
                   'icon-192.png', 'icon-512.png'];
    for (const [name, s] of Object.entries(stages))
        if (!name.startsWith('language_') || name === `language_${language}`) files.push(s.file);
    return files.reduce((n, f) => n + sentSize(pageDir, f), 0);
}

// One first visit in a fresh browser context (no cache, no service worker): the time to the first
// home frame and the bytes that came before it (resource timing's transfer sizes, headers included).
async function firstVisit(browser, url, network) {
    const context = await browser.newContext({ viewport: DESIGN, locale, serviceWorkers: 'block' });
    const page = await context.newPage();
    const lines = [];
    page.on('console', (m) => lines.push(m.text()));
    if (network) {
        const cdp = await context.newCDPSession(page);
        await cdp.send('Network.enable');
        await cdp.send('Network.emulateNetworkConditions', network);
    }
    await page.goto(url);
    const homeMs = await until('the first frame of the home screen',
        () => page.evaluate(() => window.jigsaw && window.jigsaw.homeShownMs), 60000);
    const bytes = await page.evaluate((home) => {
        let n = performance.getEntriesByType('navigation')[0].transferSize;
        for (const e of performance.getEntriesByType('resource')) if (e.responseEnd <= home) n += e.transferSize;
        return n;
    }, homeMs);
    return { context, page, homeMs, bytes, lines };
}

// On a phone's connection the whole fonts come seconds after the cut-down ones: a letter looked up in
// between must draw once the whole fonts are in. The stage's state beside the count says whether they were.
async function lookUpBeforeTheWholeFonts(page) {
    await until('the cut-down fonts', async () => (await stageState(page, 'text')) === 'ready', 30000, 20);
    return page.evaluate((t) => [Module.jigsawStages.states().fonts || null, window.jigsaw.missingGlyphs(t)], RARE_LETTER);
}

async function measureLoads(browser, url) {
    const runs = { throttled: [], loopback: [] };
    let kept = null;
    for (const kind of ['throttled', 'loopback']) {
        for (let i = 0; i < 3; ++i) {
            const visit = await firstVisit(browser, url, kind === 'throttled' ? PHONE_NETWORK : null);
            runs[kind].push(visit);
            log(`${kind} load ${i + 1}: first home frame ${visit.homeMs.toFixed(0)} ms, ${(visit.bytes / MiB).toFixed(2)} MiB before it`);
            // The last throttled visit goes on to a picture it has not loaded yet.
            if (kind === 'throttled' && i === 2) {
                kept = visit;
                kept.early = await lookUpBeforeTheWholeFonts(visit.page);
            }
            else await visit.context.close();
        }
    }
    return { runs, kept };
}

function tableRows(f) {
    const s = (ms) => `${(ms / 1000).toFixed(2)} s`;
    return [
        `table | browser page: first home frame on a phone's connection (10 Mbit/s, 40 ms; median of 3) | ${s(f.firstHomeFrameThrottledMs)} | loopback ${s(f.firstHomeFrameLoopbackMs)} (median of 3) | ${(f.firstHomeFrameThrottledMs / f.firstHomeFrameLoopbackMs).toFixed(2)} x |`,
        `table | browser page: sent before the first home frame (throttled, median) | ${(f.sentBeforeHomeBytes / MiB).toFixed(2)} MiB | the whole game with one language ${(f.wholeGameOneLanguageBytes / MiB).toFixed(2)} MiB | ${(f.sentBeforeHomeBytes / f.wholeGameOneLanguageBytes).toFixed(2)} x |`,
    ];
}

// The piece-count chooser's shown buttons, left to right.
function chooserButtons(d) {
    const found = [];
    walk(mainLayer(d), (n) => {
        if (n.type === 'Sprite' && n.file === 'button.png' && n.visible && n.opacity > 0) found.push(n);
    });
    return found.sort((a, b) => a.bbox[0] - b.bbox[0]);
}

// Home -> picker -> chooser (continue, 2 x 2, start) for thumbnail `n`; returns the scene that follows
// the start (the play scene, or the picker again when the picture could not come).
async function toPuzzle(page, n, timeoutMs = 30000) {
    if ((await sceneName(page)) === 'Main_Screen') {
        await until('the play button', async () => playButton(await dump(page)), 10000);
        await page.waitForTimeout(1500); // the play button pops up with its first pulse
        await tapUntilLeft(page, 'Main_Screen', playButton, 'the play button', 30000);
    }
    await waitForScene(page, 'Level_Screen', 30000);
    await tapUntilLeft(page, 'Level_Screen', (d) => thumbnail(d, n), `thumbnail ${n}`, 30000);
    const scene = await until('the scene after the picker', async () => {
        const name = await sceneName(page);
        return name && name !== 'Level_Screen' && name;
    });
    if (scene !== 'selectionConfirm') return scene;
    // The piece-count chooser: its confirmation view has two buttons, "continue" on the left; its choice
    // view one, "start" (2 x 2 unless changed). Each is tapped until the chooser answers, wherever the
    // machine's load has its frames.
    await until('the chooser\'s choice view', async () => {
        const shown = chooserButtons(await dump(page));
        if (shown.length === 1) return true;
        if (shown.length === 2) {
            const at = centre(shown[0].bbox);
            await tap(page, at.x, at.y);
        }
        await page.waitForTimeout(700);
        return chooserButtons(await dump(page)).length === 1;
    }, timeoutMs, 200);
    await tapUntilLeft(page, 'selectionConfirm', (d) => {
        const shown = chooserButtons(d);
        return shown.length === 1 ? centre(shown[0].bbox) : null;
    }, 'start', timeoutMs);
    return until('the play scene', async () => (await sceneName(page)) === 'RND' && 'RND', timeoutMs);
}

// From the home screen or the picker: taps thumbnail `n`, whose files cannot come, and returns the
// page's line about it once the picker answers again (the picture is not chosen).
async function pictureThatFails(page, n) {
    if ((await sceneName(page)) === 'Main_Screen') {
        await until('the play button', async () => playButton(await dump(page)), 10000);
        await page.waitForTimeout(1500);
        await tapUntilLeft(page, 'Main_Screen', playButton, 'the play button', 30000);
    }
    await waitForScene(page, 'Level_Screen', 30000);
    const failedBefore = await page.evaluate(() => window.jigsaw.failedStages.length);
    await until(`a tap on thumbnail ${n} that fails`, async () => {
        const at = thumbnail(await dump(page), n);
        if (at) await tap(page, at.x, at.y);
        await page.waitForTimeout(1500);
        return (await page.evaluate(() => window.jigsaw.failedStages.length)) > failedBefore;
    }, 30000, 200);
    await page.waitForTimeout(1500);
    if ((await sceneName(page)) !== 'Level_Screen') fail(`a picture whose files did not come led to ${await sceneName(page)}`);
    if (!(await page.isVisible('#notice'))) fail('no line on the page about the picture that did not come');
    return page.textContent('#notice');
}

async function solveHere(page) {
    // Touch answers 3 s after the scene starts; the pieces have flown apart by then.
    await page.waitForTimeout(4000);
    const pieces = pieceGroups(await dump(page)).reduce((n, g) => n + g.pieces.length, 0);
    if (pieces !== 4) fail(`expected a 2 x 2 puzzle, found ${pieces} pieces`);
    const moves = await solvePuzzle(page, 4);
    // The completion sequence: joins cheered, the burst, the name plate with the spoken name.
    const played = await until('the completion sequence in the trace', async () => {
        const t = await traceOf(page);
        const files = t.filter((e) => e.kind === 'effect' && e.op === 'play').map((e) => e.file);
        // The spoken name from the language's own voice folder ("de/…") where it has one.
        return files.includes('particle 2.mp3') && files.some((f) => /^([a-z]{2,3}\/)?Animal_Complete_vocal_\d+\.mp3$/.test(f)) && files;
    }, 20000);
    if (!played.includes('put sound.mp3')) fail('no join sound in the trace');
    return { moves, played };
}

// The language chooser from the home screen: picks a row whose language is not loaded yet and waits for
// the new home screen. Returns the language's number.
async function pickUnloadedLanguage(page) {
    const languageButton = async () => {
        let found = null;
        walk(await dump(page), (n) => {
            if (!found && n.type === 'MenuItemImage' && n.file === 'MainScrren_Multi.png' && n.visible) found = centre(n.bbox);
        });
        return found;
    };
    const at = await until('the language button', languageButton, 10000);
    await page.waitForTimeout(1500);
    // The rows: one per language, its flag "FlagNo_<language + 1>.png"; the list shows its first rows.
    const rows = await until('the language chooser', async () => {
        const found = [];
        walk(await dump(page), (n, parent) => {
            const m = n.file && /^FlagNo_(\d+)\.png$/.exec(n.file);
            if (m && parent && parent.visible) found.push({ language: Number(m[1]) - 1, at: centre(parent.bbox) });
        });
        if (found.length) return found;
        await tap(page, at.x, at.y);
        await page.waitForTimeout(1500);
        return null;
    }, 15000, 200);
    await page.waitForTimeout(1000); // the popup has settled
    const states = await page.evaluate(() => Module.jigsawStages.states());
    const row = rows.sort((a, b) => b.at.y - a.at.y).slice(1).find((r) => r.at.y < 600 && r.at.y > 200 && !states[`language_${r.language}`]);
    if (!row) fail(`no unloaded language among the shown rows: ${JSON.stringify(rows.slice(0, 6))}`);
    await tap(page, row.at.x, row.at.y);
    await until(`language ${row.language} loaded`, async () => (await stageState(page, `language_${row.language}`)) === 'ready', 20000);
    // The home screen is built again, in the new language.
    await until('the home screen in the new language', async () => {
        const d = await dump(page);
        return mainLayer(d)?.class === 'Main_Screen' && !JSON.stringify(d).includes('FlagNo_');
    }, 20000);
    return row.language;
}

async function main() {
    mkdirSync(outDir, { recursive: true });
    // The failed fetches the test asks for, by request path.
    const faults = new Map();
    const server = await serve(pageDir, 0, { fault: (path) => faults.get(path) || null });
    const url = `http://127.0.0.1:${server.address().port}/jigsaw.html`;
    const browser = await chromium.launch({
        executablePath: chromiumPath,
        // Root in a container has no sandbox; WebGL runs on SwiftShader, Chromium's software GPU.
        args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
    });
    const consoleLines = [];
    const stages = stagesOf(pageDir);
    let figures = {};
    try {
        // First visits: throttled to a phone's connection, then on the loopback.
        const { runs, kept } = await measureLoads(browser, url);
        const language = 13; // en-US
        figures = {
            wasmBytes: size(pageDir, 'jigsaw.wasm'),
            wasmSentBytes: sentSize(pageDir, 'jigsaw.wasm'),
            firstHomeFrameThrottledMs: Math.round(median(runs.throttled.map((r) => r.homeMs))),
            firstHomeFrameLoopbackMs: Math.round(median(runs.loopback.map((r) => r.homeMs))),
            firstHomeFrameThrottledRunsMs: runs.throttled.map((r) => Math.round(r.homeMs)),
            firstHomeFrameLoopbackRunsMs: runs.loopback.map((r) => Math.round(r.homeMs)),
            sentBeforeHomeBytes: median(runs.throttled.map((r) => r.bytes)),
            wholeGameOneLanguageBytes: wholeGameBytes(pageDir, language),
        };
        for (const row of tableRows(figures)) console.log(row);
        if (measureOnly) {
            await kept.context.close();
            return;
        }
        if (figures.sentBeforeHomeBytes > 2 * MiB) fail(`${(figures.sentBeforeHomeBytes / MiB).toFixed(2)} MiB sent before the first home frame (at most 2.0)`);
        if (figures.wholeGameOneLanguageBytes > 12 * MiB) fail(`the whole game with one language is ${(figures.wholeGameOneLanguageBytes / MiB).toFixed(2)} MiB (at most 12)`);
        // The times are figures for the benchmark table, not a pass mark: on a shared machine they are
        // the CPU's as much as the network's (the loopback figure beside them tells which).

        // Still throttled: a picture chosen for the first time plays once its files are in.
        {
            const { page, lines, context } = kept;
            consoleLines.push(...lines);
            page.on('console', (m) => consoleLines.push(m.text()));
            const before = await stageState(page, 'picture_2');
            if (before) fail(`picture 2 was fetched before it was chosen (${before})`);
            // The rare letter, looked up once the cut-down fonts were in and before the whole ones.
            const { early } = kept;
            if (early[0] !== 'ready' && early[1] !== 1) fail(`before the whole fonts, ${early[1]} of ${RARE_LETTER} missing: the check needs a letter the cut-down fonts lack`);
            const scene = await toPuzzle(page, 2);
            if (scene !== 'RND') fail(`throttled: expected the play scene, got ${scene}`);
            if ((await stageState(page, 'picture_2')) !== 'ready') fail('throttled: the play scene runs without its picture');
            await page.waitForTimeout(3500);
            const pieces = pieceGroups(await dump(page)).reduce((n, g) => n + g.pieces.length, 0);
            if (pieces !== 4) fail(`throttled: expected a 2 x 2 puzzle, found ${pieces} pieces`);
            log('throttled: picture 2 fetched when chosen, its puzzle cut');
            await until('the whole fonts', async () => (await stageState(page, 'fonts')) === 'ready', 30000);
            await until(`${RARE_LETTER} drawn after the whole fonts came`,
                () => page.evaluate((t) => window.jigsaw.missingGlyphs(t) === 0, RARE_LETTER), 5000);
            log(`fonts: ${RARE_LETTER} ${early[0] === 'ready' ? '' : 'missing from the cut-down fonts, '}drawn once the whole fonts were in`);
            await context.close();
        }

        // The game on the loopback, kept for a later visit without the network.
        const context = await browser.newContext({ viewport: DESIGN, locale });
        const page = await context.newPage();
        page.on('console', (m) => consoleLines.push(m.text()));
        page.on('pageerror', (e) => consoleLines.push(`page error: ${e.message}`));
        await page.goto(url);
        await until('the first frame of the home screen',
            () => page.evaluate(() => window.jigsaw && window.jigsaw.homeShownMs), 60000);
        await waitForScene(page, 'Main_Screen');
        await until('the play button', async () => playButton(await dump(page)), 10000);
        await page.waitForTimeout(1500); // the play button pops up with its first pulse
        await page.screenshot({ path: join(outDir, 'web-home.png') });
        // The host log stays out of the child's way unless the page asks for it.
        const hostLogShown = () => page.evaluate(() => {
            const el = document.getElementById('host');
            return getComputedStyle(el).display !== 'none' && el.childNodes.length > 0;
        });
        if (await hostLogShown()) fail('the host log shows on a page opened without ?debug');

        // A language that was not loaded: its files come when it is picked, and the cheers are in it.
        const picked = await pickUnloadedLanguage(page);
        log(`language ${picked} fetched when picked`);

        const scene = await toPuzzle(page, 1);
        if (scene !== 'RND') fail(`expected the play scene, got ${scene}`);
        // After a tap the page's Web Audio runs, with the launch music in it.
        const sound = await page.evaluate(() => [Module.jigsawAudio.running(), Module.jigsawAudio.musicPlaying()]);
        if (!sound[0] || !sound[1]) fail(`sound after the first tap: running ${sound[0]}, music ${sound[1]}`);
        const { moves, played } = await solveHere(page);
        figures.drags = moves;
        log(`solved in ${moves} drags`);
        const cheers = played.filter((f) => /^[A-Za-z_]+_\d+\.mp3$/.test(f) && !/^(Animal_Complete_vocal|Selected_Animal)_/.test(f));
        if (!cheers.length || cheers.some((f) => !f.endsWith(`_${picked}.mp3`)))
            fail(`cheers not in language ${picked}: ${cheers.join(', ') || 'none'}`);
        // Its voice folder came with it: the name is spoken from there.
        const folder = stages[`language_${picked}`].files.map((f) => /^\/assets\/([a-z]{2,3})\//.exec(f[0])).find(Boolean);
        if (folder && !played.some((f) => f.startsWith(`${folder[1]}/Animal_Complete_vocal_`)))
            fail(`the name was not spoken from ${folder[1]}/: ${played.filter((f) => /vocal/.test(f)).join(', ')}`);
        await page.waitForTimeout(2500); // the name plate has dropped
        await page.screenshot({ path: join(outDir, 'web-solved.png') });

        // The settings reached the browser's storage (IndexedDB through IDBFS), and a reload finds them.
        const saved = await until('the settings in IndexedDB', () => page.evaluate(() => new Promise((resolve) => {
            const open = indexedDB.open('/data');
            open.onerror = () => resolve(null);
            open.onsuccess = () => {
                const db = open.result;
                if (!db.objectStoreNames.contains('FILE_DATA')) return resolve(null);
                const get = db.transaction('FILE_DATA').objectStore('FILE_DATA').get('/data/UserDefault.json');
                get.onsuccess = () => resolve(get.result ? new TextDecoder().decode(get.result.contents) : null);
                get.onerror = () => resolve(null);
            };
        })), 10000);
        if (!/"Scale_Ratio"/.test(saved)) fail(`unexpected settings in IndexedDB: ${saved}`);
        // Reloaded as a maker would, with the host log shown.
        await page.goto(`${url}?debug`);
        await until('the game after a reload', () => page.evaluate(() => window.jigsaw && window.jigsaw.ready), 60000);
        const reread = await page.evaluate(() => new TextDecoder().decode(FS.readFile('/data/UserDefault.json')));
        if (!/"Ad_Gravity_Bottom"/.test(reread)) fail(`the reloaded page lost the settings: ${reread}`);
        if (!new RegExp(`"MyMultiLanguageID":\\s*${picked}\\b`).test(reread)) fail(`the reloaded page lost the language: ${reread}`);

        // Host calls reach the page's host object.
        const hostCalls = await page.evaluate(() => window.jigsaw.hostCalls.map((c) => `${c.class}.${c.method}`));
        if (!hostCalls.includes('tumblewick.call_multilang')) fail(`host calls: ${hostCalls.join(', ')}`);
        if (!(await hostLogShown())) fail('the host log is hidden on a page opened with ?debug');

        // The home settings bar's share button: the picture of the screen is offered as a download, and
        // taking it is the host's "share done". The bar opens with its settings button (tag 1000).
        await waitForScene(page, 'Main_Screen', 30000);
        const item = (tag) => async () => {
            let found = null;
            walk(await dump(page), (n) => {
                if (!found && n.type === 'MenuItemImage' && n.tag === tag && n.visible) found = centre(n.bbox);
            });
            return found;
        };
        const settings = await until('the settings button', item(1000), 10000);
        await page.waitForTimeout(1500); // the home screen's buttons answer a moment after it opens
        // Open the bar, wait for it to settle, then press share until the page offers the picture.
        let last = null;
        const shareAt = await until('the share button folded out', async () => {
            const at = await item(1004)();
            const settled = at && last && Math.hypot(at.x - last.x, at.y - last.y) < 0.5 && at.x > settings.x + 50;
            if (!at || at.x <= settings.x + 50) {
                await tap(page, settings.x, settings.y);
                await page.waitForTimeout(800);
            }
            last = at;
            await page.waitForTimeout(300);
            return settled && at;
        }, 15000, 100);
        await until('the page offering the shared picture', async () => {
            await tap(page, shareAt.x, shareAt.y);
            await page.waitForTimeout(1000);
            return page.isVisible('#share');
        }, 15000, 100);
        const [download] = await Promise.all([page.waitForEvent('download'), page.click('#share-link')]);
        if (download.suggestedFilename() !== 'Image_Save.png') fail(`download named ${download.suggestedFilename()}`);
        const png = readFileSync(await download.path());
        if (png.readUInt32BE(0) !== 0x89504e47 || png.readUInt32BE(16) !== 1024 || png.readUInt32BE(20) !== 768)
            fail('the shared picture is not a 1024 x 768 PNG');
        await until('"Sharing Done" in the trace', async () =>
            (await traceOf(page)).some((e) => e.kind === 'log' && e.text === 'Sharing Done'), 5000);

        // A failed fetch: the server drops the connection for picture 3's file. One clear line on the
        // page, the picker again, and the picture plays once its file comes.
        const fileOf3 = `/${stages.picture_3.file}`;
        faults.set(fileOf3, 'drop');
        const notice = await pictureThatFails(page, 3);
        if (!/picture 3 could not be loaded/.test(notice)) fail(`the page said: "${notice}"`);
        log(`failed fetch: "${notice}"`);
        faults.clear();
        if ((await toPuzzle(page, 3)) !== 'RND') fail('picture 3 did not play once its file came');
        log('picture 3 played once its file came');

        // A phone held sideways: the whole design area letterboxed, and a tap lands where it says.
        {
            const phone = await browser.newContext({ viewport: { width: 844, height: 390 }, hasTouch: true, isMobile: true, locale });
            const p = await phone.newPage();
            p.on('console', (m) => consoleLines.push(m.text()));
            await p.goto(url);
            await waitForScene(p, 'Main_Screen', 60000);
            const button = await until('the play button', async () => playButton(await dump(p)), 10000);
            await p.waitForTimeout(1500);
            await p.screenshot({ path: join(outDir, 'web-phone-landscape.png') });
            const box = await p.evaluate(() => {
                const b = document.getElementById('canvas').getBoundingClientRect();
                return { left: b.left, top: b.top, width: b.width, height: b.height, vw: innerWidth, vh: innerHeight };
            });
            if (box.left < -0.5 || box.top < -0.5 || box.left + box.width > box.vw + 0.5 || box.top + box.height > box.vh + 0.5 ||
                Math.abs(box.width / box.height - 4 / 3) > 0.01)
                fail(`the design area does not fit the phone's screen: ${JSON.stringify(box)}`);
            await until('a tap on the play button to leave the home screen', async () => {
                const at = await toPage(p, button.x, button.y);
                await p.touchscreen.tap(at.x, at.y);
                await p.waitForTimeout(1500);
                return (await sceneName(p)) !== 'Main_Screen';
            }, 20000, 200);
            await waitForScene(p, 'Level_Screen', 20000);
            // A small target at the grid's far end: the chooser shows that very picture.
            const last = 12;
            await p.waitForTimeout(1500);
            await until(`a tap on thumbnail ${last}`, async () => {
                const at = thumbnail(await dump(p), last);
                if (at) {
                    const q = await toPage(p, at.x, at.y);
                    await p.touchscreen.tap(q.x, q.y);
                }
                await p.waitForTimeout(1500);
                return (await sceneName(p)) !== 'Level_Screen';
            }, 30000, 200);
            await waitForScene(p, 'selectionConfirm', 30000);
            const pictures = [];
            walk(mainLayer(await dump(p)), (n) => { if (n.visible && /^Original_Image_\d+\.png$/.test(n.file || '')) pictures.push(n.file); });
            if (!pictures.includes(`Original_Image_${last}.png`)) fail(`a tap on thumbnail ${last} chose ${pictures.join(', ') || 'nothing'}`);
            log(`phone landscape: the design area at ${box.width.toFixed(0)} x ${box.height.toFixed(0)} in ${box.vw} x ${box.vh}, a tap on play opened the picker, one on thumbnail ${last} chose it`);
            await phone.close();
        }

        // A second visit with the network gone: the service worker serves the page from what the first
        // visit loaded; picture 1 plays again, and an unloaded picture says it needs the network.
        await until('the service worker in control', () => page.evaluate(async () => {
            const reg = await navigator.serviceWorker.getRegistration();
            return !!(reg && reg.active && navigator.serviceWorker.controller);
        }), 20000);
        await until('the first visit\'s files in the cache', () => page.evaluate(async (files) => {
            const c = await caches.open('jigsaw-files');
            for (const f of files) if (!(await c.match(f))) return false;
            return true;
        }, ['jigsaw.html', 'jigsaw.wasm', stages.boot.file, stages.common.file, stages.picture_1.file]), 20000);
        server.closeAllConnections?.();
        await new Promise((resolve) => server.close(resolve));
        await context.setOffline(true);
        await page.reload();
        await waitForScene(page, 'Main_Screen', 60000);
        const offlineNotice = await pictureThatFails(page, 5);
        if (!/picture 5 needs the network/.test(offlineNotice)) fail(`offline, the page said "${offlineNotice}"`);
        log(`offline: "${offlineNotice}"`);
        if ((await toPuzzle(page, 1)) !== 'RND') fail('offline: picture 1 did not play');
        await solveHere(page);
        log('offline: the page came from the cache and picture 1 was solved again');

        // The engine's error lines ("E/tag: ...") count as failures too: a save or a load went wrong.
        // The stage fetches the test made fail are the page's own warnings, not the engine's.
        const errors = consoleLines.filter((l) => /page error|Aborted|RuntimeError|^E\//.test(l));
        if (errors.length) fail(`errors on the page:\n${errors.join('\n')}`);
        log('passed');
    } catch (e) {
        console.error(`web test: ${e.message}\n--- page console ---\n${consoleLines.slice(-60).join('\n')}`);
        try {
            const pages = browser.contexts().flatMap((c) => c.pages());
            const page = pages[pages.length - 1];
            await page.screenshot({ path: join(outDir, 'web-failure.png') });
            writeFileSync(join(outDir, 'web-failure-dump.json'), JSON.stringify(await dump(page), null, 1));
            console.error(`web test: the page at the failure: ${join(outDir, 'web-failure.png')}, its scene in web-failure-dump.json`);
        } catch {
            // the page is gone
        }
        process.exitCode = 1;
    } finally {
        writeFileSync(join(outDir, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
        await browser.close();
        server.close();
    }
}

const size = (pageDir, f) => statSync(join(pageDir, f)).size;

await main();
