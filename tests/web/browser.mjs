// What the page's browser tests share: the command line, a static server on the loopback
// address, headless Chromium through puppeteer-core, the native programs, and reading PNG
// files and window dumps.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import http from "node:http";
import path from "node:path";
import zlib from "node:zlib";
import puppeteer from "puppeteer-core";

export function options() {
  const out = {};
  const argv = process.argv.slice(2);
  for (let i = 0; i + 1 < argv.length; i += 2) out[argv[i].replace(/^--/, "")] = argv[i + 1];
  for (const name of ["site", "bin", "work", "root"]) {
    if (!out[name]) throw new Error(`--${name} is missing`);
  }
  return out;
}

let failures = 0;
export function check(ok, what) {
  if (ok) {
    console.log(`ok: ${what}`);
  } else {
    failures += 1;
    console.log(`FAIL: ${what}`);
  }
  return ok;
}
export function finish() {
  console.log(failures ? `${failures} check(s) failed` : "all checks passed");
  process.exit(failures ? 1 : 0);
}

const TYPES = {
  ".html": "text/html; charset=utf-8",
  ".js": "text/javascript",
  ".mjs": "text/javascript",
  ".css": "text/css",
  ".wasm": "application/wasm",
  ".png": "image/png",
};

// Serves the files of `dirs` (the first that has a name wins) on 127.0.0.1, a free port.
export async function serve(dirs) {
  const server = http.createServer((request, response) => {
    const name = decodeURIComponent(new URL(request.url, "http://x").pathname).replace(/^\/+/, "") || "index.html";
    for (const dir of dirs) {
      const file = path.join(dir, name);
      if (!file.startsWith(dir) || !fs.existsSync(file) || !fs.statSync(file).isFile()) continue;
      response.writeHead(200, {
        "Content-Type": TYPES[path.extname(file)] || "application/octet-stream",
        "Cache-Control": "no-store",
      });
      response.end(fs.readFileSync(file));
      return;
    }
    response.writeHead(404);
    response.end();
  });
  await new Promise((resolve) => server.listen(0, "127.0.0.1", resolve));
  return { url: `http://127.0.0.1:${server.address().port}/`, close: () => server.close() };
}

// Debian's Chromium, headless, with a profile of its own in `work`; the sandbox only where it
// can run (not as root).
export async function launch(work) {
  const args = [
    "--headless",
    "--disable-gpu",
    "--disable-quic",
    "--no-first-run",
    "--disable-background-networking",
    "--disable-component-update",
    "--disable-sync",
  ];
  if (process.getuid && process.getuid() === 0) args.push("--no-sandbox");
  return puppeteer.launch({
    executablePath: process.env.ZEPRA_CHROMIUM || "/usr/bin/chromium",
    headless: true,
    args,
    userDataDir: fs.mkdtempSync(path.join(work, "profile-")),
    defaultViewport: { width: 1100, height: 620 },
  });
}

// Opens the page and waits until the program is up: it has drawn and waits for input (or,
// for a replay, has ended).
export async function openPage(browser, url) {
  const page = await browser.newPage();
  const problems = [];
  page.on("pageerror", (e) => problems.push(String(e)));
  page.on("console", (m) => {
    if (m.type() === "error") problems.push(m.text());
  });
  page.on("requestfailed", (r) => problems.push(`request failed: ${r.url()}`));
  // The page loads nothing from anywhere but its own server.
  const origin = new URL(url).origin;
  page.on("request", (r) => {
    if (!/^(data|blob):/.test(r.url()) && new URL(r.url()).origin !== origin) problems.push(`request to ${r.url()}`);
  });
  page.problems = problems;
  await page.goto(url, { waitUntil: "load" });
  await page.waitForFunction(
    () => window.Module && Module.zepraPage && (Module.zepraPage.timing.firstWait !== null || Module.zepraPage.exitCode !== null),
    { timeout: 30000 });
  return page;
}

