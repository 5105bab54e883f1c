// How fast the browser version shows large pictures, in Debian's chromium:
//   node web/test/decode_speed.mjs SITE_DIR FILE.GIF... [--runs N]
// Each file is the only file of the drive; the time is from the program's
// start to its wait for Enter after the picture (reading, decoding, plotting
// into the emulated card), best of N runs (default 7). Prints Mpixel/s of the
// file's first image.
import { execFileSync } from 'node:child_process';
import { readFileSync } from 'node:fs';
import { basename, resolve } from 'node:path';
import { chromium } from 'playwright-core';
import { serve } from '../serve.mjs';

const argv = process.argv.slice(2);
let runs = 7;
const at = argv.indexOf('--runs');
if (at >= 0) runs = Number(argv.splice(at, 2)[1]);
const [site, ...files] = argv;
if (!site || files.length === 0) {
  console.error('usage: decode_speed.mjs SITE_DIR FILE.GIF... [--runs N]');
  process.exit(2);
}

// Width x height of the first image descriptor.
function firstImagePixels(bytes) {
  let p = 13;
  if (bytes[10] & 0x80) p += 3 << ((bytes[10] & 7) + 1);
  while (p < bytes.length) {
    if (bytes[p] === 0x2c) return bytes.readUInt16LE(p + 5) * bytes.readUInt16LE(p + 7);
    if (bytes[p] !== 0x21) break;
    p += 2;
    while (p < bytes.length && bytes[p] !== 0) p += bytes[p] + 1;
    p += 1;
  }
  throw new Error('no image in the file');
}

const chromiumPath = execFileSync('sh', ['-c', 'command -v chromium || command -v chromium-browser']).toString().trim();
const args = ['--headless', '--disable-gpu', '--no-first-run', '--disable-background-networking',
  '--disable-component-update', '--disable-sync'];
if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
const server = await serve(resolve(site), 0);
const browser = await chromium.launch({ executablePath: chromiumPath, args });
try {
  // The route below would not see the offline copy's requests.
  const page = await browser.newPage({ serviceWorkers: 'block' });
  for (const file of files) {
    const body = readFileSync(file);
    await page.route('**/speed/PICTURE.GIF', (route) => route.fulfill({ body, contentType: 'image/gif' }));
    await page.goto(`http://127.0.0.1:${server.address().port}/`);
    let best = Infinity;
    for (let i = 0; i < runs; ++i) {
      await page.evaluate(async () => {
        const bytes = new Uint8Array(await (await fetch('speed/PICTURE.GIF')).arrayBuffer());
        vistaro.runFiles([{ path: 'PICTURE.GIF', bytes }], 'PICTURE.GIF');
      });
      await page.waitForFunction(() => vistaro.pauses >= 1 || vistaro.status !== null, null, { timeout: 120000 });
      const { ms, status } = await page.evaluate(() => ({ ms: vistaro.pausedAt - vistaro.startedAt, status: vistaro.status }));
      if (status !== null) throw new Error(`${file}: the program ended with status ${status} before showing it`);
      best = Math.min(best, ms);
    }
    const pixels = firstImagePixels(body);
    console.log(`${basename(file)}: ${(pixels / 1e6).toFixed(1)} Mpixel in ${best.toFixed(1)} ms (best of ${runs}): ${(pixels / 1e3 / best).toFixed(0)} Mpixel/s`);
    await page.unroute('**/speed/PICTURE.GIF');
  }
} finally {
  await browser.close();
  server.close();
}
