// The game's WebAssembly is in the page gzipped, as base64 (`vellumarkCode`):
// the browser's own DecompressionStream unpacks it and the browser compiles
// it while the page sets up its screen and reads the saved game. A browser
// without DecompressionStream, or a page whose code was damaged, gets a
// message saying so instead of a blank screen.
(() => {
  'use strict';

  const create = createVellumark;

  async function compile(packed) {
    if (typeof DecompressionStream !== 'function') {
      throw new Error('this browser cannot unpack the game (it has no DecompressionStream); ' +
                      'a current Firefox, Chrome, Edge or Safari can');
    }
    try {
      const raw = atob(packed);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      return await WebAssembly.compile(await new Response(stream).arrayBuffer());
    } catch (e) {
      throw new Error('the game in this page is damaged (' + (e.message || e) + '); ' +
                      'publish the world again with vellumark-world web');
    }
  }
  const compiled = compile(vellumarkCode);
  compiled.catch(() => {});  // told when the game starts

  // The module as the page calls it, on the code compiled above.
  createVellumark = (options) => compiled.then((code) => new Promise((resolve, reject) => {
    const instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code), reject);
      return {};
    };
    create({ ...options, instantiateWasm }).then(resolve, reject);
  }));
})();
