// The game's WebAssembly (`vellumarkCode`) and the terminal widget's script
// (`vellumarkWidgetCode`) are in the page gzipped, as base64: the browser's
// own DecompressionStream unpacks them, and the browser compiles the game
// while the page sets up its screen and reads the saved game. A browser
// without DecompressionStream, or a page whose code was damaged, gets a
// message saying so instead of a blank screen.
(() => {
  'use strict';

  const create = createVellumark;

  // What `read` makes of the unpacked bytes (a Response).
  async function unpack(packed, read) {
    if (typeof DecompressionStream !== 'function') {
      throw new Error('this browser cannot unpack the game (it has no DecompressionStream); ' +
                      'a current Firefox, Chrome, Edge or Safari can');
    }
    try {
      const raw = atob(packed);
      const bytes = new Uint8Array(raw.length);
      for (let i = 0; i < raw.length; ++i) bytes[i] = raw.charCodeAt(i);
      const stream = new Blob([bytes]).stream().pipeThrough(new DecompressionStream('gzip'));
      return await read(new Response(stream));
    } catch (e) {
      throw new Error('the game in this page is damaged (' + (e.message || e) + '); ' +
                      'publish the world again with vellumark-world web');
    }
  }

  const compiled = unpack(vellumarkCode,
                            async (response) => WebAssembly.compile(await response.arrayBuffer()));
  compiled.catch(() => {});  // told when the game starts

  // The widget's script defines `Terminal` and `WebglAddon`; it runs once
  // unpacked, on its own, and hands over just those two.
  vellumarkWidget = unpack(vellumarkWidgetCode, async (response) => {
    const text = await response.text();
    return new Function(`${text}\nreturn { Terminal, WebglAddon };`)();
  });
  vellumarkWidget.catch(() => {});  // told when the page starts

  // The module as the page calls it, on the code compiled above.
  createVellumark = (options) => compiled.then((code) => new Promise((resolve, reject) => {
    const instantiateWasm = (imports, receive) => {
      WebAssembly.instantiate(code, imports).then((instance) => receive(instance, code), reject);
      return {};
    };
    create({ ...options, instantiateWasm }).then(resolve, reject);
  }));
})();