// Waits until the program has taken every event the page queued and waits again.
export async function settle(page) {
  const seen = await page.evaluate(() => Module.zepraPage.waits);
  await page.waitForFunction(
    (n) => Module.zepraPage.eventsWaiting() === 0 && Module.zepraPage.waits > n + 1, { timeout: 30000 }, seen);
}

export function run(program, args, cwd) {
  const r = spawnSync(program, args, { cwd, encoding: "buffer", env: { ...process.env, ASAN_OPTIONS: "detect_leaks=0" } });
  return { code: r.status, stdout: r.stdout, stderr: r.stderr ? r.stderr.toString() : "" };
}

// An 8-bit RGB or RGBA PNG file as {width, height, rgba}.
export function readPng(file) {
  const data = fs.readFileSync(file);
  let at = 8;
  let width = 0, height = 0, type = 0;
  const idat = [];
  while (at < data.length) {
    const length = data.readUInt32BE(at);
    const kind = data.toString("latin1", at + 4, at + 8);
    const body = data.subarray(at + 8, at + 8 + length);
    if (kind === "IHDR") {
      width = body.readUInt32BE(0);
      height = body.readUInt32BE(4);
      type = body[9];
      if (body[8] !== 8 || (type !== 2 && type !== 6) || body[12] !== 0) throw new Error(`${file}: not 8-bit RGB(A)`);
    } else if (kind === "IDAT") {
      idat.push(body);
    }
    at += 12 + length;
  }
  const channels = type === 6 ? 4 : 3;
  const raw = zlib.inflateSync(Buffer.concat(idat));
  const stride = width * channels;
  const rows = Buffer.alloc(height * stride);
  for (let y = 0; y < height; y += 1) {
    const filter = raw[y * (stride + 1)];
    const line = raw.subarray(y * (stride + 1) + 1, (y + 1) * (stride + 1));
    for (let x = 0; x < stride; x += 1) {
      const a = x >= channels ? rows[y * stride + x - channels] : 0;
      const b = y > 0 ? rows[(y - 1) * stride + x] : 0;
      const c = x >= channels && y > 0 ? rows[(y - 1) * stride + x - channels] : 0;
      let v = line[x];
      if (filter === 1) v += a;
      else if (filter === 2) v += b;
      else if (filter === 3) v += (a + b) >> 1;
      else if (filter === 4) {
        const p = a + b - c, pa = Math.abs(p - a), pb = Math.abs(p - b), pc = Math.abs(p - c);
        v += pa <= pb && pa <= pc ? a : pb <= pc ? b : c;
      }
      rows[y * stride + x] = v & 255;
    }
  }
  const rgba = Buffer.alloc(width * height * 4);
  for (let i = 0; i < width * height; i += 1) {
    rows.copy(rgba, i * 4, i * channels, i * channels + 3);
    rgba[i * 4 + 3] = 255;
  }
  return { width, height, rgba };
}

// The canvas's 640 x 480 pixels, RGBA.
export async function canvasPixels(page) {
  const base64 = await page.evaluate(() => {
    const c = document.getElementById("screen");
    const bytes = c.getContext("2d").getImageData(0, 0, c.width, c.height).data;
    let text = "";
    for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
    return btoa(text);
  });
  return Buffer.from(base64, "base64");
}

// Every window of a dump, top-level windows and children alike.
export function allWindows(dump) {
  const out = [];
  const walk = (w) => {
    out.push(w);
    for (const c of w.children || []) walk(c);
  };
  for (const w of dump.windows) walk(w);
  return out;
}

// Where on the page the screen point (x, y) is.
export async function pagePoint(page, x, y) {
  const r = await page.evaluate(() => {
    const b = document.getElementById("screen").getBoundingClientRect();
    return { left: b.left, top: b.top, width: b.width, height: b.height };
  });
  return { x: r.left + ((x + 0.5) * r.width) / 640, y: r.top + ((y + 0.5) * r.height) / 480 };
}

