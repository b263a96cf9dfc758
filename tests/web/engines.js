// The three browser engines behind one small page interface, so that every browser test runs
// the same steps in each: Chromium and Firefox ESR through puppeteer-core (CDP and WebDriver
// BiDi, with request interception), WebKitGTK's MiniBrowser under Xvfb through WebKitWebDriver
// and selenium-webdriver, its requests counted by a proxy on 127.0.0.1. Every page records the
// requests it tried, console errors and Content-Security-Policy violations, in the page and (on
// the test page, which forwards them) in its worker.
"use strict";

const { spawn } = require("node:child_process");
const fs = require("node:fs");
const http = require("node:http");
const net = require("node:net");
const os = require("node:os");
const path = require("node:path");

const kEngines = ["chromium", "firefox", "webkit"];

// What a page reports before its own script runs: the policy's violations and errors, kept in
// window.tbTestLog, which the test page's script and its worker add to as well.
function installLog() {
  if (window.tbTestLog) return;
  window.tbTestLog = [];
  document.addEventListener("securitypolicyviolation", (e) => {
    window.tbTestLog.push({ kind: "csp", where: "page", text: `${e.violatedDirective} ${e.blockedURI}` });
  });
  window.addEventListener("error", (e) => {
    window.tbTestLog.push({ kind: "error", where: "page", text: String(e.message) });
  });
  const original = window.fetch;
  window.fetch = function (resource) {
    window.tbTestLog.push({ kind: "request", where: "page", text: `fetch ${String(resource).slice(0, 80)}` });
    return original.apply(window, arguments);
  };
}

class PuppeteerPage {
  constructor(engine, page) {
    this.engine = engine;
    this.page = page;
    this.requests = [];
    this.consoleErrors = [];
  }

  async open(url, beforeScripts) {
    const page = this.page;
    await page.setRequestInterception(true);
    page.on("request", (r) => {
      if (r.url() === url) {
        r.continue();
        return;
      }
      this.requests.push(r.url());
      r.abort();
    });
    page.on("console", (m) => {
      if (m.type() === "error" || (m.type() === "warn" && /Content.Security.Policy/i.test(m.text()))) {
        this.consoleErrors.push(m.text());
      }
    });
    page.on("pageerror", (e) => this.consoleErrors.push(String(e)));
    if (this.engine === "chromium") {
      // The engine's own log: where Chromium reports what its policy blocked in the page.
      const session = await page.createCDPSession();
      session.on("Log.entryAdded", ({ entry }) => {
        if (entry.level === "error" || entry.source === "security") this.consoleErrors.push(`${entry.source}: ${entry.text}`);
      });
      await session.send("Log.enable");
    }
    await page.evaluateOnNewDocument(installLog);
    if (beforeScripts) await page.evaluateOnNewDocument(beforeScripts);
    await page.goto(url);
  }

  evaluate(fn, ...args) { return this.page.evaluate(fn, ...args); }
  async click(selector) { await this.page.click(selector); }
  async type(selector, text) { await this.page.type(selector, text); }
  // Types into whatever has the focus.
  async typeKeys(text) { await this.page.keyboard.type(text); }
  async upload(selector, file) { await (await this.page.$(selector)).uploadFile(file); }
  async press(key) {
    const [modifier, name] = key.includes("+") ? key.split("+") : [null, key];
    if (modifier) await this.page.keyboard.down(modifier);
    await this.page.keyboard.press(name === "Space" ? " " : name);
    if (modifier) await this.page.keyboard.up(modifier);
  }
  async setViewport(width, height) { await this.page.setViewport({ width, height }); }
  async screenshot(file) { await this.page.screenshot({ path: file }); }
  async close() { await this.page.close(); }
}

