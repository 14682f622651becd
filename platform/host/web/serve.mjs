// Serves a built page folder on 127.0.0.1: node serve.mjs FOLDER [PORT]
// (PORT 0 or none: a free one). Prints the page's address.
import { createServer } from 'node:http';
import { readFile } from 'node:fs/promises';
import { extname, join, normalize } from 'node:path';

const Types = {
  '.html': 'text/html; charset=utf-8',
  '.js': 'text/javascript; charset=utf-8',
  '.wasm': 'application/wasm',
};

// Only the page's own files, never a path outside the folder.
export function servePage(folder, port = 0) {
  const server = createServer(async (request, response) => {
    let name = '';
    try {
      const path = decodeURIComponent(new URL(request.url, 'http://localhost').pathname);
      name = path === '/' ? 'index.html' : normalize(path).replace(/^\/+/, '');
    } catch {
      // a malformed address names no file
    }
    if (!(extname(name) in Types) || name.includes('/') || name.startsWith('.')) {
      response.writeHead(404).end();
      return;
    }
    try {
      const body = await readFile(join(folder, name));
      response.writeHead(200, { 'Content-Type': Types[extname(name)], 'Cache-Control': 'no-cache' }).end(body);
    } catch {
      response.writeHead(404).end();
    }
  });
  return new Promise((resolve, reject) => {
    server.once('error', reject);
    server.listen(port, '127.0.0.1', () => resolve(server));
  });
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, port] = process.argv.slice(2);
  const server = await servePage(folder, Number(port || 0));
  console.log(`Orbshift is at http://127.0.0.1:${server.address().port}/ (Ctrl+C stops)`);
}
