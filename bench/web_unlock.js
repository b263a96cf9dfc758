// Unlocking at the creation cost (Argon2id 128 MiB, 4 passes, 2 lanes) in the recovery page in
// each engine (Chromium, Firefox ESR, WebKitGTK), beside this library's Argon2id on one native
// thread, in the same run: the page has no threads, so one native thread is the fair measure.
// Run by ./run bench.
// node web_unlock.js --cli TINDLEBOX --page PAGE --native KDF_BENCH [--runs N] [--engines a,b]
//   --chromium … --firefox … --webkit-driver … --minibrowser …
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const driver = require("../tests/web/page_driver");
const engines = require("../tests/web/engines");

const options = { runs: "5", engines: engines.kEngines.join(",") };
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
const runs = Number(options.runs);

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

async function pageUnlocks(engine, file, password, key) {
  const browser = await engines.launch(engine, options);
  try {
    const page = await browser.openPage("file://" + options.page);
    const bytes = Array.from(fs.readFileSync(file));
    // As a user's first unlock: after the worker has readied itself, which it does at once
    // while the file is chosen and the secrets are typed.
    await driver.waitFor(page, () => window.tbPrepared === true, null, 60000);
    const times = await page.evaluate(async (fileBytes, pw, k, n) => {
      const encoder = new TextEncoder();
      const out = [];
      for (let i = 0; i < n; ++i) {
        const message = { op: "unlock", password: encoder.encode(pw), key: encoder.encode(k),
          file: new Uint8Array(fileBytes) };
        const started = performance.now();
        // request() is the page's own: the worker, the module and the transfer as a user has them.
        const reply = await request(message, [message.password.buffer, message.key.buffer,
          message.file.buffer]);
        out.push(performance.now() - started);
        if (!reply.ok) throw new Error(reply.message);
        await request({ op: "lock" });
      }
      return out;
    }, bytes, password, key, runs);
    if (page.requests.length !== 0) throw new Error(`network requests: ${page.requests}`);
    return times;
  } finally {
    await browser.close();
  }
}

// One native thread's times: the flavour this CPU picks, or the one named (ssse3: the page's
// plan on 128-bit vectors); empty where this CPU has no such flavour.
function nativeOneThread(benchmark = "ours_one_thread") {
  const out = execFileSync(options.native, [`--benchmark_filter=Argon2idCreationCost/${benchmark}$`,
    `--benchmark_repetitions=${runs}`, "--benchmark_format=json"], { encoding: "utf8" });
  const report = JSON.parse(out);
  const times = report.benchmarks.filter((b) => b.run_type === "iteration").map((b) => {
    const scale = { ns: 1e-6, us: 1e-3, ms: 1, s: 1000 }[b.time_unit];
    return b.real_time * scale;
  });
  return times;
}

async function main() {
  const made = driver.makeVaults(options.cli, { bench: [] });
  try {
    const native = nativeOneThread();
    const n = median(native);
    const twin = nativeOneThread("one_thread_ssse3");
    console.log(`Unlock at the creation cost, median of ${runs}:`);
    console.log(`  native Argon2id, one thread: ${n.toFixed(0)} ms  (${native.map((t) => t.toFixed(0)).join(", ")})`);
    if (twin.length > 0) {
      console.log(`  native SSSE3, one thread (the page's plan on 128-bit vectors): ${median(twin).toFixed(0)} ms`);
    }
    for (const engine of options.engines.split(",")) {
      const page = await pageUnlocks(engine, made.files.bench, made.password, made.key);
      const p = median(page);
      console.log(`  recovery page in ${engine.padEnd(9)} ${p.toFixed(0)} ms  (${page.map((t) => t.toFixed(0)).join(", ")}),` +
        ` page / native: ${(p / n).toFixed(2)} x  (goal: at most 2.5 x)`);
    }
  } finally {
    fs.rmSync(made.dir, { recursive: true, force: true });
  }
}

main().catch((e) => {
  console.error(e);
  process.exit(1);
});
