// The page's figures, in headless Chromium (bench/web-bench runs this):
//   - from navigation to the dialog drawn and the program waiting for input, each load in a
//     fresh browser context (nothing cached): target under 0.3 s;
//   - the size of zepra.wasm: target under 1 MiB;
//   - a replay script that converts 10 MiB of CRLF text, in the page (program start to end,
//     the file already in the page's memory) and natively (zepra-replay, the whole process),
//     the same script on the same file: target at most 2.5 times the native time;
//   - the same conversion typed into the page's dialog on the canvas: from Enter to the meter
//     waiting at 100 %.
import { spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";
import { crlfText, launch, openPage, serve, settle } from "../tests/web/browser.mjs";

const [site, replayBin, work, mibText, runsText] = process.argv.slice(2);
const mib = Number(mibText || 10);
const runs = Number(runsText || 5);
const median = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)];
const ms = (x) => x.toFixed(0);

const served = path.join(work, "served");
fs.mkdirSync(served, { recursive: true });
const script = ["type big.in", "key Tab", "type big.out", "key Enter", "key Space", "click 528 216", ""].join("\n");
fs.writeFileSync(path.join(served, "convert.replay"), script);
fs.writeFileSync(path.join(served, "big.in"), crlfText(mib << 20));

const wasm = fs.statSync(path.join(site, "zepra.wasm")).size;
const wasmGzip = zlib.gzipSync(fs.readFileSync(path.join(site, "zepra.wasm")), { level: 9 }).length;

// Native: the whole zepra-replay process, in a folder of its own.
const native = path.join(work, "native");
fs.mkdirSync(native, { recursive: true });
fs.copyFileSync(path.join(served, "convert.replay"), path.join(native, "convert.replay"));
fs.copyFileSync(path.join(served, "big.in"), path.join(native, "big.in"));
const nativeTimes = [];
for (let i = 0; i < runs; i += 1) {
  fs.rmSync(path.join(native, "big.out"), { force: true });
  const t0 = process.hrtime.bigint();
  const r = spawnSync(replayBin, ["convert.replay"], { cwd: native });
  nativeTimes.push(Number(process.hrtime.bigint() - t0) / 1e6);
  if (r.status !== 0) throw new Error(`zepra-replay: exit ${r.status} ${r.stderr}`);
}

const server = await serve([site, served]);
const browser = await launch(work);
const loadTimes = [];
const shownTimes = [];
const pageTimes = [];
const canvasTimes = [];
try {
  for (let i = 0; i < runs; i += 1) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.goto(server.url);
    await page.waitForFunction(() => window.Module && Module.zepraPage && Module.zepraPage.timing.firstWait !== null);
    const t = await page.evaluate(() => Module.zepraPage.timing);
    loadTimes.push(t.firstWait);
    shownTimes.push(t.firstShown);
    await context.close();
  }
  for (let i = 0; i < runs; i += 1) {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, `${server.url}?replay=convert.replay&file=big.in`);
    await page.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 120000 });
    const t = await page.evaluate(() => ({ code: Module.zepraPage.exitCode, ...Module.zepraPage.timing }));
    if (t.code !== 0) throw new Error(`the page's replay: exit ${t.code}`);
    pageTimes.push(t.ended - t.started);
    await context.close();
  }
  for (let i = 0; i < runs; i += 1) {
    const context = await browser.createBrowserContext();
    const page = await openPage(context, server.url);
    await page.evaluate(async (url) => {
      const bytes = new Uint8Array(await (await fetch(url)).arrayBuffer());
      Module.FS.writeFile("/home/user/big.in", bytes);
    }, `${server.url}big.in`);
    await page.focus("#screen");
    await page.keyboard.type("big.in");
    await page.keyboard.press("Tab");
    await page.keyboard.type("big.out");
    await settle(page);
    const t0 = await page.evaluate(() => performance.now());
    await page.keyboard.press("Enter");
    await page.waitForFunction(() => Module.zepraPage.beeps >= 2, { timeout: 120000, polling: 5 });
    canvasTimes.push((await page.evaluate(() => Module.zepraPage.timing.lastBeep)) - t0);
    await context.close();
  }
} finally {
  await browser.close();
  server.close();
}

const nativeMs = median(nativeTimes);
const pageMs = median(pageTimes);
const lines = [
  `| figure | measured | target |`,
  `|---|---:|---:|`,
  `| navigation to the dialog drawn and waiting (median of ${runs}, max) | ${ms(median(loadTimes))} ms (max ${ms(Math.max(...loadTimes))} ms; first picture ${ms(median(shownTimes))} ms) | < 300 ms |`,
  `| zepra.wasm | ${(wasm / 1048576).toFixed(2)} MiB (${wasm} bytes; ${(wasmGzip / 1048576).toFixed(2)} MiB gzipped) | < 1 MiB |`,
  `| ${mib} MiB replay, native zepra-replay (median of ${runs}) | ${ms(nativeMs)} ms | |`,
  `| ${mib} MiB replay in the page (median of ${runs}) | ${ms(pageMs)} ms (${(pageMs / nativeMs).toFixed(2)} × native) | ≤ 2.5 × native |`,
  `| ${mib} MiB typed into the page's dialog: Enter to the meter at 100 % (median of ${runs}) | ${ms(median(canvasTimes))} ms | |`,
];
console.log(lines.join("\n"));
const ok = median(loadTimes) < 300 && wasm < 1048576 && pageMs <= 2.5 * nativeMs;
console.log(ok ? "all targets met" : "a target is missed");
process.exit(ok ? 0 : 1);