// A click at the screen point `at` as a person makes it: the button goes down, the program
// takes that and paints, then the button comes up.
export async function clickScreen(page, at) {
  const p = await pagePoint(page, at.x, at.y);
  await page.mouse.move(p.x, p.y);
  await page.mouse.down();
  await settle(page);
  await page.mouse.up();
}

export function centre(rect) {
  return { x: rect[0] + Math.floor(rect[2] / 2), y: rect[1] + Math.floor(rect[3] / 2) };
}

// CRLF text of `bytes` bytes: words, tabs and lines longer than the margin.
export function crlfText(bytes) {
  const words = ["lorem", "ipsum", "dolor", "sit\tamet", "zepra", "strip", "0123456789", "Ende"];
  let text = "";
  let line = 0;
  while (text.length < bytes) {
    const n = 4 + ((line * 7) % 19);
    const parts = [];
    for (let i = 0; i < n; i += 1) parts.push(words[(line + i * 3) % words.length]);
    text += parts.join(" ") + "\r\n";
    line += 1;
  }
  return Buffer.from(text.slice(0, bytes), "latin1");
}

// Lets the page's downloads land in `dir`.
export async function downloadInto(page, dir) {
  fs.mkdirSync(dir, { recursive: true });
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: dir });
}

// The bytes of `file` once its download has finished, or null after `ms`. Chromium keeps the
// name with an empty file while it writes the bytes beside it, in a .crdownload file.
export async function waitForFile(file, ms = 10000) {
  const dir = path.dirname(file);
  let seen = null; // the file's size at the last look, with nothing left to write
  for (let waited = 0; waited < ms; waited += 100) {
    const done = fs.existsSync(file) && !fs.readdirSync(dir).some((n) => n.endsWith(".crdownload"));
    const size = done ? fs.statSync(file).size : null;
    if (done && size === seen) return fs.readFileSync(file);
    seen = size;
    await new Promise((r) => setTimeout(r, 100));
  }
  return null;
}

// The names of the files the page lists, with what it says of each: { name: "1,500 bytes" }.
export async function listedFiles(page) {
  return page.evaluate(() => Object.fromEntries([...document.querySelectorAll("#files li[data-name]")]
    .map((li) => [li.dataset.name, li.querySelector(".size").textContent])));
}

// The page's accessibility tree as Chromium gives it to a screen reader: every node's role,
// name, value and description, whether it has the focus, and the live region it stands in
// ("polite", "assertive" or ""), its own or its nearest ancestor's.
export async function accessibilityTree(page) {
  const cdp = await page.createCDPSession();
  const { nodes } = await cdp.send("Accessibility.getFullAXTree");
  await cdp.detach();
  const value = (p) => (p && p.value !== undefined ? String(p.value) : "");
  const byId = new Map(nodes.map((n) => [n.nodeId, n]));
  const prop = (n, name) => (n.properties || []).find((p) => p.name === name);
  const liveOf = (n) => {
    for (let at = n; at; at = byId.get(at.parentId)) {
      const live = prop(at, "live");
      if (live && value(live.value) !== "off") return value(live.value);
    }
    return "";
  };
  return nodes.filter((n) => !n.ignored).map((n) => ({
    role: value(n.role), name: value(n.name), value: value(n.value), description: value(n.description),
    focused: Boolean(prop(n, "focused") && prop(n, "focused").value.value), live: liveOf(n),
  }));
}

// The 1,500-byte CRLF text the page's tests open (enough for the meter's ten steps, lines past
// the margin, tabs to drop), written as in.txt in `work`, with what zepra-strip makes of it.
export function sampleInput(opt, work) {
  const input = crlfText(1500);
  const inFile = path.join(work, "in.txt");
  fs.writeFileSync(inFile, input);
  const out = path.join(work, "expected.out");
  const strip = run(path.join(opt.bin, "zepra-strip"), [inFile, out], work);
  check(strip.code === 0, `zepra-strip converts the file (exit ${strip.code} ${strip.stderr})`);
  return { input, inFile, expected: fs.readFileSync(out) };
}
