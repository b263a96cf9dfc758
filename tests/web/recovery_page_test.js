// The recovery page in a real browser engine (Chromium, Firefox ESR or WebKitGTK: --engine), on
// vaults made by the command line: the file is shown before anything is asked, the vault
// unlocks (with the secrets or with a device key file the command line exported), lists its
// entries and reveals every word one at a time; wrong secrets and bad files show the library's
// German messages and its hints; after "Sperren" nothing of the password, the key, the device
// key or a phrase is left in the module's memory; the page makes no network request, breaks
// its own policy nowhere and logs no error, in the page or its worker; it fits a phone's screen
// from 320 px on; and axe-core finds nothing in any of its states.
// node recovery_page_test.js --engine ENGINE --cli TINDLEBOX --page TEST_PAGE --chromium CHROMIUM
//   --firefox FIREFOX --webkit-driver WEBKITWEBDRIVER --minibrowser MINIBROWSER --axe AXE_JS
//   [--screenshots DIR]
"use strict";

const assert = require("node:assert/strict");
const fs = require("node:fs");
const path = require("node:path");
const { after, before, describe, test } = require("node:test");
const driver = require("./page_driver");
const engines = require("./engines");

const options = {};
for (let i = 2; i < process.argv.length; i += 2) options[process.argv[i].slice(2)] = process.argv[i + 1];
const engine = options.engine;
const puppeteerEngine = engine !== "webkit";

const entries = [
  { name: "Ledger alt", chain: "bitcoin", phrase: driver.phrase("english", 12, 1) },
  { name: "Reserve", chain: "ethereum", phrase: driver.phrase("japanese", 12, 1) },
  { name: "Kalt – 24 Wörter", chain: "bitcoin", phrase: driver.phrase("english", 24, 2) },
  { name: "Cuenta \"ES\"", chain: "solana", phrase: driver.phrase("spanish", 12, 3) },
];
const words = (p) => p.normalize("NFKD").split(/\s+/u).filter((w) => w !== "");

let made;
let browser;
const pages = [];

async function freshPage() {
  const page = await browser.openPage("file://" + options.page);
  pages.push(page);
  return page;
}

// No request, no policy violation, no error: what the driver saw and what page and worker said.
async function assertClean(page) {
  const seen = await driver.problems(page);
  assert.deepEqual(seen, { requests: [], consoleErrors: [], reported: [] });
}

