// The browser test: Debian's Chromium (headless; WebGL on SwiftShader) opens the served page, waits for
// the home screen, taps through to a puzzle, solves a 2 x 2 by mouse drags read from the game's own
// scene dump, and checks in the game's trace that the completion sequence ran. Screenshots of the home
// screen and the solved stage, and the page's figures (size, time to the first home frame), go to OUT.
//
//   node browser_test.mjs PAGE_DIR OUT_DIR [--chromium PATH]
import { mkdirSync, readFileSync, statSync, writeFileSync } from 'node:fs';
import { join, resolve } from 'node:path';
import { createRequire } from 'node:module';
import { serve } from '../serve.mjs';

const args = process.argv.slice(2);
const [pageDir, outDir] = args;
const chromiumAt = args.indexOf('--chromium');
const chromiumPath = chromiumAt >= 0 ? args[chromiumAt + 1] : '/usr/bin/chromium';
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
    await page.waitForTimeout(50);
    await page.mouse.up();
}

const centre = (bbox) => ({ x: bbox[0] + bbox[2] / 2, y: bbox[1] + bbox[3] / 2 });
const dump = (page) => page.evaluate(() => window.jigsaw.sceneDump());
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

// The picker's first thumbnail: the first sprite of the shown page (a layer of twelve sprites at scale
// 1), or the first item of a menu of thumbnails.
function firstThumbnail(d) {
    let found = null;
    walk(mainLayer(d), (n) => {
        if (found || !n.visible) return;
        const kind = n.type === 'Layer' && n.scale[0] === 1 ? 'Sprite' : n.type === 'Menu' ? 'MenuItemImage' : null;
        const items = (n.children || []).filter((c) => c.type === kind);
        if (items.length >= 12 && items[0].bbox[2] > 10) found = centre(items[0].bbox);
    });
    return found;
}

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

// A point to take a group by: inside one of its pieces, on the canvas, and outside the other groups'
// pieces where that can be, the nearest such point to a piece's middle.
function grabPoint(group, others) {
    const margin = 12;
    const covered = (p) => others.some((g) => g.pieces.some((q) => inside(q.bbox, p)));
    let best = null;
    for (const piece of group.pieces) {
        const [x, y, w, h] = piece.bbox;
        const mid = centre(piece.bbox);
        // The middle half of the piece: its tabs and blanks stay out of reach.
        for (let i = 1; i <= 7; ++i) {
            for (let j = 1; j <= 7; ++j) {
                const p = { x: x + w * (0.25 + (0.5 * i) / 8), y: y + h * (0.25 + (0.5 * j) / 8) };
                if (p.x < margin || p.x > DESIGN.width - margin || p.y < margin || p.y > DESIGN.height - margin) continue;
                const score = (covered(p) ? 1e6 : 0) + Math.hypot(p.x - mid.x, p.y - mid.y);
                if (!best || score < best.score) best = { ...p, score };
            }
        }
    }
    return best;
}

const inside = (bbox, p) => p.x >= bbox[0] && p.x <= bbox[0] + bbox[2] && p.y >= bbox[1] && p.y <= bbox[1] + bbox[3];

async function solvePuzzle(page, pieceCount) {
    for (let move = 0; move < 4 * pieceCount; ++move) {
        const groups = pieceGroups(await dump(page));
        if (groups.length === 1 && groups[0].pieces.length === pieceCount) return move;
        // The smallest group away from home; a drag by its offset puts it at its place in the picture.
        const away = groups
            .filter((g) => Math.hypot(g.position[0], g.position[1]) > 0.5)
            .sort((a, b) => a.pieces.length - b.pieces.length);
        if (!away.length) return move;
        const group = away[move % away.length];
        const from = grabPoint(group, groups.filter((g) => g !== group));
        if (!from) continue;
        const to = { x: from.x - group.position[0], y: from.y - group.position[1] };
        await drag(page, from, to);
        await page.waitForTimeout(300);
    }
    fail('the puzzle did not come together');
}

