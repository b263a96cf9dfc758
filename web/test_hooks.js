// Test builds only: counts where byte strings occur in the module's whole memory, so the
// browser tests can see that nothing of a password or phrase is left after locking.
function tbCount(needle) {
  const memory = HEAPU8;
  const first = needle[0];
  let count = 0;
  for (let at = memory.indexOf(first); at !== -1 && at + needle.length <= memory.length;
       at = memory.indexOf(first, at + 1)) {
    let same = true;
    for (let k = 1; k < needle.length && same; ++k) same = memory[at + k] === needle[k];
    if (same) ++count;
  }
  return count;
}

tbOperations.scan = function (message) {
  return { id: message.id, ok: true, counts: message.needles.map((n) => tbCount(new Uint8Array(n))),
           memoryBytes: HEAPU8.length };
};
