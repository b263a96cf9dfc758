// What the browser tests and the benchmarks share: vaults and device key files made by the
// command line, and the steps of the page in any engine of engines.js (choose a file, confirm,
// type the secrets or choose a device key, unlock, reveal, lock).
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");

const vectors = JSON.parse(fs.readFileSync(
  path.join(__dirname, "..", "data", "vectors", "bip39_entropy_mnemonic.json"), "utf8"));

function phrase(language, words, index = 0) {
  const cases = vectors.languages[language].cases.filter(
    (c) => c.mnemonic.normalize("NFKD").split(/\s+/u).length === words);
  return cases[index].mnemonic;
}

const kPassword = "Wiederherstellung im Browser, ohne Netz";

// A work folder with a password file, a recovery key and vaults made by the command line.
function makeVaults(cli, entriesByVault) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), "tb-web-"));
  const passwordFile = path.join(dir, "password.txt");
  fs.writeFileSync(passwordFile, kPassword + "\n");
  const key = execFileSync(cli, ["key", "new", "--no-qr"], { encoding: "utf8", stdio: ["ignore", "pipe", "pipe"] })
    .split("\n")[0];
  const keyFile = path.join(dir, "key.txt");
  fs.writeFileSync(keyFile, key + "\n");
  const secrets = ["--password-file", passwordFile, "--recovery-key-file", keyFile];
  const files = {};
  for (const [name, entries] of Object.entries(entriesByVault)) {
    const file = path.join(dir, `${name}.tbx`);
    execFileSync(cli, ["create", file, "--no-qr", ...secrets], { stdio: "pipe" });
    for (const entry of entries) {
      execFileSync(cli, ["add", file, "--name", entry.name, "--chain", entry.chain, ...secrets],
        { input: entry.phrase + "\n", stdio: ["pipe", "pipe", "pipe"] });
    }
    files[name] = file;
  }
  return { dir, key, password: kPassword, files, secrets };
}

// The device key file of vault `name` of `made`, exported by the command line with the
// secrets: its path and its 32 bytes.
function exportDeviceKey(cli, made, name) {
  const file = path.join(made.dir, `${name}.devicekey`);
  execFileSync(cli, ["device-key", "export", made.files[name], file, ...made.secrets], { stdio: "pipe" });
  return { file, bytes: fs.readFileSync(file) };
}

// What a page recorded: the requests it tried, the driver's console errors, and the policy
// violations and errors the page and its worker reported themselves.
async function problems(page) {
  const log = await page.evaluate(() => window.tbTestLog || []);
  return { requests: page.requests.slice(), consoleErrors: page.consoleErrors.slice(),
    reported: log.map((e) => `${e.where} ${e.kind}: ${e.text}`) };
}

const visible = (id) => `#${id}:not([hidden])`;

function text(page, selector) {
  return page.evaluate((s) => document.querySelector(s).textContent, selector);
}
function exists(page, selector) {
  return page.evaluate((s) => document.querySelector(s) !== null, selector);
}
function value(page, selector) {
  return page.evaluate((s) => document.querySelector(s).value, selector);
}
function setValue(page, selector, v) {
  return page.evaluate((s, x) => { document.querySelector(s).value = x; }, selector, v);
}
function hide(page, id) {
  return page.evaluate((i) => { document.getElementById(i).hidden = true; }, id);
}

// Polls `fn(arg)` in the page until it gives something truthy, which it resolves to.
async function waitFor(page, fn, arg, timeout = 20000) {
  const until = Date.now() + timeout;
  for (;;) {
    const result = await page.evaluate(fn, arg);
    if (result) return result;
    if (Date.now() > until) throw new Error(`timed out waiting for ${fn} (${JSON.stringify(arg)})`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}
// The first of the elements (ids) that is shown.
function waitForShown(page, ids, timeout) {
  return waitFor(page, (all) => all.find((id) => !document.getElementById(id).hidden), ids, timeout);
}

// Chooses `file`; resolves to "confirm" or to the error shown.
async function chooseFile(page, file) {
  await page.upload("#file", file);
  const shown = await waitForShown(page, ["confirm", "error"], 60000);
  return shown === "confirm" ? "confirm" : text(page, "#error");
}

// Types the secrets into the unlock form and submits it; resolves to "vault" or the error, what
// the two fields held right after the submit and after the answer.
async function unlock(page, password, key) {
  if (await exists(page, visible("confirm"))) await page.click("#confirm-yes");
  await page.type("#password", password);
  await page.type("#recovery-key", key);
  await waitFor(page, () => !["", "Noch unvollständig"].includes(document.getElementById("key-status").textContent));
  const started = Date.now();
  await page.click("#unlock-button");
  const fields = () => page.evaluate(() => [
    document.getElementById("password").value, document.getElementById("recovery-key").value]);
  const fieldsAfterSubmit = await fields();
  const result = await vaultOrError(page);
  return { result, fieldsAfterSubmit, fieldsAfterAnswer: await fields(), milliseconds: Date.now() - started };
}

// Opens the chosen file with a device key file instead of the secrets (from the confirmation or
// from the unlock form); resolves to "vault" or the error, and what the file field holds after.
async function openWithDeviceKey(page, keyFile) {
  if (await exists(page, visible("confirm"))) await page.click("#confirm-yes");
  if (await exists(page, "#device-key-box[hidden]")) await page.click("#device-key-toggle");
  await page.upload("#device-key", keyFile);
  const result = await vaultOrError(page);
  return { result, fieldsAfterSubmit: [await value(page, "#device-key")] };
}

// Waits for the entry list or an error: "vault" or the error's text.
async function vaultOrError(page) {
  const shown = await waitForShown(page, ["vault", "error"], 300000);
  return shown === "vault" ? "vault" : text(page, "#error");
}

function entryRows(page) {
  return page.evaluate(() => Array.from(document.querySelectorAll("#entry-rows tr")).map((r) =>
    Array.from(r.querySelectorAll("td")).slice(0, 6).map((c) => c.textContent)));
}

module.exports = { phrase, makeVaults, exportDeviceKey, problems, chooseFile, unlock, openWithDeviceKey,
  vaultOrError, entryRows, text, exists, value, setValue, hide, waitFor, waitForShown, visible };
