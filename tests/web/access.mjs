// The page without a mouse, and as a screen reader has it. From the load to a downloaded
// result by the keyboard alone: the way-out key (Esc) leaves the program's screen for the
// page's buttons and comes back; Open…, the file chooser, the program's dialog and meter, and
// the Download button. Along the way Chromium's accessibility tree must name the focused field
// and its text, the meter's heading, file and percentage and its key prompt, and an alert's
// text and button, the changes in live regions.
import fs from "node:fs";
import path from "node:path";
import {
  accessibilityTree, check, crlfText, downloadInto, finish, launch, openPage, options, run, serve,
  settle, waitForFile,
} from "./browser.mjs";

const opt = options();
const work = opt.work;
const inFile = path.join(work, "in.txt");
fs.writeFileSync(inFile, crlfText(1500));
// The run below chooses CR on the way.
const strip = run(path.join(opt.bin, "zepra-strip"), ["--cr", inFile, path.join(work, "expected.out")], work);
check(strip.code === 0, `zepra-strip converts the file (exit ${strip.code} ${strip.stderr})`);
const expected = fs.readFileSync(path.join(work, "expected.out"));

const focused = (page) => page.evaluate(() => {
  const e = document.activeElement;
  return e ? e.id || e.getAttribute("aria-label") || e.tagName : null;
});
// What the live regions have held, in turn, since the page was opened: what a screen reader
// has announced.
const listen = (page) => page.evaluate(() => {
  window.heard = [];
  for (const region of document.querySelectorAll("[aria-live], [role=alert], [role=status]")) {
    new MutationObserver(() => region.textContent && window.heard.push(region.textContent))
      .observe(region, { childList: true, characterData: true, subtree: true });
  }
});
const heard = async (page, text) => (await page.evaluate(() => window.heard)).some((h) => h.includes(text));
// The tree's texts that hold every one of `parts`.
async function said(page, parts) {
  const nodes = await accessibilityTree(page);
  const has = (n) => parts.every((p) => `${n.name} ${n.value} ${n.description}`.includes(p));
  return { found: nodes.filter(has), nodes };
}

const server = await serve([opt.site]);
const browser = await launch(work);
try {
  const page = await openPage(browser, server.url);
  await listen(page);
  await downloadInto(page, path.join(work, "downloads"));
  check(await focused(page) === "screen", "once loaded, the focus is on the program's screen");

  // Esc: the page's buttons, where Enter opens the file chooser.
  const choosing = page.waitForFileChooser();
  await page.keyboard.press("Escape");
  check(await focused(page) === "open", `Esc on the screen moves the focus to Open… (${await focused(page)})`);
  await page.keyboard.press("Enter");
  await (await choosing).accept([inFile]);
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Opened"));
  check(await focused(page) === "screen", "after the file is opened the focus is back on the screen");

  // The dialog by the keyboard; the tree names the focused field, its label and its text.
  await page.keyboard.type("in.txt");
  await settle(page);
  let t = await said(page, ["Input Path/Filename", "in.txt"]);
  check(t.found.length > 0, "the tree names the focused field with its label and its text");
  const canvas = t.nodes.find((n) => n.name === "Zepra's screen");
  check(canvas && canvas.focused && /Focus: Input Path\/Filename : edit field: "in.txt"/.test(canvas.description),
    `the focused screen is described by the program's focus (${canvas && canvas.description})`);
  await page.keyboard.press("Tab");
  await settle(page);
  check(await heard(page, "Ouput Path/Filename: edit field: empty"), "the new focus is announced in a live region");
  await page.keyboard.type("out.txt");
  // Tab on to the CR radio button, as the tree tells, and Space chooses it.
  for (let i = 0; i < 6; i += 1) {
    await page.keyboard.press("Tab");
    await settle(page);
    t = await said(page, ["Focus: End with: CR radio button"]);
    if (t.found.length) break;
  }
  check(t.found.some((n) => n.name.includes("Focus: End with: CR radio button, not checked")),
    "Tab reaches the CR radio button; the tree names it and its state");
  await page.keyboard.press("Space");
  await settle(page);
  t = await said(page, ["Focus: End with: CR radio button, checked"]);
  check(t.found.length > 0 && await heard(page, "End with: CR radio button, checked"),
    "a radio button's new state is in the tree and announced");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => Module.zepraPage.beeps >= 2, { timeout: 30000 });
  await settle(page);
  for (const text of ["Stripping > in.txt", "100%", "Press Any Key To Continue"]) {
    t = await said(page, [text]);
    check(t.found.length > 0 && await heard(page, text), `the meter's "${text}" is in the tree and announced`);
  }
  await page.keyboard.press("Space");
  await settle(page);
  await page.waitForFunction(() => document.querySelector('#files li[data-name="out.txt"] button[data-action="download"]'));

  // Esc, then Tab through the page's buttons to out.txt's Download, and Enter.
  await page.keyboard.press("Escape");
  let steps = 0;
  while ((await focused(page)) !== "Download out.txt" && steps < 12) {
    await page.keyboard.press("Tab");
    steps += 1;
  }
  check(await focused(page) === "Download out.txt", `Tab reaches out.txt's Download button (${steps} presses)`);
  await page.keyboard.press("Enter");
  const got = await waitForFile(path.join(work, "downloads", "out.txt"));
  check(got !== null && got.equals(expected), `the output, downloaded by the keyboard, is zepra-strip's (${got ? got.length : 0} bytes)`);
  await page.keyboard.press("Escape");
  check(await focused(page) === "screen", "Esc on the page brings the focus back to the screen");
  // Every control of the page has a name a screen reader can say.
  const unnamed = (await accessibilityTree(page)).filter((n) => n.role === "button" && !n.name);
  check(unnamed.length === 0, `every button has a name (${unnamed.length} without)`);

  // An alert: its text and its button, in an alert region.
  for (let i = 0; i < "in.txt".length; i += 1) await page.keyboard.press("Backspace");
  await page.keyboard.type("nothere.txt");
  await page.keyboard.press("Enter");
  await settle(page);
  t = await said(page, ["File NOT Found - Fatal Error!", "Abort!"]);
  check(t.found.some((n) => n.live === "assertive") && await heard(page, "File NOT Found - Fatal Error! Buttons: Abort!"),
    `the alert's text and button are in the tree and announced as an alert (${t.found.map((n) => n.live).join(", ")})`);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 30000 });
  check(await focused(page) === "restart", "when the program ends, the focus is on \"Start the program again\"");
  check(page.problems.length === 0, `no errors in the page (${page.problems.join("; ")})`);
} finally {
  await browser.close();
  server.close();
}
finish();
