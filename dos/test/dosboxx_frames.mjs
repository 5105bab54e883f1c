// The DOS build in a second PC that nobody here wrote: DOSBox-X, compiled to
// WebAssembly in npm's `emulators` package, run headless in node. First the
// processor check, on an emulated 286 and 386. Its card is read from itself (VBECARD.COM writes it as a card file); then, for
// every file, VISTARO.COM shows the picture and waits for a key, and the
// emulator's own frame must be the native viewer's snapshot on that card,
// each pixel through the snapshot's palette (the frame may show each pixel
// doubled). So neither our screen read-back nor our PNG writer is trusted.
//
// Usage: node dos/test/dosboxx_frames.mjs VISTARO_BINARY DOS_BUILD FILE...
import fs from "node:fs";
import os from "node:os";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { createRequire } from "node:module";
import { readPng } from "./png_read.mjs";

const [nativeArgument, dosBuildArgument, ...files] = process.argv.slice(2);
const native = nativeArgument && path.resolve(nativeArgument);
const dosBuild = dosBuildArgument && path.resolve(dosBuildArgument);
if (!native || !dosBuild || files.length === 0) {
  console.error("usage: dosboxx_frames.mjs VISTARO_BINARY DOS_BUILD FILE...");
  process.exit(2);
}

// The back end hands screenshots out as ImageData, which node lacks.
globalThis.ImageData = class ImageData {
  constructor(data, width, height) {
    this.data = data;
    this.width = width;
    this.height = height;
  }
};
const require = createRequire(import.meta.url);
const emulatorsPath = path.dirname(require.resolve("emulators"));
await import(path.join(emulatorsPath, "emulators.js"));
const emulators = globalThis.emulators;
emulators.pathPrefix = emulatorsPath + "/";

const kEnter = 257;  // the back end's key code for Enter
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));
const config = (command, cpu = "auto") => ({
  dosboxConf: `[sdl]\nautolock=false\n[dosbox]\nmachine=svga_s3\nmemsize=16\n[cpu]\ncycles=max\ncputype=${cpu}\n` +
    `[autoexec]\nmount c .\nc:\n${command}\n`,
  jsdosConf: { version: "8" },
});
const work = fs.mkdtempSync(path.join(os.tmpdir(), "vistaro-dosboxx-"));
// Removed however the run ends (a failed start of the back end throws).
process.on("exit", () => fs.rmSync(work, { recursive: true, force: true }));

// Waits, polling every 100 ms for at most `seconds`, until `ready` holds.
async function until(ready, seconds) {
  for (let waited = 0; waited < seconds * 1000; waited += 100) {
    if (await ready()) return true;
    await sleep(100);
  }
  return false;
}

// DOSBox-X's card as a card file: VBECARD.COM's output, read once it has ended.
async function readCard() {
  const ci = await emulators.dosboxXNode([
    config("VBECARD.COM > CARD.TXT\nECHO done > DONE.TXT"),
    { path: "VBECARD.COM", contents: fs.readFileSync(path.join(dosBuild, "VBECARD.COM")) },
  ]);
  // Files are listed (fsTree) until DONE.TXT is there, and read only then:
  // reading one that is not there yet, or while the program runs, can stop
  // the back end.
  const done = await until(async () => (await ci.fsTree()).nodes.some((n) => n.name === "DONE.TXT"), 60);
  const card = done ? await ci.fsReadFile("CARD.TXT") : null;
  await ci.exit();
  if (!done) throw new Error("VBECARD.COM did not end in DOSBox-X");
  const text = Buffer.from(card).toString("latin1").replace(/\r\n/g, "\n");
  return "# DOSBox-X's card as VBECARD.COM read it\ndescription = \"DOSBox-X (the emulators package)\"\n" + text;
}

// The emulator's frame against the snapshot: null when equal, else why not.
function frameDifference(frame, shot) {
  if (frame.width % shot.width !== 0 || frame.height % shot.height !== 0) {
    return `frame ${frame.width}x${frame.height}, picture ${shot.width}x${shot.height}`;
  }
  const sx = frame.width / shot.width;
  const sy = frame.height / shot.height;
  let wrong = 0;
  let first = null;
  for (let y = 0; y < frame.height; ++y) {
    for (let x = 0; x < frame.width; ++x) {
      const index = shot.pixels[Math.floor(y / sy) * shot.width + Math.floor(x / sx)];
      const at = 4 * (y * frame.width + x);
      for (let c = 0; c < 3; ++c) {
        if (frame.data[at + c] !== shot.palette[3 * index + c]) {
          if (first === null) first = `(${x}, ${y})`;
          ++wrong;
          break;
        }
      }
    }
  }
  return wrong === 0 ? null : `${wrong} frame pixels differ, the first at ${first}`;
}

