// The page side of the browser game: the xterm.js screen, the keyboard queue
// the game's blocking reads wait on, the tunes, the world kept in IndexedDB,
// and the page's controls. The game itself (the same code as in the
// terminal) runs in the WebAssembly module and reaches all of this through
// `host`.
(() => {
  'use strict';

  const WAIT_STOPPED = -3;  // a wait ended because the page is going away
  const WAIT_TIMEOUT = -1;

  // The PC text palette, in the ANSI order the game's screen painter emits.
  const THEME = {
    background: '#000000', foreground: '#aaaaaa', cursor: '#aaaaaa', cursorAccent: '#000000',
    selectionBackground: '#555555',
    black: '#000000', red: '#aa0000', green: '#00aa00', yellow: '#aa5500',
    blue: '#0000aa', magenta: '#aa00aa', cyan: '#00aaaa', white: '#aaaaaa',
    brightBlack: '#555555', brightRed: '#ff5555', brightGreen: '#55ff55', brightYellow: '#ffff55',
    brightBlue: '#5555ff', brightMagenta: '#ff55ff', brightCyan: '#55ffff', brightWhite: '#ffffff',
  };

  const statusLine = document.getElementById('status');
  function say(text, warning = false) {
    statusLine.textContent = text;
    statusLine.classList.toggle('warning', warning);
  }

  // Names and contents travel as bytes (the game's texts are code page 437);
  // a "binary string" holds one byte per character, as IndexedDB keys.
  const bytesToKey = (bytes) => String.fromCharCode(...bytes);
  const keyToBytes = (key) => Uint8Array.from(key, (c) => c.charCodeAt(0));
  function fromBase64(text) {
    const raw = atob(text);
    const out = new Uint8Array(raw.length);
    for (let i = 0; i < raw.length; ++i) out[i] = raw.charCodeAt(i);
    return out;
  }
  // The same rule as the game's disks: an entry name never reaches outside
  // the world folder.
  const plainName = (key) => key !== '' && key !== '.' && key !== '..' &&
      !key.includes('/') && !key.includes('\0') && key.length <= 255;

  const world = JSON.parse(document.getElementById('vellumark-world').textContent);
  const published = new Map();
  for (const [name, data] of world.files) {
    const key = bytesToKey(fromBase64(name));
    if (plainName(key)) published.set(key, fromBase64(data));
  }

  // --- The world in IndexedDB ------------------------------------------------
  // One record per file, keyed [world id, name]; a record in "worlds" marks a
  // world whose files have been stored, so a world emptied by play is not
  // mistaken for one never started.
  const files = new Map();  // the world as it now stands
  let db = null;
  let discarding = false;   // set while starting over: late writes are dropped

  function openDb() {
    return new Promise((resolve, reject) => {
      if (!window.indexedDB) return reject(new Error('no IndexedDB'));
      const request = indexedDB.open('vellumark', 1);
      request.onupgradeneeded = () => {
        request.result.createObjectStore('files');
        request.result.createObjectStore('worlds');
      };
      request.onsuccess = () => resolve(request.result);
      request.onerror = () => reject(request.error);
      request.onblocked = () => reject(new Error('the saved game is locked by another tab'));
    });
  }
  const worldRange = () => IDBKeyRange.bound([world.id, ''], [world.id, []]);
  const done = (tx) => new Promise((resolve, reject) => {
    tx.oncomplete = resolve;
    tx.onerror = tx.onabort = () => reject(tx.error);
  });

  async function loadFiles() {
    try {
      db = await openDb();
    } catch (e) {
      db = null;
      for (const [k, v] of published) files.set(k, v);
      say('This browser keeps no saved game here: progress ends with the page.', true);
      return;
    }
    const tx = db.transaction(['files', 'worlds'], 'readwrite');
    const marker = tx.objectStore('worlds').get(world.id);
    const records = tx.objectStore('files').getAll(worldRange());
    const keys = tx.objectStore('files').getAllKeys(worldRange());
    marker.onsuccess = () => {
      if (marker.result !== undefined) return;
      for (const [k, v] of published) tx.objectStore('files').put(v, [world.id, k]);
      tx.objectStore('worlds').put({ stored: Date.now() }, world.id);
    };
    await done(tx);
    if (marker.result === undefined) {
      for (const [k, v] of published) files.set(k, v);
    } else {
      keys.result.forEach((key, i) => {
        if (plainName(key[1])) files.set(key[1], records.result[i]);
      });
    }
  }

  function storeFile(key, data) {
    if (discarding) return;
    files.set(key, data);
    if (!db) return;
    try {
      const tx = db.transaction('files', 'readwrite');
      tx.objectStore('files').put(data, [world.id, key]);
      // Written at once: the page may be closing right now.
      if (tx.commit) tx.commit();
      tx.onerror = tx.onabort = () => say('Saving failed: ' + (tx.error || 'unknown error'), true);
    } catch (e) {
      say('Saving failed: ' + e.message, true);
    }
  }

  async function discardSavedWorld() {
    discarding = true;
    if (!db) return;
    const tx = db.transaction(['files', 'worlds'], 'readwrite');
    tx.objectStore('files').delete(worldRange());
    tx.objectStore('worlds').delete(world.id);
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

  function download() {
    const url = URL.createObjectURL(tarOf(world.folder, files));
    const a = document.createElement('a');
    a.href = url;
    a.download = world.folder + '.tar';
    document.body.appendChild(a);
    a.click();
    a.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // --- The screen and the keyboard -------------------------------------------
  const term = new Terminal({
    cols: 80, rows: 25, scrollback: 5000, theme: THEME, cursorBlink: true,
    fontFamily: '"DejaVu Sans Mono", "Liberation Mono", Consolas, "Courier New", monospace',
    fontSize: 16, drawBoldTextInBrightColors: false, minimumContrastRatio: 1,
  });
  term.open(document.getElementById('screen'));
  term.focus();
  // The widget draws its scroll bar over its right edge: the element is made
  // wider than the 80 columns by the bar, so it stands beside them.
  const SCROLL_BAR = 14;
  const columns = term.element.querySelector('.xterm-screen');
  new ResizeObserver(() => {
    term.element.style.width = `${columns.getBoundingClientRect().width + SCROLL_BAR}px`;
  }).observe(columns);

  const keys = [];       // bytes typed and not yet read by the game
  let wake = null;       // resolves the game's current wait
  let stopping = false;  // the page is going away: every wait ends at once
  let blocked = false;   // the game waits for the player, with nothing typed
  let ended = false;     // between runs
  const typed = new TextEncoder();
  let pendingWrites = 0;  // written to the widget, not yet on its screen
  function show(bytes, then) {
    ++pendingWrites;
    term.write(bytes, () => {
      --pendingWrites;
      if (then) then();
    });
  }
  term.onData((data) => {
    unlockAudio();
    for (const b of typed.encode(data)) keys.push(b);
    if (wake) wake();
  });

  // Waits up to `ms` (negative: no limit) for a byte when `wantKey`, else
  // just for the time; resolves early when the page goes away.
  function wait(ms, wantKey) {
    if (stopping) return Promise.resolve(WAIT_STOPPED);
    if (wantKey && keys.length) return Promise.resolve(keys.shift());
    return new Promise((resolve) => {
      let timer = null;
      const finish = (value) => {
        clearTimeout(timer);
        wake = null;
        blocked = false;
        resolve(value);
      };
      if (ms >= 0) timer = setTimeout(() => finish(WAIT_TIMEOUT), ms);
      blocked = wantKey && ms < 0;
      wake = () => {
        if (stopping) finish(WAIT_STOPPED);
        else if (wantKey && keys.length) finish(keys.shift());
      };
    });
  }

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
  const soundButton = document.getElementById('sound');
  function showSound() {
    soundButton.textContent = muted ? 'Sound: off' : 'Sound: on';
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
    if (muted) return Promise.resolve(WAIT_TIMEOUT);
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
    term.focus();
  });

  // --- The controls --------------------------------------------------------------
  document.getElementById('download').addEventListener('click', () => {
    download();
    term.focus();
  });
  const dialog = document.getElementById('confirm-restart');
  document.getElementById('restart').addEventListener('click', () => dialog.showModal());
  dialog.addEventListener('close', async () => {
    if (dialog.returnValue !== 'restart') {
      term.focus();
      return;
    }
    await discardSavedWorld();
    location.reload();
  });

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
    takeByte: () => (keys.length ? keys.shift() : -1),
    waitByte: (ms) => wait(ms, true),
    sleep: (ms) => wait(ms, false),
    tone,
    stopping: () => stopping,
    args: () => args,
    files: () => [...files].map(([k, v]) => [keyToBytes(k), v]),
    store: (name, data) => storeFile(bytesToKey(name), data),
    reportFailure: (text) => say(text, true),
    runEnded: (code) => {
      ended = true;
      if (!stopping) say(code === 0 ? 'The game has ended. Press a key to play again.'
                                    : `The game stopped (exit code ${code}). Press a key to play again.`);
    },
    // Between runs: a key starts the next one (and is used up); after the
    // page went away, its coming back from the browser's cache does.
    waitNextRun: async () => {
      if ((await wait(-1, true)) === WAIT_STOPPED) await untilShownAgain();
      ended = false;
      say('');
    },
    firstPrompt: () => {
      if (window.vellumark.firstPromptMs !== null) return;
      show(new Uint8Array(0), () => { window.vellumark.firstPromptMs = performance.now(); });
    },
  };

  // For tests and curious players: the widget and the game's state.
  window.vellumark = {
    term,
    firstOutputMs: null,  // the title line reached the widget
    firstPromptMs: null,  // the game waits for its first command line
    // The game waits for the player and has read everything typed.
    idle: () => keys.length === 0 && pendingWrites === 0 && (blocked || ended),
    ended: () => ended,
    files: () => new Map(files),
    audioState: () => (audio ? audio.state : 'none'),
    notesSounded: () => notesSounded,
  };

  const start = () => loadFiles()
    .then(() => createVellumark({ host, print: () => {}, printErr: (t) => console.error(t) }))
    .catch((e) => say('The game could not start: ' + (e.message || e), true));

  // One tab at a time plays a world: two would each keep their own copy of
  // the files and overwrite each other's changes. A second tab waits until
  // the first is closed; the lock goes with the tab.
  if (navigator.locks) {
    let granted = false;
    setTimeout(() => {
      if (!granted) say('This world is open in another tab: it plays here once that tab is closed.', true);
    }, 500);
    navigator.locks.request('vellumark-world-' + world.id, () => {
      granted = true;
      say('');
      start();
      return new Promise(() => {});  // held for the life of the page
    });
  } else {
    start();
  }
})();
