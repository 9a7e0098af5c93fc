// The rule of the game's disks for an entry name: it never reaches outside
// the world folder (not empty, not "." or "..", no "/" or NUL, at most 255
// bytes). Names are binary strings, one byte a character, as IndexedDB
// keys; a test holds this and the game's own rule to one table of names.
const vellumarkPlainName = (key) => key !== '' && key !== '.' && key !== '..' &&
    !key.includes('/') && !key.includes('\0') && key.length <= 255;
