// The page side of the browser game: the xterm.js screen and the text view,
// the keyboard queue the game's blocking reads wait on, the tunes, the world
// kept in IndexedDB, and the page's controls. The game itself (the same
// code as in the terminal) runs in the WebAssembly module and reaches all
// of this through `host`.
(async () => {
  'use strict';

  // What a wait gives besides a byte, as the game defines it (handed over
  // when the page is put together): none came in time, or the page is going
  // away; and page events that end a wait for a key, after which the game
  // waits again.
  const {
    kNoByte: NO_BYTE,
    kStopped: WAIT_STOPPED,
    kHidden: EVENT_HIDDEN,          // keep what an end of the run now would leave
    kShown: EVENT_SHOWN,            // keep the world as the running game has it
    kWantEnded: EVENT_WANT_ENDED,   // hand that ended world over, for a download
  } = vellumarkPageCodes;

  // The PC text palette, in the ANSI order the game's screen painter emits.
  const THEME = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
    selectionBackground: '#555555',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };
  const FONT = '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace';

  const $ = (id) => document.getElementById(id);
  const statusLine = $('status');
  function say(text, warning = false) {
    statusLine.textContent = text;
    statusLine.classList.toggle('warning', warning);
  }

  // Names and contents travel as bytes (the game's texts are UTF-8 or code page 437);
  // a "binary string" holds one byte per character, as IndexedDB keys.
  const bytesToKey = (bytes) => String.fromCharCode(...bytes);
  const keyToBytes = (key) => Uint8Array.from(key, (c) => c.charCodeAt(0));
  function fromBase64(text) {
    const raw = atob(text);
    const out = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) out[i] = raw.charCodeAt(i);
    return out;
  }
  // The rule of the game's disks for a name that stays in the world folder
  // (entry_names.js, inlined before this script).
  const plainName = vellumarkPlainName;

  const world = JSON.parse($('vellumark-world').textContent);
  const title = $('title').textContent;
  const published = new Map();
  for (const [name, data] of world.files) {
    const key = bytesToKey(fromBase64(name));
    if (plainName(key)) published.set(key, fromBase64(data));
  }
  // Everything this page keeps in the browser is named after its world, so
  // two published worlds never meet, even where pages share one storage.
  const storageName = `vellumark-world-${world.id}`;
  const remembered = {
    get: (what) => { try { return localStorage.getItem(`${storageName}-${what}`); } catch (e) { return null; } },
    set: (what, value) => { try { localStorage.setItem(`${storageName}-${what}`, value); } catch (e) { /* not kept */ } },
  };

  // --- The world in IndexedDB ------------------------------------------------
  // One database per world, one record per file keyed by its name; a record
  // in "worlds" marks a world whose files have been stored, so a world
  // emptied by play is not mistaken for one never started.
  const files = new Map();  // the world as the browser keeps it
  let db = null;
  let discarding = false;   // set while starting over or after another tab took over

  function openDb(name) {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) return reject(new Error('no IndexedDB'));
      const request = indexedDB.open(name, 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore('files');
        request.result.createObjectStore('worlds');
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the saved game is locked by another tab'));
    });
  }
  const done = (tx) => new Promise((resolve, reject) => {
    tx.oncomplete = resolve;
    tx.onerror = tx.onabort = () => reject(tx.error);
  });
  const request = (r) => new Promise((resolve, reject) => {
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
  });

  // Pages of earlier players kept every world in one shared database; a
  // game saved there is carried over, never left behind.
  async function savedInSharedDb() {
    if (!indexedDB.databases) return null;
    const names = (await indexedDB.databases()).map((d) => d.name);
    if (!names.includes('vellumark')) return null;
    const old = await openDb('vellumark');
    try {
      const tx = old.transaction(['files', 'worlds'], 'readonly');
      if ((await request(tx.objectStore('worlds').get(world.id))) === undefined) return null;
      const range = IDBKeyRange.bound([world.id, ''], [world.id, []]);
      const [keys, values] = await Promise.all([
        request(tx.objectStore('files').getAllKeys(range)),
        request(tx.objectStore('files').getAll(range))]);
      return new Map(keys.map((k, i) => [k[1], values[i]]));
    } finally {
      old.close();
    }
  }

  async function loadFiles() {
    try {
      db = await openDb(storageName);
    } catch (e) {
      db = null;
      for (const [k, v] of published) files.set(k, v);
      say('This browser keeps no saved game here: progress ends with the page.', true);
      return;
    }
    const read = db.transaction(['files', 'worlds'], 'readonly');
    const [marker, keys, values] = await Promise.all([
      request(read.objectStore('worlds').get('world')),
      request(read.objectStore('files').getAllKeys()),
      request(read.objectStore('files').getAll())]);
    if (marker !== undefined) {
      keys.forEach((key, i) => { if (plainName(key)) files.set(key, values[i]); });
      return;
    }
    let start = published;
    try {
      start = (await savedInSharedDb()) || published;
    } catch (e) { /* the published world, then */ }
    const tx = db.transaction(['files', 'worlds'], 'readwrite');
    for (const [k, v] of start) {
      if (!plainName(k)) continue;
      tx.objectStore('files').put(v, k);
      files.set(k, v);
    }
    tx.objectStore('worlds').put({ stored: Date.now(), title }, 'world');
    await done(tx);
  }

  // --- Saving, and what a failed save does -------------------------------------
  // A change the browser has not yet confirmed: name -> content (null: removed).
  const unsaved = new Map();
  let saveProblem = false;       // the game waits until the player chooses
  let savingSkipped = false;     // the player goes on without saving
  const problemBox = $('save-problem');

  function putAll(entries) {
    const tx = db.transaction('files', 'readwrite');
    const store = tx.objectStore('files');
    for (const [key, data] of entries) {
      if (data === null) store.delete(key); else store.put(data, key);
    }
    // Written at once: the page may be closing right now.
    if (tx.commit) tx.commit();
    return done(tx);
  }

  function persist(key, data) {
    if (!db || discarding) return;
    unsaved.set(key, data);
    let written;
    try {
      written = putAll([[key, data]]);
    } catch (e) {
      written = Promise.reject(e);
    }
    written.then(() => {
      if (unsaved.get(key) === data) unsaved.delete(key);
      if (unsaved.size === 0) saveWorks();
    }, saveFailed);
  }

  function reason(e) {
    const text = String((e && (e.message || e.name)) || e || 'no reason given');
    return /quota/i.test(text) ? 'the browser has no more room for it' : text;
  }

  function saveFailed(e) {
    if (savingSkipped) {
      say(`Not saved: ${reason(e)}. Download the world to keep it.`, true);
      return;
    }
    saveProblem = true;
    $('save-problem-text').textContent =
      `This browser refused to keep the last change (${reason(e)}). The world is no longer ` +
      'being kept here: download it now to keep it. The game waits until you try again or ' +
      'go on without saving.';
    problemBox.hidden = false;
    $('save-download').focus();
  }

  function saveWorks() {
    if (!saveProblem && !savingSkipped) return;
    saveProblem = false;
    savingSkipped = false;
    problemBox.hidden = true;
    say('The world is being kept in this browser again.');
    focusGame();
    if (wake) wake();
  }

  $('save-retry').addEventListener('click', () => {
    const entries = [...unsaved];
    let written;
    try {
      written = putAll(entries);
    } catch (e) {
      written = Promise.reject(e);
    }
    written.then(() => {
      for (const [key, data] of entries) if (unsaved.get(key) === data) unsaved.delete(key);
      saveWorks();
    }, (e) => {
      $('save-problem-text').textContent =
        `Saving failed again (${reason(e)}). The world is still not being kept here: ` +
        'download it to keep it.';
    });
  });
  $('save-go-on').addEventListener('click', () => {
    saveProblem = false;
    savingSkipped = true;
    problemBox.hidden = true;
    say('Playing on without saving: download the world to keep it.', true);
    focusGame();
    if (wake) wake();
  });
  $('save-download').addEventListener('click', () => download());

  function storeFile(key, data) {
    if (discarding) return;
    files.set(key, data);
    persist(key, data);
  }
  function forgetFile(key) {
    if (discarding) return;
    files.delete(key);
    persist(key, null);
  }

  async function discardSavedWorld() {
    discarding = true;
    if (!db) return;
    const tx = db.transaction(['files', 'worlds'], 'readwrite');
    tx.objectStore('files').clear();
    tx.objectStore('worlds').clear();
    await done(tx);
  }

  // --- The world as a .tar ---------------------------------------------------
  function tarOf(folder, entries) {
    const enc = new TextEncoder();
    const blocks = [];
    const header = (path, size, type) => {
      const h = new Uint8Array(512);
      const put = (offset, length, bytes) => h.set(bytes.subarray(0, length), offset);
      const octal = (offset, length, n) =>
        put(offset, length, enc.encode(n.toString(8).padStart(length - 1, '0') + '\0'));
      put(0, 100, path);
      octal(100, 8, type === '5' ? 0o755 : 0o644);
      octal(108, 8, 0);
      octal(116, 8, 0);
      octal(124, 12, size);
      octal(136, 12, Math.floor(Date.now() / 1000));
      h.fill(32, 148, 156);
      h[156] = type.charCodeAt(0);
      put(257, 8, enc.encode('ustar\x0000'));
      let sum = 0;
      for (const b of h) sum += b;
      put(148, 8, enc.encode(sum.toString(8).padStart(6, '0') + '\0 '));
      return h;
    };
    const pad = (n) => new Uint8Array((512 - (n % 512)) % 512);
    // A path longer than the header's field goes in a pax record that the
    // header after it stands for.
    const paxRecord = (path) => {
      const tail = [...enc.encode(' path='), ...path, 10];
      let length = tail.length + 1;
      while (String(length).length + tail.length !== length) length = String(length).length + tail.length;
      return Uint8Array.from([...enc.encode(String(length)), ...tail]);
    };
    const add = (path, data, type) => {
      if (path.length > 100) {
        const record = paxRecord(path);
        blocks.push(header(enc.encode('PaxHeader'), record.length, 'x'), record, pad(record.length));
        path = path.subarray(0, 100);
      }
      blocks.push(header(path, data.length, type), data, pad(data.length));
    };
    const folderBytes = keyToBytes(folder);
    add(Uint8Array.from([...folderBytes, 47]), new Uint8Array(0), '5');
    for (const [key, data] of [...entries].sort(([a], [b]) => (a < b ? -1 : a > b ? 1 : 0))) {
      if (!plainName(key)) continue;
      add(Uint8Array.from([...folderBytes, 47, ...keyToBytes(key)]), data, '0');
    }
    blocks.push(new Uint8Array(1024));
    return new Blob(blocks, { type: 'application/x-tar' });
  }

  function saveTar(entries) {
    const url = URL.createObjectURL(tarOf(world.folder, entries));
    const a = document.createElement('a');
    a.href = url;
    a.download = world.folder + '.tar';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }


  // The world for a download: during a run, as an end of the run now would
  // leave it (the game works that out at its next wait for a key).
  let downloadWanted = false;
  function download() {
    if (running && !ended) {
      downloadWanted = true;
      postEvent(EVENT_WANT_ENDED);
    } else {
      saveTar(files);
    }
  }

  // --- The screen and the keyboard -------------------------------------------
  // Whenever its buffer scrolls, the widget draws every row again in case a
  // selection moved with it. The game scrolls on most turns (each screen it
  // clears goes into the scrollback), so with nothing selected that is a
  // second drawing of the whole screen a turn, for nothing: it is left out
  // until a selection is shown, and the redraw that takes a selection away
  // still runs. Only the widget's inner render service can tell; a widget
  // without it draws as it always did.
  function skipSelectionRedraws() {
    const renderService = term._core && term._core._renderService;
    const redraw = renderService && renderService.handleSelectionChanged;
    const state = renderService && renderService._selectionState;
    if (typeof redraw !== 'function' || !state) return;
    let shown = false;
    renderService.handleSelectionChanged = (start, end, columnSelectMode) => {
      const selected = !!start && !!end && (start[0] !== end[0] || start[1] !== end[1]);
      if (!selected && !shown) {
        Object.assign(state, { start, end, columnSelectMode });
        return;
      }
      shown = selected;
      redraw.call(renderService, start, end, columnSelectMode);
    };
  }
  // The widget's rows of elements rebuild every row they are asked to draw,
  // and a scroll asks for all of them. The game scrolls each screen it
  // clears into the scrollback and draws the next one, which mostly shows
  // what the rows showed before (the same room, the same blank rows): a row
  // whose cells are those it drew last time keeps its elements, and only
  // the rows that changed are built, styled and laid out again. The row of
  // the cursor, and the row it left, are always drawn (the cursor's blink
  // starts anew after output, as it did). Whatever the cells alone do not
  // tell (a selection, decorations, joined characters, characters
  // combined from several, extended attributes) draws every row as before,
  // and so does a change of options, colours or size, or a row whose
  // elements someone else replaced. A widget without these insides draws
  // as it always did.
  function drawChangedRowsOnly() {
    const core = term._core;
    const renderService = core && core._renderService;
    if (!renderService || typeof renderService.setRenderer !== 'function') return;
    const shown = new Map();  // row element -> what it shows: { data, length, cursor, first, count }
    const forgetAll = () => shown.clear();
    const options = core.optionsService;
    if (!options || typeof options.onOptionChange !== 'function') return;
    options.onOptionChange(forgetAll);
    const theme = core._themeService;
    if (theme && typeof theme.onChangeColors === 'function') theme.onChangeColors(forgetAll);

    const wrap = (renderer) => {
      const draw = renderer && renderer.renderRows;
      const rows = renderer && renderer._rowElements;
      const factory = renderer && renderer._rowFactory;
      if (typeof draw !== 'function' || !Array.isArray(rows) || !factory || renderer.vellumarkWrapped) return;
      renderer.vellumarkWrapped = true;
      for (const name of ['clear', 'handleResize', 'handleCharSizeChanged', 'handleDevicePixelRatioChange']) {
        const method = renderer[name];
        if (typeof method !== 'function') continue;
        renderer[name] = function (...args) {
          forgetAll();
          return method.apply(this, args);
        };
      }
      const plain = () => {
        const selected = factory._selectionStart && factory._selectionEnd &&
          (factory._selectionStart[0] !== factory._selectionEnd[0] ||
           factory._selectionStart[1] !== factory._selectionEnd[1]);
        const joiners = factory._characterJoinerService && factory._characterJoinerService._characterJoiners;
        const decorations = factory._decorationService && factory._decorationService.decorations;
        return !selected && Array.isArray(joiners) && joiners.length === 0 &&
               !!decorations && decorations.next().done;
      };
      const cellsOf = (line) => {
        const data = line && line._data;
        if (!(data instanceof Uint32Array) || !(line.length * 3 <= data.length)) return null;
        for (const _ in line._combined) return null;
        for (const _ in line._extendedAttrs) return null;
        return data.subarray(0, line.length * 3);
      };
      const same = (was, cells) => {
        if (!was || !cells || was.data.length !== cells.length) return false;
        for (let i = 0; i < cells.length; ++i) if (was.data[i] !== cells[i]) return false;
        return true;
      };
      renderer.renderRows = function (start, end) {
        const buffer = core._bufferService && core._bufferService.buffer;
        if (!buffer || !plain()) {
          forgetAll();
          return draw.call(this, start, end);
        }
        const cursorRow = buffer.ybase + buffer.y - buffer.ydisp;
        const stale = [];
        for (let y = start; y <= end; ++y) {
          const element = rows[y];
          const cells = cellsOf(buffer.lines.get(y + buffer.ydisp));
          const was = element && shown.get(element);
          const kept = y !== cursorRow && was && !was.cursor && same(was, cells) &&
                       element.firstChild === was.first && element.childNodes.length === was.count;
          if (!kept) stale.push([y, element, cells]);
        }
        // Drawn in runs of neighbouring rows, as the widget asked.
        for (let i = 0; i < stale.length;) {
          let j = i;
          while (j + 1 < stale.length && stale[j + 1][0] === stale[j][0] + 1) ++j;
          draw.call(this, stale[i][0], stale[j][0]);
          i = j + 1;
        }
        for (const [y, element, cells] of stale) {
          if (!element) continue;
          if (!cells) {
            shown.delete(element);
            continue;
          }
          shown.set(element, { data: cells.slice(), cursor: y === cursorRow,
                               first: element.firstChild, count: element.childNodes.length });
        }
      };
    };
    wrap(renderService._renderer && renderService._renderer.value);
    const setRenderer = renderService.setRenderer;
    renderService.setRenderer = function (renderer) {
      forgetAll();
      wrap(renderer);
      return setRenderer.call(this, renderer);
    };
  }
  // Each line that scrolls the widget's buffer sets its scroll bar's size
  // and place there and then (and shows the bar, with a timer to hide it
  // again): a screen scrolled into the scrollback did all that a line at a
  // time. Set once after the lines the widget takes in one go, the bar ends
  // where it did. A widget without these insides keeps its own way.
  function syncScrollBarOnce() {
    const viewport = term._core && term._core._viewport;
    const sync = viewport && viewport._sync;
    if (typeof sync !== 'function') return;
    let queued = false;
    viewport._sync = function (...args) {
      // Called with a line, the bar is to go there now.
      if (args.length) return sync.apply(this, args);
      if (queued) return undefined;
      queued = true;
      queueMicrotask(() => {
        queued = false;
        sync.call(this);
      });
      return undefined;
    };
  }
  // The widget's script is unpacked with the game; a page that cannot
  // unpack it says why, as it does for the game.
  let widget;
  try {
    widget = await vellumarkWidget;
  } catch (e) {
    window.vellumark = { term: null, firstOutputMs: null, firstPromptMs: null };
    say('The game could not start: ' + (e.message || e), true);
    return;
  }
  const { Terminal, WebglAddon } = widget;
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 5000, theme: THEME, cursorBlink: true,
    fontFamily: FONT, fontSize: 16, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
  });
  const screenBox = $('screen');
  term.open(screenBox);
  skipSelectionRedraws();
  drawChangedRowsOnly();
  syncScrollBarOnce();
  // The widget draws fastest with WebGL on a graphics processor. Without
  // one, WebGL is drawn in software by the processor, which costs it more
  // than the widget's own rows of elements; these draw too without WebGL,
  // and once its context is lost (a GPU reset, too many contexts). Setting
  // WebGL up can take a good part of a second in software, so the rows
  // draw the first screen and the choice is made once the game waits for
  // its first command.
  let renderer = null;  // 'webgl' or 'dom' once chosen
  const drawnInSoftware = (gl) => {
    const info = gl && gl.getExtension('WEBGL_debug_renderer_info');
    const name = info ? String(gl.getParameter(info.UNMASKED_RENDERER_WEBGL)) : '';
    return /swiftshader|llvmpipe|softpipe|software/i.test(name);
  };
  function chooseRenderer() {
    renderer = 'dom';
    try {
      const webgl = new WebglAddon();
      webgl.onContextLoss(() => {
        webgl.dispose();
        renderer = 'dom';
      });
      term.loadAddon(webgl);
      // Its context is that of the one canvas on the screen that has one
      // (asked again, a canvas hands back the context it has).
      const contexts = [...term.element.querySelectorAll('.xterm-screen canvas')]
        .map((canvas) => canvas.getContext('webgl2')).filter(Boolean);
      if (contexts.length && !contexts.some(drawnInSoftware)) renderer = 'webgl';
      else webgl.dispose();
    } catch (e) { /* drawn as elements */ }
  }
  const whenIdle = window.requestIdleCallback || ((then) => setTimeout(then, 0));
  // The widget draws its scroll bar over its right edge: the element is made
  // wider than the 80 columns by the bar, so it stands beside them.
  const SCROLL_BAR = 14;
  const columns = term.element.querySelector('.xterm-screen');
  new ResizeObserver(() => {
    term.element.style.width = `${columns.getBoundingClientRect().width + SCROLL_BAR}px`;
  }).observe(columns);

  // The screen fills the width (its 80 columns), or the height where that
  // is smaller, with its font in whole device pixels, so that the cells stay
  // sharp: no width from 320 px up needs a sideways scroll.
  const measure = document.createElement('canvas').getContext('2d');
  function cellFor(size) {
    measure.font = `${size}px ${FONT}`;
    return { width: measure.measureText('W'.repeat(40)).width / 40, height: Math.ceil(size * 1.2) };
  }
  function fit() {
    if (screenBox.classList.contains('hidden-view')) return;
    const frame = 2 * (4 + 1) + 2 * 8;  // the screen's padding and border, the page's padding
    const width = document.documentElement.clientWidth - frame - SCROLL_BAR - 1;
    const height = window.innerHeight - 2 * (4 + 1) - 4;
    const step = 1 / (window.devicePixelRatio || 1);
    let size = 96;
    while (size > 4) {
      const cell = cellFor(size);
      if (80 * cell.width <= width && 25 * cell.height <= height) break;
      size = Math.round((size - step) / step) * step;
    }
    if (term.options.fontSize !== size) term.options.fontSize = size;
    // The font's real cells may be a little wider than measured.
    for (let i = 0; i < 8 && size > 4 && columns.getBoundingClientRect().width > width; ++i) {
      size = Math.round((size - step) / step) * step;
      term.options.fontSize = size;
    }
  }
  let fitPending = false;
  const refit = () => {
    if (fitPending) return;
    fitPending = true;
    requestAnimationFrame(() => { fitPending = false; fit(); });
  };
  window.addEventListener('resize', refit);
  window.addEventListener('orientationchange', refit);
  if (window.visualViewport) window.visualViewport.addEventListener('resize', refit);
  fit();

  const keys = [];       // bytes typed and not yet read by the game
  const events = [];     // page events not yet given to the game
  let wake = null;       // resolves the game's current wait
  let stopping = false;  // the page is going away: every wait ends at once
  let blocked = false;   // the game waits for the player, with nothing typed
  let ended = false;     // between runs
  let running = false;   // a run has started
  let awaitingKey = false;
  const typed = new TextEncoder();
  let pendingWrites = 0;  // written to the widget, not yet on its screen
  // What the game writes while it runs without waiting (a whole turn, when
  // the player's line was typed at once) reaches the widget as one write:
  // the widget then parses and draws it once, not once a key echoed.
  let queued = [];
  function show(bytes, then) {
    ++pendingWrites;
    queued.push({ bytes, then });
    if (queued.length === 1) queueMicrotask(writeQueued);
  }
  function writeQueued() {
    const parts = queued;
    queued = [];
    let size = 0;
    for (const part of parts) size += part.bytes.length;
    const joined = new Uint8Array(size);
    let at = 0;
    for (const part of parts) {
      joined.set(part.bytes, at);
      at += part.bytes.length;
    }
    term.write(joined, () => {
      pendingWrites -= parts.length;
      for (const part of parts) if (part.then) part.then();
    });
  }
  function type(text) {
    unlockAudio();
    for (const b of typed.encode(text)) keys.push(b);
    if (wake) wake();
  }
  term.onData(type);
  function postEvent(event) {
    events.push(event);
    if (wake) wake();
  }

  // A key typed reaches the game unless a failed save holds it back.
  const keyReady = () => keys.length > 0 && !saveProblem;
  // Waits up to `ms` (negative: no limit) for a byte or a page event when
  // `wantKey`, else just for the time; resolves early when the page goes away.
  function wait(ms, wantKey) {
    if (stopping) return Promise.resolve(WAIT_STOPPED);
    if (wantKey && events.length) return Promise.resolve(events.shift());
    if (wantKey && keyReady()) return Promise.resolve(keys.shift());
    return new Promise((resolve) => {
      let timer = null;
      const finish = (value) => {
        clearTimeout(timer);
        wake = null;
        blocked = false;
        resolve(value);
      };
      if (ms >= 0) timer = setTimeout(() => finish(NO_BYTE), ms);
      blocked = wantKey && ms < 0;
      wake = () => {
        if (stopping) finish(WAIT_STOPPED);
        else if (wantKey && events.length) finish(events.shift());
        else if (wantKey && keyReady()) finish(keys.shift());
      };
    });
  }

  function focusGame() {
    if (textView) $('text-input').focus({ preventScroll: true });
    else term.focus();
  }
  // A tap on the screen brings up the phone's keyboard.
  screenBox.addEventListener('click', () => term.focus());

  // The row of large buttons: the commands a player needs most, and a key
  // for the waits. They keep the focus where it is, so a phone's keyboard
  // stays up.
  for (const button of document.querySelectorAll('#keys button')) {
    button.addEventListener('pointerdown', (e) => e.preventDefault());
    button.addEventListener('mousedown', (e) => e.preventDefault());
    button.addEventListener('click', () => {
      if (button.dataset.key) type(String.fromCharCode(Number(button.dataset.key)));
      else type(button.dataset.line + '\r');
      if (document.activeElement === button) focusGame();
    });
  }

  // --- The text view -------------------------------------------------------------
  // The game's transcript, a line a line, under it a labelled input line.
  const textLines = $('text-lines');
  const textPrompt = $('text-prompt');
  const textInput = $('text-input');
  const textWait = $('text-wait');
  const textDecoder = new TextDecoder();
  const MAX_TEXT_LINES = 3000;
  const textLabel = $('text-label');
  let textPartial = '';
  // A text set only when it changes: setting even the same text makes the
  // browser style and lay out the element again.
  const setText = (element, text) => {
    if (element.textContent !== text) element.textContent = text;
  };
  // Lines written while the column is hidden wait here, the newest
  // MAX_TEXT_LINES of them, and go into it when it is shown: the page then
  // builds no nodes a turn that nobody sees.
  let textBacklog = [];
  function addTextLines(lines) {
    if (!lines.length) return;
    const fragment = document.createDocumentFragment();
    for (const line of lines.slice(-MAX_TEXT_LINES)) {
      const div = document.createElement('div');
      div.textContent = line;
      fragment.appendChild(div);
    }
    textLines.appendChild(fragment);
    while (textLines.childElementCount > MAX_TEXT_LINES) textLines.firstElementChild.remove();
  }
  function writeText(bytes) {
    const parts = (textPartial + textDecoder.decode(bytes, { stream: true })).split('\n');
    textPartial = parts.pop();
    if (parts.length && textView) {
      addTextLines(parts);
      scrollTextToEnd();
    } else if (parts.length) {
      textBacklog.push(...parts);
      if (textBacklog.length > 2 * MAX_TEXT_LINES) textBacklog = textBacklog.slice(-MAX_TEXT_LINES);
    }
    setText(textPrompt, textPartial);
  }
  // Reading the column's height lays the page out: done once a frame, and
  // only while the column is shown (showing it scrolls it to its end).
  let scrollPending = false;
  function scrollTextToEnd() {
    if (!textView || scrollPending) return;
    scrollPending = true;
    requestAnimationFrame(() => {
      scrollPending = false;
      if (textView) textLines.scrollTop = textLines.scrollHeight;
    });
  }
  function showAwaiting() {
    const prompt = awaitingKey ? 'Press a key' : '';
    setText(textWait, prompt);
    if (textInput.placeholder !== prompt) textInput.placeholder = prompt;
    setText(textLabel, awaitingKey ? 'Press a key' : 'Command');
  }
  $('text-form').addEventListener('submit', (e) => {
    e.preventDefault();
    const line = textInput.value;
    textInput.value = '';
    type(awaitingKey ? (line ? line[0] : '\r') : line + '\r');
  });
  // At a wait for a key, the first key typed is the answer.
  textInput.addEventListener('input', () => {
    if (!awaitingKey || !textInput.value) return;
    const key = textInput.value[0];
    textInput.value = '';
    type(key);
  });

  let textView = false;
  const viewButton = $('view');
  function showView(text) {
    textView = text;
    viewButton.setAttribute('aria-pressed', String(text));
    if (text) {
      addTextLines(textBacklog);
      textBacklog = [];
    }
    $('text-view').hidden = !text;
    screenBox.classList.toggle('hidden-view', text);
    if (text) textLines.scrollTop = textLines.scrollHeight;
    else fit();
  }
  viewButton.addEventListener('click', () => {
    showView(!textView);
    remembered.set('view', textView ? 'text' : 'screen');
    focusGame();
  });
  showView(remembered.get('view') === 'text');

  // The widget's own screen-reader mode, when the player asks for it.
  const readerButton = $('reader');
  function showReader(on) {
    term.options.screenReaderMode = on;
    readerButton.setAttribute('aria-pressed', String(on));
  }
  readerButton.addEventListener('click', () => {
    const on = readerButton.getAttribute('aria-pressed') !== 'true';
    showReader(on);
    remembered.set('reader', on ? '1' : '0');
    focusGame();
  });
  showReader(remembered.get('reader') === '1');

  // --- Sound -------------------------------------------------------------------
  // Browsers allow sound only after a key or a click: until then a tune is
  // silence of its length, as on a machine without a speaker.
  let audio = null;
  let audioCursor = 0;
  let notesSounded = 0;
  let muted = false;
  try {
    muted = localStorage.getItem('vellumark-muted') === '1';
  } catch (e) { /* no storage: sound stays on */ }
  const soundButton = $('sound');
  // Its name stays "Sound"; only its pressed state says whether it is on.
  function showSound() {
    soundButton.querySelector('.state').textContent = muted ? ': off' : ': on';
    soundButton.setAttribute('aria-pressed', String(!muted));
  }
  showSound();
  function unlockAudio() {
    if (!window.AudioContext) return;
    if (!audio) audio = new AudioContext();
    // Some browsers start it suspended even after a key.
    if (audio.state === 'suspended') audio.resume().catch(() => {});
  }
  function tone(hertz, ms) {
    if (stopping) return Promise.resolve(WAIT_STOPPED);
    // Sound off: no note and no wait, as with the game's --no-sound.
    if (muted) return Promise.resolve(NO_BYTE);
    if (!audio || audio.state !== 'running' || hertz <= 18) return wait(ms, false);
    const start = Math.max(audio.currentTime, audioCursor);
    const end = start + ms / 1000;
    const osc = audio.createOscillator();
    const gain = audio.createGain();
    osc.type = 'square';
    osc.frequency.value = hertz;
    gain.gain.value = 0.06;
    osc.connect(gain).connect(audio.destination);
    osc.start(start);
    osc.stop(end);
    ++notesSounded;
    audioCursor = end;
    // The game goes on when the note has sounded; the next one is queued
    // right after it, so a tune keeps its rhythm whatever the timers do.
    return wait(Math.max(0, (end - audio.currentTime) * 1000 - 15), false);
  }
  soundButton.addEventListener('click', () => {
    unlockAudio();
    muted = !muted;
    try {
      localStorage.setItem('vellumark-muted', muted ? '1' : '0');
    } catch (e) { /* not kept */ }
    showSound();
    focusGame();
  });

  // --- The controls --------------------------------------------------------------
  $('download').addEventListener('click', () => {
    download();
    focusGame();
  });
  const dialog = $('confirm-restart');
  $('restart').addEventListener('click', () => dialog.showModal());
  dialog.addEventListener('close', async () => {
    if (dialog.returnValue !== 'restart') {
      focusGame();
      return;
    }
    await discardSavedWorld();
    location.reload();
  });

  // A hidden page may be frozen and killed without another word (phones do
  // it to background tabs): meanwhile the browser keeps what an orderly end
  // would leave. Shown again, the same run goes on.
  let keptEnded = false;
  function pageHidden() {
    if (keptEnded || !running || ended || stopping) return;
    keptEnded = true;
    postEvent(EVENT_HIDDEN);
  }
  function pageShown() {
    if (!keptEnded || document.visibilityState !== 'visible') return;
    keptEnded = false;
    postEvent(EVENT_SHOWN);
  }
  document.addEventListener('visibilitychange', () => {
    if (document.visibilityState === 'hidden') pageHidden(); else pageShown();
  });
  document.addEventListener('freeze', pageHidden);
  document.addEventListener('resume', pageShown);

  // Closing or leaving the page ends the run in order, as closing the
  // terminal does: what the player carries is put down and the position kept.
  window.addEventListener('pagehide', () => {
    stopping = true;
    if (wake) wake();
  });
  let shownAgain = [];
  window.addEventListener('pageshow', (event) => {
    if (!event.persisted) return;
    stopping = false;
    for (const resolve of shownAgain) resolve();
    shownAgain = [];
  });
  const untilShownAgain = () =>
    (stopping ? new Promise((resolve) => shownAgain.push(resolve)) : Promise.resolve());

  // --- What the game reaches -----------------------------------------------------
  const args = new URLSearchParams(location.search).get('args') || '';
  let outputSeen = false;
  const host = {
    write: (bytes) => {
      const first = !outputSeen;
      outputSeen = true;
      show(bytes, first ? () => { window.vellumark.firstOutputMs = performance.now(); } : null);
    },
    writeText,
    awaiting: (what) => {
      awaitingKey = what === 'key';
      showAwaiting();
    },
    takeByte: () => (keyReady() ? keys.shift() : NO_BYTE),
    keyWaiting: keyReady,
    waitByte: (ms) => wait(ms, true),
    sleep: (ms) => wait(ms, false),
    tone,
    stopping: () => stopping,
    args: () => args,
    files: async () => {
      await filesLoaded;
      return [...files].map(([k, v]) => [keyToBytes(k), v]);
    },
    store: (name, data) => storeFile(bytesToKey(name), data),
    forget: (name) => forgetFile(bytesToKey(name)),
    ended: (changed) => {
      if (!downloadWanted) return;
      downloadWanted = false;
      const whole = new Map(files);
      for (const [name, data] of changed) whole.set(bytesToKey(name), data);
      saveTar(whole);
    },
    reportFailure: (text) => say(text, true),
    runEnded: (code) => {
      ended = true;
      awaitingKey = false;
      showAwaiting();
      if (!stopping) say(code === 0 ? 'The game has ended. Press a key to play again.'
                                    : `The game stopped (exit code ${code}). Press a key to play again.`);
      if (downloadWanted) {
        downloadWanted = false;
        saveTar(files);
      }
    },
    // Between runs: a key starts the next one (and is used up); after the
    // page went away, its coming back from the browser's cache does.
    waitNextRun: async () => {
      for (;;) {
        const got = await wait(-1, true);
        if (got === WAIT_STOPPED) await untilShownAgain();
        if (got >= 0 || got === WAIT_STOPPED) break;
      }
      events.length = 0;
      keptEnded = false;
      ended = false;
      say('');
    },
    firstPrompt: () => {
      if (window.vellumark.firstPromptMs !== null) return;
      show(new Uint8Array(0), () => {
        window.vellumark.firstPromptMs = performance.now();
        whenIdle(chooseRenderer, { timeout: 500 });
      });
    },
  };

  // For tests and curious players: the widget and the game's state.
  window.vellumark = {
    term,
    firstOutputMs: null,  // the title line reached the widget
    firstPromptMs: null,  // the game waits for its first command line
    renderer: () => renderer,  // what draws the screen: null until chosen, 'webgl' or 'dom'
    // The game waits for the player and has read everything typed (and
    // once it has waited for a command, the screen's renderer is chosen).
    idle: () => keys.length === 0 && events.length === 0 && pendingWrites === 0 &&
                 unsaved.size === 0 && (blocked || ended) &&
                 (renderer !== null || window.vellumark.firstPromptMs === null),
    ended: () => ended,
    files: () => new Map(files),
    // Every change handed to the browser's storage is confirmed.
    saved: () => unsaved.size === 0,
    audioState: () => (audio ? audio.state : 'none'),
    notesSounded: () => notesSounded,
  };

  // The game is unpacked and compiled while the saved world is read; it
  // asks for the files only once they are there. A world that could not be
  // read is never handed over (the game would take it for a first run).
  let started = false;
  let filesLoaded = new Promise(() => {});
  const begin = () => {
    started = true;
    filesLoaded = loadFiles().then(() => { running = true; });
    return Promise.all([filesLoaded,
                        createVellumark({ host, print: () => {}, printErr: (t) => console.error(t) })])
      .catch((e) => {
        filesLoaded = new Promise(() => {});
        say('The game could not start: ' + (e.message || e), true);
      });
  };

  // One tab at a time plays a world: two would each keep their own copy of
  // the files and overwrite each other's changes. A second tab waits until
  // the first is closed, and can take over from one that is gone for good.
  const lockBox = $('lock');
  function tookOver() {
    // Another tab plays the world now: this one writes nothing more.
    discarding = true;
    stopping = true;
    if (wake) wake();
    lockBox.hidden = false;
    $('lock-text').textContent = `“${title}” is now played in another tab of this browser. ` +
      'Close this one, or reload it to wait for that tab.';
    $('take-over').hidden = true;
  }
  function play(options) {
    return navigator.locks.request(storageName, options, (lock) => {
      if (!lock || started) return null;
      lockBox.hidden = true;
      say('');
      begin();
      return new Promise(() => {});  // held for the life of the page
    }).catch((e) => {
      if (e && e.name === 'AbortError' && running) tookOver();
    });
  }
  if (navigator.locks) {
    navigator.locks.request(storageName, { ifAvailable: true }, (lock) => {
      if (!lock) return 'taken';
      begin();
      return new Promise(() => {});
    }).then((result) => {
      if (result !== 'taken') return;
      lockBox.hidden = false;
      $('lock-text').textContent = `This tab waits for “${title}”: it is open in another tab ` +
        'or window of this browser, and plays here once that one is closed. If that tab is ' +
        'gone (a crashed or frozen window), play here instead.';
      say('Waiting for the other tab.', true);
      play({});
    }).catch((e) => {
      if (e && e.name === 'AbortError' && running) tookOver();
    });
    $('take-over').addEventListener('click', () => {
      $('take-over').hidden = true;
      play({ steal: true });
    });
  } else {
    begin();
  }
})();