// axe-core's WCAG 2.2 A and AA rules over the page as it is (Chromium and Firefox: WebDriver
// in WebKit cannot run a script past the page's policy): the violations, as "state: rule: nodes".
const kAxeTags = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22a", "wcag22aa", "best-practice"];
let axeSource = null;
async function axeViolations(page, state) {
  if (!puppeteerEngine) return [];
  if (axeSource === null) axeSource = fs.readFileSync(options.axe, "utf8");
  if (!await page.evaluate(() => typeof window.axe === "object")) await page.evaluate(axeSource);
  const found = await page.evaluate(async (tags) => {
    const result = await window.axe.run(document, { runOnly: { type: "tag", values: tags } });
    return result.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(" ")).join(", ")}`);
  }, kAxeTags);
  return found.map((v) => `${state}: ${v}`);
}

function screenshot(page, name) {
  if (!options.screenshots) return Promise.resolve();
  fs.mkdirSync(options.screenshots, { recursive: true });
  return page.evaluate(() => {
    const focused = document.activeElement;
    if (focused && focused !== document.body) focused.scrollIntoView({ block: "center" });
    else window.scrollTo(0, 0);
  }).then(() => page.screenshot(path.join(options.screenshots, `${engine}-${name}.png`)));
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
  browser = await engines.launch(engine, options);
});

after(async () => {
  if (browser) await browser.close();
  if (made) fs.rmSync(made.dir, { recursive: true, force: true });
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

// Scripts put into the page afterwards (as an injection would) do not run: the policy allows
// only the page's own, by their hashes, and the browser reports each refusal.
describe("the page's policy", () => {
  test("refuses a script injected into the page", async () => {
    const page = await freshPage();
    await page.evaluate(() => {
      for (const source of ["data:text/javascript,window.tbInjected=1",
        "data:text/javascript;base64," + btoa("window.tbInjected=2")]) {
        const script = document.createElement("script");
        script.src = source;
        document.head.append(script);
      }
      const inline = document.createElement("script");
      inline.textContent = "window.tbInjected = 3;";
      document.head.append(inline);
    });
    const refused = await driver.waitFor(page, () =>
      window.tbTestLog.filter((e) => e.kind === "csp").length >= 3 && window.tbTestLog, null, 5000);
    assert.ok(refused, "no policy violation reported");
    assert.equal(await page.evaluate(() => typeof window.tbInjected), "undefined");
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

  before(async () => {
    page = await freshPage();
  });

  test("shows the file's identity and cost before asking for anything", async () => {
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    assert.equal(await driver.exists(page, driver.visible("unlock")), false);
    assert.match(await driver.text(page, "#info-id"), /^[0-9a-f]{32}$/);
    assert.equal(await driver.text(page, "#info-size"), "65.744 Bytes (64,2 KiB)");
    assert.match(await driver.text(page, "#info-cost"), /^Argon2id v1\.3, 131072 KiB, 4 Durchläufe, Parallelität 2; /);
    assert.match(await driver.text(page, "#confirm"), /Ist das die richtige Datei\?/);
  });

  if (road.typesSecrets) test("checks the recovery key as it is typed, with the command line's hints", async () => {
    await page.click("#confirm-yes");
    const field = "#recovery-key";
    const invalid = "Recovery-Key ist ungültig oder hat eine falsche Prüfsumme";
    // A typo in one character of group 3 (the alphabet's next letter, so still a key character).
    const group3 = 5 + 2 * 5;
    const next = (c) => "ABCDEFGHIJKLMNOPQRSTUVWXYZ234567A"["ABCDEFGHIJKLMNOPQRSTUVWXYZ234567".indexOf(c) + 1];
    const typo = made.key.slice(0, group3) + next(made.key[group3]) + made.key.slice(group3 + 1);
    for (const [typed, status, hint] of [
      [made.key.slice(0, 20), "Noch unvollständig", ""],
      [typo, invalid, "Gruppe 3 ist vermutlich vertippt."],
      [made.key.slice(0, group3) + "0" + made.key.slice(group3 + 1), invalid,
        "Eine Null (0) in Gruppe 3 kommt in Recovery-Keys nicht vor; gemeint ist wohl „O“."],
      [made.key.toLowerCase(), "Prüfgruppe stimmt", ""],
    ]) {
      await driver.setValue(page, field, "");
      await page.type(field, typed);
      const shown = await driver.waitFor(page, ([s, h]) => {
        const status = document.getElementById("key-status").textContent;
        const hint = document.getElementById("key-hint").textContent;
        return status === s && hint === h && [status, hint];
      }, [status, hint]);
      assert.ok(shown, typed);
    }
    const kinds = await page.evaluate(() => Array.from(document.querySelectorAll("#password, #recovery-key, #phrase"))
      .map((f) => [f.type, f.getAttribute("autocomplete"), f.getAttribute("spellcheck")].join(" ")));
    assert.deepEqual(kinds, Array(3).fill("password off false"));
    // The key can be shown and hidden again.
    await page.click("#key-toggle");
    assert.deepEqual(await page.evaluate(() => [document.getElementById("recovery-key").type,
      document.getElementById("key-toggle").getAttribute("aria-label")]), ["text", "Recovery-Key verbergen"]);
    await page.click("#key-toggle");
    assert.equal(await driver.value(page, "#recovery-key") !== "", true);
    assert.equal(await page.evaluate(() => document.getElementById("recovery-key").type), "password");
    await driver.setValue(page, field, "");
  });

  test("unlocks, clearing the fields, and lists every entry", async () => {
    if (!road.typesSecrets) {
      // A key begun before choosing the device key instead: gone with the lock (checked there).
      if (await driver.exists(page, driver.visible("confirm"))) await page.click("#confirm-yes");
      await page.type("#recovery-key", made.key.slice(0, 30));
    }
    const unlocked = await road.open(page);
    assert.equal(unlocked.result, "vault");
    if (road.typesSecrets) {
      // The password at once, the key once the vault is open.
      assert.equal(unlocked.fieldsAfterSubmit[0], "");
      assert.deepEqual(unlocked.fieldsAfterAnswer, ["", ""]);
    } else {
      assert.deepEqual(unlocked.fieldsAfterSubmit, [""]);
    }
    const rows = await driver.entryRows(page);
    assert.deepEqual(rows.map((r) => r.slice(0, 4)), [
      ["Ledger alt", "bitcoin", "12", "Englisch"],
      ["Reserve", "ethereum", "12", "Japanisch"],
      ["Kalt – 24 Wörter", "bitcoin", "24", "Englisch"],
      ["Cuenta \"ES\"", "solana", "12", "Spanisch"],
    ]);
    for (const row of rows) {
      // As the command line writes dates.
      assert.match(row[4], /^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}$/);
      assert.match(row[5], /^\d{2}\.\d{2}\.\d{4} \d{2}:\d{2}$/);
    }
    assert.deepEqual(await page.evaluate(() => Array.from(document.querySelectorAll("#entry-rows button"))
      .map((b) => b.textContent)), entries.map((e) => `Wörter von „${e.name}“ zeigen`));
    assert.equal(await page.evaluate(() => document.activeElement.id), "vault-title");
  });

  test("filters the list by name", async () => {
    for (const [filter, names] of [["KALT", ["Kalt – 24 Wörter"]], ["es", ["Reserve", "Cuenta \"ES\""]],
      ["nichts", []], ["", entries.map((e) => e.name)]]) {
      await driver.setValue(page, "#filter", "");
      if (filter !== "") await page.type("#filter", filter);
      else await page.evaluate(() => document.getElementById("filter").dispatchEvent(new Event("input")));
      assert.deepEqual((await driver.entryRows(page)).map((r) => r[0]), names, filter);
    }
  });

  if (road.typesSecrets) test("validates phrases with the library's verdict and hints", async () => {
    // Folded away while the vault is open, and opened on demand.
    assert.equal(await driver.exists(page, driver.visible("validate-box")), false);
    assert.equal(await page.evaluate(() => document.getElementById("validate-toggle")
      .getAttribute("aria-expanded")), "false");
    await page.click("#validate-toggle");
    const twelve = words(entries[0].phrase);
    for (const [typed, result, hint] of [
      [entries[0].phrase, "BIP39-Wortliste und Prüfsumme sind gültig (Englisch, 12 Wörter)", ""],
      [entries[0].phrase + " abandon", "BIP39-Phrase ist ungültig: BIP39 erwartet 12, 15, 18, 21 oder 24 Wörter", ""],
      [[...twelve.slice(0, 4), "zzzz", ...twelve.slice(5)].join(" "), /^BIP39-Phrase ist ungültig/,
        "Wort 5 steht nicht in der Wortliste."],
    ]) {
      await page.type("#phrase", typed);
      await page.click("#validate-button");
      assert.equal(await driver.value(page, "#phrase"), "");
      const shown = await driver.waitFor(page, () => document.getElementById("validate-result").textContent !== "" &&
        [document.getElementById("validate-result").textContent, document.getElementById("validate-hint").textContent]);
      if (typeof result === "string") assert.equal(shown[0], result);
      else assert.match(shown[0], result);
      assert.equal(shown[1], hint);
      await page.evaluate(() => { document.getElementById("validate-result").textContent = ""; });
    }
  });

  test("reveals every word one at a time, the previous one gone from the document", async () => {
    for (const [index, entry] of entries.entries()) {
      await page.click(`#entry-rows tr:nth-child(${index + 1}) button`);
      const expected = words(entry.phrase);
      for (let position = 0; position < expected.length; ++position) {
        // Enter and click both move on; alternate them.
        if (position % 2 === 0) await page.press("Enter");
        else await page.click("#next-word");
        await driver.waitFor(page, (p) => document.getElementById("reveal-position").textContent
          .startsWith(`Wort ${p} von`), position + 1);
        const shown = await page.evaluate(() => {
          const previous = window.tbPreviousWord;
          window.tbPreviousWord = document.getElementById("word");
          return { words: Array.from(document.querySelectorAll(".word")).map((w) => w.textContent),
            previousGone: previous ? !previous.isConnected : true,
            done: document.getElementById("reveal-done").textContent,
            // What a screen reader reads out by itself: the word, its position, the last one.
            announced: (() => {
              const live = document.getElementById("word").closest("[aria-live]");
              return live && live.getAttribute("aria-live") === "polite" &&
                ["reveal-position", "reveal-done"].every((id) => live.contains(document.getElementById(id)));
            })() };
        });
        assert.deepEqual(shown, { words: [expected[position]], previousGone: true, announced: true,
          done: position + 1 === expected.length ? `Alle ${expected.length} Wörter wurden gezeigt.` : "" },
        `${entry.name}, word ${position + 1}`);
      }
      if (index === 0) {
        // Back one word and on again.
        await page.click("#previous-word");
        await driver.waitFor(page, (n) => document.getElementById("reveal-position").textContent ===
          `Wort ${n - 1} von ${n}`, expected.length);
        assert.equal(await driver.text(page, "#word"), expected[expected.length - 2]);
        await page.click("#next-word");
        await driver.waitFor(page, (n) => document.getElementById("reveal-done").textContent !== "", expected.length);
      }
      await page.click("#next-word");  // "Fertig"
      assert.equal(await driver.exists(page, ".word"), false);
      assert.equal(await driver.exists(page, driver.visible("reveal")), false);
    }
  });

  test("locking leaves no password, key, device key or phrase byte in the module's memory", async () => {
    const encoder = new TextEncoder();
    // The device key is the vault's data key, in the module on either road once it is open.
    const needles = [made.password, made.key, made.key.toLowerCase(), made.deviceKey.bytes,
      ...entries.map((e) => words(e.phrase).join(" ")),
      // In the compiled word list: shows that the scan sees the module's memory at all.
      "winner"];
    await page.evaluate((n) => {
      window.tbTestNeedles = n.map((a) => new Uint8Array(a).buffer);
    }, needles.map((n) => Array.from(typeof n === "string" ? encoder.encode(n) : n)));
    // Every revealed word on its own: the word lists hold each of them, so only where the
    // module's memory did not hold it at start. An answer or a copy wiped in part would leave
    // at least the last word revealed (nothing after it reuses its block before the lock).
    await page.evaluate((list) => {
      window.tbTestFreshNeedles = list.map((w) => new TextEncoder().encode(w).buffer);
    }, entries.flatMap((e) => words(e.phrase)).filter((w) => new TextEncoder().encode(w).length >= 4));
    await page.click("#lock");
    await driver.waitFor(page, () => window.tbTestScan !== undefined, null, 60000);
    const scan = await page.evaluate(() => window.tbTestScan);
    assert.ok(scan.memoryBytes >= 128 * 1024 * 1024, `memory ${scan.memoryBytes}`);
    const counts = scan.counts;
    const control = counts.pop();
    assert.deepEqual(counts, Array(needles.length - 1).fill(0));
    assert.ok(control >= 1, "the scan does not see the word list");
    assert.ok(scan.freshCounts.length >= 40);
    assert.deepEqual(scan.freshCounts, Array(scan.freshCounts.length).fill(0), "a revealed word left behind");
    await driver.waitForShown(page, ["locked"]);
    assert.equal(await page.evaluate(() => document.querySelectorAll("#entry-rows tr").length), 0);
  });

  test("says the vault is locked, with the focus on that, and keeps no typed secret", async () => {
    assert.equal(await page.evaluate(() => document.activeElement.id), "locked-title");
    assert.equal(await driver.text(page, "#locked-title"), "Der Vault ist gesperrt");
    assert.match(await driver.text(page, "#locked-text"), /Schliessen Sie jetzt den ganzen Browser/);
    for (const id of ["choose", "confirm", "unlock", "progress", "vault"]) {
      assert.equal(await driver.exists(page, driver.visible(id)), false, id);
    }
    assert.deepEqual(await page.evaluate(() => ["password", "recovery-key", "phrase", "device-key"]
      .map((id) => document.getElementById(id).value)), ["", "", "", ""]);
    await page.click("#locked-again");
    await driver.waitForShown(page, ["choose"]);
    assert.equal(await page.evaluate(() => document.activeElement.id), "choose-title");
  });

  test("made no network request, broke no policy and logged no error", async () => {
    await assertClean(page);
  });
});

