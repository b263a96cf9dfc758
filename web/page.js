// The recovery page: file, confirmation, unlocking, entry list and word reveal. The page never
// holds the module: a worker made from the page's own text does, and every secret goes to it
// as a byte array that is handed over (transferred), not copied. No storage API and no network
// are used; the Content-Security-Policy in the page allows neither.
"use strict";

// The browser tests' page sets this to true (assemble.cmake); the shipped page never scans.
const kTestHooks = false;

// The largest vault file the format has (64 MiB bucket + 208 bytes); a larger one is refused
// from its size with the library's message for a file that is no vault.
const kMaxFileBytes = 67109072;
const kInvalidFormat = "Ungültiges Vault-Format";
const kInternal = "Interner Fehler";

// The German names of the library's word lists, as the command line shows them.
const kLanguageNames = {
  English: "Englisch", SimplifiedChinese: "Chinesisch (vereinfacht)",
  TraditionalChinese: "Chinesisch (traditionell)", Czech: "Tschechisch", French: "Französisch",
  Italian: "Italienisch", Japanese: "Japanisch", Korean: "Koreanisch", Portuguese: "Portugiesisch",
  Spanish: "Spanisch",
};
const languageName = (language) => kLanguageNames[language] || language;

const $ = (id) => document.getElementById(id);
const encoder = new TextEncoder();
const decoder = new TextDecoder();

let worker = null;
let workerReady = null;
let nextRequest = 1;
const pending = new Map();
let fileBytes = null;
let fileName = "";
let security = null;
let entries = [];
let shownEntries = [];  // the entries the filter lets through, in the vault's order
let rowsShown = 0;  // how many of them the list holds
let reveal = null;  // {entry, next}

// The list shows this many entries at first and this many more at each press of its button, so
// that even a vault of 100 000 entries is on screen at once.
const kRowsPerPiece = 50;

// One WebAssembly instruction of SIMD128 (i8x16.popcnt) in a module of its own: a browser
// that cannot validate it cannot run the module's Argon2id either.
const kSimdProbe = new Uint8Array([0, 97, 115, 109, 1, 0, 0, 0, 1, 5, 1, 96, 0, 1, 123, 3, 2, 1,
  0, 10, 10, 1, 8, 0, 65, 0, 253, 15, 253, 98, 11]);

function browserCanRun() {
  return typeof WebAssembly === "object" && typeof Worker === "function" &&
    WebAssembly.validate(kSimdProbe);
}

function startWorker() {
  const source = $("worker-source").textContent;
  const url = URL.createObjectURL(new Blob([source], { type: "text/javascript" }));
  worker = new Worker(url);
  workerReady = new Promise((resolve) => {
    worker.onmessage = (event) => {
      const reply = event.data;
      if (reply.op === "ready") {
        URL.revokeObjectURL(url);
        resolve();
        return;
      }
      if (kTestHooks && reply.op === "testLog") {
        (window.tbTestLog = window.tbTestLog || []).push(reply.entry);
        return;
      }
      if (reply.op === "prepared") {
        window.tbPrepared = true;  // for the benchmark: the first unlock as a user sees it
        return;
      }
      const done = pending.get(reply.id);
      pending.delete(reply.id);
      if (done) done(reply);
    };
  });
  worker.onerror = () => {
    for (const done of pending.values()) done({ ok: false, message: kInternal, ended: true });
    pending.clear();
  };
}

// Sends one request; `transfer` lists the buffers that move to the worker.
async function request(message, transfer = []) {
  await workerReady;
  return new Promise((resolve) => {
    message.id = nextRequest++;
    pending.set(message.id, resolve);
    worker.postMessage(message, transfer);
  });
}

// Shows a failure; `focus` is the control the user goes on from (the message is an alert and is
// read out all the same).
function showError(message, focus) {
  const box = $("error");
  box.textContent = message;
  box.hidden = false;
  (focus || box).focus();
}
function clearError() {
  $("error").hidden = true;
  $("error").textContent = "";
}

// Shows the steps named; the phrase check folds away while a vault is open, out of the way of
// its entries and words.
function show(...ids) {
  for (const id of ["choose", "confirm", "unlock", "progress", "vault", "locked"]) $(id).hidden = !ids.includes(id);
  showValidateBox(!ids.includes("vault"));
}

