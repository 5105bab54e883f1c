// The page's program against the native one, side by side in one run, both
// pinned to one processor:
//   node web/test/speed_vs_native.mjs SITE_DIR NATIVE_VISTARO FILE.GIF... [--runs N] [--cpu K]
// For each file, N runs of each (default 21, after 3 of each to warm up), in
// random order. The page's side is the site's vistaro.js and vistaro.wasm in
// node, as the page runs them: a fresh module from the compiled one, the
// file written to its drive, the program run to its wait for Enter after
// the picture (the screen sent to the page, in the canvas's bytes, by then);
// timed waits end at once, as under the native --clock=virtual. The native
// side is the whole process, `NATIVE --display=none --clock=virtual FILE`,
// which ends after the picture at the end of its input. Prints the fastest
// runs and the medians in ms, and, net of the first file's fastest time
// (give the smallest file first: it is the fixed cost of a run), the page's
// speed as a share of the native speed.
import { execFileSync, spawnSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename, dirname, resolve } from 'node:path';
import { fileURLToPath } from 'node:url';

const argv = process.argv.slice(2);
const option = (name, fallback) => {
  const at = argv.indexOf(name);
  return at < 0 ? fallback : argv.splice(at, 2)[1];
};
const runs = Number(option('--runs', 21));
const cpu = String(option('--cpu', 1));
const [siteArg, nativeArg, ...files] = argv;
if (!siteArg || !nativeArg || files.length === 0) {
  console.error('usage: speed_vs_native.mjs SITE_DIR NATIVE_VISTARO FILE.GIF... [--runs N] [--cpu K]');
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

const createVistaro = new Function(`${readFileSync(`${site}/vistaro.js`, 'utf8')}\nreturn createVistaro;`)();
const wasm = await WebAssembly.compile(readFileSync(`${site}/vistaro.wasm`));

// One run of the page's program on `bytes`: ms from the module's start to the wait for Enter.
async function pageRun(bytes) {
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

const rows = [];
for (const file of files) {
  const bytes = readFileSync(file);
  for (let i = 0; i < 3; ++i) {
    await pageRun(bytes);
    nativeRun(file);
  }
  const times = { page: [], native: [], taskset: [] };
  for (const side of shuffled([...Array(runs).fill('page'), ...Array(runs).fill('native'), ...Array(runs).fill('taskset')])) {
    if (side === 'page') times.page.push(await pageRun(bytes));
    else if (side === 'native') times.native.push(nativeRun(file));
    else times.taskset.push(tasksetRun());
  }
  rows.push({ name: basename(file), size: pixels(bytes), page: median(times.page),
    native: median(times.native) - median(times.taskset), pageBest: Math.min(...times.page),
    nativeBest: Math.min(...times.native) - Math.min(...times.taskset) });
}
// On a shared machine the fastest run is the one least disturbed; the
// medians show how much the others were.
const fixed = rows[0];
console.log(`cpu ${cpu}, ${runs} runs of each in random order; native times less the launch of taskset itself (fastest from fastest, median from median)`);
console.log('| file | image | page ms, fastest (median) | native ms, fastest (median) | net of the fixed cost, fastest: page speed / native |');
console.log('|---|---|---:|---:|---:|');
for (const r of rows) {
  const net = r === fixed ? '(the fixed cost)' : ((r.nativeBest - fixed.nativeBest) / (r.pageBest - fixed.pageBest)).toFixed(2);
  console.log(`| ${r.name} | ${r.size} | ${r.pageBest.toFixed(1)} (${r.page.toFixed(1)}) | ${r.nativeBest.toFixed(1)} (${r.native.toFixed(1)}) | ${net} |`);
}