async function main() {
    mkdirSync(outDir, { recursive: true });
    const server = await serve(pageDir, 0);
    const url = `http://127.0.0.1:${server.address().port}/jigsaw.html`;
    const browser = await chromium.launch({
        executablePath: chromiumPath,
        // Root in a container has no sandbox; WebGL runs on SwiftShader, Chromium's software GPU.
        args: ['--no-sandbox', '--use-angle=swiftshader', '--enable-unsafe-swiftshader', '--mute-audio'],
    });
    const consoleLines = [];
    try {
        const context = await browser.newContext({ viewport: { width: 1024, height: 768 }, locale });
        const page = await context.newPage();
        page.on('console', (m) => consoleLines.push(m.text()));
        page.on('pageerror', (e) => consoleLines.push(`page error: ${e.message}`));
        await page.goto(url);

        // Home screen.
        const homeMs = await until('the first frame of the home screen',
            () => page.evaluate(() => window.jigsaw && window.jigsaw.homeShownMs), 60000);
        log(`first home frame ${homeMs.toFixed(0)} ms after the page started loading`);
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

        // Home -> picker -> (chooser) -> puzzle, by taps on what the dump shows.
        await tapUntilLeft(page, 'Main_Screen', playButton, 'the play button');
        await waitForScene(page, 'Level_Screen');
        // After a tap the page's Web Audio runs, with the launch music in it.
        const sound = await page.evaluate(() => [Module.jigsawAudio.running(), Module.jigsawAudio.musicPlaying()]);
        if (!sound[0] || !sound[1]) fail(`sound after the first tap: running ${sound[0]}, music ${sound[1]}`);
        await tapUntilLeft(page, 'Level_Screen', firstThumbnail, 'the first thumbnail', 30000);
        let scene = await until('the scene after the picker', async () => {
            const n = await sceneName(page);
            return n && n !== 'Level_Screen' && n;
        });
        log(`the picker led to ${scene}`);
        if (scene === 'selectionConfirm') {
            // The piece-count chooser: "continue" at (320, 122), then "start" at (560, 80) for 2 x 2.
            await page.waitForTimeout(1200);
            await tap(page, 320, 122);
            await page.waitForTimeout(2000);
            await tapUntilLeft(page, 'selectionConfirm', () => ({ x: 560, y: 80 }), 'start');
            scene = await until('the play scene', async () => (await sceneName(page)) === 'RND' && 'RND');
        }
        if (scene !== 'RND') fail(`expected the play scene, got ${scene}`);

        // Touch answers 3 s after the scene starts; the pieces have flown apart by then.
        await page.waitForTimeout(4000);
        const pieces = pieceGroups(await dump(page)).reduce((n, g) => n + g.pieces.length, 0);
        if (pieces !== 4) fail(`expected a 2 x 2 puzzle, found ${pieces} pieces`);
        const moves = await solvePuzzle(page, 4);
        log(`solved in ${moves} drags`);

        // The completion sequence: joins cheered, the burst, the name plate with the spoken name.
        const done = await until('the completion sequence in the trace', async () => {
            const t = await traceOf(page);
            const played = t.filter((e) => e.kind === 'effect' && e.op === 'play').map((e) => e.file);
            return played.includes('particle 2.mp3') && played.some((f) => /^Animal_Complete_vocal_\d+\.mp3$/.test(f)) && played;
        }, 20000);
        if (!done.includes('put sound.mp3')) fail('no join sound in the trace');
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

        const size = (f) => statSync(join(pageDir, f)).size;
        const figures = {
            wasmBytes: size('jigsaw.wasm'),
            dataBytes: size('jigsaw.data'),
            jsBytes: size('jigsaw.js'),
            firstHomeFrameMs: Math.round(homeMs),
            drags: moves,
        };
        writeFileSync(join(outDir, 'web-figures.json'), JSON.stringify(figures, null, 2) + '\n');
        log(`page: wasm ${(figures.wasmBytes / 1048576).toFixed(1)} MiB + data ${(figures.dataBytes / 1048576).toFixed(1)} MiB; ` +
            `first home frame after ${figures.firstHomeFrameMs} ms`);
        // The engine's error lines ("E/tag: ...") count as failures too: a save or a load went wrong.
        const errors = consoleLines.filter((l) => /page error|Aborted|RuntimeError|^E\//.test(l));
        if (errors.length) fail(`errors on the page:\n${errors.join('\n')}`);
        log('passed');
    } catch (e) {
        console.error(`web test: ${e.message}\n--- page console ---\n${consoleLines.slice(-60).join('\n')}`);
        try {
            const page = browser.contexts()[0].pages()[0];
            await page.screenshot({ path: join(outDir, 'web-failure.png') });
            writeFileSync(join(outDir, 'web-failure-dump.json'), JSON.stringify(await dump(page), null, 1));
            console.error(`web test: the page at the failure: ${join(outDir, 'web-failure.png')}, its scene in web-failure-dump.json`);
        } catch {
            // the page is gone
        }
        process.exitCode = 1;
    } finally {
        await browser.close();
        server.close();
    }
}

await main();
