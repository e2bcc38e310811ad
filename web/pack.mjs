// Packs the asset pack and the fonts for the browser page in stages, so that the page plays before the
// whole game has arrived (the native game reads the same pack from one folder):
//   boot          what the launch, the home screen and its settings bar read
//   text          the fonts, cut down to the characters of the game's texts, fetched once the home
//                 screen shows
//                 (the home screen draws its title from a picture in English and nine other languages;
//                 in the others, and everywhere after it, labels need them)
//   common        the rest of the shared files, fetched while the home screen plays
//   language_N    one language's cheers, title picture and voice folder ("de/…", named by the language's
//                 code), when that language becomes current
//   picture_N     one picture's files (the picture, its stage, its spoken name), when it is chosen
//   fonts         the whole fonts, for a text outside the cut-down ones
// Each stage is one file named by its content's hash (so it can be cached for ever), described in
// "stages.json" (with the stages it needs before it counts as in: `needs`), with gzip and brotli copies
// written beside it for the server to send.
//
// It also writes the app icons (from a thumbnail of the pack) for the web app manifest.
//
//   node web/pack.mjs ASSET_DIR FONT_LIST OUT_DIR      FONT_LIST: font files best first, one a line
//   node web/pack.mjs --compress FILE...               the compressed copies of built files
import { createHash } from 'node:crypto';
import { execFileSync } from 'node:child_process';
import { mkdirSync, readdirSync, readFileSync, rmSync, statSync, writeFileSync } from 'node:fs';
import { basename, join } from 'node:path';
import { brotliCompressSync, constants, gzipSync } from 'node:zlib';
import { writeIcons } from './icons.mjs';

// Which stage a pack file belongs to: the first rule that matches. `$1` in a stage name is the rule's
// first group (a language or picture number). What no rule names is common.
const cheers = 'CLEVER|CORRECT|EXCELLENT|FABULOUS|FANTASTIC|lovely|superb|tarrific|too_good|very_good|very_nice|wow';
// The title pictures of the languages that have one (the home screen's table; English's is in boot).
const titles = {
    'Arabic.png': 2, 'German.png': 10, 'Spanish.png': 15, 'French.png': 19, 'Hindi.png': 21, 'Japanese.png': 26,
    'Korean.png': 29, 'dutch.png': 34, 'Russian.png': 41, 'Chinese(simplified).png': 54,
};
const rules = [
    // The launch and the home screen, with its settings bar, its play button's burst and the language
    // chooser it opens.
    [/^(Splash|Main_bg|Main_box|Main_For title|Main_title|CCTransitionRoundFade)\.png$/, 'boot'],
    [/^(MainScrren_|Setting_|FlagNo_|scrollbar_)/, 'boot'],
    [/^(Complete_PopupBg|PopUp_Box|PopUp_Close|RoundBox|particle_star)\.png$/, 'boot'],
    [/^(boy|girl)\.(json|atlas|png)$/, 'boot'],
    [/^(MAIN SCREEN|tumblewick|tap button|Other button|particle 1)\.mp3$/, 'boot'],
    [/^(MultiLanguage|LanguageName|Tool_Completion_Particle)\.plist$/, 'boot'],
    [/\.(ttf|otf|ttc)$/i, 'text'],
    [new RegExp(`^(?:${cheers})_(\\d+)\\.mp3$`), 'language_$1'],
    [/^(Original_Image|Preview_Image|Animal_Complete_vocal)_(\d+)\.(png|mp3)$/, 'picture_$2'],
    [/^Animal_(\d+)(_Shadow)?\.(json|atlas|png)$/, 'picture_$1'],
    [/^Ai?n[ai]mation_Playarea_Puzzle(\d+)_/, 'picture_$1'],
];

// What else a stage needs before its screens can use it: labels need the fonts.
const englishTitle = 13;
function needsOf(stage) {
    const m = /^language_(\d+)$/.exec(stage);
    if (m) return Object.values(titles).includes(Number(m[1])) || Number(m[1]) === englishTitle ? [] : ['text'];
    return stage === 'common' || stage === 'fonts' ? ['text'] : [];
}