function showValidateBox(open) {
  $("validate-toggle").setAttribute("aria-expanded", String(open));
  $("validate-box").hidden = !open;
}

function formatBytes(n) {
  const grouped = n.toLocaleString("de-DE");
  if (n >= 1048576) return `${grouped} Bytes (${(n / 1048576).toLocaleString("de-DE", { maximumFractionDigits: 1 })} MiB)`;
  if (n >= 1024) return `${grouped} Bytes (${(n / 1024).toLocaleString("de-DE", { maximumFractionDigits: 1 })} KiB)`;
  return `${grouped} Bytes`;
}

// "TT.MM.JJJJ HH:MM" in local time, as the command line writes dates.
function formatDate(seconds) {
  if (!seconds) return "nie";
  const when = new Date(seconds * 1000);
  const two = (n) => String(n).padStart(2, "0");
  return `${two(when.getDate())}.${two(when.getMonth() + 1)}.${when.getFullYear()} ` +
    `${two(when.getHours())}:${two(when.getMinutes())}`;
}

// The key-derivation cost as the command line's info gives it.
function costText() {
  return `${security.kdf}, ${security.memory_kib} KiB, ${security.iterations} Durchläufe, ` +
    `Parallelität ${security.parallelism}`;
}

// Takes a field's text into bytes and empties the field at once.
function takeField(field) {
  const bytes = encoder.encode(field.value);
  field.value = "";
  return bytes;
}

