// Test builds only: counts where byte strings occur in the module's whole memory, so the
// browser tests can see that nothing of a password or phrase is left after locking; and hands
// the page what the worker's console and policy report, which no driver sees in every engine.
function tbTestLog(kind, text) {
  postMessage({ op: "testLog", entry: { kind: kind, where: "worker", text: String(text) } });
}
self.addEventListener("securitypolicyviolation", function (e) {
  tbTestLog("csp", e.violatedDirective + " " + e.blockedURI);
});
self.addEventListener("error", function (e) { tbTestLog("error", e.message); });
self.addEventListener("unhandledrejection", function (e) { tbTestLog("error", e.reason); });
// Every fetch, XMLHttpRequest and importScripts the worker tries: WebKit reports a blocked one
// to no listener, only to its inspector.
const tbFetch = self.fetch;
self.fetch = function (resource) {
  tbTestLog("request", "fetch " + String(resource && resource.url ? resource.url : resource).slice(0, 80));
  return tbFetch.apply(self, arguments);
};
const tbOpen = XMLHttpRequest.prototype.open;
XMLHttpRequest.prototype.open = function (method, url) {
  tbTestLog("request", "XMLHttpRequest " + String(url).slice(0, 80));
  return tbOpen.apply(this, arguments);
};
const tbImportScripts = self.importScripts;
self.importScripts = function () {
  tbTestLog("request", "importScripts " + Array.prototype.join.call(arguments, " ").slice(0, 80));
  return tbImportScripts.apply(self, arguments);
};
for (const level of ["error", "warn"]) {
  const original = console[level];
  console[level] = function () {
    tbTestLog(level, Array.prototype.join.call(arguments, " "));
    return original.apply(console, arguments);
  };
}

// The module's memory as it was once the runtime stood, before any request: a byte string
// found where this copy holds the same bytes is the module's own data (a word list), not a
// copy that something left.
var tbPristine = null;
const tbReadied = Module["onRuntimeInitialized"];
Module["onRuntimeInitialized"] = function () {
  tbPristine = HEAPU8.slice();
  tbReadied();
};

// Where `needle` occurs in the module's memory; with `fresh`, only where it did not at start.
function tbCount(needle, fresh) {
  const memory = HEAPU8;
  const first = needle[0];
  let count = 0;
  for (let at = memory.indexOf(first); at !== -1 && at + needle.length <= memory.length;
       at = memory.indexOf(first, at + 1)) {
    let same = true;
    for (let k = 1; k < needle.length && same; ++k) same = memory[at + k] === needle[k];
    if (same && fresh && at + needle.length <= tbPristine.length) {
      let before = true;
      for (let k = 0; k < needle.length && before; ++k) before = tbPristine[at + k] === needle[k];
      if (before) same = false;
    }
    if (same) ++count;
  }
  return count;
}

tbOperations.scan = function (message) {
  return { id: message.id, ok: true, counts: message.needles.map((n) => tbCount(new Uint8Array(n), false)),
           freshCounts: (message.fresh || []).map((n) => tbCount(new Uint8Array(n), true)),
           memoryBytes: HEAPU8.length };
};