class PuppeteerBrowser {
  static async launch(engine, executable) {
    const puppeteer = require("puppeteer-core");
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `tb-${engine}-`));
    let browser;
    if (engine === "chromium") {
      const args = ["--headless", "--disable-gpu", "--no-first-run", "--disable-background-networking",
        "--disable-component-update", "--disable-sync", `--user-data-dir=${profile}`];
      // Chromium's sandbox refuses to start as root; anyone else keeps it.
      if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
      browser = await puppeteer.launch({ executablePath: executable, ignoreDefaultArgs: true, pipe: true,
        args, defaultViewport: { width: 1000, height: 800 } });
    } else {
      browser = await puppeteer.launch({ browser: "firefox", executablePath: executable, headless: true,
        userDataDir: profile, defaultViewport: { width: 1000, height: 800 },
        extraPrefsFirefox: { "network.proxy.type": 0, "app.update.enabled": false } });
    }
    return new PuppeteerBrowser(engine, browser, profile);
  }

  constructor(engine, browser, profile) {
    this.engine = engine;
    this.browser = browser;
    this.profile = profile;
  }

  // A new tab on `url`; `beforeScripts` runs in it before any of the page's own scripts.
  async openPage(url, beforeScripts) {
    const page = new PuppeteerPage(this.engine, await this.browser.newPage());
    await page.open(url, beforeScripts);
    return page;
  }

  async close() {
    await this.browser.close();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// Counts every request that reaches it; answers only the control page's address.
const kControlUrl = "http://tindlebox-control.invalid/";
async function countingProxy() {
  const proxy = { requests: [] };
  proxy.server = http.createServer((request, response) => {
    proxy.requests.push(request.url);
    const control = request.url === kControlUrl;
    response.writeHead(control ? 200 : 403, { "Content-Type": "text/html" });
    response.end(control ? '<!DOCTYPE html><link rel="icon" href="data:,"><title>control</title><p>counted</p>' : "");
  });
  proxy.server.on("connect", (request, socket) => {
    proxy.requests.push(`CONNECT ${request.url}`);
    socket.destroy();
  });
  await new Promise((resolve) => proxy.server.listen(0, "127.0.0.1", resolve));
  proxy.port = proxy.server.address().port;
  return proxy;
}

async function freePort() {
  const server = net.createServer();
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  const { port } = server.address();
  await new Promise((resolve) => server.close(resolve));
  return port;
}

async function waitForPort(port, timeout) {
  const until = Date.now() + timeout;
  for (;;) {
    const ok = await new Promise((resolve) => {
      const socket = net.connect(port, "127.0.0.1", () => { socket.destroy(); resolve(true); });
      socket.on("error", () => resolve(false));
    });
    if (ok) return;
    if (Date.now() > until) throw new Error(`nothing listens on port ${port}`);
    await new Promise((resolve) => setTimeout(resolve, 100));
  }
}

// A display of its own: Xvfb picks a free number and writes it to the pipe.
async function startXvfb() {
  const xvfb = spawn("Xvfb", ["-displayfd", "3", "-screen", "0", "1400x1000x24", "-nolisten", "tcp"],
    { stdio: ["ignore", "ignore", "ignore", "pipe"] });
  const display = await new Promise((resolve, reject) => {
    let text = "";
    xvfb.stdio[3].on("data", (chunk) => {
      text += chunk;
      if (text.includes("\n")) resolve(`:${text.trim()}`);
    });
    xvfb.on("exit", (code) => reject(new Error(`Xvfb ended (${code})`)));
  });
  return { xvfb, display };
}

class WebKitPage {
  constructor(browser) {
    this.engine = "webkit";
    this.browser = browser;
    this.driver = browser.driver;
    this.consoleErrors = [];
    this.frame = null;  // the iframe of a narrow viewport, or null
  }

  get requests() { return this.browser.proxy.requests.slice(this.browser.controlRequests); }

  async open(url) {
    this.url = url;
    await this.driver.get(url);
    await this.evaluate(installLog);
  }

  // Runs `fn` (sync or async) with the arguments in the page and gives back its result.
  async evaluate(fn, ...args) {
    const script = `const done = arguments[arguments.length - 1];
      const args = Array.prototype.slice.call(arguments, 0, -1);
      Promise.resolve().then(() => (${fn}).apply(null, args)).then(
        (v) => done({ value: v === undefined ? null : v }),
        (e) => done({ error: String((e && e.stack) || e) }));`;
    const result = await this.driver.executeAsyncScript(script, ...args);
    if (result.error) throw new Error(result.error);
    return result.value;
  }

  async element(selector) {
    const { By } = require("selenium-webdriver");
    return this.driver.findElement(By.css(selector));
  }
  // In the middle of the viewport first: WebKitWebDriver misses an element at an iframe's edge.
  async click(selector) {
    const element = await this.element(selector);
    await this.driver.executeScript((e) => e.scrollIntoView({ block: "center", inline: "center" }), element);
    await element.click();
  }
  async type(selector, text) { await (await this.element(selector)).sendKeys(text); }
  async typeKeys(text) { await this.driver.actions().sendKeys(text).perform(); }
  async upload(selector, file) { await (await this.element(selector)).sendKeys(file); }
  async press(key) {
    const { Key } = require("selenium-webdriver");
    const keyOf = (name) => ({ Enter: Key.ENTER, Tab: Key.TAB, Space: Key.SPACE, Shift: Key.SHIFT,
      ArrowDown: Key.ARROW_DOWN, Escape: Key.ESCAPE }[name]);
    const actions = this.driver.actions();
    if (key.includes("+")) {
      const [modifier, name] = key.split("+");
      await actions.keyDown(keyOf(modifier)).sendKeys(keyOf(name)).keyUp(keyOf(modifier)).perform();
    } else {
      await actions.sendKeys(keyOf(key)).perform();
    }
  }

  // MiniBrowser's window cannot be narrower than its toolbar, so the page goes into an iframe
  // of the viewport's size on a page of its own, which WebDriver scripts from inside; the first
  // call loads the page anew there, later ones resize the iframe and keep the page's state.
  async setViewport(width, height) {
    const { By } = require("selenium-webdriver");
    if (!this.frame) {
      // As wide as the widest viewport the tests ask for, so the iframe never reaches past it.
      await this.resizeTo(Math.max(width, 1280) + 40, height + 40);
      const holder = path.join(this.browser.profile, "viewport.html");
      fs.writeFileSync(holder, "<!DOCTYPE html><style>body{margin:0}iframe{border:0;display:block}</style>" +
        `<iframe src="${encodeURI(this.url)}" width="${width}" height="${height}"></iframe>`);
      await this.driver.get("file://" + holder);
      this.frame = await this.driver.findElement(By.css("iframe"));
      await this.driver.switchTo().frame(this.frame);
      await this.evaluate(installLog);
      return;
    }
    await this.driver.switchTo().defaultContent();
    await this.driver.executeScript((w, h) => {
      const frame = document.querySelector("iframe");
      frame.width = String(w);
      frame.height = String(h);
    }, width, height);
    await this.driver.switchTo().frame(this.frame);
  }

  // The window's size such that the page's viewport is width × height.
  async resizeTo(width, height) {
    const window = this.driver.manage().window();
    await window.setRect({ width, height });
    const [innerWidth, innerHeight] = await this.evaluate(() => [window.innerWidth, window.innerHeight]);
    const rect = await window.getRect();
    await window.setRect({ width: rect.width + width - innerWidth, height: rect.height + height - innerHeight });
  }

  async screenshot(file) {
    // A resized iframe is painted a little later than it is laid out.
    await this.evaluate(() => new Promise((resolve) =>
      requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(resolve, 250)))));
    let picture;
    if (this.frame) {
      await this.driver.switchTo().defaultContent();
      picture = await this.frame.takeScreenshot();
      await this.driver.switchTo().frame(this.frame);
    } else {
      picture = await this.driver.takeScreenshot();
    }
    fs.writeFileSync(file, Buffer.from(picture, "base64"));
  }
  async close() {}
}

