// The browser version against the native program, in Debian's chromium
// (headless, driven by playwright-core; no browser is downloaded):
//   node web/test/browser_test.mjs SITE_DIR NATIVE_VISTARO [--screenshot FILE]
// Each screen the page shows must be the native --snapshot picture of the
// same run (pixels, palette, size and pHYs identical, both PNGs decoded
// here); the output text and exit status must match the native run's.
import { execFileSync, spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, readdirSync, rmSync, writeFileSync, copyFileSync, mkdirSync, existsSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { join, resolve, dirname } from 'node:path';
import { inflateSync } from 'node:zlib';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

const [siteArg, nativeArg, ...rest] = process.argv.slice(2);
if (!siteArg || !nativeArg) {
  console.error('usage: browser_test.mjs SITE_DIR NATIVE_VISTARO [--screenshot FILE]');
  process.exit(2);
}
const site = resolve(siteArg);
const native = resolve(nativeArg);
const screenshotAt = rest[0] === '--screenshot' ? resolve(rest[1]) : null;
const samples = resolve(dirname(fileURLToPath(import.meta.url)), '../../samples');
const work = mkdtempSync(join(tmpdir(), 'vistaro-browser-test-'));

let failures = 0;
function check(ok, what) {
  console.log(`${ok ? 'ok  ' : 'FAIL'} ${what}`);
  if (!ok) failures += 1;
}

// --- PNG decoding (node's zlib), for comparing pictures -------------------------
function decodePng(bytes) {
  const b = Buffer.from(bytes);
  if (b.subarray(0, 8).toString('binary') !== '\x89PNG\r\n\x1a\n') throw new Error('not a PNG');
  let at = 8, header = null, palette = null, phys = null;
  const data = [];
  while (at < b.length) {
    const length = b.readUInt32BE(at);
    const type = b.subarray(at + 4, at + 8).toString('ascii');
    const body = b.subarray(at + 8, at + 8 + length);
    if (type === 'IHDR') {
      header = { width: body.readUInt32BE(0), height: body.readUInt32BE(4), depth: body[8], colour: body[9], interlace: body[12] };
    } else if (type === 'PLTE') palette = Buffer.from(body);
    else if (type === 'pHYs') phys = [body.readUInt32BE(0), body.readUInt32BE(4), body[8]];
    else if (type === 'IDAT') data.push(body);
    at += 12 + length;
  }
  if (!header || header.depth !== 8 || header.colour !== 3 || header.interlace !== 0) throw new Error('not 8-bit paletted');
  const raw = inflateSync(Buffer.concat(data));
  const { width, height } = header;
  const pixels = Buffer.alloc(width * height);
  let previous = Buffer.alloc(width);
  for (let y = 0; y < height; ++y) {
    const filter = raw[y * (width + 1)];
    const row = Buffer.from(raw.subarray(y * (width + 1) + 1, (y + 1) * (width + 1)));
    for (let x = 0; x < width; ++x) {
      const left = x > 0 ? row[x - 1] : 0, up = previous[x], corner = x > 0 ? previous[x - 1] : 0;
      let add = 0;
      if (filter === 1) add = left;
      else if (filter === 2) add = up;
      else if (filter === 3) add = (left + up) >> 1;
      else if (filter === 4) {
        const p = left + up - corner, pa = Math.abs(p - left), pb = Math.abs(p - up), pc = Math.abs(p - corner);
        add = pa <= pb && pa <= pc ? left : pb <= pc ? up : corner;
      }
      row[x] = (row[x] + add) & 0xff;
    }
    row.copy(pixels, y * width);
    previous = row;
  }
  return { width, height, palette, phys, pixels };
}

function samePicture(pageBytes, nativeFile, what) {
  if (!pageBytes) return check(false, `${what}: the page has a picture to save`);
  const a = decodePng(pageBytes), b = decodePng(readFileSync(nativeFile));
  const differences = [];
  if (a.width !== b.width || a.height !== b.height) differences.push(`size ${a.width}x${a.height}, native ${b.width}x${b.height}`);
  else if (!a.pixels.equals(b.pixels)) differences.push('pixels');
  if (!a.palette.equals(b.palette)) differences.push('palette');
  if (JSON.stringify(a.phys) !== JSON.stringify(b.phys)) differences.push(`pHYs ${a.phys}, native ${b.phys}`);
  check(differences.length === 0, `${what}: ${a.width}x${a.height}, pHYs ${a.phys}, is the native snapshot` +
    (differences.length ? ` (differs: ${differences.join('; ')})` : ''));
}

// The picture drawn on the page's canvas (scaled by whole numbers, without
// smoothing) against the native snapshot, pixel for pixel through its palette.
async function sameCanvas(page, nativeFile, what) {
  // Drawn at the page's next frame: two frames on, it has been.
  const drawn = await page.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(() => {
    const canvas = document.getElementById('screen');
    const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
    let text = '';
    for (let i = 0; i < data.length; i += 0x8000) text += String.fromCharCode.apply(null, data.subarray(i, i + 0x8000));
    done({ width: canvas.width, height: canvas.height, rgba: btoa(text) });
  }))));
  const b = decodePng(readFileSync(nativeFile));
  const rgba = Buffer.from(drawn.rgba, 'base64');
  const fx = drawn.width / b.width, fy = drawn.height / b.height;
  let wrong = -1;
  if (Number.isInteger(fx) && Number.isInteger(fy) && fx >= 1 && fy >= 1) {
    for (let i = 0; wrong < 0 && i < drawn.width * drawn.height; ++i) {
      const x = Math.floor((i % drawn.width) / fx), y = Math.floor(Math.floor(i / drawn.width) / fy);
      const c = b.pixels[y * b.width + x] * 3;
      if (rgba[4 * i] !== b.palette[c] || rgba[4 * i + 1] !== b.palette[c + 1] || rgba[4 * i + 2] !== b.palette[c + 2] ||
          rgba[4 * i + 3] !== 255) wrong = i;
    }
  }
  check(wrong < 0 && Number.isInteger(fx) && Number.isInteger(fy), `${what}: the canvas (${drawn.width}x${drawn.height}) shows the native snapshot` +
    (wrong >= 0 ? ` (differs at ${wrong % drawn.width},${Math.floor(wrong / drawn.width)})` : ''));
}