async function chooseFile(file) {
  clearError();
  if (!file) return;
  if (file.size > kMaxFileBytes) {
    showError(kInvalidFormat, $("file"));
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  $("file").value = "";  // the same file can be chosen again
  const reply = await request({ op: "info", file: bytes });
  if (!reply.ok) {
    showError(reply.message, $("file"));
    return;
  }
  fileBytes = bytes;
  fileName = file.name;
  security = JSON.parse(reply.security);
  $("info-name").textContent = file.name;
  $("info-id").textContent = reply.vaultId;
  $("info-size").textContent = formatBytes(bytes.length);
  $("info-padding").textContent = formatBytes(Math.max(0, bytes.length - 208));
  $("info-cost").textContent = `${costText()}; ${security.cipher}`;
  show("confirm");
  $("confirm-title").focus();
}

async function checkKey() {
  const status = $("key-status");
  const hint = $("key-hint");
  const text = $("recovery-key").value;
  if (text === "") {
    status.textContent = "";
    status.className = "";
    hint.textContent = "";
    return;
  }
  const reply = await request({ op: "checkKey", key: encoder.encode(text) });
  if ($("recovery-key").value !== text) return;  // typed on meanwhile: a newer answer follows
  hint.textContent = reply.hint || "";
  if (!reply.ok) {
    status.textContent = reply.message;
    status.className = "bad";
  } else if (reply.text === "gueltig") {
    status.textContent = "Prüfgruppe stimmt";
    status.className = "good";
  } else {
    status.textContent = "Noch unvollständig";
    status.className = "";
  }
}

// Runs an unlock request while the page shows how long Argon2id has been at it. The time and a
// moving bar, not a percentage: the worker is inside one call of the module until the key is
// derived, and only Argon2id's own slice loop knows how far it is; a share guessed from the
// readying pass's time would be a guess shown as a measurement.
async function withProgress(message, transfer) {
  const started = performance.now();
  const text = $("progress-text");
  const label = `Schlüssel wird abgeleitet (${costText()}) …`;
  const tick = () => {
    text.textContent = `${label} ${Math.floor((performance.now() - started) / 1000)} s`;
  };
  tick();
  show("progress");
  const timer = setInterval(tick, 250);
  try {
    return await request(message, transfer);
  } finally {
    clearInterval(timer);
  }
}

// The password field is emptied at once; the key stays in its field until the vault is open, so
// that a mistyped password does not mean typing the 77 characters again.
async function unlock(event) {
  event.preventDefault();
  clearError();
  const password = takeField($("password"));
  const key = encoder.encode($("recovery-key").value);
  const file = fileBytes.slice();
  const reply = await withProgress({ op: "unlock", password, key, file },
    [password.buffer, key.buffer, file.buffer]);
  if (reply.ok) clearKeyField();
  opened(reply, $("password"));
}

function clearKeyField() {
  $("recovery-key").value = "";
  $("key-status").textContent = "";
  $("key-status").className = "";
  $("key-hint").textContent = "";
  showKey(false);
}

function showKey(visible) {
  const toggle = $("key-toggle");
  $("recovery-key").type = visible ? "text" : "password";
  toggle.textContent = visible ? "Verbergen" : "Zeigen";
  toggle.setAttribute("aria-label", visible ? "Recovery-Key verbergen" : "Recovery-Key zeigen");
}

function showDeviceKeyBox(open) {
  $("device-key-toggle").setAttribute("aria-expanded", String(open));
  $("device-key-box").hidden = !open;
}

async function openWithDeviceKey() {
  clearError();
  const input = $("device-key");
  const chosen = input.files[0];
  input.value = "";
  if (!chosen) return;
  const deviceKey = new Uint8Array(await chosen.arrayBuffer());
  const file = fileBytes.slice();
  show("progress");
  $("progress-text").textContent = "Vault wird geöffnet …";
  $("progress-title").focus();
  const reply = await request({ op: "openWithDeviceKey", deviceKey, file },
    [deviceKey.buffer, file.buffer]);
  opened(reply, $("device-key"));
}

// The unlock's answer: the entry list, or the failure with the form again (`retry` focused).
function opened(reply, retry) {
  if (!reply.ok) {
    if (reply.ended) {
      restart();
      showError(reply.message);
      return;
    }
    show("unlock");
    showError(reply.hint ? `${reply.message}. ${reply.hint}` : reply.message, retry);
    return;
  }
  const summary = JSON.parse(reply.text);
  entries = summary.entries;
  $("filter").value = "";
  $("vault-title").textContent = `Einträge (${entries.length.toLocaleString("de-DE")})`;
  $("vault-empty").hidden = entries.length !== 0;
  $("entry-list").hidden = entries.length === 0;
  filterEntries();
  show("vault");
  $("vault-title").focus();
}

// The last: when the phrase was last checked as a whole, which the library does when it is added.
const kColumns = ["Name", "Chain-Profil", "Wörter", "Sprache", "Erstellt", "Als Ganzes geprüft"];

// One entry's row (a card on a narrow screen: each value labelled with its column). The roles
// are spelled out, since a table shown as blocks loses them in some engines.
function entryRow(entry) {
  const row = document.createElement("tr");
  row.setAttribute("role", "row");
  const values = [entry.name, entry.chain_id, String(entry.word_count), languageName(entry.language),
    formatDate(entry.created_at), formatDate(entry.last_verified_at)];
  values.forEach((value, column) => {
    const cell = document.createElement("td");
    cell.setAttribute("role", "cell");
    cell.dataset.label = kColumns[column];
    cell.textContent = value;
    row.append(cell);
  });
  const cell = document.createElement("td");
  cell.setAttribute("role", "cell");
  const button = document.createElement("button");
  button.type = "button";
  // Seen: "Wörter zeigen"; heard: which entry's.
  const which = document.createElement("span");
  which.className = "visually-hidden";
  which.textContent = ` von „${entry.name}“`;
  button.append("Wörter", which, " zeigen");
  button.dataset.entryId = entry.id;
  button.addEventListener("click", () => startReveal(entry));
  cell.append(button);
  row.append(cell);
  return row;
}

// Shows the entries whose name holds the filter's text, the first piece of them.
function filterEntries() {
  const wanted = $("filter").value.trim().toLocaleLowerCase("de-DE");
  shownEntries = wanted === "" ? entries
    : entries.filter((e) => e.name.toLocaleLowerCase("de-DE").includes(wanted));
  $("entry-rows").replaceChildren();
  rowsShown = 0;
  showMoreEntries(false);
}

// Adds the next piece of rows; `focusFirst` puts the focus on the first new row's button.
function showMoreEntries(focusFirst) {
  const piece = shownEntries.slice(rowsShown, rowsShown + kRowsPerPiece);
  const fragment = document.createDocumentFragment();
  for (const entry of piece) fragment.append(entryRow(entry));
  $("entry-rows").append(fragment);
  const first = rowsShown;
  rowsShown += piece.length;
  const total = shownEntries.length;
  const format = (n) => n.toLocaleString("de-DE");
  $("entries").hidden = total === 0;
  $("entry-count").textContent = total === 0 ? "Kein Eintrag passt zum Filter."
    : total === rowsShown ? `${format(total)} ${total === 1 ? "Eintrag" : "Einträge"}`
    : `${format(rowsShown)} von ${format(total)} Einträgen angezeigt`;
  const more = $("more-entries");
  more.hidden = rowsShown >= total;
  more.textContent = `Weitere ${format(Math.min(kRowsPerPiece, total - rowsShown))} anzeigen`;
  if (focusFirst && piece.length > 0) {
    $("entry-rows").rows[first].querySelector("button").focus();
  }
}

function clearWord() {
  $("word-slot").replaceChildren();
}

function startReveal(entry) {
  clearError();
  clearWord();
  reveal = { entry, next: 0, opener: document.activeElement };
  // In place of the list, so that on a phone the word is where the list began.
  $("entry-list").hidden = true;
  $("reveal").hidden = false;
  $("reveal-title").textContent = `${entry.name} (${entry.word_count} Wörter)`;
  $("reveal-position").textContent = "";
  $("reveal-done").textContent = "";
  $("previous-word").disabled = true;
  $("next-word").textContent = "Wort 1 zeigen";
  $("next-word").disabled = false;
  $("next-word").focus();
}

// Shows the word at `position` (0-based) in place of the one before; past the last word it
// closes the view.
async function showWord(position) {
  if (!reveal) return;
  clearError();
  clearWord();
  const { entry } = reveal;
  if (position >= entry.word_count) {
    closeReveal();
    return;
  }
  const next = $("next-word");
  const previous = $("previous-word");
  const backwards = document.activeElement === previous;
  next.disabled = true;
  previous.disabled = true;
  const reply = await request({ op: "reveal", entryId: entry.id, position });
  next.disabled = false;
  if (!reply.ok) {
    previous.disabled = position === 0;
    showError(reply.message, next);
    return;
  }
  const word = document.createElement("span");
  word.className = "word";
  word.id = "word";
  word.lang = "";
  word.textContent = decoder.decode(reply.bytes);
  reply.bytes.fill(0);
  $("word-slot").append(word);
  $("reveal-position").textContent = `Wort ${position + 1} von ${entry.word_count}`;
  const last = position + 1 === entry.word_count;
  $("reveal-done").textContent = last ? `Alle ${entry.word_count} Wörter wurden gezeigt.` : "";
  reveal.next = position + 1;
  previous.disabled = position === 0;
  next.textContent = last ? "Fertig" : "Nächstes Wort";
  (backwards && !previous.disabled ? previous : next).focus();
}

function nextWord() {
  if (reveal) showWord(reveal.next);
}

function previousWord() {
  if (reveal && reveal.next >= 2) showWord(reveal.next - 2);
}

function closeReveal() {
  clearWord();
  const opener = reveal && reveal.opener;
  reveal = null;
  $("reveal").hidden = true;
  $("entry-list").hidden = entries.length === 0;
  $("reveal-position").textContent = "";
  $("reveal-done").textContent = "";
  if (opener && opener.isConnected && !$("vault").hidden) opener.focus();
}

async function validatePhrase(event) {
  event.preventDefault();
  const phrase = takeField($("phrase"));
  const reply = await request({ op: "validate", phrase }, [phrase.buffer]);
  const result = $("validate-result");
  $("validate-hint").textContent = reply.hint || "";
  if (!reply.ok) {
    result.textContent = reply.message;
    return;
  }
  const document_ = JSON.parse(reply.text);
  result.textContent = document_.valid
    ? `${document_.message} (${languageName(document_.language)}, ${document_.word_count} Wörter)`
    : document_.message;
}

// Locks the vault in the module, which wipes its key, then ends the worker with everything it
// held and starts a fresh one for the next file.
async function lockVault() {
  closeReveal();
  await request({ op: "lock" });
  if (kTestHooks && window.tbTestNeedles) {
    window.tbTestScan = await request({ op: "scan", needles: window.tbTestNeedles,
      fresh: window.tbTestFreshNeedles });
  }
  restart(true);
}

// A fresh start: the worker and everything the page held dropped, then the first step, or with
// `locked` the word that the vault is locked and the browser is best closed now.
function restart(locked = false) {
  if (worker) worker.terminate();
  for (const done of pending.values()) done({ ok: false, message: kInternal, ended: true });
  pending.clear();
  worker = null;
  fileBytes = null;
  entries = [];
  security = null;
  shownEntries = [];
  $("entry-rows").replaceChildren();
  $("filter").value = "";
  $("file").value = "";
  $("password").value = "";
  clearKeyField();
  showDeviceKeyBox(false);
  show(locked ? "locked" : "choose");
  $(locked ? "locked-title" : "choose-title").focus();
  startWorker();
}

function setUp() {
  if (!browserCanRun()) {
    showError("Dieser Browser kann die Seite nicht ausführen: Sie braucht WebAssembly mit SIMD " +
      "und Web Worker (Chrome und Edge ab Version 97, Firefox ab 102, Safari ab 16.4).");
    show();
    $("validate").hidden = true;
    return;
  }
  startWorker();
  $("file").addEventListener("change", () => chooseFile($("file").files[0]));
  const drop = $("drop");
  drop.addEventListener("dragover", (event) => {
    event.preventDefault();
    drop.classList.add("over");
  });
  drop.addEventListener("dragleave", () => drop.classList.remove("over"));
  drop.addEventListener("drop", (event) => {
    event.preventDefault();
    drop.classList.remove("over");
    chooseFile(event.dataTransfer.files[0]);
  });
  // Dropped beside the field, a file would otherwise be opened by the browser in place of the page.
  window.addEventListener("dragover", (event) => event.preventDefault());
  window.addEventListener("drop", (event) => event.preventDefault());
  $("confirm-yes").addEventListener("click", () => {
    show("unlock");
    $("password").focus();
  });
  $("confirm-no").addEventListener("click", () => {
    fileBytes = null;
    $("file").value = "";
    show("choose");
    $("file").focus();
  });
  $("unlock-form").addEventListener("submit", unlock);
  $("recovery-key").addEventListener("input", checkKey);
  $("key-toggle").addEventListener("click", () => showKey($("recovery-key").type === "password"));
  $("device-key-toggle").addEventListener("click", () =>
    showDeviceKeyBox($("device-key-toggle").getAttribute("aria-expanded") !== "true"));
  $("device-key").addEventListener("change", openWithDeviceKey);
  $("filter").addEventListener("input", filterEntries);
  $("more-entries").addEventListener("click", () => showMoreEntries(true));
  $("next-word").addEventListener("click", nextWord);
  $("previous-word").addEventListener("click", previousWord);
  $("reveal-close").addEventListener("click", closeReveal);
  // Enter anywhere in the word view moves on, except on its other buttons.
  document.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && reveal && !$("reveal").hidden && !$("next-word").disabled &&
        (document.activeElement === document.body || $("reveal").contains(document.activeElement)) &&
        document.activeElement !== $("next-word") && document.activeElement !== $("previous-word") &&
        document.activeElement !== $("reveal-close")) {
      event.preventDefault();
      nextWord();
    }
  });
  // Leaving the page (or the browser keeping it for "back") empties every secret field.
  window.addEventListener("pagehide", () => {
    $("password").value = "";
    $("phrase").value = "";
    clearKeyField();
  });
  for (const element of [$("entries"), ...$("entries").querySelectorAll("thead, tbody, tr, th")]) {
    element.setAttribute("role", { TABLE: "table", THEAD: "rowgroup", TBODY: "rowgroup", TR: "row",
      TH: "columnheader" }[element.tagName]);
  }
  $("lock").addEventListener("click", lockVault);
  $("locked-again").addEventListener("click", () => {
    show("choose");
    $("choose-title").focus();
  });
  $("validate-toggle").addEventListener("click", () =>
    showValidateBox($("validate-toggle").getAttribute("aria-expanded") !== "true"));
  $("validate-form").addEventListener("submit", validatePhrase);
}

setUp();
