// The replay scripts of tests/e2e drive the page as they drive zepra-replay: each script runs
// in headless Chromium (the page's ?replay= address) and under the native headless replay,
// on the same input files, and the two must end with the same exit code, write the same
// window dumps, and leave the same files with the same bytes.
import fs from "node:fs";
import path from "node:path";
import { check, crlfText, finish, launch, options, openPage, run, serve } from "./browser.mjs";

const opt = options();
const scripts = path.join(opt.root, "tests", "e2e", "scripts");

// Each script with the input files it reads (made here, CRLF text with tabs).
const CASES = [
  { script: "full_run.replay", files: { "big.in": crlfText(20000) } },
  { script: "keyboard.replay", files: { "kb.in": crlfText(3000) } },
  { script: "break_at_100.replay", files: { "big.in": crlfText(5000) } },
  { script: "wide_margin.replay", files: { "small.in": crlfText(500) } },
  { script: "missing_input.replay", files: {} },
];

const files = (dir) => Object.fromEntries(fs.readdirSync(dir).sort().map((f) => [f, fs.readFileSync(path.join(dir, f))]));

const browser = await launch(opt.work);
try {
  for (const c of CASES) {
    const dir = path.join(opt.work, c.script.replace(/\.replay$/, ""));
    const native = path.join(dir, "native");
    const served = path.join(dir, "served");
    for (const d of [native, served]) {
      fs.mkdirSync(d, { recursive: true });
      fs.copyFileSync(path.join(scripts, c.script), path.join(d, c.script));
      for (const [name, bytes] of Object.entries(c.files)) fs.writeFileSync(path.join(d, name), bytes);
    }
    const before = Object.keys(files(native));
    const want = run(path.join(opt.bin, "zepra-replay"), [c.script], native);

    const server = await serve([opt.site, served]);
    const query = new URLSearchParams([["replay", c.script], ...Object.keys(c.files).map((f) => ["file", f])]);
    const page = await openPage(browser, `${server.url}?${query}`);
    await page.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 60000 });
    const code = await page.evaluate(() => Module.zepraPage.exitCode);
    const inPage = await page.evaluate(() => {
      const out = {};
      for (const name of Module.FS.readdir(".")) {
        if (name === "." || name === "..") continue;
        const bytes = Module.FS.readFile(name);
        let text = "";
        for (let i = 0; i < bytes.length; i += 0x8000) text += String.fromCharCode.apply(null, bytes.subarray(i, i + 0x8000));
        out[name] = btoa(text);
      }
      return out;
    });
    const problems = page.problems;
    await page.close();
    server.close();

    check(problems.length === 0, `${c.script}: no errors in the page (${problems.join("; ")})`);
    check(code === want.code, `${c.script}: exit code ${code} in the page, ${want.code} natively ${want.stderr}`);
    const made = files(native);
    const names = Object.keys(made).filter((n) => !before.includes(n));
    check(names.length > 0, `${c.script}: the native replay wrote ${names.join(", ")}`);
    check(JSON.stringify(Object.keys(inPage).sort()) === JSON.stringify(Object.keys(made)),
      `${c.script}: the same files in the page's folder (${Object.keys(inPage).sort().join(", ")})`);
    for (const name of names) {
      const got = inPage[name] === undefined ? null : Buffer.from(inPage[name], "base64");
      check(got !== null && got.equals(made[name]), `${c.script}: ${name} has the same ${made[name].length} bytes`);
    }
  }
} finally {
  await browser.close();
}
finish();
