// Finishes a built page folder: writes its service worker, sw.js, with the
// build's version (the program's version and a hash of the files it caches)
// and the list of those files, then a .gz beside every file that compresses,
// for the server to send as it is:
//     node finish_page.mjs FOLDER SW_TEMPLATE PROGRAM_VERSION
import { createHash } from 'node:crypto';
import { existsSync, readFileSync, rmSync, writeFileSync } from 'node:fs';
import { join } from 'node:path';
import { gzipSync } from 'node:zlib';

// What a reload offline needs: the page, every file it names (each module
// has a modulepreload link) and the program's code, which the page fetches
// itself; the manifest's large icons are fetched only on installing, by the browser.
export function cachedFiles(folder) {
  const page = readFileSync(join(folder, 'index.html'), 'utf8');
  const named = [...page.matchAll(/<(?:script|link)\b[^>]*\b(?:src|href)="([^"]+)"/g)].map((match) => match[1])
    .filter((name) => !name.startsWith('icon-'));
  return [...new Set(['index.html', ...named, 'orbshift.wasm'])];
}

const Compressed = /\.(html|js|wasm|webmanifest)$/;

export function finishPage(folder, template, programVersion) {
  const files = cachedFiles(folder);
  const hash = createHash('sha256');
  for (const name of files) hash.update(name + '\0').update(readFileSync(join(folder, name)));
  const version = `${programVersion}-${hash.digest('hex').slice(0, 12)}`;
  // The page itself is cached as the folder's address, with which it is visited.
  const urls = files.map((name) => (name === 'index.html' ? './' : name));
  const worker = readFileSync(template, 'utf8')
    .replace("/* version */ ''", JSON.stringify(version))
    .replace('/* files */ []', JSON.stringify(urls));
  writeFileSync(join(folder, 'sw.js'), worker);
  for (const name of [...files, 'sw.js'].filter((file) => Compressed.test(file))) {
    const body = readFileSync(join(folder, name));
    const packed = gzipSync(body, { level: 9 });
    if (packed.length < body.length) writeFileSync(join(folder, name + '.gz'), packed);
    else if (existsSync(join(folder, name + '.gz'))) rmSync(join(folder, name + '.gz'));
  }
  return version;
}

if (import.meta.url === `file://${process.argv[1]}`) {
  const [folder, template, programVersion] = process.argv.slice(2);
  finishPage(folder, template, programVersion);
}
