// What the browser tests and the benchmark share: vaults and device key files made by the
// command line, a headless Chromium with a fresh profile and request interception, and the
// steps of the page (choose a file, confirm, type the secrets or choose a device key, unlock,
// reveal, lock).
"use strict";

const { execFileSync } = require("node:child_process");
const fs = require("node:fs");
const os = require("node:os");
const path = require("node:path");
const puppeteer = require("puppeteer-core");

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

async function launch(chromium) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), "tb-chromium-"));
  const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
    "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
  // Chromium's sandbox refuses to start as root; anyone else keeps it.
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  const browser = await puppeteer.launch({
    executablePath: chromium, ignoreDefaultArgs: true, pipe: true, args,
    defaultViewport: { width: 1000, height: 800 },
  });
  return { browser, profile };
}

// A tab on the page with every request counted and anything but the page itself refused.
async function openPage(browser, pageFile) {
  const page = await browser.newPage();
  const pageUrl = "file://" + pageFile;
  const requests = [];
  const consoleErrors = [];
  await page.setRequestInterception(true);
  page.on("request", (r) => {
    if (r.url() === pageUrl) {
      r.continue();
      return;
    }
    requests.push(r.url());
    r.abort();
  });
  page.on("console", (m) => { if (m.type() === "error") consoleErrors.push(m.text()); });
  page.on("pageerror", (e) => consoleErrors.push(String(e)));
  await page.goto(pageUrl);
  return { page, requests, consoleErrors };
}

const visible = (id) => `#${id}:not([hidden])`;

async function text(page, selector) {
  return page.$eval(selector, (e) => e.textContent);
}

// Chooses `file`; resolves to "confirm" or to the error shown.
async function chooseFile(page, file) {
  const input = await page.$("#file");
  await input.uploadFile(file);
  const shown = await Promise.race([
    page.waitForSelector(visible("confirm"), { timeout: 60000 }).then(() => "confirm"),
    page.waitForSelector(visible("error"), { timeout: 60000 }).then(() => "error"),
  ]);
  return shown === "confirm" ? "confirm" : text(page, "#error");
}

// Types the secrets into the unlock form and submits it; resolves to "vault" or the error.
async function unlock(page, password, key) {
  await page.click("#confirm-yes");
  await page.type("#password", password);
  await page.type("#recovery-key", key);
  await page.waitForFunction(() => document.getElementById("key-status").textContent !== "" &&
    document.getElementById("key-status").textContent !== "Noch unvollständig", { timeout: 20000 });
  const started = Date.now();
  await page.click("#unlock-button");
  const fieldsAfterSubmit = await page.evaluate(() => [
    document.getElementById("password").value, document.getElementById("recovery-key").value]);
  const result = await vaultOrError(page);
  return { result, fieldsAfterSubmit, milliseconds: Date.now() - started };
}

// Opens the chosen file with a device key file instead of the secrets (from the confirmation or
// from the unlock form); resolves to "vault" or the error, and what the file field holds after.
async function openWithDeviceKey(page, keyFile) {
  if (await page.$(visible("confirm"))) await page.click("#confirm-yes");
  await page.$eval("#device-key-box", (box) => { box.open = true; });
  await (await page.$("#device-key")).uploadFile(keyFile);
  const result = await vaultOrError(page);
  return { result, fieldsAfterSubmit: [await page.$eval("#device-key", (e) => e.value)] };
}

// Waits for the entry list or an error: "vault" or the error's text.
async function vaultOrError(page) {
  const shown = await Promise.race([
    page.waitForSelector(visible("vault"), { timeout: 300000 }).then(() => "vault"),
    page.waitForSelector(visible("error"), { timeout: 300000 }).then(() => "error"),
  ]);
  return shown === "vault" ? "vault" : text(page, "#error");
}

async function entryRows(page) {
  return page.$$eval("#entry-rows tr", (rows) => rows.map((r) =>
    Array.from(r.querySelectorAll("td")).slice(0, 6).map((c) => c.textContent)));
}

module.exports = { phrase, makeVaults, exportDeviceKey, launch, openPage, chooseFile, unlock,
  openWithDeviceKey, entryRows, text, visible };
