// Joined to zepra.js by the build (--post-js), inside the module, where the in-memory file
// system's own code lives. A file written in many small writes (the conversion's output goes
// out 2,048 bytes at a time) grows by doubling its storage: the file system's own rule grows
// a file past 1 MiB by an eighth at a time, copying all of it each time, which made writing
// a 10 MiB output cost more than converting it.
//
// From 64 KiB on, the storage is a resizable buffer, which grows where it is: no copy, and the
// memory of the file is touched once rather than once in every buffer it outgrows (a 10 MiB
// conversion in the page took 6 to 10 ms less, of about 60). Where the browser has no such
// buffers, or cannot set one aside, or past 1 GiB, storage grows by copying.
const RESIZABLE_FROM = 64 * 1024;
const RESIZABLE_UP_TO = 1024 * 1024 * 1024;
MEMFS.expandFileStorage = function (node, newCapacity) {
  const prevCapacity = node.contents ? node.contents.length : 0;
  if (prevCapacity >= newCapacity) return;
  newCapacity = Math.max(newCapacity, prevCapacity * 2, 256);
  const oldContents = node.contents;
  if (oldContents && oldContents.buffer.resizable && oldContents.buffer.maxByteLength >= newCapacity) {
    oldContents.buffer.resize(newCapacity); // the view follows the buffer's length
    return;
  }
  node.contents = null;
  if (newCapacity >= RESIZABLE_FROM && newCapacity <= RESIZABLE_UP_TO) {
    try {
      node.contents = new Uint8Array(new ArrayBuffer(newCapacity, { maxByteLength: RESIZABLE_UP_TO }));
    } catch (e) {
      // no room set aside for it: a buffer of the size asked for
    }
  }
  if (!node.contents) node.contents = new Uint8Array(newCapacity);
  if (node.usedBytes > 0) node.contents.set(oldContents.subarray(0, node.usedBytes), 0);
};

// The page offers a file for download only once nothing has it open for writing: every open
// and close of a file in the in-memory file system is told to the page (Module.zepraPage),
// with the stream's path and whether it may write.
(function () {
  const open = FS.open;
  const close = FS.close;
  const writes = (stream) => (stream.flags & 3) !== 0; // O_WRONLY or O_RDWR
  FS.open = function () {
    const stream = open.apply(this, arguments);
    if (Module.zepraPage && Module.zepraPage.fileOpened) Module.zepraPage.fileOpened(stream.path, writes(stream));
    return stream;
  };
  FS.close = function (stream) {
    const path = stream.path;
    const writing = writes(stream);
    try {
      return close.apply(this, arguments);
    } finally {
      if (Module.zepraPage && Module.zepraPage.fileClosed) Module.zepraPage.fileClosed(path, writing);
    }
  };
})();