describe("failures show the library's German messages", () => {
  let page;

  before(async () => {
    page = await freshPage();
  });

  test("a wrong password keeps the key and empties only the password", async () => {
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    const unlocked = await driver.unlock(page, made.password + "!", made.key);
    assert.equal(unlocked.result, "Masterpasswort oder Recovery-Key ist falsch");
    assert.deepEqual(unlocked.fieldsAfterAnswer, ["", made.key]);
    assert.deepEqual(await axeViolations(page, "wrong password"), []);
    assert.equal(await page.evaluate(() => document.activeElement.id), "password");
    // Only the password again: the key still in its field opens the vault.
    await driver.hide(page, "error");
    await page.type("#password", made.password);
    await page.click("#unlock-button");
    assert.equal(await driver.vaultOrError(page), "vault");
    await page.click("#lock");
    await driver.waitForShown(page, ["locked"]);
    assert.equal(await driver.value(page, "#recovery-key"), "");
    await page.click("#locked-again");
  });

  test("a password the library refuses before any key derivation", async () => {
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    const unlocked = await driver.unlock(page, "zu kurz", made.key);
    assert.equal(unlocked.result, "Eingabe ist ungültig: Masterpasswort muss 12 bis 1024 Bytes lang sein");
    assert.deepEqual(await axeViolations(page, "short password"), []);
    await driver.setValue(page, "#recovery-key", "");
  });

  test("a recovery key with characters missing, with the count", async () => {
    await driver.hide(page, "error");
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    await page.click("#confirm-yes");
    await page.type("#password", made.password);
    await page.type("#recovery-key", made.key.slice(0, -3));
    await page.click("#unlock-button");
    assert.equal(await driver.vaultOrError(page), "Recovery-Key ist ungültig oder hat eine falsche " +
      "Prüfsumme. Es fehlen 3 Zeichen (13 Gruppen zu vier und eine Prüfgruppe zu sieben Zeichen).");
    assert.deepEqual(await axeViolations(page, "short key"), []);
    await driver.setValue(page, "#recovery-key", "");
  });

  test("a damaged file", async () => {
    await driver.hide(page, "error");
    assert.equal(await driver.chooseFile(page, made.damaged), "confirm");
    const unlocked = await driver.unlock(page, made.password, made.key);
    assert.equal(unlocked.result, "Vault-Datei ist beschädigt oder manipuliert");
    assert.deepEqual(await axeViolations(page, "damaged file"), []);
    await driver.setValue(page, "#recovery-key", "");
  });

  test("a device key of the wrong length, and one of another vault, with the hint", async () => {
    await driver.hide(page, "error");
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    for (const [bytes, message] of [
      [31, "Eingabe ist ungültig: Geräteschlüssel hat falsche Länge"],
      [32, "Vault-Datei ist beschädigt oder manipuliert. Mit einem Geräteschlüssel heisst das meist, " +
        "dass der Schlüssel zu einem anderen Vault gehört; sonst ist die Datei beschädigt."],
    ]) {
      await driver.hide(page, "error");
      const keyFile = path.join(made.dir, `device-${bytes}.key`);
      fs.writeFileSync(keyFile, Buffer.alloc(bytes, 0x5a));
      assert.equal((await driver.openWithDeviceKey(page, keyFile)).result, message);
      assert.ok(await driver.exists(page, driver.visible("unlock")));
      assert.equal(await page.evaluate(() => document.activeElement.id), "device-key");
      assert.deepEqual(await axeViolations(page, `device key of ${bytes} bytes`), []);
    }
  });

  test("a file that is no vault, and one larger than any vault, refused from its size", async () => {
    await driver.hide(page, "error");
    await page.evaluate(() => show("choose"));
    assert.equal(await driver.chooseFile(page, made.junk), "Ungültiges Vault-Format");
    assert.deepEqual(await axeViolations(page, "no vault"), []);
    await driver.hide(page, "error");
    assert.equal(await driver.chooseFile(page, made.oversized), "Ungültiges Vault-Format");
    assert.equal(await page.evaluate(() => document.activeElement.id), "file");
  });

  test("made no network request, broke no policy and logged no error", async () => {
    await assertClean(page);
  });
});

