// The page around the WebAssembly build: the chosen files become drive D: of
// the emulated DOS, the program runs once per start in a fresh module, its
// screen goes to the canvas and its output to the text area. window.vistaro
// is the handle for automation (see the README).
'use strict';

(() => {
  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const stage = $('stage');
  const output = $('output');
  const statusLine = $('status');
  const stateLine = $('state');

  // --- the monitor's geometry (the same rules as the window front end) ------
  // The mode's shape on a 4:3 monitor, in the mode's own width.
  function displayShape(width, height, aspectX, aspectY) {
    if (aspectX === 0 || aspectY === 0) return { w: width, h: height };
    return { w: width, h: Math.max(1, Math.floor((height * aspectY + Math.floor(aspectX / 2)) / aspectX)) };
  }
  // The largest rectangle of the shape's proportions inside the area.
  function fit(shape, area) {
    if (shape.w <= 0 || shape.h <= 0 || area.w <= 0 || area.h <= 0) return { w: 0, h: 0 };
    let w, h;
    if (area.w * shape.h <= area.h * shape.w) {
      w = area.w;
      h = Math.floor((area.w * shape.h + Math.floor(shape.w / 2)) / shape.w);
    } else {
      h = area.h;
      w = Math.floor((area.h * shape.w + Math.floor(shape.h / 2)) / shape.h);
    }
    return { w: Math.min(w, area.w), h: Math.min(h, area.h) };
  }
  // Whole multiples of the shape first; a smaller fit only when even one does not fit.
  function shownSize(shape, area) {
    const k = Math.min(Math.floor(area.w / shape.w), Math.floor(area.h / shape.h));
    if (k >= 1) return { w: shape.w * k, h: shape.h * k };
    const r = fit(shape, area);
    return { w: Math.max(r.w, 1), h: Math.max(r.h, 1) };
  }

  // --- drawing -----------------------------------------------------------------
  let frame = null;  // { pixels, width, height, rgb, aspectX, aspectY }; null in text mode
  const source = document.createElement('canvas');

  function draw() {
    $('drop-hint').classList.toggle('hidden', current !== null);
    const area = { w: stage.clientWidth - 4, h: stage.clientHeight - 4 };
    const ctx = canvas.getContext('2d');
    if (!frame) {
      const size = shownSize({ w: 4, h: 3 }, area);
      canvas.width = 4;
      canvas.height = 3;
      canvas.style.width = `${size.w}px`;
      canvas.style.height = `${size.h}px`;
      ctx.fillStyle = '#000';
      ctx.fillRect(0, 0, 4, 3);
      return;
    }
    const { width, height, pixels, rgb } = frame;
    source.width = width;
    source.height = height;
    const sctx = source.getContext('2d');
    const image = sctx.createImageData(width, height);
    const colours = new Uint32Array(256);
    const probe = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;  // little-endian
    for (let i = 0; i < 256; ++i) {
      const r = rgb[3 * i], g = rgb[3 * i + 1], b = rgb[3 * i + 2];
      colours[i] = probe ? (0xff000000 | (b << 16) | (g << 8) | r) >>> 0 : ((r << 24) | (g << 16) | (b << 8) | 0xff) >>> 0;
    }
    const out = new Uint32Array(image.data.buffer);
    for (let i = 0; i < pixels.length; ++i) out[i] = colours[pixels[i]];
    sctx.putImageData(image, 0, 0);

    const size = shownSize(displayShape(width, height, frame.aspectX, frame.aspectY), area);
    const fx = Math.max(1, Math.floor(size.w / width)), fy = Math.max(1, Math.floor(size.h / height));
    canvas.width = width * fx;
    canvas.height = height * fy;
    canvas.style.width = `${size.w}px`;
    canvas.style.height = `${size.h}px`;
    ctx.imageSmoothingEnabled = false;
    ctx.drawImage(source, 0, 0, canvas.width, canvas.height);
  }
  window.addEventListener('resize', draw);
  let drawPending = false;
  function drawSoon() {
    if (drawPending) return;
    drawPending = true;
    requestAnimationFrame(() => {
      drawPending = false;
      draw();
    });
  }

  // --- sound -------------------------------------------------------------------
  let audio = null;
  function unlockAudio() {
    try {
      if (!audio) audio = new AudioContext();
      if (audio.state === 'suspended') audio.resume();
    } catch (e) {
      audio = null;
    }
  }
  function tone(hz, ms) {
    if (!audio) unlockAudio();  // before any gesture the browser may keep it suspended
    if (!audio || hz <= 0 || ms <= 0) return;
    const oscillator = audio.createOscillator();
    const gain = audio.createGain();
    oscillator.type = 'square';
    oscillator.frequency.value = hz;
    gain.gain.value = 0.08;
    oscillator.connect(gain).connect(audio.destination);
    const start = audio.currentTime;
    oscillator.start(start);
    oscillator.stop(start + ms / 1000);
    vistaro.tones.push({ hz, ms });
  }

  // --- one run of the program ------------------------------------------------
  // The page side of one run: keys, the stop, and the waits of the program.
  class Run {
    constructor() {
      this.keys = [];
      this.stopPending = false;
      this.wakers = [];
      this.module = null;
      this.abandoned = false;
    }
    wake() {
      const wakers = this.wakers;
      this.wakers = [];
      for (const w of wakers) w();
    }
    pushKey(code) {
      this.keys.push(code);
      this.wake();
    }
    requestStop() {
      this.stopPending = true;
      this.wake();
    }
    // --- called by the program (src/web/web_host.cpp) ---
    // Drawn at the next frame of the page: of the screens shown before it
    // (a mode set's blank one, then the picture), only the last is drawn.
    show(pixels, width, height, rgb, aspectX, aspectY) {
      if (this.abandoned) return;
      frame = width > 0 && height > 0 ? { pixels, width, height, rgb, aspectX, aspectY } : null;
      drawSoon();
    }
    write(bytes) {
      if (this.abandoned) return;
      let text = '';
      for (const b of bytes) text += String.fromCharCode(b);
      vistaro.text += text;
      output.value += text.replace(/[\x00-\x08\x0b-\x1f]/g, '');
      output.scrollTop = output.scrollHeight;
    }
    tone(hz, ms) {
      if (!this.abandoned) tone(hz, ms);
    }
    takeStop() {
      const stop = this.stopPending;
      this.stopPending = false;
      return stop;
    }
    nextKey() {
      return this.keys.length ? this.keys.shift() : -1;
    }
    // Resolves at the next key or stop. An abandoned run never resumes.
    waitEvent() {
      if (!this.abandoned) {
        vistaro.pauses += 1;
        vistaro.pausedAt = performance.now();
      }
      return new Promise((resolve) => {
        if (this.abandoned) return;
        const done = () => {
          vistaro.waiting = null;
          resolve();
        };
        vistaro.waiting = 'key';
        if (this.keys.length || this.stopPending) done();
        else this.wakers.push(done);
      });
    }
    // Resolves after `ms`, or at once at a stop.
    sleep(ms) {
      return new Promise((resolve) => {
        if (this.abandoned) return;
        if (this.stopPending) return resolve();
        let done = false;
        vistaro.waiting = 'time';
        const timer = setTimeout(() => {
          done = true;
          vistaro.waiting = null;
          if (!this.abandoned) resolve();
        }, ms);
        const onEvent = () => {
          if (done) return;
          if (!this.stopPending) return void this.wakers.push(onEvent);
          done = true;
          vistaro.waiting = null;
          clearTimeout(timer);
          resolve();
        };
        this.wakers.push(onEvent);
      });
    }
  }

  let compiled = null;  // the compiled WebAssembly module, shared by every run
  async function compileOnce() {
    if (!compiled) {
      const response = fetch('vistaro.wasm');
      compiled = WebAssembly.compileStreaming
        ? WebAssembly.compileStreaming(response).catch(async () => WebAssembly.compile(await (await fetch('vistaro.wasm')).arrayBuffer()))
        : response.then((r) => r.arrayBuffer()).then((b) => WebAssembly.compile(b));
    }
    return compiled;
  }

  let files = [];  // [{ path: 'DIR/NAME.GIF', bytes: Uint8Array }]
  let current = null;

  function setRunning(running) {
    $('enter').disabled = !running;
    $('stop').disabled = !running;
    $('save').disabled = current === null || current.module === null;
  }

  const folder = '/pictures';
  // `prepare(FS, folder, module)`, for automation: called with the module's
  // file system once the drive's files are in place, before the program
  // starts.
  async function start(prepare) {
    if (current) {
      current.abandoned = true;
      current.wakers = [];
    }
    const run = new Run();
    current = run;
    vistaro.status = null;
    vistaro.text = '';
    vistaro.pauses = 0;
    vistaro.waiting = null;
    vistaro.tones = [];
    output.value = '';
    statusLine.textContent = '';
    frame = null;
    draw();
    stateLine.textContent = `Showing ${files.length} file${files.length === 1 ? '' : 's'} as drive D:`;
    const wasm = await compileOnce();
    const module = await createVistaro({
      page: run,
      print: (t) => console.log(t),
      printErr: (t) => console.warn(t),
      instantiateWasm(imports, receive) {
        WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm));
        return {};
      },
    });
    if (run.abandoned) return;
    run.module = module;
    module.FS.mkdir(folder);
    for (const f of files) {
      const parts = f.path.split('/').filter((p) => p !== '' && p !== '.' && p !== '..');
      let dir = folder;
      for (const p of parts.slice(0, -1)) {
        dir += '/' + p;
        try { module.FS.mkdir(dir); } catch (e) { /* exists */ }
      }
      module.FS.writeFile(dir + '/' + parts[parts.length - 1], f.bytes);
    }
    if (prepare) prepare(module.FS, folder, module);
    const args = $('filespec').value.trim().split(/\s+/).filter((a) => a !== '');
    if ($('rolling').checked && !args.some((a) => a.toLowerCase() === '/r')) args.push('/r');
    setRunning(true);
    vistaro.startedAt = performance.now();
    let status;
    try {
      status = await module.ccall('web_run', 'number', ['string', 'string'], [folder, args.join('\n')], { async: true });
    } catch (e) {
      if (e && typeof e.vistaroExit === 'number') {
        status = e.vistaroExit;
      } else {
        console.error(e);
        if (run.abandoned) return;
        vistaro.endedAt = performance.now();
        statusLine.textContent = `The program failed: ${e}`;
        vistaro.status = -1;
        setRunning(false);
        return;
      }
    }
    if (run.abandoned) return;
    vistaro.endedAt = performance.now();
    vistaro.status = status;
    statusLine.textContent = `Exit status ${status}`;
    setRunning(false);
  }

  function screenPng() {
    const module = current && current.module;
    if (!module) return null;
    const at = module._web_screen_png();
    if (!at) return null;
    return module.HEAPU8.slice(at, at + module._web_screen_png_size());
  }

  // --- choosing files -----------------------------------------------------------
  async function readFiles(list) {
    const chosen = [];
    for (const { path, file } of list) chosen.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
    return chosen;
  }
  async function useFiles(list) {
    if (list.length === 0) return;
    files = await readFiles(list);
    unlockAudio();
    start();
  }
  // A folder's files keep their places below it; the folder itself is the drive's root.
  function belowTop(relativePath, name) {
    const parts = (relativePath || name).split('/');
    return parts.length > 1 ? parts.slice(1).join('/') : parts[0];
  }
  $('pick-files').addEventListener('change', (e) => {
    useFiles([...e.target.files].map((file) => ({ path: file.name, file })));
    e.target.value = '';
  });
  $('pick-folder').addEventListener('change', (e) => {
    useFiles([...e.target.files].map((file) => ({ path: belowTop(file.webkitRelativePath, file.name), file })));
    e.target.value = '';
  });

  async function entryFiles(entry, prefix, out) {
    if (entry.isFile) {
      const file = await new Promise((resolve, reject) => entry.file(resolve, reject));
      out.push({ path: prefix + entry.name, file });
    } else if (entry.isDirectory) {
      const reader = entry.createReader();
      for (;;) {
        const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
        if (batch.length === 0) break;
        for (const child of batch) await entryFiles(child, prefix + entry.name + '/', out);
      }
    }
  }
  stage.addEventListener('dragover', (e) => {
    e.preventDefault();
    stage.classList.add('dragging');
  });
  stage.addEventListener('dragleave', () => stage.classList.remove('dragging'));
  stage.addEventListener('drop', async (e) => {
    e.preventDefault();
    stage.classList.remove('dragging');
    const transfer = e.dataTransfer;
    const entries = [...(transfer.items || [])]
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter((entry) => entry);
    let list = [];
    if (entries.length === 1 && entries[0].isDirectory) {
      await entryFiles(entries[0], '', list);
      list = list.map(({ path, file }) => ({ path: belowTop(path, file.name), file }));
    } else if (entries.length) {
      for (const entry of entries) await entryFiles(entry, '', list);
    } else {
      list = [...transfer.files].map((file) => ({ path: file.name, file }));
    }
    useFiles(list);
  });

  async function loadSamples() {
    const names = await (await fetch('samples/index.json')).json();
    const list = [];
    for (const name of names) {
      const bytes = new Uint8Array(await (await fetch(`samples/${name}`)).arrayBuffer());
      list.push({ path: name, bytes });
    }
    files = list;
  }

  // --- controls and keys ----------------------------------------------------------
  $('controls').addEventListener('submit', (e) => {
    e.preventDefault();
    unlockAudio();
    if (files.length === 0) stateLine.textContent = 'No files chosen yet: the drive is empty.';
    start();
  });
  $('samples').addEventListener('click', async () => {
    unlockAudio();
    await loadSamples();
    start();
  });
  $('enter').addEventListener('click', () => vistaro.pressEnter());
  $('stop').addEventListener('click', () => vistaro.stop());
  $('save').addEventListener('click', () => {
    const png = screenPng();
    if (!png) {
      statusLine.textContent = 'The screen is in text mode: there is no picture to save.';
      return;
    }
    const link = document.createElement('a');
    link.href = URL.createObjectURL(new Blob([png], { type: 'image/png' }));
    link.download = 'vistaro-screen.png';
    link.click();
    setTimeout(() => URL.revokeObjectURL(link.href), 10000);
  });

  document.addEventListener('keydown', (e) => {
    if (!current || vistaro.status !== null) return;
    if (e.ctrlKey && (e.key === 'c' || e.key === 'C' || e.key === 'Pause' || e.key === 'Cancel')) {
      // Ctrl-C over selected text copies it, as everywhere else.
      if ((e.key === 'c' || e.key === 'C') && String(window.getSelection()) !== '') return;
      const field = e.target;
      if ((e.key === 'c' || e.key === 'C') && (field instanceof HTMLInputElement || field instanceof HTMLTextAreaElement) &&
          field.selectionStart !== field.selectionEnd) return;
      e.preventDefault();
      vistaro.stop();
      return;
    }
    const typing = e.target instanceof HTMLInputElement && e.target.type === 'text';
    if (typing || e.ctrlKey || e.altKey || e.metaKey) return;
    let code = -1;
    if (e.key === 'Enter') code = 13;
    else if (e.key === 'Escape') code = 27;
    else if (e.key === 'Backspace') code = 8;
    else if (e.key === ' ') code = 32;
    else if (e.key.length === 1 && e.key.charCodeAt(0) < 128) code = e.key.charCodeAt(0);
    if (code < 0) return;
    e.preventDefault();
    unlockAudio();
    current.pushKey(code);
  });

  const vistaro = {
    status: null,  // null while the program runs, then its exit status
    text: '',      // the program's output so far
    pauses: 0,     // waits for a key so far in this run
    waiting: null, // 'key' or 'time' while the program waits
    tones: [],     // the speaker's tones sent to Web Audio, as { hz, ms }
    startedAt: 0,  // performance.now() when the program started, and when it last began to wait for a key
    pausedAt: 0,
    pressEnter() {
      if (current) current.pushKey(13);
    },
    stop() {
      if (current) current.requestStop();
    },
    screenPng,
    // For automation: the files of the drive as [{ path, bytes }], then a
    // run; `prepare(FS, folder, module)` may change the drive's folder (or
    // take the module's memory) first.
    async runFiles(list, filespec, prepare) {
      files = list.map(({ path, bytes }) => ({ path, bytes: new Uint8Array(bytes) }));
      if (filespec !== undefined) $('filespec').value = filespec;
      start(prepare);
    },
  };
  window.vistaro = vistaro;

  draw();
  if (new URLSearchParams(location.search).has('samples')) {
    loadSamples().then(start);
  }
})();
