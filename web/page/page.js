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
  const defaultFilespec = '*.GIF';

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
  let frame = null;  // { bytes, width, height, aspectX, aspectY }; null in text mode; bytes() gives the RGBA bytes
  const source = document.createElement('canvas');

  function draw() {
    $('drop-hint').classList.toggle('hidden', frame !== null);
    $('save').disabled = frame === null || current === null || current.module === null;
    canvas.setAttribute('aria-label', frame === null ? 'No picture' : shownName || 'Picture');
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
    const { width, height } = frame;
    source.width = width;
    source.height = height;
    source.getContext('2d').putImageData(new ImageData(frame.bytes(), width, height), 0, 0);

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
      this.matching = [];   // the drive's files the FILESPEC names, in the order DOS finds them
      this.opened_ = null;  // { name, where } of the file opened last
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
    // bytes() gives the screen's RGBA bytes, read where the program keeps
    // them, which is why they are read only when it waits or has ended.
    show(bytes, width, height, aspectX, aspectY) {
      if (this.abandoned) return;
      frame = width > 0 && height > 0 ? { bytes, width, height, aspectX, aspectY } : null;
      shownName = this.opened_ ? this.opened_.name : null;
      drawSoon();
    }
    // The program opened `path` (UTF-8 bytes) of the drive's folder.
    opened(bytes) {
      if (this.abandoned) return;
      const path = new TextDecoder().decode(bytes);
      const name = path.startsWith(folder + '/') ? path.slice(folder.length + 1) : path;
      const place = this.matching.indexOf(name);
      this.opened_ = { name, where: place >= 0 ? `${place + 1} of ${this.matching.length}: ${name}` : name };
      statusLine.textContent = this.opened_.where;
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


  // --- loading the program ------------------------------------------------------
  const servedHint = 'This page was opened as a file: its program (vistaro.wasm) loads only over http. ' +
    'Serve its folder with any static web server (in the folder: python3 -m http.server, ' +
    'then open http://localhost:8000/) and open it from there.';
  // The compiled WebAssembly module, shared by every run. A failed load is
  // not kept: the next run tries again.
  let compiled = null;
  function compileOnce() {
    if (!compiled) {
      compiled = (async () => {
        if (typeof createVistaro !== 'function') throw new Error('vistaro.js did not load');
        const response = await fetch('vistaro.wasm');
        if (!response.ok) throw new Error(`vistaro.wasm: ${response.status} ${response.statusText}`);
        if (!WebAssembly.compileStreaming) return WebAssembly.compile(await response.arrayBuffer());
        const copy = response.clone();  // a server may send it without the WebAssembly type
        return WebAssembly.compileStreaming(response).catch(async () => WebAssembly.compile(await copy.arrayBuffer()));
      })();
      compiled.catch(() => { compiled = null; });
    }
    return compiled;
  }
  function loadFailure(error) {
    if (location.protocol === 'file:') return servedHint;
    return `The program could not be loaded (${error && error.message ? error.message : error}). Run tries again.`;
  }
  async function instantiate(run) {
    const wasm = await compileOnce();
    return new Promise((resolve, reject) => {
      createVistaro({
        page: run,
        print: (t) => console.log(t),
        printErr: (t) => console.warn(t),
        instantiateWasm(imports, receive) {
          WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance, wasm), reject);
          return {};
        },
      }).then(resolve, reject);
    });
  }

  // --- the drive --------------------------------------------------------------------
  let files = [];      // [{ path: 'NAME.GIF' (or 'DIR/NAME.GIF' from automation), bytes: Uint8Array }]
  let origin = null;   // where the files came from, for the address: { samples: true } or { urls: [...] }
  let current = null;  // the Run on the screen
  let shownName = null;

  // The chosen files as the drive's root holds them: every file at the root,
  // so that *.GIF finds every GIF whatever folder it came from. A name
  // already taken (case-blind, as DOS sees names) is prefixed with the
  // folders it came from, then numbered.
  function atRoot(list) {
    const taken = new Set();
    const out = [];
    for (const { path, bytes } of list) {
      const parts = path.split('/').filter((p) => p !== '' && p !== '.' && p !== '..');
      const base = parts.pop() || 'PICTURE.GIF';
      let name = base;
      if (taken.has(name.toUpperCase()) && parts.length) name = [...parts, base].join('_');
      const dot = name.lastIndexOf('.') > 0 ? name.lastIndexOf('.') : name.length;
      for (let k = 2; taken.has(name.toUpperCase()); ++k) name = `${name.slice(0, dot)}_${k}${name.slice(dot)}`;
      taken.add(name.toUpperCase());
      out.push({ path: name, bytes });
    }
    return out;
  }
  // A name for a file that has none of its own (an address, the clipboard)
  // that *.GIF finds.
  function gifName(name) {
    const base = (name || '').replace(/[\\/:]/g, '_');
    return /\.gif$/i.test(base) ? base : `${base || 'PICTURE'}.GIF`;
  }

  function describeDrive() {
    if (files.length === 0) return 'Drive D: is empty: choose GIF files or a folder, or drop them on the screen.';
    const names = files.map((f) => f.path);
    const most = 12;
    const listed = names.slice(0, most).join(', ') + (names.length > most ? `, and ${names.length - most} more` : '');
    return `Drive D: holds ${names.length} file${names.length === 1 ? '' : 's'}: ${listed}`;
  }
  function setFiles(list, from) {
    files = list;
    origin = from;
    stateLine.textContent = describeDrive();
    updateAddress();
  }

  // The drive's files that `filespec` names, in the order DOS lists them
  // (sorted host names): its last part against each name at the root,
  // case-blind, "*" any run of characters and "?" one, the extension
  // (after the last dot) apart from the name.
  function matchingFiles(filespec) {
    const spec = filespec.split(/[\\/]/).pop().replace(/^[a-z]:/i, '');
    if (spec === '' || /[\\/]/.test(filespec.replace(/^[a-z]:[\\/]?/i, ''))) return [];
    const field = (text) => new RegExp('^' + text.replace(/[.+^${}()|[\]\\]/g, '\\$&').replace(/\*/g, '.*').replace(/\?/g, '.') + '$', 'i');
    const split = (text) => {
      const dot = text.lastIndexOf('.');
      return dot < 0 ? [text, null] : [text.slice(0, dot), text.slice(dot + 1)];
    };
    const [name, ext] = split(spec);
    const nameRe = field(name), extRe = ext === null ? null : field(ext);
    return files.map((f) => f.path).filter((path) => !path.includes('/')).filter((path) => {
      const [n, e] = split(path);
      return nameRe.test(n) && (extRe === null ? e === null : e !== null && extRe.test(e));
    }).sort((a, b) => (a < b ? -1 : a > b ? 1 : 0));
  }

  // --- one start of the program -------------------------------------------------------
  function setRunning(running) {
    $('enter').disabled = !running;
    $('stop').disabled = !running;
    draw();
  }
  // The run could not start: the reason on the status line, and the run over.
  function failed(run, message) {
    if (run.abandoned) return;
    vistaro.endedAt = performance.now();
    vistaro.failure = message;
    vistaro.status = -1;
    statusLine.textContent = message;
    setRunning(false);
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
    vistaro.failure = null;
    vistaro.text = '';
    vistaro.pauses = 0;
    vistaro.waiting = null;
    vistaro.tones = [];
    output.value = '';
    statusLine.textContent = '';
    frame = null;
    shownName = null;
    setRunning(false);
    stateLine.textContent = describeDrive();
    updateAddress();
    // Keys go to the program from the picture on.
    if (document.activeElement !== $('filespec')) canvas.focus({ preventScroll: true });
    let module;
    try {
      module = await instantiate(run);
    } catch (e) {
      console.error(e);
      return failed(run, loadFailure(e));
    }
    if (run.abandoned) return;
    run.module = module;
    // The window's and the terminal's key table, read from the module.
    run.keyTable = JSON.parse(module.UTF8ToString(module._web_key_table()));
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
    run.matching = matchingFiles(args[0] || '');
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
        return failed(run, `The program failed: ${e}`);
      }
    }
    if (run.abandoned) return;
    vistaro.endedAt = performance.now();
    vistaro.status = status;
    statusLine.textContent = status !== 0 && run.opened_ ? `Exit status ${status} at ${run.opened_.where}` : `Exit status ${status}`;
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
  async function useFiles(list) {
    if (list.length === 0) return;
    const chosen = [];
    for (const { path, file } of list) chosen.push({ path, bytes: new Uint8Array(await file.arrayBuffer()) });
    setFiles(atRoot(chosen), null);
    unlockAudio();
    start();
  }
  $('pick-files').addEventListener('change', (e) => {
    useFiles([...e.target.files].map((file) => ({ path: file.name, file })));
    e.target.value = '';
  });
  $('pick-folder').addEventListener('change', (e) => {
    useFiles([...e.target.files].map((file) => ({ path: file.webkitRelativePath || file.name, file })));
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
    // The entries are taken before the first wait: the drop's data is gone after it.
    const entries = [...(transfer.items || [])]
      .map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null))
      .filter((entry) => entry);
    const loose = [...transfer.files];
    const list = [];
    if (entries.length) {
      for (const entry of entries) await entryFiles(entry, '', list);
    } else {
      for (const file of loose) list.push({ path: file.name, file });
    }
    useFiles(list);
  });

  // Pasted files become the drive, as a drop does; a pasted address opens as ?url= does.
  document.addEventListener('paste', (e) => {
    const target = e.target;
    if (target instanceof HTMLInputElement && target.type === 'text') return;
    const pasted = [...e.clipboardData.files];
    if (pasted.length) {
      e.preventDefault();
      useFiles(pasted.map((file) => ({ path: gifName(file.name), file })));
      return;
    }
    const text = e.clipboardData.getData('text/plain').trim();
    if (/^(https?:\/\/\S+|\S+\.gif(\?\S*)?)$/i.test(text)) {
      e.preventDefault();
      openAddresses([text]);
    }
  });

  async function loadSamples() {
    const names = await (await fetch('samples/index.json')).json();
    const list = [];
    for (const name of names) {
      const bytes = new Uint8Array(await (await fetch(`samples/${name}`)).arrayBuffer());
      list.push({ path: name, bytes });
    }
    setFiles(list, { samples: true });
  }
  // Fetches the GIFs at `addresses` (this site's, or another's that allows it) as the drive.
  async function loadAddresses(addresses) {
    const list = [];
    for (const address of addresses) {
      const at = new URL(address, location.href);
      let response;
      try {
        response = await fetch(at);
      } catch (e) {
        throw new Error(`${at} could not be fetched (${e.message}); another site's picture loads only where that site allows it (CORS)`);
      }
      if (!response.ok) throw new Error(`${at} could not be fetched: ${response.status} ${response.statusText}`.trim());
      const name = decodeURIComponent(at.pathname.split('/').pop() || '');
      list.push({ path: gifName(name), bytes: new Uint8Array(await response.arrayBuffer()) });
    }
    setFiles(atRoot(list), { urls: addresses });
  }
  // Loads the drive with `load()`, then runs; a failure to load is said on the status line.
  async function loadThenStart(load) {
    unlockAudio();
    statusLine.textContent = 'Loading…';
    vistaro.status = null;
    vistaro.failure = null;
    try {
      await load();
    } catch (e) {
      console.error(e);
      if (current) {
        current.abandoned = true;
        current = null;
      }
      frame = null;
      vistaro.failure = `${e.message || e}`;
      vistaro.status = -1;
      statusLine.textContent = vistaro.failure;
      setRunning(false);
      return;
    }
    start();
  }
  const openAddresses = (addresses) => loadThenStart(() => loadAddresses(addresses));

  // --- the address: what is on the drive and how it runs, to come back to or share --
  function updateAddress() {
    const params = new URLSearchParams();
    if (origin && origin.samples) params.set('samples', '');
    if (origin && origin.urls) for (const u of origin.urls) params.append('url', u);
    const filespec = $('filespec').value.trim();
    if (filespec !== defaultFilespec) params.set('filespec', filespec);
    if ($('rolling').checked) params.set('rolling', '1');
    const query = params.toString().replace(/^samples=(&|$)/, 'samples$1');
    const address = location.pathname + (query ? `?${query}` : '') + location.hash;
    if (address !== location.pathname + location.search + location.hash) history.replaceState(null, '', address);
  }
  $('filespec').addEventListener('change', updateAddress);
  $('rolling').addEventListener('change', updateAddress);

  // --- controls and keys ----------------------------------------------------------
  $('controls').addEventListener('submit', (e) => {
    e.preventDefault();
    unlockAudio();
    start();
  });
  $('samples').addEventListener('click', () => loadThenStart(loadSamples));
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
  // A click or a tap on the picture is Enter.
  canvas.addEventListener('click', () => {
    if (!current || vistaro.status !== null) return;
    unlockAudio();
    current.pushKey(13);
  });

  const fullscreen = $('fullscreen');
  if (!document.fullscreenEnabled) fullscreen.hidden = true;
  fullscreen.addEventListener('click', async () => {
    try {
      if (document.fullscreenElement) await document.exitFullscreen();
      else await stage.requestFullscreen();
    } catch (e) {
      statusLine.textContent = `Full screen is not available: ${e.message}`;
    }
  });
  document.addEventListener('fullscreenchange', () => {
    const on = document.fullscreenElement === stage;
    fullscreen.textContent = on ? 'Leave full screen' : 'Full screen';
    fullscreen.setAttribute('aria-pressed', String(on));
    if (on) canvas.focus({ preventScroll: true });
    draw();
  });

  // Enter and Space on a control are the control's own; every other key, and
  // these two anywhere else, go to the program.
  const ownsEnter = (el) => el instanceof HTMLButtonElement || el instanceof HTMLInputElement ||
    el instanceof HTMLTextAreaElement || el instanceof HTMLSelectElement || el instanceof HTMLAnchorElement;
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
    if ((e.key === 'Enter' || e.key === ' ') && ownsEnter(e.target)) return;
    // Tab moves between the page's controls, as on every page.
    if (e.key === 'Tab' || !current.keyTable) return;
    if (!Object.hasOwn(current.keyTable, e.key)) return;
    const code = current.keyTable[e.key];
    e.preventDefault();
    unlockAudio();
    current.pushKey(code);
  });

  const vistaro = {
    status: null,   // null while the program runs, then its exit status (-1: it could not run)
    failure: null,  // why it could not run, when status is -1
    text: '',       // the program's output so far
    pauses: 0,      // waits for a key so far in this run
    waiting: null,  // 'key' or 'time' while the program waits
    tones: [],      // the speaker's tones sent to Web Audio, as { hz, ms }
    startedAt: 0,   // performance.now() when the program started, and when it last began to wait for a key
    pausedAt: 0,
    pressEnter() {
      if (current) current.pushKey(13);
    },
    stop() {
      if (current) current.requestStop();
    },
    screenPng,
    // For automation: the files of the drive as [{ path, bytes }] (kept in
    // their folders), then a run; `prepare(FS, folder, module)` may change
    // the drive's folder (or take the module's memory) first.
    async runFiles(list, filespec, prepare) {
      setFiles(list.map(({ path, bytes }) => ({ path, bytes: new Uint8Array(bytes) })), null);
      if (filespec !== undefined) $('filespec').value = filespec;
      start(prepare);
    },
  };
  window.vistaro = vistaro;

  // --- the start: the address's state, the offline copy ------------------------------
  draw();
  const params = new URLSearchParams(location.search);
  if (params.has('filespec')) $('filespec').value = params.get('filespec');
  if (params.get('rolling') === '1') $('rolling').checked = true;
  if (location.protocol === 'file:') statusLine.textContent = servedHint;
  else if (params.getAll('url').length) openAddresses(params.getAll('url'));
  else if (params.has('samples')) loadThenStart(loadSamples);
  if ('serviceWorker' in navigator && /^https?:$/.test(location.protocol)) {
    navigator.serviceWorker.register('sw.js').catch((e) => console.warn(`no offline copy: ${e.message}`));
  }
})();
