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
let reveal = null;  // {entry, next}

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

function showError(message) {
  const box = $("error");
  box.textContent = message;
  box.hidden = false;
}
function clearError() {
  $("error").hidden = true;
  $("error").textContent = "";
}

function show(...ids) {
  for (const id of ["choose", "confirm", "unlock", "progress", "vault"]) $(id).hidden = !ids.includes(id);
}

function formatBytes(n) {
  const grouped = n.toLocaleString("de-DE");
  if (n >= 1048576) return `${grouped} Bytes (${(n / 1048576).toLocaleString("de-DE", { maximumFractionDigits: 1 })} MiB)`;
  if (n >= 1024) return `${grouped} Bytes (${(n / 1024).toLocaleString("de-DE", { maximumFractionDigits: 1 })} KiB)`;
  return `${grouped} Bytes`;
}

function formatDate(seconds) {
  if (!seconds) return "nie";
  return new Date(seconds * 1000).toLocaleString("de-DE", { dateStyle: "medium", timeStyle: "short" });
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
    showError(kInvalidFormat);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const reply = await request({ op: "info", file: bytes });
  if (!reply.ok) {
    showError(reply.message);
    return;
  }
  fileBytes = bytes;
  fileName = file.name;
  security = JSON.parse(reply.security);
  $("info-name").textContent = file.name;
  $("info-id").textContent = reply.vaultId;
  $("info-size").textContent = formatBytes(bytes.length);
  $("info-padding").textContent = formatBytes(Math.max(0, bytes.length - 208));
  $("info-cost").textContent = `${security.kdf}, ${security.memory_kib / 1024} MiB, ` +
    `${security.iterations} Durchläufe, ${security.parallelism} Lanes; ${security.cipher}`;
  show("confirm");
}

async function checkKey() {
  const status = $("key-status");
  const text = $("recovery-key").value;
  if (text === "") {
    status.textContent = "";
    status.className = "";
    return;
  }
  const reply = await request({ op: "checkKey", key: encoder.encode(text) });
  if ($("recovery-key").value !== text) return;  // typed on meanwhile: a newer answer follows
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
  const label = `Schlüssel wird abgeleitet (Argon2id, ${security.memory_kib / 1024} MiB, ` +
    `${security.iterations} Durchläufe, ${security.parallelism} Lanes) …`;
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

async function unlock(event) {
  event.preventDefault();
  clearError();
  const password = takeField($("password"));
  const key = takeField($("recovery-key"));
  $("key-status").textContent = "";
  const file = fileBytes.slice();
  const reply = await withProgress({ op: "unlock", password, key, file },
    [password.buffer, key.buffer, file.buffer]);
  opened(reply);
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
  const reply = await request({ op: "openWithDeviceKey", deviceKey, file },
    [deviceKey.buffer, file.buffer]);
  opened(reply);
}

function opened(reply) {
  if (!reply.ok) {
    showError(reply.message);
    if (reply.ended) restart();
    else show("unlock");
    return;
  }
  const summary = JSON.parse(reply.text);
  entries = summary.entries;
  const rows = $("entry-rows");
  rows.replaceChildren();
  for (const entry of entries) {
    const row = document.createElement("tr");
    for (const value of [entry.name, entry.chain_id, String(entry.word_count), languageName(entry.language),
      formatDate(entry.created_at), formatDate(entry.last_verified_at)]) {
      const cell = document.createElement("td");
      cell.textContent = value;
      row.append(cell);
    }
    const cell = document.createElement("td");
    const button = document.createElement("button");
    button.type = "button";
    button.textContent = "Wörter zeigen";
    button.dataset.entryId = entry.id;
    button.addEventListener("click", () => startReveal(entry));
    cell.append(button);
    row.append(cell);
    rows.append(row);
  }
  $("vault-empty").hidden = entries.length !== 0;
  $("entries").hidden = entries.length === 0;
  show("vault");
}

function clearWord() {
  $("word-slot").replaceChildren();
}

function startReveal(entry) {
  clearError();
  clearWord();
  reveal = { entry, next: 0 };
  $("reveal").hidden = false;
  $("reveal-title").textContent = `${entry.name} (${entry.word_count} Wörter)`;
  $("reveal-position").textContent = "";
  $("next-word").textContent = "Wort 1 zeigen";
  $("next-word").disabled = false;
  $("next-word").focus();
}

async function nextWord() {
  if (!reveal) return;
  clearError();
  clearWord();
  const { entry } = reveal;
  if (reveal.next >= entry.word_count) {
    closeReveal();
    return;
  }
  const position = reveal.next;
  const button = $("next-word");
  button.disabled = true;
  const reply = await request({ op: "reveal", entryId: entry.id, position });
  button.disabled = false;
  if (!reply.ok) {
    showError(reply.message);
    return;
  }
  const word = document.createElement("span");
  word.className = "word";
  word.id = "word";
  word.textContent = decoder.decode(reply.bytes);
  reply.bytes.fill(0);
  $("word-slot").append(word);
  $("reveal-position").textContent = `Wort ${position + 1} von ${entry.word_count}`;
  reveal.next = position + 1;
  button.textContent = reveal.next < entry.word_count ? "Nächstes Wort" : "Fertig";
  button.focus();
}

function closeReveal() {
  clearWord();
  reveal = null;
  $("reveal").hidden = true;
  $("reveal-position").textContent = "";
}

async function validatePhrase(event) {
  event.preventDefault();
  const phrase = takeField($("phrase"));
  const reply = await request({ op: "validate", phrase }, [phrase.buffer]);
  const result = $("validate-result");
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
    window.tbTestScan = await request({ op: "scan", needles: window.tbTestNeedles });
  }
  restart();
}

function restart() {
  if (worker) worker.terminate();
  for (const done of pending.values()) done({ ok: false, message: kInternal, ended: true });
  pending.clear();
  worker = null;
  fileBytes = null;
  entries = [];
  security = null;
  $("entry-rows").replaceChildren();
  $("file").value = "";
  $("password").value = "";
  $("recovery-key").value = "";
  $("key-status").textContent = "";
  show("choose");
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
  });
  $("unlock-form").addEventListener("submit", unlock);
  $("recovery-key").addEventListener("input", checkKey);
  $("device-key").addEventListener("change", openWithDeviceKey);
  $("next-word").addEventListener("click", nextWord);
  $("reveal-close").addEventListener("click", closeReveal);
  document.addEventListener("keydown", (event) => {
    if (event.key === "Enter" && reveal && document.activeElement !== $("next-word") &&
        !$("reveal").hidden && !$("next-word").disabled) {
      event.preventDefault();
      nextWord();
    }
  });
  $("lock").addEventListener("click", lockVault);
  $("validate-form").addEventListener("submit", validatePhrase);
}

setUp();