// Language number by code, from the pack's language list (its order is the languages' order).
let languageOfCode = {};
function readLanguageCodes(assetDir) {
    const xml = readFileSync(join(assetDir, 'LanguageName.plist'), 'utf8');
    const list = /<key>LanguageCode<\/key>\s*<array>([\s\S]*?)<\/array>/.exec(xml);
    languageOfCode = {};
    [...(list ? list[1].matchAll(/<string>([^<]*)<\/string>/g) : [])].forEach((m, i) => {
        languageOfCode[m[1].trim().toLowerCase()] = i;
    });
}

function stageOf(name) {
    if (titles[name] !== undefined) return `language_${titles[name]}`;
    // A language's own voices, in a folder named by its code.
    const folder = /^([a-z]{2,3})\//.exec(name);
    if (folder && languageOfCode[folder[1]] !== undefined) return `language_${languageOfCode[folder[1]]}`;
    for (const [pattern, stage] of rules) {
        const m = pattern.exec(name);
        if (m) return stage.replace(/\$(\d)/g, (_, i) => String(Number(m[Number(i)])));
    }
    return 'common';
}

function listFiles(dir, prefix = '') {
    const out = [];
    for (const e of readdirSync(join(dir, prefix), { withFileTypes: true })) {
        const rel = prefix ? `${prefix}/${e.name}` : e.name;
        if (e.isDirectory()) out.push(...listFiles(dir, rel));
        else if (e.isFile()) out.push(rel);
    }
    return out.sort();
}

