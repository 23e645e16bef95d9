// A person's session in the page, in headless Chromium: a small CRLF file is put into the
// program's folder through the page's Open… button, the paths are typed and START is clicked
// on the canvas, the meter's key wait is answered, and the output downloaded through its link
// must be zepra-strip's output of the same file, byte for byte. At 100 % the canvas must show
// the pixels that the headless replay of the same steps draws. Screenshots of the dialog and
// of the meter at 100 % go to the work folder (docs/web-*.png are made from them).
import fs from "node:fs";
import path from "node:path";
import {
  allWindows, canvasPixels, centre, check, clickScreen, finish, launch, openPage,
  options, readPng, run, sampleInput, serve, settle, waitForFile,
} from "./browser.mjs";

const opt = options();
const work = opt.work;
const native = path.join(work, "native");
const downloads = path.join(work, "downloads");
fs.mkdirSync(native, { recursive: true });
fs.mkdirSync(downloads, { recursive: true });

// The input, and what the desktop build makes of it.
const { input, inFile, expected } = sampleInput(opt, work);
fs.copyFileSync(inFile, path.join(native, "in.txt"));
const replayIn = (name, steps) => {
  fs.writeFileSync(path.join(native, name), steps.join("\n") + "\n");
  const r = run(path.join(opt.bin, "zepra-replay"), [name], native);
  check(r.code === 125, `the headless replay ${name} runs (exit ${r.code} ${r.stderr})`);
};
// Where the dialog's fields and buttons are, then the browser's steps on the headless screen.
replayIn("layout.replay", ["dump first.json"]);
const first = JSON.parse(fs.readFileSync(path.join(native, "first.json"), "utf8"));
const windows = allWindows(first);
const input0 = centre(windows.filter((w) => w.class === "edit")[0].rect);
const start = centre(windows.find((w) => w.text === "START").rect);
const stop = centre(windows.find((w) => w.text === "STOP").rect);
// A person's click: the button goes down, the program paints, the button comes up.
const click = (p) => [`press ${p.x} ${p.y}`, `release ${p.x} ${p.y}`];
replayIn("steps.replay", [
  ...click(input0), "type in.txt", "key Tab", "type out.txt", ...click(start),
  "dump at100.json", "snapshot at100.png", "key Space"]);
const at100 = JSON.parse(fs.readFileSync(path.join(native, "at100.json"), "utf8"));

const server = await serve([opt.site]);
const browser = await launch(work);
try {
  const page = await openPage(browser, server.url);
  const cdp = await page.createCDPSession();
  await cdp.send("Browser.setDownloadBehavior", { behavior: "allow", downloadPath: downloads });

  // Open… puts the file into the program's folder under its own name.
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await chooser.accept([inFile]);
  await page.waitForFunction(() => [...document.querySelectorAll("#files .name")].some((e) => e.textContent === "in.txt"));
  check(true, "Open… lists in.txt among the program's files");

  // The paths: a click into the input field, typing, Tab, typing.
  await clickScreen(page, input0);
  await page.keyboard.type("in.txt");
  await page.keyboard.press("Tab");
  await page.keyboard.type("out.txt");
  await settle(page);
  await page.screenshot({ path: path.join(work, "web-dialog.png") });

  // START by the mouse; the meter runs to 100 %, beeps twice and waits for a key.
  await clickScreen(page, start);
  await page.waitForFunction(() => Module.zepraPage.beeps >= 2, { timeout: 30000 });
  await settle(page);
  await page.screenshot({ path: path.join(work, "web-meter-100.png") });
  check(await page.evaluate(() => Module.zepraPage.beeps) === at100.beeps, `two beeps at 100 % (as the replay: ${at100.beeps})`);
  check(await page.evaluate(() => Module.zepraPage.sounded) === 2, "both beeps sound through the page's audio");

  // The same pixels as the headless screen, but where a caret may blink (the edit fields).
  const shown = await canvasPixels(page);
  const want = readPng(path.join(native, "at100.png"));
  const carets = allWindows(at100).filter((w) => w.class === "edit").map((w) => w.rect);
  let differ = 0, outside = 0;
  for (let y = 0; y < 480; y += 1) {
    for (let x = 0; x < 640; x += 1) {
      const i = (y * 640 + x) * 4;
      if (shown[i] === want.rgba[i] && shown[i + 1] === want.rgba[i + 1] && shown[i + 2] === want.rgba[i + 2]) continue;
      differ += 1;
      const inEdit = carets.some((r) => x >= r[0] && x < r[0] + r[2] && y >= r[1] && y < r[1] + r[3]);
      if (!inEdit) outside += 1;
    }
  }
  check(outside === 0, `the canvas at 100 % shows the headless screen's pixels (${outside} differ outside the edit fields, ${differ} in all)`);

  // The key wait: Space closes the meter; the run ends and the dialog is built again.
  await page.keyboard.press("Space");
  await settle(page);
  await page.waitForFunction(() => [...document.querySelectorAll("#files .name")].some((e) => e.textContent === "out.txt"));

  await page.click('#files li[data-name="out.txt"] button[data-action="download"]');
  const outFile = path.join(downloads, "out.txt");
  const got = await waitForFile(outFile);
  check(got !== null, "the output downloads through its link");
  check(got !== null && got.equals(expected),
    `the downloaded output is zepra-strip's, byte for byte (${got ? got.length : 0} and ${expected.length} bytes)`);

  // STOP by the mouse ends the program.
  await clickScreen(page, stop);
  await page.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 30000 });
  check(await page.evaluate(() => Module.zepraPage.exitCode) === 0, "STOP ends the program with exit code 0");
  await page.screenshot({ path: path.join(work, "web-ended.png") });
  check(page.problems.length === 0, `no errors and no requests elsewhere (${page.problems.join("; ")})`);

  // A run-time error on the canvas: a margin beyond 32 bits at START shows the error box,
  // whose OK ends the program with the error's number.
  const again = await openPage(browser, server.url);
  const margin = centre(windows.filter((w) => w.class === "edit")[2].rect);
  await clickScreen(again, input0);
  await again.keyboard.type("in.txt");
  await clickScreen(again, margin);
  await again.keyboard.press("End");
  for (let i = 0; i < 4; i += 1) await again.keyboard.press("Backspace");
  await again.keyboard.type("3E9");
  await settle(again);
  await again.keyboard.press("Enter");
  await settle(again);
  check(await again.evaluate(() => Module.zepraPage.exitCode) === null, "the error box waits for its OK");
  await again.screenshot({ path: path.join(work, "web-error.png") });
  await again.keyboard.press("Enter");
  await again.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 30000 });
  check(await again.evaluate(() => Module.zepraPage.exitCode) === 3, "a margin beyond 32 bits ends the program with error 3");
} finally {
  await browser.close();
  server.close();
}
finish();
