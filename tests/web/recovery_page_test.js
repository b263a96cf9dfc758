// The recovery page in a real headless Chromium, on vaults made by the command line: the file
// is shown before anything is asked, the vault unlocks (with the secrets or with a device key
// file the command line exported), lists its entries and reveals every word one at a time;
// wrong secrets and bad files show the library's German messages; after "Sperren" nothing of
// the password, the key, the device key or a phrase is left in the module's memory; and the
// page makes no network request at all.
// node recovery_page_test.js --cli TINDLEBOX --page TEST_PAGE --chromium CHROMIUM [--screenshots DIR]
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe, test } = require("node:test");
const driver = require("./page_driver");

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];

const entries = [
  { name: "Ledger alt", chain: "bitcoin", phrase: driver.phrase("english", 12, 1) },
  { name: "Reserve", chain: "ethereum", phrase: driver.phrase("japanese", 12, 1) },
  { name: "Kalt – 24 Wörter", chain: "bitcoin", phrase: driver.phrase("english", 24, 2) },
  { name: "Cuenta \"ES\"", chain: "solana", phrase: driver.phrase("spanish", 12, 3) },
];
const words = (p) => p.normalize("NFKD").split(/\s+/u).filter((w) => w !== "");

let made;
let browser;
let profile;
const pages = [];

async function freshPage() {
  const opened = await driver.openPage(browser, options.page);
  pages.push(opened);
  return opened;
}

before(async () => {
  made = driver.makeVaults(options.cli, { several: entries, empty: [] });
  made.deviceKey = driver.exportDeviceKey(options.cli, made, "several");
  const bytes = fs.readFileSync(made.files.several);
  // One byte of the encrypted payload changed: the header still unwraps the key.
  const damaged = Buffer.from(bytes);
  damaged[1000] ^= 0x40;
  made.damaged = path.join(made.dir, "damaged.tbx");
  fs.writeFileSync(made.damaged, damaged);
  made.junk = path.join(made.dir, "notes.txt");
  fs.writeFileSync(made.junk, "Das ist keine Vault-Datei.\n".repeat(20));
  // One byte over the largest vault file: sparse, it costs no disk.
  made.oversized = path.join(made.dir, "huge.tbx");
  fs.closeSync(fs.openSync(made.oversized, "w"));
  fs.truncateSync(made.oversized, 67109072 + 1);
  ({ browser, profile } = await driver.launch(options.chromium));
});

after(async () => {
  if (browser) await browser.close();
  if (made) fs.rmSync(made.dir, { recursive: true, force: true });
  if (profile) fs.rmSync(profile, { recursive: true, force: true });
});

describe("the shipped file", () => {
  test("has a policy that allows no network and names no external address", () => {
    const html = fs.readFileSync(options.page, "utf8");
    const policy = /<meta http-equiv="Content-Security-Policy" content="([^"]*)">/.exec(html);
    assert.ok(policy, "no Content-Security-Policy");
    assert.match(policy[1], /^default-src 'none'; /);
    assert.doesNotMatch(policy[1], /https?:|\*|'unsafe-inline'|'unsafe-eval'|connect-src/);
    assert.doesNotMatch(html, /https?:\/\//i);
    assert.doesNotMatch(html, /localStorage|sessionStorage|indexedDB|document\.cookie|caches\./);
  });
});

// Two roads into the same vault: typing the master password and the recovery key, and the
// device key file the command line exported from it. Everything after the opening is the same.
const roads = [
  { name: "master password and recovery key", typesSecrets: true,
    open: (page) => driver.unlock(page, made.password, made.key) },
  { name: "the device key file", typesSecrets: false,
    open: (page) => driver.openWithDeviceKey(page, made.deviceKey.file) },
];

