// The page's files, as a person meets them: opened through Open… and dropped on the page,
// renamed only where the program's field cannot hold the name, offered for download only once
// the program has closed them, kept in the browser's storage through a reload and through the
// program's end, and removed on request.
import fs from "node:fs";
import path from "node:path";
import {
  check, downloadInto, finish, launch, listedFiles, openPage, options, sampleInput, serve, settle,
  waitForFile,
} from "./browser.mjs";

const opt = options();
const work = opt.work;
const { input, inFile, expected } = sampleInput(opt, work);

// Names: é is Latin-1 and stays; 日本 is not and becomes "__"; a name wider than the field is
// shortened before its extension.
const odd = {
  latin1: "café naïve.txt", cjk: "日本.txt", cjk2: "中国.txt", wide: `a-name-far-too-wide-for-the-field-${"w".repeat(40)}.txt`,
};
const picked = [inFile];
for (const name of Object.values(odd)) {
  fs.writeFileSync(path.join(work, name), "some text\r\n");
  picked.push(path.join(work, name));
}

const downloaded = async (page, name, dir) => {
  await downloadInto(page, dir);
  await page.click(`#files li[data-name="${name}"] button[data-action="download"]`);
  return waitForFile(path.join(dir, name));
};
const status = (page) => page.evaluate(() => document.getElementById("status").textContent);
const focusedId = (page) => page.evaluate(() => document.activeElement && document.activeElement.id);
const ready = (page) => page.waitForFunction(() => Module.zepraPage.timing.firstWait !== null, { timeout: 30000 });

