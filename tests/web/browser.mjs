// Debian's headless Chromium, driven through the DevTools protocol on the
// pipe it opens with --remote-debugging-pipe: no package beyond Node.js.
import { spawn } from 'node:child_process';
import { mkdtempSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join } from 'node:path';

const TimeoutMs = 60000;

// The browser: its protocol connection, browser contexts (one profile each,
// with its own local storage) and the pages in them.
export async function launchBrowser(executable = 'chromium') {
  const profile = mkdtempSync(join(tmpdir(), 'orbshift-chromium-'));
  // Chromium's sandbox will not start as root; any other user keeps it.
  const asRoot = process.getuid?.() === 0;
  const child = spawn(executable, [
    '--headless=new', ...(asRoot ? ['--no-sandbox'] : []), '--remote-debugging-pipe',
    `--user-data-dir=${profile}`, '--no-first-run',
    '--disable-gpu', '--disable-background-networking', '--disable-component-update', '--disable-sync',
    'about:blank',
  ], { stdio: ['ignore', 'ignore', 'pipe', 'pipe', 'pipe'] });
  let log = '';
  child.stderr.on('data', (chunk) => { log = (log + chunk).slice(-4000); });
  const connection = new Connection(child.stdio[3], child.stdio[4]);
  const exited = new Promise((resolve) => child.once('exit', resolve));
  exited.then(() => connection.fail(new Error(`chromium ended: ${log}`)));
  await connection.send('Browser.getVersion');
  return {
    async newContext() {
      const { browserContextId } = await connection.send('Target.createBrowserContext');
      return {
        newPage: () => openPage(connection, browserContextId),
        close: () => connection.send('Target.disposeBrowserContext', { browserContextId }),
        // Downloads of this context's pages saved in `folder`, once this is
        // done; `next` resolves with the next one's name, as the page gave
        // it, and where it lies.
        async downloadsTo(folder) {
          const names = new Map();
          const next = new Promise((resolve) => {
            const listener = (message) => {
              const { guid, suggestedFilename, state } = message.params ?? {};
              if (message.method === 'Browser.downloadWillBegin') names.set(guid, suggestedFilename);
              if (message.method !== 'Browser.downloadProgress' || state !== 'completed') return;
              connection.listeners.delete(listener);
              resolve({ name: names.get(guid), path: join(folder, guid) });
            };
            connection.listeners.add(listener);
          });
          await connection.send('Browser.setDownloadBehavior', { behavior: 'allowAndName', browserContextId, downloadPath: folder, eventsEnabled: true });
          return { next };
        },
      };
    },
    // The browser's own profile, which (unlike a new context) may install the page.
    defaultContext() {
      return { newPage: () => openPage(connection, undefined), close: async () => {} };
    },
    async close() {
      await connection.send('Browser.close').catch(() => {});
      await Promise.race([exited, new Promise((resolve) => setTimeout(resolve, 5000))]);
      child.kill();
      rmSync(profile, { recursive: true, force: true });
    },
  };
}

// Messages are JSON texts, each ended by a NUL byte.
class Connection {
  constructor(output, input) {
    this.output = output;
    this.nextId = 1;
    this.replies = new Map();
    this.listeners = new Set();
    this.failure = null;
    let pending = '';
    input.setEncoding('utf8');
    input.on('data', (chunk) => {
      pending += chunk;
      for (let end = pending.indexOf('\0'); end >= 0; end = pending.indexOf('\0')) {
        this.receive(JSON.parse(pending.slice(0, end)));
        pending = pending.slice(end + 1);
      }
    });
  }

  receive(message) {
    if (message.id === undefined) {
      for (const listener of this.listeners) listener(message);
      return;
    }
    const reply = this.replies.get(message.id);
    this.replies.delete(message.id);
    if (message.error) reply.reject(new Error(`${reply.method}: ${message.error.message}`));
    else reply.resolve(message.result);
  }

  send(method, params = {}, sessionId = undefined) {
    if (this.failure) return Promise.reject(this.failure);
    const id = this.nextId++;
    this.output.write(JSON.stringify({ id, method, params, sessionId }) + '\0');
    return new Promise((resolve, reject) => this.replies.set(id, { method, resolve, reject }));
  }

  fail(error) {
    this.failure = error;
    for (const reply of this.replies.values()) reply.reject(error);
    this.replies.clear();
  }
}

// What a console call or an uncaught exception says, as text.
function consoleText(args) {
  return args.map((arg) => ('value' in arg ? String(arg.value) : arg.description ?? '')).join(' ');
}

