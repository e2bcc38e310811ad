// The page's app icons (192 and 512 pixels square, for the web app manifest), cut from one of the
// pack's thumbnails: its middle square, scaled. A small PNG reader and writer for 8-bit RGB(A) files
// without interlacing, which is what the asset generator writes.
import { readFileSync, writeFileSync } from 'node:fs';
import { deflateSync, inflateSync } from 'node:zlib';

function crcTable() {
    const t = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
        t[n] = c >>> 0;
    }
    return t;
}
const crcs = crcTable();
const crc32 = (buf) => {
    let c = 0xffffffff;
    for (const b of buf) c = crcs[(c ^ b) & 0xff] ^ (c >>> 8);
    return (c ^ 0xffffffff) >>> 0;
};

/// { width, height, rgba } of a PNG file; throws on a kind this reader does not take.
export function readPng(bytes) {
    if (bytes.readUInt32BE(0) !== 0x89504e47) throw new Error('not a PNG');
    let at = 8, width = 0, height = 0, type = 0;
    const idat = [];
    while (at < bytes.length) {
        const len = bytes.readUInt32BE(at);
        const kind = bytes.toString('latin1', at + 4, at + 8);
        const body = bytes.subarray(at + 8, at + 8 + len);
        if (kind === 'IHDR') {
            width = body.readUInt32BE(0);
            height = body.readUInt32BE(4);
            type = body[9];
            if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error('unsupported PNG kind');
        } else if (kind === 'IDAT') idat.push(body);
        at += 12 + len;
    }
    const channels = type === 6 ? 4 : 3;
    const raw = inflateSync(Buffer.concat(idat));
    const stride = width * channels;
    const pixels = Buffer.alloc(stride * height);
    for (let y = 0; y < height; ++y) {
        const filter = raw[y * (stride + 1)];
        const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
        for (let x = 0; x < stride; ++x) {
            const a = x >= channels ? pixels[y * stride + x - channels] : 0;
            const b = y > 0 ? pixels[(y - 1) * stride + x] : 0;
            const c = x >= channels && y > 0 ? pixels[(y - 1) * stride + x - channels] : 0;
            const p = a + b - c;
            const pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
            const paeth = pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
            const pred = [0, a, b, (a + b) >> 1, paeth][filter];
            pixels[y * stride + x] = (line[x] + pred) & 0xff;
        }
    }
    const rgba = Buffer.alloc(width * height * 4);
    for (let i = 0; i < width * height; ++i) {
        for (let k = 0; k < 3; ++k) rgba[i * 4 + k] = pixels[i * channels + k];
        rgba[i * 4 + 3] = channels === 4 ? pixels[i * channels + 3] : 255;
    }
    return { width, height, rgba };
}

export function writePng({ width, height, rgba }) {
    const chunk = (kind, body) => {
        const head = Buffer.alloc(8);
        head.writeUInt32BE(body.length, 0);
        head.write(kind, 4, 'latin1');
        const tail = Buffer.alloc(4);
        tail.writeUInt32BE(crc32(Buffer.concat([head.subarray(4), body])), 0);
        return Buffer.concat([head, body, tail]);
    };
    const ihdr = Buffer.alloc(13);
    ihdr.writeUInt32BE(width, 0);
    ihdr.writeUInt32BE(height, 4);
    ihdr.set([8, 6, 0, 0, 0], 8);
    const raw = Buffer.alloc((width * 4 + 1) * height);
    for (let y = 0; y < height; ++y) rgba.copy(raw, y * (width * 4 + 1) + 1, y * width * 4, (y + 1) * width * 4);
    return Buffer.concat([Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]), chunk('IHDR', ihdr),
                          chunk('IDAT', deflateSync(raw, { level: 9 })), chunk('IEND', Buffer.alloc(0))]);
}

/// The middle square of a picture, scaled to `size` (bilinear).
export function squareIcon(picture, size) {
    const side = Math.min(picture.width, picture.height);
    const x0 = (picture.width - side) / 2, y0 = (picture.height - side) / 2;
    const out = Buffer.alloc(size * size * 4);
    const get = (x, y, k) => picture.rgba[(Math.min(picture.height - 1, y) * picture.width + Math.min(picture.width - 1, x)) * 4 + k];
    for (let y = 0; y < size; ++y) {
        for (let x = 0; x < size; ++x) {
            const sx = x0 + ((x + 0.5) * side) / size - 0.5, sy = y0 + ((y + 0.5) * side) / size - 0.5;
            const ix = Math.max(0, Math.floor(sx)), iy = Math.max(0, Math.floor(sy));
            const fx = Math.max(0, sx - ix), fy = Math.max(0, sy - iy);
            for (let k = 0; k < 4; ++k) {
                const top = get(ix, iy, k) * (1 - fx) + get(ix + 1, iy, k) * fx;
                const bottom = get(ix, iy + 1, k) * (1 - fx) + get(ix + 1, iy + 1, k) * fx;
                out[(y * size + x) * 4 + k] = Math.round(top * (1 - fy) + bottom * fy);
            }
        }
    }
    return { width: size, height: size, rgba: out };
}

/// Writes OUT_DIR/icon-192.png and icon-512.png from a pack picture.
export function writeIcons(picturePath, outDir) {
    const picture = readPng(readFileSync(picturePath));
    for (const size of [192, 512]) writeFileSync(`${outDir}/icon-${size}.png`, writePng(squareIcon(picture, size)));
}