// VISTARO.COM's output and exit status on DOSBox-X's processor `cpu`.
async function runOn(cpu, args) {
  const ci = await emulators.dosboxXNode([
    config(`VISTARO.COM ${args} > OUT.TXT\nIF ERRORLEVEL 1 GOTO one\nECHO 0 > ST.TXT\nGOTO done\n:one\n` +
           `ECHO 1 > ST.TXT\n:done\nECHO done > DONE.TXT`, cpu),
    { path: "VISTARO.COM", contents: fs.readFileSync(path.join(dosBuild, "VISTARO.COM")) },
  ]);
  const done = await until(async () => (await ci.fsTree()).nodes.some((n) => n.name === "DONE.TXT"), 60);
  const text = async (name) => Buffer.from(await ci.fsReadFile(name)).toString("latin1");
  const result = done ? { output: await text("OUT.TXT"), status: Number((await text("ST.TXT")).trim()) } : null;
  await ci.exit();
  if (!result) throw new Error(`VISTARO.COM did not end on a ${cpu} in DOSBox-X`);
  return result;
}

// Below a 386 the program stops at once with its message and status 1; a
// 386 gets past that check to the viewer's own first stop.
const checks = [
  ["286", (out) => out === "Vistaro needs a 386 or later processor.\r\n"],
  ["386", (out) => out.startsWith("Vistaro Version") && out.endsWith("No file(s) matching 'NONE.GIF' found.\r\n")],
];
let failures = 0;
for (const [cpu, expected] of checks) {
  const got = await runOn(cpu, "NONE.GIF");
  const same = expected(got.output) && got.status === 1;
  console.log(`${same ? "equal" : "DIFFERENT"} on a ${cpu}: status ${got.status}, ${JSON.stringify(got.output)}`);
  if (!same) ++failures;
}

const card = path.join(work, "dosbox-x.toml");
fs.writeFileSync(card, await readCard());

const started = Date.now();
for (const [i, file] of files.entries()) {
  const name = `F${String(i + 1).padStart(4, "0")}.GIF`;
  const folder = path.join(work, String(i + 1));
  fs.mkdirSync(folder);
  fs.copyFileSync(file, path.join(folder, name));
  execFileSync(native, [`--adapter=${card}`, "--display=none", "--clock=virtual", "--snapshot=shots", name],
               { cwd: folder, stdio: ["ignore", "ignore", "inherit"] });
  const shotFolder = path.join(folder, "shots");
  const shots = fs.existsSync(shotFolder) ? fs.readdirSync(shotFolder).filter((f) => f.endsWith(".png")).sort() : [];
  if (shots.length !== 1) {
    console.log(`SKIPPED ${file}: ${shots.length} pictures natively (the frame test takes files of one picture)`);
    continue;
  }
  const shot = readPng(path.join(shotFolder, shots[0]));
  const ci = await emulators.dosboxXNode([
    config(`VISTARO.COM ${name}`),
    { path: "VISTARO.COM", contents: fs.readFileSync(path.join(dosBuild, "VISTARO.COM")) },
    { path: name, contents: fs.readFileSync(file) },
  ]);
  let why = "no frame";
  // The picture is painted while the frame is taken: the last difference
  // seen within the bound is the one reported.
  const equal = await until(async () => {
    why = frameDifference(await ci.screenshot(), shot);
    return why === null;
  }, 60);
  ci.simulateKeyPress(kEnter);
  await ci.exit();
  if (equal) {
    console.log(`equal ${file} (${shot.width}x${shot.height})`);
  } else {
    console.log(`DIFFERENT ${file}: ${why}`);
    ++failures;
  }
}
console.log(`DOSBox-X: ${files.length} files by the emulator's frame and 2 processor checks, ${failures} different; ` +
            `${((Date.now() - started) / 1000).toFixed(1)} s for the files`);
process.exit(failures === 0 ? 0 : 1);
