// Serves the built page over http on 127.0.0.1 (browsers load wasm only over http, not from file://).
//   node web/serve.mjs PAGE_DIR [PORT]     PORT 0 or none: a free port
// Prints one line with the address once it listens. Files are sent compressed when the build wrote a
// brotli (.br) or gzip (.gz) copy beside them and the browser takes it; stage files (named by their
// content's hash) may be cached for ever, everything else is checked again on each load.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.json': 'application/json',
    '.webmanifest': 'application/manifest+json',
    '.wasm': 'application/wasm',
    '.bin': 'application/octet-stream',
    '.png': 'image/png',
};
const encodings = [['br', '.br'], ['gzip', '.gz']];

function statFile(path) {
    try {
        const st = statSync(path);
        return st.isFile() ? st : null;
    } catch {
        return null;
    }
}

// The copy to send: a compressed one the request accepts, else the file itself.
function pickVariant(file, acceptEncoding) {
    const accepted = new Set(String(acceptEncoding || '').split(',').map((e) => e.split(';')[0].trim()));
    for (const [name, ext] of encodings) {
        const st = accepted.has(name) && statFile(file + ext);
        if (st) return { path: file + ext, st, encoding: name };
    }
    return { path: file, st: statFile(file), encoding: null };
}

/// `options.fault(path)` may answer 'not-found' or 'drop' for a request path (the browser test's
/// failed fetches); anything else serves the file.
export function serve(root, port = 0, options = {}) {
    const base = normalize(root) + sep;
    const server = createServer((req, res) => {
        let path;
        try {
            path = decodeURIComponent(new URL(req.url, 'http://x').pathname);
        } catch {
            res.writeHead(400).end();
            return;
        }
        if (path === '/') path = '/jigsaw.html';
        const file = normalize(join(base, path));
        const inside = file.startsWith(base) && !/\.(br|gz)$/.test(file);
        const fault = options.fault ? options.fault(path) : null;
        if (fault === 'drop') {
            req.socket.destroy();
            return;
        }
        const { path: sent, st, encoding } = inside && fault !== 'not-found' ? pickVariant(file, req.headers['accept-encoding']) : {};
        if (!st || (req.method !== 'GET' && req.method !== 'HEAD')) {
            res.writeHead(st ? 405 : 404, { 'Content-Type': 'text/plain' }).end(st ? 'method not allowed' : 'not found');
            return;
        }
        const etag = `"${st.size.toString(16)}-${Math.floor(st.mtimeMs).toString(16)}${encoding ? '-' + encoding : ''}"`;
        const headers = {
            'Content-Type': types[extname(file)] || 'application/octet-stream',
            'Cache-Control': path.startsWith('/stages/') ? 'public, max-age=31536000, immutable' : 'no-cache',
            ETag: etag,
            Vary: 'Accept-Encoding',
        };
        if (encoding) headers['Content-Encoding'] = encoding;
        if (req.headers['if-none-match'] === etag) {
            res.writeHead(304, headers).end();
            return;
        }
        headers['Content-Length'] = st.size;
        res.writeHead(200, headers);
        if (req.method === 'HEAD') res.end();
        else createReadStream(sent).pipe(res);
    });
    return new Promise((resolve, reject) => {
        server.once('error', reject);
        server.listen(port, '127.0.0.1', () => resolve(server));
    });
}

if (import.meta.url === `file://${process.argv[1]}`) {
    const [root, port] = process.argv.slice(2);
    if (!root) {
        console.error('usage: node serve.mjs PAGE_DIR [PORT]');
        process.exit(2);
    }
    const server = await serve(root, Number(port || 0));
    console.log(`Jigsaw is served at http://127.0.0.1:${server.address().port}/ (Ctrl-C stops)`);
}