const server = await serve([opt.site]);
const browser = await launch(work);
try {
  const page = await openPage(browser, server.url);
  const [chooser] = await Promise.all([page.waitForFileChooser(), page.click("#open")]);
  await chooser.accept(picked);
  await page.waitForFunction(() => document.getElementById("status").textContent.startsWith("Opened"));
  let listed = await listedFiles(page);
  check(listed["in.txt"] === "1,500 bytes", `Open… lists in.txt with its size (${JSON.stringify(listed)})`);
  check(odd.latin1 in listed, `${odd.latin1} keeps its name: the field takes Latin-1`);
  check("__.txt" in listed, "日本.txt is stored as __.txt: the field cannot hold 日本");
  check(listed["__~2.txt"] === "11 bytes", "中国.txt, renamed too, does not take its place: __~2.txt");
  const wide = Object.keys(listed).find((n) => n.startsWith("a-name-far"));
  check(wide && wide.endsWith("~.txt") && wide.length < odd.wide.length, `the wide name is shortened to ${wide}`);
  check(/日本\.txt as __\.txt/.test(await status(page)), `the page says which name to type (${await status(page)})`);
  check(await focusedId(page) === "screen", "after Open… the keys go to the program again");

  // The shortened name fits the input field: typed, all of it stands there.
  await page.keyboard.type(wide);
  await settle(page);
  const field = await page.evaluate(() => {
    const s = Module.zepraPage.screen;
    for (const w of s.windows) for (const c of w.children) if (c.handle === s.focus) return c.text;
    return null;
  });
  check(field === wide, `the input field holds the whole shortened name (${field})`);
  for (let i = 0; i < wide.length; i += 1) await page.keyboard.press("Backspace");

  // A run: at 100 % the output is open for writing and has no Download button.
  await page.keyboard.type("in.txt");
  await page.keyboard.press("Tab");
  await page.keyboard.type("out.txt");
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => Module.zepraPage.beeps >= 2, { timeout: 30000 });
  await settle(page);
  listed = await listedFiles(page);
  check(listed["out.txt"] === "being written…", `at 100 % out.txt shows as being written (${listed["out.txt"]})`);
  check(await page.$('#files li[data-name="out.txt"] button[data-action="download"]') === null,
    "at 100 % out.txt has no Download button: an early click gets no short file");
  check(await status(page) === "Writing out.txt…", `the status says so (${await status(page)})`);
  // A file of that name dropped now would cut the program's output: it is refused.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["other"], "out.txt"));
    document.body.dispatchEvent(new DragEvent("drop", { dataTransfer: data, bubbles: true, cancelable: true }));
  });
  await page.waitForFunction(() => /out\.txt is open in the program/.test(document.getElementById("status").textContent));
  check(true, "a file dropped under the name the program writes is refused in words");
  // A finished file downloads at any time; the mouse click leaves the keys with the program.
  const early = await downloaded(page, "in.txt", path.join(work, "early"));
  check(early !== null && early.equals(input), "the input, a finished file, downloads during the key wait");
  check(await focusedId(page) === "screen", "the click on Download leaves the focus on the screen");
  await page.keyboard.press("Space");
  await page.waitForFunction(() => document.querySelector('#files li[data-name="out.txt"] button[data-action="download"]'));
  const ready1 = `out.txt is ready: ${expected.length.toLocaleString("en")} bytes.`;
  check(await status(page) === ready1, `the status says "${ready1}" (${await status(page)})`);
  check(await focusedId(page) === "screen", "the focus is still on the screen");
  const got = await downloaded(page, "out.txt", path.join(work, "first"));
  check(got !== null && got.equals(expected), `the output is zepra-strip's (${got ? got.length : 0} and ${expected.length} bytes)`);

  // A reload keeps every file.
  await page.reload({ waitUntil: "load" });
  await ready(page);
  listed = await listedFiles(page);
  check(["in.txt", "out.txt", odd.latin1, "__.txt", wide].every((n) => n in listed),
    `after a reload the files are still there (${Object.keys(listed).join(", ")})`);
  const again = await downloaded(page, "out.txt", path.join(work, "reloaded"));
  check(again !== null && again.equals(expected), "after a reload out.txt downloads whole");

  // The program's end: a missing input, its alert answered. The files stay, and the page
  // offers to start the program again, with the focus on that button.
  await page.focus("#screen");
  await page.keyboard.type("nothere.txt");
  await page.keyboard.press("Tab");
  await page.keyboard.type("x.out");
  await page.keyboard.press("Enter");
  await settle(page);
  check(/shows: “File NOT Found - Fatal Error!” \(Abort!\)/.test(await status(page)), `the status shows the alert (${await status(page)})`);
  await page.keyboard.press("Enter");
  await page.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 30000 });
  const ended = await status(page);
  check(/ended after “File NOT Found - Fatal Error!”/.test(ended), `the page says how the program ended (${ended})`);
  check(await focusedId(page) === "restart", "the focus is on \"Start the program again\"");
  check(["in.txt", "out.txt"].every((n) => n in listed), "the files are still listed");
  await page.screenshot({ path: path.join(work, "web-ended.png") });
  await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.keyboard.press("Enter")]);
  await ready(page);
  listed = await listedFiles(page);
  check(["in.txt", "out.txt", odd.latin1].every((n) => n in listed) && !("x.out" in listed),
    `started again, the program has the files (${Object.keys(listed).join(", ")})`);

  // Remove takes a file from the page and from the browser's storage.
  await page.click(`#files li[data-name="${odd.latin1}"] button[data-action="remove"]`);
  await page.waitForFunction((n) => !document.querySelector(`#files li[data-name="${n}"]`), {}, odd.latin1);
  await page.reload({ waitUntil: "load" });
  await ready(page);
  listed = await listedFiles(page);
  const stored = await page.evaluate(() => Module.zepraPage.stored());
  check(!(odd.latin1 in listed) && !stored.some((f) => f.name === odd.latin1) && "in.txt" in listed,
    `a removed file stays removed after a reload (${Object.keys(listed).join(", ")})`);

  // A file dropped on the page is opened as Open… opens it.
  await page.evaluate(() => {
    const data = new DataTransfer();
    data.items.add(new File(["dropped\r\n"], "dropped.txt"));
    for (const type of ["dragenter", "dragover", "drop"]) {
      document.body.dispatchEvent(new DragEvent(type, { dataTransfer: data, bubbles: true, cancelable: true }));
    }
  });
  await page.waitForFunction(() => document.querySelector('#files li[data-name="dropped.txt"]'));
  listed = await listedFiles(page);
  check(listed["dropped.txt"] === "9 bytes", `a dropped file is opened (${listed["dropped.txt"]})`);
  check(page.problems.length === 0, `no errors in the page (${page.problems.join("; ")})`);
} finally {
  await browser.close();
  server.close();
}
finish();
