// Test builds only, the page's first script: keeps what the page reports about itself from the
// start (policy violations, errors, every fetch) in window.tbTestLog, where the browser tests
// read it in every engine, beside what the worker hands over.
"use strict";
window.tbTestLog = [];
document.addEventListener("securitypolicyviolation", (e) => {
  window.tbTestLog.push({ kind: "csp", where: "page", text: `${e.violatedDirective} ${e.blockedURI}` });
});
window.addEventListener("error", (e) => {
  window.tbTestLog.push({ kind: "error", where: "page", text: String(e.message) });
});
const tbPageFetch = window.fetch;
window.fetch = function (resource) {
  window.tbTestLog.push({ kind: "request", where: "page", text: `fetch ${String(resource).slice(0, 80)}` });
  return tbPageFetch.apply(window, arguments);
};