// WebDriver runs nothing before the page's own scripts, so this one is left to the other two.
if (puppeteerEngine) describe("a browser without WebAssembly SIMD128", () => {
  test("is told so in German, and the page asks for no file", async () => {
    const page = await browser.openPage("file://" + options.page, () => {
      WebAssembly.validate = () => false;
    });
    assert.match(await driver.text(page, "#error"), /^Dieser Browser kann die Seite nicht ausführen: Sie braucht WebAssembly mit SIMD/);
    assert.equal(await driver.exists(page, driver.visible("choose")), false);
    await page.close();
  });
});

describe("an empty vault", () => {
  test("unlocks and says it has no entries", async () => {
    const page = await freshPage();
    assert.equal(await driver.chooseFile(page, made.files.empty), "confirm");
    assert.equal((await driver.unlock(page, made.password, made.key)).result, "vault");
    assert.ok(await driver.exists(page, driver.visible("vault-empty")));
    assert.deepEqual(await axeViolations(page, "empty vault"), []);
    assert.equal(await driver.exists(page, driver.visible("entry-list")), false);
    await assertClean(page);
  });
});

// In every state of the road, at a phone's and a desktop's width: nothing wider than the
// viewport, every control inside it and at least 24 × 24 px, no word broken inside (between two
// letters or digits on different lines; a file name or an id may break anywhere, a word after
// its hyphen); and (Chromium, Firefox) axe-core's WCAG 2.2 A and AA rules find nothing.
const kWidths = [[320, 640], [375, 740], [1000, 800], [1280, 800]];