// The characters of every text the game can show: the translations and language names in the pack's
// property lists, and the printable ASCII its own labels are written in.
function codePoints(assetDir, names) {
    const points = new Set();
    for (let c = 0x20; c < 0x7f; ++c) points.add(c);
    for (const c of '\u00a0\u00d7\u2013\u2014\u2018\u2019\u201c\u201d\u2026') points.add(c.codePointAt(0));
    const entities = { amp: '&', lt: '<', gt: '>', quot: '"', apos: "'" };
    for (const name of names.filter((n) => n.endsWith('.plist'))) {
        const xml = readFileSync(join(assetDir, name), 'utf8');
        for (const m of xml.matchAll(/<(?:string|key)>([^<]*)<\/(?:string|key)>/g)) {
            const text = m[1].replace(/&(#x[0-9a-f]+|#\d+|\w+);/gi, (all, e) =>
                e[0] === '#' ? String.fromCodePoint(e[1] === 'x' || e[1] === 'X' ? parseInt(e.slice(2), 16) : Number(e.slice(1)))
                    : entities[e] ?? all);
            for (const ch of text) points.add(ch.codePointAt(0));
        }
    }
    return [...points].sort((a, b) => a - b);
}

// A font cut down to `points` (all its layout features kept, so joined and reordered scripts still
// shape); the whole font when the cut fails or saves nothing.
function subsetFont(path, unicodesFile, outFile) {
    try {
        execFileSync('hb-subset', [`--font-file=${path}`, '--face-index=0', `--unicodes-file=${unicodesFile}`,
            '--layout-features=*', `--output-file=${outFile}`], { stdio: ['ignore', 'ignore', 'pipe'] });
        const cut = readFileSync(outFile);
        if (cut.length > 0 && cut.length < statSync(path).size) return cut;
    } catch (e) {
        console.warn(`pack: hb-subset failed for ${path} (${String(e.stderr || e.message).trim()}); the whole font goes first`);
    }
    return readFileSync(path);
}

// The picture the app icons are cut from.
const iconPicture = 'Level_1.png';

function main() {
    if (process.argv[2] === '--compress') {
        for (const file of process.argv.slice(3)) precompress(file);
        return;
    }
    const [assetDir, fontList, outDir] = process.argv.slice(2);
    if (!assetDir || !fontList || !outDir) {
        console.error('usage: node pack.mjs ASSET_DIR FONT_LIST OUT_DIR');
        process.exit(2);
    }
    const fonts = readFileSync(fontList, 'utf8').split('\n').map((l) => l.trim()).filter((l) => l && !l.startsWith('#'));
    const names = listFiles(assetDir).filter((n) => !/(^|\/)\./.test(n));
    readLanguageCodes(assetDir);
    const work = join(outDir, '.work');
    rmSync(join(outDir, 'stages'), { recursive: true, force: true });
    mkdirSync(join(outDir, 'stages'), { recursive: true });
    mkdirSync(work, { recursive: true });

    // stage -> [[path in the page's file system, bytes]]
    const stages = new Map();
    const add = (stage, path, bytes) => {
        if (!stages.has(stage)) stages.set(stage, []);
        stages.get(stage).push([path, bytes]);
    };
    const unicodes = join(work, 'unicodes.txt');
    const points = codePoints(assetDir, names);
    writeFileSync(unicodes, points.map((p) => p.toString(16)).join(',') + '\n');
    for (const name of names) {
        const file = join(assetDir, name);
        const stage = stageOf(name);
        const bytes = /\.(ttf|otf)$/i.test(name) ? subsetFont(file, unicodes, join(work, basename(name))) : readFileSync(file);
        // A character the cut-down asset font lacks is drawn by the fallback fonts.
        add(stage, `/assets/${name}`, bytes);
    }
    // The page's own fonts in place of the system's: cut-down first, whole ones in a later stage.
    const fontNames = fonts.map((f) => basename(f));
    add('text', '/fonts/fonts.txt', Buffer.from(fontNames.join('\n') + '\n'));
    add('fonts', '/fonts/full/fonts.txt', Buffer.from(fontNames.join('\n') + '\n'));
    for (const path of fonts) {
        const name = basename(path);
        add('text', `/fonts/${name}`, subsetFont(path, unicodes, join(work, name)));
        add('fonts', `/fonts/full/${name}`, readFileSync(path));
    }

    const manifest = { stages: {} };
    const report = [];
    for (const [stage, files] of [...stages].sort()) {
        const blob = Buffer.concat(files.map(([, b]) => b));
        const hash = createHash('sha256').update(blob).digest('hex').slice(0, 16);
        const file = `stages/${stage}.${hash}.bin`;
        writeFileSync(join(outDir, file), blob);
        let offset = 0;
        const list = files.map(([path, b]) => {
            const entry = [path, offset, b.length];
            offset += b.length;
            return entry;
        });
        manifest.stages[stage] = { file, bytes: blob.length, files: list };
        const needs = needsOf(stage);
        if (needs.length) manifest.stages[stage].needs = needs;
        // The best brotli is slow: the stages on the way to the first screens take it, the rest a
        // quicker level that loses little.
        const sent = precompress(join(outDir, file), blob, ['boot', 'text', 'common'].includes(stage) ? 11 : 9);
        report.push({ stage, files: files.length, bytes: blob.length, sent });
    }
    writeFileSync(join(outDir, 'stages.json'), JSON.stringify(manifest) + '\n');
    precompress(join(outDir, 'stages.json'));
    writeIcons(join(assetDir, iconPicture), outDir);
    rmSync(work, { recursive: true, force: true });
    const mib = (n) => (n / 1048576).toFixed(2);
    const sum = (f) => report.filter(f).reduce((n, r) => n + r.sent, 0);
    console.log(`pack: ${names.length} files in ${report.length} stages; boot ${mib(sum((r) => r.stage === 'boot'))} MiB sent, ` +
        `text ${mib(sum((r) => r.stage === 'text'))}, ` +
        `common ${mib(sum((r) => r.stage === 'common'))}, pictures ${mib(sum((r) => r.stage.startsWith('picture_')))}, ` +
        `languages ${mib(sum((r) => r.stage.startsWith('language_')))}, whole fonts ${mib(sum((r) => r.stage === 'fonts'))}`);
}

// Writes FILE.br and FILE.gz beside a file when they are smaller by a worthwhile part; returns the
// smallest size a browser that takes brotli is sent.
export function precompress(file, bytes = readFileSync(file), quality = 11) {
    let best = bytes.length;
    const br = brotliCompressSync(bytes, {
        params: { [constants.BROTLI_PARAM_QUALITY]: quality, [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length },
    });
    const gz = gzipSync(bytes, { level: 9 });
    for (const [ext, packed] of [['.br', br], ['.gz', gz]]) {
        rmSync(file + ext, { force: true });
        if (packed.length < bytes.length * 0.95) {
            writeFileSync(file + ext, packed);
            best = Math.min(best, packed.length);
        }
    }
    return best;
}

if (import.meta.url === `file://${process.argv[1]}`) main();
