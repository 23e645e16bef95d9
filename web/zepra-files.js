// Joined to zepra.js by the build (--post-js), inside the module, where the in-memory file
// system's own code lives. A file written in many small writes (the conversion's output goes
// out 2,048 bytes at a time) grows by doubling its storage: the file system's own rule grows
// a file past 1 MiB by an eighth at a time, copying all of it each time, which made writing
// a 10 MiB output cost more than converting it.
MEMFS.expandFileStorage = function (node, newCapacity) {
  const prevCapacity = node.contents ? node.contents.length : 0;
  if (prevCapacity >= newCapacity) return;
  newCapacity = Math.max(newCapacity, prevCapacity * 2, 256);
  const oldContents = node.contents;
  node.contents = new Uint8Array(newCapacity);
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