function layout() {
  const width = document.documentElement.clientWidth;
  const bad = [];
  const controls = document.querySelectorAll("button, input, select, textarea, a[href], [tabindex]:not([tabindex='-1'])");
  for (const control of controls) {
    const box = control.getBoundingClientRect();
    if (box.width === 0 && box.height === 0) continue;  // not shown
    const name = `${control.tagName.toLowerCase()}#${control.id || control.textContent.trim()}`;
    if (box.left < -0.5 || box.right > width + 0.5) bad.push(`${name} ${Math.round(box.left)}–${Math.round(box.right)}`);
    if (box.width < 24 || box.height < 24) bad.push(`${name} ${Math.round(box.width)} × ${Math.round(box.height)}`);
  }
  const broken = [];
  const walker = document.createTreeWalker(document.body, NodeFilter.SHOW_TEXT);
  const range = document.createRange();
  const inWord = /[\p{Script=Latin}\p{Script=Greek}\p{Script=Cyrillic}\p{N}]/u;
  for (let node = walker.nextNode(); node; node = walker.nextNode()) {
    const parent = node.parentElement;
    if (!parent || parent.closest(".breakable, .visually-hidden, script, style") ||
        parent.getClientRects().length === 0) continue;
    const text = node.textContent;
    // Two letters of a word in one range: on two lines, its boxes lie one above the other.
    // (A range of one letter at a line's start is placed at the end of the line before in
    // WebKit; two are not.)
    for (let i = 1; i < text.length; ++i) {
      if (!inWord.test(text[i - 1]) || !inWord.test(text[i])) continue;
      range.setStart(node, i - 1);
      range.setEnd(node, i + 1);
      const boxes = Array.from(range.getClientRects()).filter((b) => b.width > 0 && b.height > 0);
      if (boxes.length < 2) continue;
      const first = boxes[0];
      if (!boxes.some((b) => b.top > first.top + first.height / 2)) continue;
      const start = text.lastIndexOf(" ", i) + 1;
      const end = text.indexOf(" ", i);
      broken.push(`${text.slice(start, i)}|${text.slice(i, end === -1 ? undefined : end)}`);
    }
  }
  return { scrollWidth: document.documentElement.scrollWidth, width, bad, broken };
}

