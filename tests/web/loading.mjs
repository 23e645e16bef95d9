// The page around the program's start, its layout, and its other ways in:
//   - while zepra.wasm is on its way: a loading indicator; Open… is disabled and opens no
//     chooser; keys on the screen and a dropped file are taken by no one, without an error;
//     once the program waits for input, Open… works and the program has no stale keys;
//   - at 800 × 600, 1280 × 800, 1920 × 1080 and 1280 × 800 at 150 % zoom: the screen at a
//     whole number of device pixels per screen pixel, the largest that fits, with the whole
//     screen and Open… in the window (screenshots go to the work folder);
//   - full screen shows the screen alone, scaled to the display;
//   - a replay script that fails says why on the page.
import fs from "node:fs";
import path from "node:path";
import { check, finish, launch, openPage, options, serve, settle } from "./browser.mjs";

const opt = options();
const work = opt.work;
const served = path.join(work, "served");
fs.mkdirSync(served, { recursive: true });
fs.writeFileSync(path.join(served, "bad.replay"), "type x\nfrobnicate 3\n");
fs.writeFileSync(path.join(work, "in.txt"), "text\r\n");

const frame = (page) => page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
// The screen's size in device pixels (its CSS size times the device pixel ratio), and whether
// it and Open… stand in the window.
const measure = (page) => page.evaluate(() => {
  const c = document.getElementById("screen").getBoundingClientRect();
  const o = document.getElementById("open").getBoundingClientRect();
  return {
    width: c.width * devicePixelRatio, height: c.height * devicePixelRatio, scale: Module.zepraPage.scale,
    inside: c.right <= innerWidth && c.bottom <= innerHeight && o.bottom <= innerHeight,
  };
});
const near = (a, b) => Math.abs(a - b) < 0.05;

const server = await serve([opt.site, served]);
const browser = await launch(work);
try {
  // The program's code held back: the page as it loads.
  const page = await browser.newPage();
  const errors = [];
  page.on("pageerror", (e) => errors.push(String(e)));
  page.on("console", (m) => m.type() === "error" && errors.push(m.text()));
  await page.setRequestInterception(true);
  let release;
  const held = new Promise((r) => {
    release = r;
  });
  page.on("request", async (r) => {
    if (r.url().endsWith("/zepra.wasm")) await held;
    r.continue();
  });
  await page.goto(server.url, { waitUntil: "domcontentloaded" });
  await page.evaluate(() => {
    window.choosers = 0;
    document.getElementById("file").addEventListener("click", () => (window.choosers += 1));
  });
  const loading = await page.evaluate(() => ({
    open: document.getElementById("open").disabled,
    indicator: !document.getElementById("loading").hidden,
    busy: document.getElementById("screen").getAttribute("aria-busy"),
  }));
  check(loading.open && loading.indicator && loading.busy === "true",
    `while loading: Open… disabled, the indicator shown, the screen busy (${JSON.stringify(loading)})`);
  await page.click("#open");
  await page.focus("#screen");
  await page.keyboard.type("early");
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["x"], "early.txt"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  const during = await page.evaluate(() => ({
    choosers: window.choosers, queued: Module.zepraPage.eventsWaiting(), status: document.getElementById("status").textContent,
  }));
  check(during.choosers === 0, "Open… during the load opens no file chooser");
  check(during.queued === 0, "keys typed during the load wait for no one");
  check(/still loading/.test(during.status), `a file dropped during the load is refused in words (${during.status})`);

  release();
  await page.waitForFunction(() => Module.zepraPage.timing.firstWait !== null, { timeout: 30000 });
  await settle(page);
  const after = await page.evaluate(() => {
    const s = Module.zepraPage.screen;
    const focus = s.windows.flatMap((w) => w.children).find((c) => c.handle === s.focus);
    return {
      open: document.getElementById("open").disabled, indicator: !document.getElementById("loading").hidden,
      busy: document.getElementById("screen").hasAttribute("aria-busy"), field: focus && focus.text,
    };
  });
  check(!after.open && !after.indicator && !after.busy, `once the program waits: Open… enabled, no indicator (${JSON.stringify(after)})`);
  check(after.field === "", `the input field holds none of the early keys (${JSON.stringify(after.field)})`);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await chooser.accept([path.join(work, "in.txt")]);
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Opened"));
  check(true, "Open… then opens a file");
  check(errors.length === 0, `no errors during or after the load (${errors.join("; ")})`);

  // The layout at four window sizes: the largest whole scale that fits.
  const SIZES = [
    { width: 800, height: 600, ratio: 1, scale: 1 },
    { width: 1280, height: 800, ratio: 1, scale: 1 },
    { width: 1920, height: 1080, ratio: 1, scale: 2 },
    { width: 1280, height: 800, ratio: 1.5, scale: 2 },
  ];
  for (const size of SIZES) {
    await page.setViewport({ width: size.width, height: size.height, deviceScaleFactor: size.ratio });
    await frame(page);
    const m = await measure(page);
    const what = `${size.width} × ${size.height} at ${size.ratio * 100} %`;
    check(m.scale === size.scale && near(m.width, 640 * size.scale) && near(m.height, 480 * size.scale),
      `${what}: the screen is ${m.width.toFixed(2)} × ${m.height.toFixed(2)} device pixels (${size.scale} per screen pixel)`);
    check(m.inside, `${what}: the whole screen and Open… are in the window`);
    await page.screenshot({ path: path.join(work, `web-${size.width}x${size.height}-${size.ratio * 100}.png`) });
  }

  // Full screen: the screen alone, as large as the display lets it be.
  await page.setViewport({ width: 1300, height: 1000, deviceScaleFactor: 1 });
  await frame(page);
  const windowed = (await measure(page)).scale;
  await page.click("#fullscreen");
  await page.waitForFunction(() => document.fullscreenElement === document.getElementById("stage"));
  await frame(page);
  const full = await measure(page);
  const focusOnScreen = await page.evaluate(() => document.activeElement.id === "screen");
  check(windowed === 1 && full.scale === 2 && focusOnScreen,
    `full screen shows the screen at ${full.scale} device pixels per pixel (${windowed} in the window), with the keys`);
  await page.evaluate(() => document.exitFullscreen());
  await page.close();

  // A replay that fails: the page says why.
  const replay = await openPage(browser, `${server.url}?replay=bad.replay`);
  await replay.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 30000 });
  const said = await replay.evaluate(() => document.getElementById("status").textContent);
  check(/exit code 2/.test(said) && said.includes("bad.replay:2: unknown step 'frobnicate'"),
    `a failed replay says why (${said})`);
} finally {
  await browser.close();
  server.close();
}
finish();