for (const road of roads) describe(`a vault with several entries, opened with ${road.name}`, () => {
  let page;
  let opened;

  before(async () => {
    opened = await freshPage();
    page = opened.page;
  });

  test("shows the file's identity and cost before asking for anything", async () => {
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    assert.equal(await page.$(driver.visible("unlock")), null);
    assert.match(await driver.text(page, "#info-id"), /^[0-9a-f]{32}$/);
    assert.equal(await driver.text(page, "#info-size"), "65.744 Bytes (64,2 KiB)");
    assert.match(await driver.text(page, "#info-cost"), /^Argon2id v1\.3, 128 MiB, 4 Durchläufe, 2 Lanes/);
    assert.match(await driver.text(page, "#confirm"), /Ist das die richtige Datei\?/);
  });

  if (road.typesSecrets) test("checks the recovery key's check group as it is typed", async () => {
    await page.click("#confirm-yes");
    const field = "#recovery-key";
    for (const [typed, status] of [
      [made.key.slice(0, 20), "Noch unvollständig"],
      [made.key.slice(0, -1) + (made.key.endsWith("A") ? "B" : "A"),
        "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme"],
      [made.key.toLowerCase(), "Prüfgruppe stimmt"],
    ]) {
      await page.$eval(field, (e) => { e.value = ""; });
      await page.type(field, typed);
      await page.waitForFunction((s) => document.getElementById("key-status").textContent === s,
        { timeout: 20000 }, status);
    }
    const kinds = await page.$$eval("#password, #recovery-key, #phrase", (fields) => fields.map((f) =>
      [f.type, f.getAttribute("autocomplete"), f.getAttribute("spellcheck")].join(" ")));
    assert.deepEqual(kinds, Array(3).fill("password off false"));
    await page.$eval(field, (e) => { e.value = ""; });
    // Back to the confirmation, so unlock() below starts where a user does.
    await page.evaluate(() => {
      document.getElementById("unlock").hidden = true;
      document.getElementById("confirm").hidden = false;
    });
  });

  test("unlocks, clearing the fields at once, and lists every entry", async () => {
    const unlocked = await road.open(page);
    assert.equal(unlocked.result, "vault");
    assert.deepEqual(unlocked.fieldsAfterSubmit, Array(unlocked.fieldsAfterSubmit.length).fill(""));
    const rows = await driver.entryRows(page);
    assert.deepEqual(rows.map((r) => r.slice(0, 4)), [
      ["Ledger alt", "bitcoin", "12", "Englisch"],
      ["Reserve", "ethereum", "12", "Japanisch"],
      ["Kalt – 24 Wörter", "bitcoin", "24", "Englisch"],
      ["Cuenta \"ES\"", "solana", "12", "Spanisch"],
    ]);
    for (const row of rows) {
      assert.match(row[4], /^\d{2}\.\d{2}\.\d{4}, \d{2}:\d{2}$/);
      assert.match(row[5], /^\d{2}\.\d{2}\.\d{4}, \d{2}:\d{2}$/);
    }
    if (options.screenshots && road.typesSecrets) {
      await page.screenshot({ path: path.join(options.screenshots, "recovery-list.png") });
    }
  });

  test("reveals every word one at a time, the previous one gone from the document", async () => {
    const buttons = await page.$$("#entry-rows button");
    for (const [index, entry] of entries.entries()) {
      await buttons[index].click();
      const expected = words(entry.phrase);
      let previous = null;
      for (let position = 0; position < expected.length; ++position) {
        // Enter and click both move on; alternate them.
        if (position % 2 === 0) await page.keyboard.press("Enter");
        else await page.click("#next-word");
        await page.waitForFunction((p) => document.getElementById("reveal-position").textContent
          .startsWith(`Wort ${p} von`), { timeout: 20000 }, position + 1);
        const shown = await page.$$eval(".word", (all) => all.map((w) => w.textContent));
        assert.deepEqual(shown, [expected[position]], `${entry.name}, word ${position + 1}`);
        if (previous) assert.equal(await previous.evaluate((w) => w.isConnected), false);
        previous = await page.$("#word");
        if (options.screenshots && road.typesSecrets && index === 0 && position === 2) {
          await page.screenshot({ path: path.join(options.screenshots, "recovery-word.png") });
        }
      }
      await page.click("#next-word");  // "Fertig"
      assert.equal(await page.$(".word"), null);
      assert.equal(await page.$(driver.visible("reveal")), null);
    }
  });

  if (road.typesSecrets) test("validates phrases with the library's verdict", async () => {
    for (const [typed, result] of [
      [entries[0].phrase, "BIP39-Wortliste und Prüfsumme sind gültig (Englisch, 12 Wörter)"],
      [entries[0].phrase + " abandon", "BIP39-Phrase ist ungültig: BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter"],
    ]) {
      await page.type("#phrase", typed);
      await page.click("#validate-button");
      assert.equal(await page.$eval("#phrase", (e) => e.value), "");
      await page.waitForFunction((r) => document.getElementById("validate-result").textContent === r,
        { timeout: 20000 }, result);
    }
  });

  test("locking leaves no password, key, device key or phrase byte in the module's memory", async () => {
    const encoder = new TextEncoder();
    // The device key is the vault's data key, in the module on either road once it is open.
    const needles = [made.password, made.key, made.key.toLowerCase(), made.deviceKey.bytes,
      ...entries.map((e) => words(e.phrase).join(" ")),
      // In the compiled word list: shows that the scan sees the module's memory at all.
      "winner"];
    await page.evaluate((n) => { window.tbTestNeedles = n; },
      needles.map((n) => Array.from(typeof n === "string" ? encoder.encode(n) : n)));
    await page.evaluate(() => {
      window.tbTestNeedles = window.tbTestNeedles.map((a) => new Uint8Array(a).buffer);
    });
    await page.click("#lock");
    await page.waitForFunction(() => window.tbTestScan !== undefined, { timeout: 60000 });
    const scan = await page.evaluate(() => window.tbTestScan);
    assert.ok(scan.memoryBytes >= 128 * 1024 * 1024, `memory ${scan.memoryBytes}`);
    const counts = scan.counts;
    const control = counts.pop();
    assert.deepEqual(counts, Array(needles.length - 1).fill(0));
    assert.ok(control >= 1, "the scan does not see the word list");
    await page.waitForSelector(driver.visible("choose"));
    assert.equal(await page.$$eval("#entry-rows tr", (r) => r.length), 0);
  });

  test("made no network request", () => {
    assert.deepEqual(opened.requests, []);
    assert.deepEqual(opened.consoleErrors, []);
  });
});