// --- the native runs -------------------------------------------------------------------
// Runs the native program in `folder` on `args`; its snapshots go to a fresh folder,
// which the program makes only with the first picture it saves.
function nativeRun(name, folder, args) {
  const shots = join(work, `native-${name}`);
  const result = spawnSync(native, ['--display=none', `--snapshot=${shots}`, ...args], { cwd: folder, input: '' });
  const pictures = (existsSync(shots) ? readdirSync(shots) : []).filter((f) => f.endsWith('.png')).sort().map((f) => join(shots, f));
  return { text: result.stdout.toString('latin1'), status: result.status, pictures };
}
function folderOf(name, files) {
  const folder = join(work, name);
  mkdirSync(folder);
  for (const [fileName, bytes] of Object.entries(files)) writeFileSync(join(folder, fileName), bytes);
  return folder;
}

const sampleNames = readdirSync(samples).filter((f) => f.toLowerCase().endsWith('.gif')).sort();
const sampleFolder = join(work, 'samples');
mkdirSync(sampleFolder);
for (const f of sampleNames) copyFileSync(join(samples, f), join(sampleFolder, f));
const nativeSamples = nativeRun('samples', sampleFolder, ['*.GIF']);
// A GIF that ends inside its logical screen descriptor.
const broken = Buffer.from('GIF89a\x10\x00', 'latin1');
const nativeBroken = nativeRun('broken', folderOf('broken', { 'BROKEN.GIF': broken }), ['BROKEN.GIF']);
const dropped = sampleNames[sampleNames.length - 1];
const nativeDropped = nativeRun('dropped', folderOf('dropped', { [dropped]: readFileSync(join(samples, dropped)) }), ['*.GIF']);

// --- the browser ----------------------------------------------------------------------------
function findChromium() {
  for (const name of ['chromium', 'chromium-browser']) {
    try {
      return execFileSync('sh', ['-c', `command -v ${name}`]).toString().trim();
    } catch { /* next */ }
  }
  throw new Error('chromium is not on PATH (tools/setup.sh web installs it)');
}
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const server = await serve(site, 0);
const url = `http://127.0.0.1:${server.address().port}/`;
const browser = await chromium.launch({ executablePath: findChromium(), args, headless: true });
const errors = [];
const wait = { timeout: 60000 };

// Every response of the site that failed, but for those a test asks for.
const badResponses = [];
const expectedMissing = new Set();
// A page in a context of its own. The offline copy (the service worker) is
// kept out but where a test asks for it: installing it fetches the whole site.
async function openPage(query = '', options = {}, at = url) {
  const page = await browser.newPage({ viewport: { width: 1000, height: 860 }, serviceWorkers: 'block', ...options });
  page.on('pageerror', (e) => errors.push(String(e)));
  page.on('response', (r) => {
    if (r.status() >= 400 && !expectedMissing.has(new URL(r.url()).pathname)) badResponses.push(`${r.status()} ${r.url()}`);
  });
  await page.goto(at + query);
  return page;
}
// The page's screen as PNG bytes, carried as base64 (a large screen as an
// array of numbers takes seconds to cross).
const pngInPage = () => {
  const png = vistaro.screenPng();
  if (!png) return null;
  let text = '';
  for (let i = 0; i < png.length; i += 0x8000) text += String.fromCharCode.apply(null, png.subarray(i, i + 0x8000));
  return btoa(text);
};
const fromBase64 = (text) => (text === null ? null : Buffer.from(text, 'base64'));
const screenPng = async (page) => fromBase64(await page.evaluate(pngInPage));
const waitForPause = (page, n) => page.waitForFunction((k) => vistaro.pauses >= k || vistaro.status !== null, n, wait);
const waitForEnd = (page) => page.waitForFunction(() => vistaro.status !== null, null, wait);
const state = (page) => page.evaluate(() => ({ status: vistaro.status, text: vistaro.text, pauses: vistaro.pauses }));

