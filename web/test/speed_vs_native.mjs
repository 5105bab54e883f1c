// The page's program against the native one, side by side in one run, both
// pinned to one processor:
//   node web/test/speed_vs_native.mjs SITE_DIR NATIVE_VISTARO FILE.GIF... [--runs N] [--cpu K]
//        [--in chromium [--browser-cpu L]]
// For each file, N runs of each (default 21, after 3 of each of every file
// to warm up), in random order. The page's side is the site's vistaro.js and
// vistaro.wasm in node, or with --in chromium in a page of Debian's chromium
// (headless; the page's renderer on processor K too, the rest of the browser
// on L, by default K + 1), as the page runs them: a fresh module from the
// compiled one, the file written to its drive, the program run to its wait
// for Enter after the picture (the screen sent to the page, in the canvas's
// bytes, by then);
// timed waits end at once, as under the native --clock=virtual. The native
// side is the whole process, `NATIVE --display=none --clock=virtual FILE`,
// which ends after the picture at the end of its input. Prints the fastest
// runs and the medians in ms, and, net of the first file's fastest time
// (give the smallest file first: it is the fixed cost of a run), the page's
// speed as a share of the native speed.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync, readdirSync } from 'node:fs';
import { basename, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at < 0 ? fallback : argv.splice(at, 2)[1];
};
const runs = Number(option('--runs', 21));
const cpu = String(option('--cpu', 1));
const host = option('--in', 'node');
const otherCpu = String(option('--browser-cpu', Number(cpu) + 1));
if (host !== 'node' && host !== 'chromium') {
  console.error('--in takes node or chromium');
  process.exit(2);
}
const [siteArg, nativeArg, ...files] = argv;
if (!siteArg || !nativeArg || files.length === 0) {
  console.error('usage: speed_vs_native.mjs SITE_DIR NATIVE_VISTARO FILE.GIF... [--runs N] [--cpu K] [--in chromium [--browser-cpu L]]');
  process.exit(2);
}
// Pinned: this script runs itself again under taskset, and the native runs go to the same processor.
if (process.env.VISTARO_SPEED_CPU !== cpu) {
  const me = fileURLToPath(import.meta.url);
  const result = spawnSync('taskset', ['-c', cpu, process.execPath, me, ...process.argv.slice(2)], {
    stdio: 'inherit', env: { ...process.env, VISTARO_SPEED_CPU: cpu } });
  process.exit(result.status ?? 1);
}
const site = resolve(siteArg);
const native = resolve(nativeArg);

// One run of the page's program on `bytes`: ms from the module's start to
// the wait for Enter. Whole in itself, as it also runs in chromium's page.
async function pageRun(createVistaro, wasm, bytes) {
  const started = performance.now();
  let shownAt = 0, pictures = 0;
  const keys = [];
  const page = {
    show(rgba, width) { if (width > 0) pictures += 1; },
    write() {},
    tone() {},
    opened() {},
    takeStop: () => false,
    nextKey: () => (keys.length ? keys.shift() : -1),
    waitEvent() {
      if (!shownAt) shownAt = performance.now();
      keys.push(13);
      return Promise.resolve();
    },
    sleep: () => Promise.resolve(),
  };
  const module = await new Promise((done, fail) => {
    createVistaro({
      page, print() {}, printErr() {},
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), fail);
        return {};
      },
    }).then(done, fail);
  });
  module.FS.mkdir('/pictures');
  module.FS.writeFile('/pictures/PICTURE.GIF', bytes);
  let status;
  try {
    status = await module.ccall('web_run', 'number', ['string', 'string'], ['/pictures', 'PICTURE.GIF'], { async: true });
  } catch (e) {
    status = e.vistaroExit;
  }
  if (status !== 0 || !shownAt || pictures === 0) throw new Error(`the page's program ended with status ${status} without a picture`);
  return shownAt - started;
}

// The page's side: setPicture(bytes) once per file, then run() per run.
async function nodeSide() {
  const createVistaro = new Function(`${readFileSync(`${site}/vistaro.js`, 'utf8')}\nreturn createVistaro;`)();
  const wasm = await WebAssembly.compile(readFileSync(`${site}/vistaro.wasm`));
  let picture = null;
  return {
    setPicture: async (bytes) => { picture = bytes; },
    run: () => pageRun(createVistaro, wasm, picture),
    close: async () => {},
  };
}

// The processes under `pid`, it included, with their command lines.
function processTree(pid) {
  const children = new Map();
  for (const entry of readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    try {
      const parent = Number(readFileSync(`/proc/${entry}/stat`, 'utf8').replace(/^.*\) /s, '').split(' ')[1]);
      if (!children.has(parent)) children.set(parent, []);
      children.get(parent).push(Number(entry));
    } catch {}  // gone meanwhile
  }
  const tree = [];
  for (const todo = [pid]; todo.length;) {
    const p = todo.pop();
    let command = '';
    try {
      command = readFileSync(`/proc/${p}/cmdline`, 'utf8');
    } catch {}
    tree.push({ pid: p, command });
    todo.push(...(children.get(p) || []));
  }
  return tree;
}