describe("failures show the library's German messages", () => {
  let page;
  let opened;

  before(async () => {
    opened = await freshPage();
    page = opened.page;
  });

  test("a wrong password", async () => {
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    const unlocked = await driver.unlock(page, made.password + "!", made.key);
    assert.equal(unlocked.result, "Masterpasswort oder Recovery-Key ist falsch");
    assert.deepEqual(unlocked.fieldsAfterSubmit, ["", ""]);
  });

  test("a password the library refuses before any key derivation", async () => {
    await page.evaluate(() => {
      document.getElementById("unlock").hidden = true;
      document.getElementById("confirm").hidden = false;
    });
    const unlocked = await driver.unlock(page, "zu kurz", made.key);
    assert.equal(unlocked.result, "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein");
  });

  test("a damaged file", async () => {
    assert.equal(await driver.chooseFile(page, made.damaged), "confirm");
    const unlocked = await driver.unlock(page, made.password, made.key);
    assert.equal(unlocked.result, "Vault-Datei ist beschädigt oder manipuliert");
  });

  test("a device key of the wrong length, and one that is not the vault's", async () => {
    await page.evaluate(() => { document.getElementById("error").hidden = true; });
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    for (const [bytes, message] of [
      [31, "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge"],
      [32, "Vault-Datei ist beschädigt oder manipuliert"],
    ]) {
      await page.evaluate(() => { document.getElementById("error").hidden = true; });
      const keyFile = path.join(made.dir, `device-${bytes}.key`);
      fs.writeFileSync(keyFile, Buffer.alloc(bytes, 0x5a));
      assert.equal((await driver.openWithDeviceKey(page, keyFile)).result, message);
      assert.ok(await page.$(driver.visible("unlock")));
    }
  });

  test("a file that is no vault, and one larger than any vault, refused from its size", async () => {
    assert.equal(await driver.chooseFile(page, made.junk), "Ungültiges Vault-Format");
    await page.evaluate(() => { document.getElementById("error").hidden = true; });
    assert.equal(await driver.chooseFile(page, made.oversized), "Ungültiges Vault-Format");
  });

  test("made no network request", () => {
    assert.deepEqual(opened.requests, []);
  });
});

describe("a browser without WebAssembly SIMD128", () => {
  test("is told so in German, and the page asks for no file", async () => {
    const page = await browser.newPage();
    await page.evaluateOnNewDocument(() => {
      WebAssembly.validate = () => false;
    });
    await page.goto("file://" + options.page);
    assert.match(await driver.text(page, "#error"), /^Dieser Browser kann die Seite nicht ausführen: Sie braucht WebAssembly mit SIMD/);
    assert.equal(await page.$(driver.visible("choose")), null);
    await page.close();
  });
});

describe("an empty vault", () => {
  test("unlocks and says it has no entries", async () => {
    const opened = await freshPage();
    const page = opened.page;
    assert.equal(await driver.chooseFile(page, made.files.empty), "confirm");
    assert.equal((await driver.unlock(page, made.password, made.key)).result, "vault");
    assert.ok(await page.$(driver.visible("vault-empty")));
    assert.equal(await page.$(driver.visible("entries")), null);
    assert.deepEqual(opened.requests, []);
  });
});