// A page (tab): its console lines ('log' in `lines`, the rest and uncaught
// exceptions in `errors`), script, stylus and keyboard; `onEvent`, when
// set, sees every DevTools event of the page.
async function openPage(connection, browserContextId) {
  const { targetId } = await connection.send('Target.createTarget', { url: 'about:blank', browserContextId });
  const { sessionId } = await connection.send('Target.attachToTarget', { targetId, flatten: true });
  const send = (method, params) => connection.send(method, params, sessionId);
  const page = { lines: [], errors: [] };
  const listener = (message) => {
    if (message.sessionId !== sessionId) return;
    page.onEvent?.(message);
    if (message.method === 'Runtime.consoleAPICalled') {
      (message.params.type === 'log' ? page.lines : page.errors).push(consoleText(message.params.args));
    } else if (message.method === 'Runtime.exceptionThrown') {
      const details = message.params.exceptionDetails;
      page.errors.push(details.exception?.description ?? details.text);
    }
  };
  connection.listeners.add(listener);
  await send('Runtime.enable');
  await send('Page.enable');

  // `fn` run in the page with `arg` (JSON), its result (JSON) awaited.
  page.evaluate = async (fn, arg) => {
    const { result, exceptionDetails } = await send('Runtime.evaluate', {
      expression: `(${fn})(${JSON.stringify(arg)})`, awaitPromise: true, returnByValue: true,
    });
    if (exceptionDetails) throw new Error(exceptionDetails.exception?.description ?? exceptionDetails.text);
    return result.value;
  };
  page.waitFor = async (fn, arg, timeoutMs = TimeoutMs) => {
    for (const deadline = Date.now() + timeoutMs; ;) {
      const value = await page.evaluate(fn, arg).catch(() => undefined);  // a navigation may be under way
      if (value) return value;
      if (Date.now() > deadline) throw new Error(`timed out waiting for ${fn}`);
      await sleep(20);
    }
  };
  // Runs `fn(arg)` before every script of each document the page loads.
  page.beforeScripts = (fn, arg) =>
    send('Page.addScriptToEvaluateOnNewDocument', { source: `(${fn})(${JSON.stringify(arg)})` });
  page.goto = (url) => send('Page.navigate', { url });
  page.reload = () => send('Page.reload');
  // Any other DevTools call on this page (emulation, the network, crashing it).
  page.send = send;
  // Why the browser would not install the page (none: an empty list).
  page.installabilityErrors = async () => (await send('Page.getInstallabilityErrors')).installabilityErrors;
  // A slow link and processor: `latency` ms each request, `download` and
  // `upload` bits a second, the processor `cpu` times slower.
  page.throttle = async ({ latency, download, upload, cpu }) => {
    await send('Network.enable');
    await send('Network.emulateNetworkConditions', {
      offline: false, latency, downloadThroughput: download / 8, uploadThroughput: upload / 8,
    });
    await send('Emulation.setCPUThrottlingRate', { rate: cpu });
  };
  // Loads that skip the page's service worker, as if it were not there.
  page.bypassServiceWorker = async () => {
    await send('Network.enable');
    await send('Network.setBypassServiceWorker', { bypass: true });
  };
  page.click = async (x, y) => {
    for (const type of ['mousePressed', 'mouseReleased']) {
      await send('Input.dispatchMouseEvent', { type, x, y, button: 'left', buttons: type === 'mousePressed' ? 1 : 0, clickCount: 1 });
    }
  };
  // A finger's tap, as on a phone's touch screen.
  page.touch = async (x, y) => {
    await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [{ x, y }] });
    await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // A finger put down at `from`, moved in `steps` to `to` and lifted.
  page.drag = async (from, to, steps = 10) => {
    await send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [from] });
    for (let step = 1; step <= steps; step++) {
      const at = { x: from.x + (to.x - from.x) * step / steps, y: from.y + (to.y - from.y) * step / steps };
      await send('Input.dispatchTouchEvent', { type: 'touchMove', touchPoints: [at] });
    }
    await send('Input.dispatchTouchEvent', { type: 'touchEnd', touchPoints: [] });
  };
  // The screen of a phone: `width` x `height` CSS pixels, `ratio` device pixels to one.
  page.emulatePhone = async (width, height, ratio) => {
    await send('Emulation.setDeviceMetricsOverride', { width, height, deviceScaleFactor: ratio, mobile: true });
    await send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 1 });
  };
  // Letters, digits and spaces, each pressed and released as on a keyboard.
  page.type = async (text) => {
    for (const character of text) {
      const upper = character.toUpperCase();
      const code = character === ' ' ? 'Space' : /[0-9]/.test(character) ? `Digit${character}` : `Key${upper}`;
      const key = { key: character, code, windowsVirtualKeyCode: upper.charCodeAt(0) };
      await send('Input.dispatchKeyEvent', { type: 'keyDown', text: character, ...key });
      await send('Input.dispatchKeyEvent', { type: 'keyUp', ...key });
    }
  };
  // A key that types nothing (Tab, Enter, Escape, an arrow), pressed and released.
  page.press = async (key, windowsVirtualKeyCode, modifiers = 0) => {
    const pressed = { key, code: key, windowsVirtualKeyCode, modifiers };
    await send('Input.dispatchKeyEvent', { type: 'rawKeyDown', ...pressed });
    await send('Input.dispatchKeyEvent', { type: 'keyUp', ...pressed });
  };
  // Text as an on-screen keyboard or an input method types it: no key events.
  page.insertText = (text) => send('Input.insertText', { text });
  // An input method's text being composed, replaced by each call; insertText commits it.
  page.compose = (text) => send('Input.imeSetComposition', { text, selectionStart: text.length, selectionEnd: text.length });
  page.close = async () => {
    connection.listeners.delete(listener);
    await connection.send('Target.closeTarget', { targetId });
  };
  return page;
}

export function sleep(milliseconds) {
  return new Promise((resolve) => setTimeout(resolve, milliseconds));
}