async function chromiumSide() {
  const { chromium } = await import('playwright-core');
  const { serve } = await import('../serve.mjs');
  const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
  const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
    '--disable-component-update', '--disable-sync'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const server = await serve(site, 0);
  const browser = await chromium.launch({ executablePath: chromiumPath, args });
  const page = await browser.newPage({ serviceWorkers: 'block' });
  const origin = `http://127.0.0.1:${server.address().port}`;
  // A page of the site's origin with nothing of its own, isolated so that
  // performance.now() is as fine as the browser gives it.
  await page.route(`${origin}/speed.html`, (route) => route.fulfill({
    body: '<!doctype html><title>speed</title>', contentType: 'text/html',
    headers: { 'Cross-Origin-Opener-Policy': 'same-origin', 'Cross-Origin-Embedder-Policy': 'require-corp' } }));
  await page.goto(`${origin}/speed.html`);
  await page.evaluate(async (source) => {
    window.pageRun = (0, eval)(`(${source})`);
    const script = await (await fetch('vistaro.js')).text();
    window.createVistaro = new Function(`${script}\nreturn createVistaro;`)();
    window.wasm = await WebAssembly.compile(await (await fetch('vistaro.wasm')).arrayBuffer());
  }, pageRun.toString());
  // The page's renderer stays on the processor; the rest of the browser
  // (its own process, the GPU's, the network's), which the native runs
  // should not share it with, goes to another.
  for (const { pid, command } of processTree(process.pid).filter((p) => p.pid !== process.pid)) {
    const where = command.includes('--type=renderer') ? cpu : otherCpu;
    execFileSync('taskset', ['-a', '-p', '-c', where, String(pid)], { stdio: 'ignore' });
  }
  return {
    setPicture: (bytes) => page.evaluate((data) => { window.picture = Uint8Array.from(data); }, [...bytes]),
    run: () => page.evaluate(() => window.pageRun(window.createVistaro, window.wasm, window.picture)),
    close: async () => { await browser.close(); server.close(); },
  };
}

const side = host === 'chromium' ? await chromiumSide() : await nodeSide();

function nativeRun(file) {
  const started = process.hrtime.bigint();
  const result = spawnSync('taskset', ['-c', cpu, native, '--display=none', '--clock=virtual', file], { input: '', stdio: ['pipe', 'ignore', 'ignore'] });
  const ms = Number(process.hrtime.bigint() - started) / 1e6;
  if (result.status !== 0) throw new Error(`${file}: the native program ended with status ${result.status}`);
  return ms;
}
// The same for `taskset` alone, to take off the native times.
function tasksetRun() {
  const started = process.hrtime.bigint();
  spawnSync('taskset', ['-c', cpu, 'true'], { stdio: 'ignore' });
  return Number(process.hrtime.bigint() - started) / 1e6;
}

const median = (list) => {
  const s = [...list].sort((a, b) => a - b);
  return s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const shuffled = (list) => {
  const out = [...list];
  for (let i = out.length - 1; i > 0; --i) {
    const j = Math.floor(Math.random() * (i + 1));
    [out[i], out[j]] = [out[j], out[i]];
  }
  return out;
};

const pixels = (bytes) => {
  let p = 13;
  if (bytes[10] & 0x80) p += 3 << ((bytes[10] & 7) + 1);
  while (p < bytes.length) {
    if (bytes[p] === 0x2c) return `${bytes.readUInt16LE(p + 5)}x${bytes.readUInt16LE(p + 7)}`;
    if (bytes[p] !== 0x21) break;
    p += 2;
    while (p < bytes.length && bytes[p] !== 0) p += bytes[p] + 1;
    p += 1;
  }
  return '?';
};

// Every file 3 times on each side first: the engine compiles the module
// quickly at first and its busy functions again, optimised, in the
// background, which the first file's runs would otherwise meet.
for (const file of files) {
  await side.setPicture(readFileSync(file));
  for (let i = 0; i < 3; ++i) {
    await side.run();
    nativeRun(file);
  }
}
const rows = [];
for (const file of files) {
  const bytes = readFileSync(file);
  await side.setPicture(bytes);
  const times = { page: [], native: [], taskset: [] };
  for (const which of shuffled([...Array(runs).fill('page'), ...Array(runs).fill('native'), ...Array(runs).fill('taskset')])) {
    if (which === 'page') times.page.push(await side.run());
    else if (which === 'native') times.native.push(nativeRun(file));
    else times.taskset.push(tasksetRun());
  }
  rows.push({ name: basename(file), size: pixels(bytes), page: median(times.page),
    native: median(times.native) - median(times.taskset), pageBest: Math.min(...times.page),
    nativeBest: Math.min(...times.native) - Math.min(...times.taskset) });
}
// On a shared machine the fastest run is the one least disturbed; the
// medians show how much the others were.
const fixed = rows[0];
await side.close();
console.log(`the page's program in ${host}; cpu ${cpu}, ${runs} runs of each in random order; native times less the launch of taskset itself (fastest from fastest, median from median)`);
console.log('| file | image | page ms, fastest (median) | native ms, fastest (median) | net of the fixed cost, fastest: page speed / native |');
console.log('|---|---|---:|---:|---:|');
for (const r of rows) {
  const net = r === fixed ? '(the fixed cost)' : ((r.nativeBest - fixed.nativeBest) / (r.pageBest - fixed.pageBest)).toFixed(2);
  console.log(`| ${r.name} | ${r.size} | ${r.pageBest.toFixed(1)} (${r.page.toFixed(1)}) | ${r.nativeBest.toFixed(1)} (${r.native.toFixed(1)}) | ${net} |`);
}