try {
  // ?samples: every picture as the native snapshots show it, Enter through all.
  {
    const page = await openPage('?samples');
    check(nativeSamples.pictures.length === sampleNames.length, `the native run saved ${nativeSamples.pictures.length} pictures of ${sampleNames.length} samples`);
    for (let i = 0; i < nativeSamples.pictures.length; ++i) {
      await waitForPause(page, i + 1);
      const now = await state(page);
      check(now.status === null && now.pauses === i + 1, `picture ${i + 1} waits for Enter`);
      samePicture(await screenPng(page), nativeSamples.pictures[i], `picture ${i + 1} (${sampleNames[i]})`);
      await sameCanvas(page, nativeSamples.pictures[i], `picture ${i + 1} (${sampleNames[i]})`);
      if (i === 0 && screenshotAt) await page.screenshot({ path: screenshotAt });
      await page.evaluate(() => vistaro.pressEnter());
    }
    await waitForEnd(page);
    const end = await state(page);
    check(end.status === 0 && nativeSamples.status === 0, `status ${end.status} after the last picture (native ${nativeSamples.status})`);
    check(end.text === nativeSamples.text, 'the output text is the native output');
    check((await page.textContent('#status')).includes('Exit status 0'), 'the page shows the exit status');
    const tones = await page.evaluate(() => vistaro.tones);
    check(tones.length === sampleNames.length && tones.every((t) => t.hz > 0 && t.ms > 0),
      `a beep through Web Audio before each wait for Enter: ${JSON.stringify(tones)}`);
    await page.close();
  }

  // Stop while a picture waits, and during the rolling demo's timed wait.
  for (const rolling of [false, true]) {
    const page = await openPage();
    const names = sampleNames;
    await page.evaluate(async ({ list, rolling }) => {
      document.getElementById('rolling').checked = rolling;
      const files = [];
      for (const name of list) files.push({ path: name, bytes: new Uint8Array(await (await fetch(`samples/${name}`)).arrayBuffer()) });
      vistaro.runFiles(files, '*.GIF');
    }, { list: names, rolling });
    if (rolling) {
      // The demo moves on by itself; a key is never waited for.
      await page.waitForFunction(() => vistaro.screenPng() !== null && vistaro.waiting === 'time', null, wait);
      check((await state(page)).pauses === 0, 'the rolling demo waits for time, not for a key');
    } else {
      await waitForPause(page, 1);
    }
    await page.click('#stop');
    await waitForEnd(page);
    const end = await state(page);
    const what = rolling ? 'during the rolling demo' : 'at a picture';
    check(end.status === 0, `a stop ${what} ends with status ${end.status}`);
    check(end.text.includes('**** User Break! ****'), `a stop ${what} prints the user-break message`);
    await page.close();
  }

  // A broken GIF: its message and status 1, as natively.
  {
    const page = await openPage();
    await page.evaluate((bytes) => vistaro.runFiles([{ path: 'BROKEN.GIF', bytes }], 'BROKEN.GIF'), Array.from(broken));
    await waitForEnd(page);
    const end = await state(page);
    check(end.status === 1 && nativeBroken.status === 1, `a broken GIF ends with status ${end.status} (native ${nativeBroken.status})`);
    check(end.text === nativeBroken.text && end.text.includes('Unexpected end of file'), `a broken GIF gives the native message: ${JSON.stringify(end.text.split('\n').filter((l) => l).pop())}`);
    await page.close();
  }

  // The host failing under the program (a folder of the in-memory file system
  // that may be passed through but not read; no file descriptor left): the
  // message and status 1, as natively, and the page is not left running.
  const banner = nativeBroken.text.split('\n').slice(0, 3).join('\n') + '\n';
  const hostFailures = [
    { kind: 'unreadable', filespec: 'LOCKED\\*.GIF', message: 'vistaro: cannot read the folder /pictures/LOCKED: Permission denied' },
    { kind: 'descriptors', filespec: '*.GIF', message: 'vistaro: cannot read the folder /pictures: No file descriptors available' },
  ];
  for (const { kind, filespec, message } of hostFailures) {
    const page = await openPage();
    await page.evaluate(({ kind, filespec, bytes }) => {
      window.heldOpen = 0;
      const prepare = kind === 'unreadable'
        ? (FS, folder) => FS.chmod(`${folder}/LOCKED`, 0o311)
        : (FS, folder) => {
          for (;;) {
            try {
              FS.open(`${folder}/A.GIF`, 'r');
            } catch (e) {
              if (typeof e.errno !== 'number') throw e;  // the file system's own error: none left
              break;
            }
            window.heldOpen += 1;
          }
        };
      const path = kind === 'unreadable' ? 'LOCKED/A.GIF' : 'A.GIF';
      vistaro.runFiles([{ path, bytes }], filespec, prepare);
    }, { kind, filespec, bytes: Array.from(readFileSync(join(samples, dropped))) });
    await waitForEnd(page);
    const end = await state(page);
    if (kind === 'descriptors') check(await page.evaluate(() => window.heldOpen) > 0, 'every file descriptor was taken before the run');
    check(end.status === 1, `a host failure (${kind}) ends with status ${end.status}`);
    check(end.text === banner + message + '\n', `a host failure (${kind}) gives its message after the banner: ${JSON.stringify(end.text)}`);
    check((await page.textContent('#status')).includes('Exit status 1'), `the page shows exit status 1 after a host failure (${kind})`);
    await page.close();
  }

  // Memory running out under the program (operator new or calloc finds
  // none, or there is no room to save the stack at a wait): the message and
  // status 1, as natively, wherever the run was, and the page is not left
  // running. Before the run the page takes all of the module's memory but a
  // reserve. Between no reserve at all (the first allocation fails) and one
  // the run fits in, halving finds, to 4 KB, the smallest reserve the run
  // fits in; the half megabyte below it, where the run's last allocations
  // and its wait for Enter run out, is tried every 16 KB. Every run either
  // runs as natively or ends with the native output up to then and the
  // message; the largest reserve short of enough gets as far as the
  // program's output.
  {
    const message = 'vistaro: out of memory\n';
    const bytes = Array.from(readFileSync(join(samples, dropped)));
    const runWithMemoryLeft = async (reserve) => {
      const page = await openPage();
      await page.evaluate(({ reserve, bytes }) => {
        window.taken = 0;
        vistaro.runFiles([{ path: 'A.GIF', bytes }], '*.GIF', (FS, folder, module) => {
          const kept = reserve > 0 ? module._malloc(reserve) : 0;
          for (let size = 1 << 30; size >= 8;) {
            if (module._malloc(size)) window.taken += size;
            else size >>>= 1;
          }
          if (kept) module._free(kept);
        });
      }, { reserve, bytes });
      await waitForPause(page, 1);
      const waited = (await state(page)).pauses > 0;
      if ((await state(page)).status === null) await page.evaluate(() => vistaro.pressEnter());
      await waitForEnd(page);
      const end = await state(page);
      const taken = await page.evaluate(() => window.taken);
      const shown = await page.textContent('#status');
      await page.close();
      const ranOut = end.status === 1 && end.text.endsWith(message) && shown.includes('Exit status 1') &&
        nativeDropped.text.startsWith(end.text.slice(0, -message.length));
      const likeNative = end.status === 0 && end.text === nativeDropped.text;
      const how = ranOut ? `ran out after ${end.text.length - message.length} bytes of output`
        : likeNative ? 'ran as natively' : `status ${end.status}, ${JSON.stringify(end.text)}, "${shown}"`;
      check(taken > 0 && (ranOut || likeNative), `with ${reserve} bytes of memory left (${taken} taken): ${how}` +
        (waited ? ', waited for Enter' : ''));
      return { ranOut, likeNative, waited, text: end.text };
    };
    // The smallest reserve up to `most` (to 4 KB) for which `enough(run)`
    // holds, and the run of the largest one short of it.
    const smallestReserve = async (most, enough) => {
      let short = 0, fits = most, last = null;
      while (fits - short > 4096) {
        const middle = Math.floor((short + fits) / 2 / 4096) * 4096;
        const run = await runWithMemoryLeft(middle);
        if (enough(run)) fits = middle;
        else [short, last] = [middle, run];
      }
      return { short, fits, last };
    };
    const none = await runWithMemoryLeft(0);
    check(none.ranOut && none.text === message, `no memory at all gives only the message: ${JSON.stringify(none.text)}`);
    const most = 64 << 20;
    check((await runWithMemoryLeft(most)).likeNative, `${most} bytes left are enough for the run`);
    const { short, fits, last } = await smallestReserve(most, (run) => run.likeNative);
    check(last !== null && last.ranOut && last.text.length > message.length,
      `${short} bytes left (${fits} suffice) run out after the program's output: ${JSON.stringify(last && last.text)}`);
    for (let reserve = short - (16 << 10); reserve > short - (512 << 10) && reserve > 0; reserve -= 16 << 10) {
      await runWithMemoryLeft(reserve);
    }
  }

  // A file dropped on the screen becomes the drive and is shown.
  {
    const page = await openPage();
    await page.evaluate(async (name) => {
      const bytes = await (await fetch(`samples/${name}`)).arrayBuffer();
      const transfer = new DataTransfer();
      transfer.items.add(new File([bytes], name, { type: 'image/gif' }));
      document.getElementById('stage').dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    }, dropped);
    await waitForPause(page, 1);
    samePicture(await screenPng(page), nativeDropped.pictures[0], `the dropped ${dropped}`);
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    check((await state(page)).status === 0, 'Enter on the keyboard moves on, and the run ends with status 0');
    await page.close();
  }
  // --- the page as people use it ------------------------------------------------------
  const sampleBytes = (name) => readFileSync(join(samples, name));
  const [first, second, third, fourth, fifth] = sampleNames;
  const statusText = (page) => page.textContent('#status');
  const stateText = (page) => page.textContent('#state');
  // Enter at each of `count` pictures; each must be `pictures[i]`.
  const showsPictures = async (page, pictures, what) => {
    for (let i = 0; i < pictures.length; ++i) {
      await waitForPause(page, i + 1);
      samePicture(await screenPng(page), pictures[i], `${what}, picture ${i + 1}`);
      await page.keyboard.press('Enter');
    }
    await waitForEnd(page);
  };
  // The accessibility tree as chromium gives it to screen readers: [{ role, name }].
  const accessibleNodes = async (page) => {
    const cdp = await page.context().newCDPSession(page);
    const { nodes } = await cdp.send('Accessibility.getFullAXTree');
    await cdp.detach();
    return nodes.filter((n) => !n.ignored).map((n) => ({ role: n.role && n.role.value, name: n.name && n.name.value }));
  };
  const hasNode = (nodes, role, name) => nodes.some((n) => n.role === role && n.name === name);

  // vistaro.wasm fails to load twice (a network blip), then loads: each
  // failure is said, and each Run tries again.
  {
    const page = await openPage('', {}, 'about:blank');
    let requests = 0;
    await page.route('**/vistaro.wasm', (route) => (++requests <= 2 ? route.abort('failed') : route.continue()));
    await page.goto(url);
    await page.click('#samples');
    await waitForEnd(page);
    const said = await statusText(page);
    check(said.includes('could not be loaded') && said.includes('Run tries again') && (await state(page)).status === -1,
      `a failed load is said: "${said}", status ${(await state(page)).status}`);
    await page.click('#run');
    await page.waitForFunction(() => vistaro.status === -1, null, wait);
    check(requests === 2, `the second Run asked for vistaro.wasm again (${requests} requests)`);
    await page.click('#run');
    await waitForPause(page, 1);
    samePicture(await screenPng(page), nativeSamples.pictures[0], `the third Run after two failed loads (${first})`);
    check((await statusText(page)) === `1 of ${sampleNames.length}: ${first}`, `the status line names the picture: "${await statusText(page)}"`);
    await page.close();
  }
  // Opened from file://: the page says how to serve its folder, at once and at Run.
  {
    const page = await openPage('', {}, pathToFileURL(join(site, 'index.html')).href);
    const atOnce = await statusText(page);
    await page.click('#run');
    await page.waitForFunction(() => vistaro.status === -1, null, wait);
    const atRun = await statusText(page);
    check(atOnce.includes('python3 -m http.server') && atRun === atOnce, `from file:// the page says how to serve it: "${atRun}"`);
    await page.close();
  }

  // Two folders (one with a folder inside) and a loose file, dropped through
  // chromium's own drag and drop: every GIF at the drive's root, the second
  // A.GIF under its folder's name, each shown by the default *.GIF.
  const dropFolder = join(work, 'drop');
  mkdirSync(join(dropFolder, 'ONE', 'NESTED'), { recursive: true });
  mkdirSync(join(dropFolder, 'TWO'));
  const dropLayout = { 'ONE/A.GIF': first, 'ONE/NESTED/C.GIF': second, 'TWO/A.GIF': third, 'TWO/D.GIF': fourth, 'E.GIF': fifth };
  for (const [path, sample] of Object.entries(dropLayout)) writeFileSync(join(dropFolder, path), sampleBytes(sample));
  const atRootExpected = { 'A.GIF': first, 'C.GIF': second, 'TWO_A.GIF': third, 'D.GIF': fourth, 'E.GIF': fifth };
  const nativeAtRoot = nativeRun('at-root', folderOf('at-root', Object.fromEntries(
    Object.entries(atRootExpected).map(([name, sample]) => [name, sampleBytes(sample)]))), ['*.GIF']);
  {
    const page = await openPage();
    const cdp = await page.context().newCDPSession(page);
    const box = await page.locator('#stage').boundingBox();
    const at = { x: box.x + box.width / 2, y: box.y + box.height / 2 };
    const data = { items: [], files: ['ONE', 'TWO', 'E.GIF'].map((f) => join(dropFolder, f)), dragOperationsMask: 1 };
    for (const type of ['dragEnter', 'dragOver', 'drop']) await cdp.send('Input.dispatchDragEvent', { type, ...at, data });
    await waitForPause(page, 1);
    const drive = await stateText(page);
    check(Object.keys(atRootExpected).every((name) => drive.includes(name)) && drive.includes('holds 5 files'),
      `the page says what the drive holds: "${drive}"`);
    check(nativeAtRoot.pictures.length === 5, `natively the five files at one root are ${nativeAtRoot.pictures.length} pictures`);
    await showsPictures(page, nativeAtRoot.pictures, 'two folders and a file dropped');
    check((await state(page)).status === 0 && (await state(page)).pauses === 5, `every dropped GIF is shown (${(await state(page)).pauses})`);
    await page.close();
  }
  // The folder button, given the folder with a folder inside: both files shown.
  {
    const page = await openPage();
    await page.setInputFiles('#pick-folder', join(dropFolder, 'ONE'));
    const nativeOne = nativeRun('one', folderOf('one', { 'A.GIF': sampleBytes(first), 'C.GIF': sampleBytes(second) }), ['*.GIF']);
    await showsPictures(page, nativeOne.pictures, 'a chosen folder with a folder inside');
    check((await state(page)).pauses === 2 && (await stateText(page)).includes('holds 2 files: A.GIF, C.GIF'),
      `both files of the chosen folder are shown: "${await stateText(page)}"`);
    await page.close();
  }

  // From the keyboard alone: every control in the tab order, the file
  // buttons as buttons, the picture named after its file, Enter and Space on
  // a control doing what the control does.
  {
    const page = await openPage();
    // Listened for from the start: chromium hands file choosers to the test
    // only once it is told to, which takes a moment.
    const chooserOpened = new Promise((resolve) => page.once('filechooser', resolve));
    const nodes = await accessibleNodes(page);
    for (const name of ['Files…', 'Folder…', 'Samples', 'Run', 'Full screen', 'Save screen as PNG', 'Enter ⏎', 'Stop (Ctrl-C)']) {
      check(hasNode(nodes, 'button', name), `the accessibility tree has a button "${name}"`);
    }
    check(hasNode(nodes, 'image', 'No picture') || hasNode(nodes, 'img', 'No picture'), 'the empty screen is an image named "No picture"');
    const order = [];
    for (let i = 0; i < 20; ++i) {
      await page.keyboard.press('Tab');
      order.push(await page.evaluate(() => document.activeElement.id));
    }
    const controls = ['screen', 'pick-files', 'pick-folder', 'samples', 'filespec', 'rolling', 'run', 'fullscreen', 'output'];
    check(controls.every((id) => order.includes(id)), `Tab reaches every control: ${[...new Set(order)].join(', ')}`);
    // Files… from the keyboard: A.GIF, a broken B.GIF, C.GIF.
    await page.focus('#samples');
    await page.keyboard.press('Shift+Tab');
    await page.keyboard.press('Shift+Tab');
    check(await page.evaluate(() => document.activeElement.id) === 'pick-files', 'Shift+Tab goes back to Files…');
    await page.keyboard.press('Space');
    const chooser = await Promise.race([chooserOpened, new Promise((resolve) => setTimeout(resolve, wait.timeout, null))]);
    check(chooser !== null, 'Space on Files… opens the file chooser');
    if (!chooser) throw new Error('no file chooser');
    await chooser.setFiles([
      { name: 'A.GIF', mimeType: 'image/gif', buffer: sampleBytes(first) },
      { name: 'B.GIF', mimeType: 'image/gif', buffer: broken },
      { name: 'C.GIF', mimeType: 'image/gif', buffer: sampleBytes(second) },
    ]);
    await waitForPause(page, 1);
    const named = await accessibleNodes(page);
    check(hasNode(named, 'image', 'A.GIF') || hasNode(named, 'img', 'A.GIF'), 'the picture is an image named after its file, A.GIF');
    check((await statusText(page)) === '1 of 3: A.GIF', `the status line says which file is shown: "${await statusText(page)}"`);
    check(!(await page.isDisabled('#save')) && (await page.isHidden('#drop-hint')), 'at a picture it can be saved, and no drop hint covers it');
    // Tab to the Enter button and press Enter on it: the program moves on (to the broken B.GIF).
    await page.focus('#enter');
    await page.keyboard.press('Enter');
    await waitForEnd(page);
    const end = await statusText(page);
    check((await state(page)).status === 1 && end === 'Exit status 1 at 2 of 3: B.GIF', `the status line names the file that failed: "${end}"`);
    check((await page.isDisabled('#save')) && (await page.isVisible('#drop-hint')),
      'in text mode after the run there is nothing to save, and the drop hint is back');
    // Stop from the keyboard while a picture waits.
    await page.focus('#run');
    await page.keyboard.press('Enter');
    await waitForPause(page, 1);
    await page.focus('#stop');
    await page.keyboard.press('Space');
    await waitForEnd(page);
    check((await state(page)).text.includes('**** User Break! ****') && (await state(page)).pauses === 1,
      'Space on the Stop button is the user break');
    await page.close();
  }

  // Run with nothing chosen: the native run of an empty folder, and the
  // page keeps saying that the drive is empty.
  {
    const nativeEmpty = nativeRun('empty', folderOf('empty', {}), ['*.GIF']);
    const page = await openPage();
    await page.click('#run');
    await waitForEnd(page);
    const end = await state(page);
    check(end.status === nativeEmpty.status && end.text === nativeEmpty.text, `Run on an empty drive is the native run (status ${end.status})`);
    check((await stateText(page)).includes('Drive D: is empty'), `the page still says the drive is empty: "${await stateText(page)}"`);
    check(await page.isVisible('#drop-hint'), 'the drop hint stays after a run');
    await page.close();
  }

  // ?url= opens a GIF of the site, and the address keeps what the page
  // shows, so that it can be opened again or shared.
  {
    const page = await openPage(`?url=samples/${encodeURIComponent(fifth)}`);
    await waitForPause(page, 1);
    samePicture(await screenPng(page), nativeDropped.pictures[0], `?url=samples/${fifth}`);
    check((await stateText(page)).includes(`holds 1 file: ${fifth}`), `?url= names the file: "${await stateText(page)}"`);
    await page.close();
    expectedMissing.add('/samples/NOT-THERE.GIF');
    const missing = await openPage('?url=samples/NOT-THERE.GIF');
    await missing.waitForFunction(() => vistaro.status === -1, null, wait);
    const said = await statusText(missing);
    check(said.includes('NOT-THERE.GIF could not be fetched: 404'), `a missing ?url= is said: "${said}"`);
    await missing.close();
  }
  {
    const page = await openPage();
    await page.click('#samples');
    await waitForPause(page, 1);
    check(await page.evaluate(() => location.search) === '?samples', `after Samples the address is ${await page.evaluate(() => location.search)}`);
    await page.fill('#filespec', 'T*.GIF');
    await page.check('#rolling');
    const address = await page.evaluate(() => location.href);
    check(address.endsWith('?samples&filespec=T*.GIF&rolling=1'), `the address keeps the FILESPEC and the rolling demo: ${address}`);
    await page.close();
    const tFiles = sampleNames.filter((n) => /^t/i.test(n));
    const nativeT = nativeRun('t', sampleFolder, ['T*.GIF']);
    const again = await openPage('', {}, address);
    // The first picture's ten seconds of the rolling demo: the screen and the status line together.
    await again.waitForFunction(() => vistaro.screenPng() !== null && vistaro.waiting === 'time', null, wait);
    const shown = await again.evaluate(() => ({
      spec: document.getElementById('filespec').value, rolling: document.getElementById('rolling').checked,
      status: document.getElementById('status').textContent }));
    samePicture(await screenPng(again), nativeT.pictures[0], `the shared address shows ${tFiles[0]}`);
    check(shown.spec === 'T*.GIF' && shown.rolling, `the shared address sets FILESPEC and rolling: ${shown.spec}, ${shown.rolling}`);
    check(shown.status === `1 of ${tFiles.length}: ${tFiles[0]}`, `and counts the files it names: "${shown.status}"`);
    await again.close();
  }

  // Paste: an address with Ctrl+V, and a file from the clipboard.
  {
    const page = await openPage('', { permissions: ['clipboard-read', 'clipboard-write'] });
    await page.evaluate((address) => navigator.clipboard.writeText(address), `${url}samples/${fifth}`);
    await page.focus('#screen');
    await page.keyboard.press('Control+V');
    await waitForPause(page, 1);
    samePicture(await screenPng(page), nativeDropped.pictures[0], `a pasted address of ${fifth}`);
    await page.evaluate((bytes) => {
      const transfer = new DataTransfer();
      transfer.items.add(new File([new Uint8Array(bytes)], 'image', { type: 'image/gif' }));
      document.getElementById('screen').dispatchEvent(new ClipboardEvent('paste', { clipboardData: transfer, bubbles: true, cancelable: true }));
    }, Array.from(sampleBytes(fifth)));
    await page.waitForFunction(() => vistaro.pauses >= 1 && document.getElementById('state').textContent.includes('image.GIF'), null, wait);
    samePicture(await screenPng(page), nativeDropped.pictures[0], 'a pasted file named image, as image.GIF');
    await page.close();
  }

  // Full screen, and a click on the picture as Enter.
  {
    const page = await openPage('?samples');
    await waitForPause(page, 1);
    await page.click('#fullscreen');
    await page.waitForFunction(() => document.fullscreenElement !== null, null, wait);
    check(await page.evaluate(() => document.fullscreenElement.id) === 'stage', 'Full screen puts the picture alone on the screen');
    const stageBox = await page.locator('#stage').boundingBox();
    const box = await page.locator('#screen').boundingBox();
    const viewport = page.viewportSize();
    // Whole multiples first, as in the window: a 320x240 mode is 960x720 in 1000x860.
    check(stageBox.width === viewport.width && stageBox.height === viewport.height &&
      Math.abs(box.x + box.width / 2 - viewport.width / 2) <= 1 && Math.abs(box.y + box.height / 2 - viewport.height / 2) <= 1 &&
      (viewport.width - box.width < box.width / 3 || viewport.height - box.height < box.height / 3),
      `in full screen the picture, centred, takes the screen (${box.width}x${box.height} in ${viewport.width}x${viewport.height})`);
    if (screenshotAt) await page.screenshot({ path: screenshotAt.replace(/\.png$/, '-full.png') });
    await page.click('#screen');
    await waitForPause(page, 2);
    samePicture(await screenPng(page), nativeSamples.pictures[1], 'a click on the picture moves on, as Enter');
    await page.close();
  }

  // On a phone (390x844, touch): the Enter button in sight, a tap on the
  // picture as Enter, a tap on the button as Enter.
  {
    const page = await openPage('?samples', { viewport: { width: 390, height: 844 }, hasTouch: true, isMobile: true });
    await waitForPause(page, 1);
    const box = await page.locator('#enter').boundingBox();
    check(box && box.y >= 0 && box.y + box.height <= 844 && box.x + box.width <= 390, `on a phone the Enter button is in sight: ${JSON.stringify(box)}`);
    const picture = await page.locator('#screen').boundingBox();
    check(picture.width <= 390 && picture.width >= 300, `on a phone the picture fits the width (${picture.width}x${picture.height})`);
    if (screenshotAt) await page.screenshot({ path: screenshotAt.replace(/\.png$/, '-phone.png') });
    await page.tap('#screen');
    await waitForPause(page, 2);
    await page.tap('#enter');
    await waitForPause(page, 3);
    samePicture(await screenPng(page), nativeSamples.pictures[2], 'two taps on a phone move on twice');
    await page.close();
  }

  // The icon, the manifest and the offline copy: the page installs, and
  // opens and runs with its server gone.
  {
    const offlineServer = await serve(site, 0);
    const offlineUrl = `http://127.0.0.1:${offlineServer.address().port}/`;
    const page = await openPage('', { serviceWorkers: 'allow' }, offlineUrl);
    const icon = await page.evaluate(async () => {
      const link = document.querySelector('link[rel=icon]');
      const response = await fetch(link.href);
      return { ok: response.ok, type: response.headers.get('content-type'), text: (await response.text()).slice(0, 4) };
    });
    check(icon.ok && icon.type === 'image/svg+xml' && icon.text === '<svg', `the page has an icon: ${JSON.stringify(icon)}`);
    await page.evaluate(async () => {
      await navigator.serviceWorker.ready;
      if (!navigator.serviceWorker.controller) await new Promise((r) => navigator.serviceWorker.addEventListener('controllerchange', r, { once: true }));
    });
    const cdp = await page.context().newCDPSession(page);
    const manifest = await cdp.send('Page.getAppManifest');
    // A test browser's contexts are private windows, where nothing installs; that says nothing of the page.
    const installabilityErrors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
      .filter((e) => e.errorId !== 'in-incognito');
    check(manifest.errors.length === 0 && installabilityErrors.length === 0,
      `the page installs as an app (manifest errors ${JSON.stringify(manifest.errors)}, installability ${JSON.stringify(installabilityErrors)})`);
    await cdp.detach();
    offlineServer.closeAllConnections();
    await new Promise((done) => offlineServer.close(done));
    const gone = await fetch(offlineUrl).then(() => false, () => true);
    check(gone, 'the server is gone');
    await page.reload();
    await page.click('#samples');
    await waitForPause(page, 1);
    samePicture(await screenPng(page), nativeSamples.pictures[0], 'with the server gone the page opens again and runs the samples');
    await page.close();
  }
  check(badResponses.length === 0, `no request of the site failed${badResponses.length ? ': ' + badResponses.join('; ') : ''}`);

  check(errors.length === 0, `no errors in the page${errors.length ? ': ' + errors.join('; ') : ''}`);
} finally {
  await browser.close();
  server.close();
  rmSync(work, { recursive: true, force: true });
}
console.log(failures === 0 ? 'browser test: all passed' : `browser test: ${failures} failed`);
process.exit(failures === 0 ? 0 : 1);
