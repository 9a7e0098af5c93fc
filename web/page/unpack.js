// The game's WebAssembly is in the page gzipped, as base64 (`vellumarkCode`):
// the browser's own DecompressionStream unpacks it before the module starts.
// A browser without one, or a page whose code was damaged, gets a message
// saying so instead of a blank screen.
(() => {
  'use strict';

  const create = createVellumark;
  const packed = vellumarkCode;

  async function unpack() {
    if (typeof DecompressionStream !== 'function') {
      throw new Error('this browser cannot unpack the game (it has no DecompressionStream); ' +
                      'a current Firefox, Chrome, Edge or Safari can');
    }
    try {
      const raw = atob(packed);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      return new Uint8Array(await new Response(stream).arrayBuffer());
    } catch (e) {
      throw new Error('the game in this page is damaged (' + (e.message || e) + '); ' +
                      'publish the world again with vellumark-world web');
    }
  }

  // The module as the page calls it, with its code unpacked first.
  createVellumark = async (options) => create({ ...options, wasmBinary: await unpack() });
})();