class WebKitBrowser {
  static async launch(options) {
    const browser = new WebKitBrowser(fs.mkdtempSync(path.join(os.tmpdir(), "tb-webkit-")));
    try {
      const { xvfb, display } = await startXvfb();
      browser.xvfb = xvfb;
      const proxy = await countingProxy();
      browser.proxy = proxy;
      const port = await freePort();
      browser.driverProcess = spawn(options["webkit-driver"], [`--port=${port}`], {
        stdio: "ignore", env: { ...process.env, DISPLAY: display },
      });
      await waitForPort(port, 20000);
      const { Builder } = require("selenium-webdriver");
      browser.driver = await new Builder().usingServer(`http://127.0.0.1:${port}`).withCapabilities({
        browserName: "MiniBrowser",
        "webkitgtk:browserOptions": { binary: options.minibrowser, args: ["--automation"] },
        proxy: { proxyType: "manual", httpProxy: `127.0.0.1:${proxy.port}`, sslProxy: `127.0.0.1:${proxy.port}` },
      }).build();
      await browser.driver.manage().setTimeouts({ script: 300000 });
      // The control page: a request the proxy must see, so that a count of 0 means something.
      await browser.driver.get(kControlUrl);
      if (!proxy.requests.includes(kControlUrl)) throw new Error("the counting proxy saw no request");
      await new Promise((resolve) => setTimeout(resolve, 300));  // anything the control page asks for after
      browser.controlRequests = proxy.requests.length;
    } catch (e) {
      await browser.close();
      throw e;
    }
    return browser;
  }

  constructor(profile) {
    this.engine = "webkit";
    this.profile = profile;
    this.xvfb = null;
    this.proxy = null;
    this.driverProcess = null;
    this.driver = null;
    this.controlRequests = 0;
    this.pages = 0;
  }

  // One window: a new page replaces the one before (the counts go on).
  async openPage(url) {
    const page = new WebKitPage(this);
    await page.open(url);
    await page.resizeTo(1000, 800);
    return page;
  }

  async close() {
    if (this.driver) await this.driver.quit().catch(() => {});
    if (this.driverProcess) this.driverProcess.kill();
    if (this.xvfb) this.xvfb.kill();
    if (this.proxy) this.proxy.server.close();
    fs.rmSync(this.profile, { recursive: true, force: true });
  }
}

// launch(engine, {chromium, firefox, "webkit-driver", minibrowser}): the engine's browser.
async function launch(engine, options) {
  if (engine === "chromium") return PuppeteerBrowser.launch(engine, options.chromium);
  if (engine === "firefox") return PuppeteerBrowser.launch(engine, options.firefox);
  if (engine === "webkit") return WebKitBrowser.launch(options);
  throw new Error(`unknown engine ${engine} (${kEngines.join(", ")})`);
}

module.exports = { kEngines, launch };
