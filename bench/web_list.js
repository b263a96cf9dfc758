// How soon the recovery page shows the entry list of a vault of 100 000 entries (the most a
// payload holds), in each engine: from pressing "Entsperren" to the worker's answer (the
// unlock, at the fixtures' cheap Argon2id cost) and from the answer to the first rows laid out
// and painted; then a name filter over all entries. Run by ./run bench.
// node web_list.js --vault-maker TB_LARGE_VAULT --page PAGE [--count N] [--engines a,b]
//   --chromium … --firefox … --webkit-driver … --minibrowser …
"use strict";

const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const { execFileSync } = require("node:child_process");
const driver = require("../tests/web/page_driver");
const engines = require("../tests/web/engines");

const options = { count: "100000", engines: engines.kEngines.join(",") };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];

const kPassword = "Wiederherstellung im Browser, ohne Netz";

async function measure(engine, file, key) {
  const browser = await engines.launch(engine, options);
  try {
    const page = await browser.openPage("file://" + options.page);
    assert(await driver.chooseFile(page, file) === "confirm");
    await page.click("#confirm-yes");
    await driver.setValue(page, "#password", kPassword);
    await driver.setValue(page, "#recovery-key", key);
    // When the answer arrives and when its first rows are laid out and painted.
    await page.evaluate(() => {
      window.tbBench = {};
      const answered = opened;
      opened = function () {  // eslint-disable-line no-global-assign
        window.tbBench.answer = performance.now();
        return answered.apply(this, arguments);
      };
      const rows = document.getElementById("entry-rows");
      new MutationObserver(() => {
        if (rows.rows.length > 0 && window.tbBench.rows === undefined) {
          window.tbBench.rows = 0;
          rows.getBoundingClientRect();
          requestAnimationFrame(() => setTimeout(() => { window.tbBench.rows = performance.now(); }, 0));
        }
      }).observe(rows, { childList: true });
      window.tbBench.click = performance.now();
      document.getElementById("unlock-button").click();
    });
    await driver.waitFor(page, () => window.tbBench.rows > 0, null, 300000);
    const times = await page.evaluate(() => window.tbBench);
    const shown = await driver.text(page, "#entry-count");
    // The filter over every entry: one name of the last thousand.
    const filtered = await page.evaluate(() => {
      const started = performance.now();
      const field = document.getElementById("filter");
      field.value = "Wallet 99987";
      field.dispatchEvent(new Event("input"));
      document.getElementById("entry-rows").getBoundingClientRect();
      return { ms: performance.now() - started, rows: document.getElementById("entry-rows").rows.length };
    });
    return { unlock: times.answer - times.click, list: times.rows - times.answer, shown, filtered };
  } finally {
    await browser.close();
  }
}

function assert(ok) {
  if (!ok) throw new Error("the page did not take the vault file");
}

async function main() {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tb-web-list-"));
  try {
    const file = path.join(dir, "large.tbx");
    // The maker prints the new vault's recovery key.
    const key = execFileSync(options["vault-maker"], [file, kPassword, options.count], { encoding: "utf8" }).trim();
    console.log(`Entry list of a vault of ${Number(options.count).toLocaleString("en")} entries ` +
      `(${(fs.statSync(file).size / 1048576).toFixed(1)} MiB):`);
    for (const engine of options.engines.split(",")) {
      const r = await measure(engine, file, key);
      console.log(`  ${engine.padEnd(9)} unlock ${r.unlock.toFixed(0).padStart(6)} ms, first rows on screen ` +
        `${r.list.toFixed(0).padStart(5)} ms after the answer (goal: under 1000 ms), "${r.shown}"; ` +
        `filter over all: ${r.filtered.ms.toFixed(0)} ms, ${r.filtered.rows} row`);
    }
  } finally {
    fs.rmSync(dir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
