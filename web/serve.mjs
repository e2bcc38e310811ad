// Serves the built page over http on 127.0.0.1 (browsers load wasm only over http, not from file://).
//   node web/serve.mjs PAGE_DIR [PORT]     PORT 0 or none: a free port
// Prints one line with the address once it listens.
import { createReadStream, statSync } from 'node:fs';
import { createServer } from 'node:http';
import { extname, join, normalize, sep } from 'node:path';

const types = {
    '.html': 'text/html; charset=utf-8',
    '.js': 'text/javascript; charset=utf-8',
    '.wasm': 'application/wasm',
    '.data': 'application/octet-stream',
    '.png': 'image/png',
};

export function serve(root, port = 0) {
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
        let st = null;
        try {
            st = file.startsWith(base) ? statSync(file) : null;
        } catch {
            st = null;
        }
        if (!st || !st.isFile() || (req.method !== 'GET' && req.method !== 'HEAD')) {
            res.writeHead(st ? 405 : 404, { 'Content-Type': 'text/plain' }).end(st ? 'method not allowed' : 'not found');
            return;
        }
        res.writeHead(200, {
            'Content-Type': types[extname(file)] || 'application/octet-stream',
            'Content-Length': st.size,
            'Cache-Control': 'no-cache',
        });
        if (req.method === 'HEAD') res.end();
        else createReadStream(file).pipe(res);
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