describe("on a phone's screen and a desktop's, for every user", () => {
  let page;
  const violations = [];

  before(async () => {
    page = await freshPage();
  });

  // Checks the state the page is in at every width (the last one stays), with screenshots at
  // 375 px and 1000 px.
  async function check(state, setUp = async () => {}) {
    for (const [width, height] of kWidths) {
      await page.setViewport(width, height);
      await setUp();
      const seen = await page.evaluate(layout);
      assert.deepEqual(seen, { scrollWidth: seen.width, width: seen.width, bad: [], broken: [] },
        `${state} at ${width} px`);
      if (width !== 320) await screenshot(page, `${state}-${width}`);
    }
    violations.push(...await axeViolations(page, state));
  }

  test("every state fits, from 320 px on, and passes axe-core", async () => {
    await check("start");
    assert.equal(await driver.chooseFile(page, made.files.several), "confirm");
    await check("confirm");
    await page.click("#confirm-yes");
    await page.type("#recovery-key", made.key.slice(0, -1) + "0");
    await driver.waitFor(page, () => document.getElementById("key-hint").textContent !== "");
    await check("unlock");
    await driver.setValue(page, "#recovery-key", "");
    const unlocked = await driver.unlock(page, made.password + "?", made.key);
    assert.equal(unlocked.result, "Masterpasswort oder Recovery-Key ist falsch");
    await check("error");
    await driver.hide(page, "error");
    await driver.setValue(page, "#recovery-key", "");
    await page.type("#password", made.password);
    await page.type("#recovery-key", made.key);
    await page.click("#unlock-button");
    await driver.waitForShown(page, ["progress", "vault"]);
    if (await driver.exists(page, driver.visible("progress"))) await check("progress");
    assert.equal(await driver.vaultOrError(page), "vault");
    await check("list");
    await page.click("#entry-rows tr:nth-child(3) button");
    await page.click("#next-word");
    await driver.waitFor(page, () => document.getElementById("word") !== null);
    await check("word");
    await page.click("#lock");
    await driver.waitForShown(page, ["locked"]);
    await check("locked");
    assert.deepEqual(violations, []);
    await assertClean(page);
  });
});

