// Serves a built page folder on 127.0.0.1 under the address's folder BASE
// (/ when none): node serve.mjs FOLDER [PORT] [BASE] (PORT 0 or none: a free
// one). Prints the page's address. A file goes gzipped when the browser takes
// it and the build wrote its .gz; every answer carries an ETag to revalidate
// with, and a matching If-None-Match gets 304 Not Modified.
import { createServer } from 'node:http';
import { createHash } from 'node:crypto';
import { readFile, stat } from 'node:fs/promises';
import { extname, join } from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
  '.webmanifest': 'application/manifest+json',
  '.png': 'image/png',
};

// The names are not versioned: a browser keeps its copy but asks each time
// whether it is still current.
const CacheControl = 'no-cache';

// Whether the request's Accept-Encoding takes gzip (a q of 0 refuses it).
function takesGzip(request) {
  return (request.headers['accept-encoding'] ?? '').split(',').some((coding) => {
    const [name, ...parameters] = coding.trim().toLowerCase().split(';').map((part) => part.trim());
    const quality = parameters.find((parameter) => parameter.startsWith('q='));
    return (name === 'gzip' || name === '*') && !(quality && Number(quality.slice(2)) === 0);
  });
}

function matches(request, etag) {
  const tags = (request.headers['if-none-match'] ?? '').split(',').map((tag) => tag.trim().replace(/^W\//, ''));
  return tags.includes('*') || tags.includes(etag);
}

// The file's bytes and ETag, read once for each modification.
function fileReader() {
  const known = new Map();
  return async (path) => {
    const { mtimeMs, size } = await stat(path);
    const cached = known.get(path);
    if (cached && cached.mtimeMs === mtimeMs && cached.size === size) return cached;
    const body = await readFile(path);
    const etag = `"${createHash('sha256').update(body).digest('base64url').slice(0, 22)}"`;
    const entry = { mtimeMs, size, body, etag };
    known.set(path, entry);
    return entry;
  };
}

// The page's file a path under `base` names: only a file of the folder itself
// ("" for one outside the page), null when the path is the folder without its "/".
function fileName(pathname, base) {
  if (pathname === base.slice(0, -1) && base !== '/') return null;
  if (!pathname.startsWith(base)) return '';
  const name = pathname.slice(base.length) || 'index.html';
  return extname(name) in Types && !name.includes('/') && !name.includes('\\') && !name.startsWith('.') ? name : '';
}

// The address's folder as "/a/b/": "a/b", "/a/b" and "/a/b/" alike.
export function folderPath(base) {
  return '/' + base.split('/').filter(Boolean).map((part) => part + '/').join('');
}

// Only the page's own files, never a path outside the folder.
export function servePage(folder, port = 0, base = '/') {
  const prefix = folderPath(base);
  const read = fileReader();
  const server = createServer(async (request, response) => {
    let name = '';
    try {
      name = fileName(decodeURIComponent(new URL(request.url, 'http://localhost').pathname), prefix);
    } catch {
      // a malformed address names no file
    }
    if (name === null) {
      response.writeHead(301, { Location: prefix }).end();
      return;
    }
    if (!name || (request.method !== 'GET' && request.method !== 'HEAD')) {
      response.writeHead(name ? 405 : 404, name ? { Allow: 'GET, HEAD' } : {}).end();
      return;
    }
    let file, gzipped = false;
    try {
      if (takesGzip(request)) {
        file = await read(join(folder, name + '.gz')).catch(() => null);
        gzipped = file !== null;
      }
      file ??= await read(join(folder, name));
    } catch {
      response.writeHead(404).end();
      return;
    }
    const headers = { ETag: file.etag, 'Cache-Control': CacheControl, Vary: 'Accept-Encoding' };
    if (matches(request, file.etag)) {
      response.writeHead(304, headers).end();
      return;
    }
    Object.assign(headers, { 'Content-Type': Types[extname(name)], 'Content-Length': file.body.length,
                             'X-Content-Type-Options': 'nosniff' });
    if (gzipped) headers['Content-Encoding'] = 'gzip';
    response.writeHead(200, headers).end(request.method === 'HEAD' ? undefined : file.body);
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port, base = '/'] = process.argv.slice(2);
  const server = await servePage(folder, Number(port || 0), base);
  console.log(`Orbshift is at http://127.0.0.1:${server.address().port}${folderPath(base)} (Ctrl+C stops)`);
}
