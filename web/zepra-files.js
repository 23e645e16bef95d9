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