// Tab, Enter and Space alone, from the first control to "Sperren". Puppeteer answers the file
// dialog that Space on the file control opens; WebDriver cannot, so in WebKit the file is set
// on the focused control instead.
describe("with the keyboard alone", () => {
  test("the whole road: choose, confirm, unlock, reveal every word, lock", async () => {
    const page = await freshPage();
    const active = () => page.evaluate(() => document.activeElement.id || document.activeElement.textContent);
    async function tabTo(target, limit = 20) {
      for (let i = 0; i < limit; ++i) {
        await page.press("Tab");
        if (await active() === target) return;
      }
      throw new Error(`Tab never reached ${target}`);
    }
    await page.setViewport(375, 740);
    await tabTo("file");
    if (puppeteerEngine) {
      const chooserOpened = page.page.waitForFileChooser();
      await page.evaluate(() => true);  // the driver has asked for the dialog before the key comes
      await page.press("Space");
      const chooser = await chooserOpened;
      await chooser.accept([made.files.several]);
    } else {
      await page.upload("#file", made.files.several);
    }
    await driver.waitForShown(page, ["confirm"]);
    assert.equal(await active(), "confirm-title");
    await tabTo("confirm-yes");
    await page.press("Enter");
    assert.equal(await active(), "password");
    await page.typeKeys(made.password);
    await tabTo("recovery-key");
    await page.typeKeys(made.key);
    await page.press("Enter");
    assert.equal(await driver.vaultOrError(page), "vault");
    assert.equal(await active(), "vault-title");
    await tabTo(`Wörter von „${entries[1].name}“ zeigen`);
    await page.press("Space");
    assert.equal(await active(), "next-word");
    const expected = words(entries[1].phrase);
    for (let position = 0; position < expected.length; ++position) {
      await page.press(position % 2 === 0 ? "Enter" : "Space");
      await driver.waitFor(page, (p) => document.getElementById("reveal-position").textContent
        .startsWith(`Wort ${p} von`), position + 1);
      assert.equal(await driver.text(page, "#word"), expected[position]);
    }
    await page.press("Enter");  // "Fertig": back on the entry's button
    assert.equal(await active(), `Wörter von „${entries[1].name}“ zeigen`);
    await page.press("Shift+Tab");
    for (let i = 0; i < 20 && await active() !== "lock"; ++i) await page.press("Shift+Tab");
    assert.equal(await active(), "lock");
    await page.press("Enter");
    await driver.waitForShown(page, ["locked"]);
    assert.equal(await active(), "locked-title");
    await assertClean(page);
  });
});
