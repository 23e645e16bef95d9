import fs from "node:fs";
import path from "node:path";
import { crlfText, launch, openPage, serve } from "./browser.mjs";
const [oldSite, newSite, work] = process.argv.slice(2);
const served = path.join(work, "served");
fs.mkdirSync(served, { recursive: true });
fs.writeFileSync(path.join(served, "convert.replay"), ["type big.in", "key Tab", "type big.out", "key Enter", "key Space", "click 528 216", ""].join("\n"));
fs.writeFileSync(path.join(served, "big.in"), crlfText(10 << 20));
const so = await serve([oldSite, served]), sn = await serve([newSite, served]);
const browser = await launch(work);
const r = { old: { load: [], replay: [] }, new: { load: [], replay: [] } };
for (let i = 0; i < 9; i++) for (const [k, s] of [["old", so], ["new", sn]]) {
  let c = await browser.createBrowserContext(); let p = await c.newPage();
  await p.goto(s.url);
  await p.waitForFunction(() => window.Module && Module.zepraPage && Module.zepraPage.timing.firstWait !== null);
  r[k].load.push(await p.evaluate(() => Module.zepraPage.timing.firstWait)); await c.close();
  c = await browser.createBrowserContext();
  p = await openPage(c, `${s.url}?replay=convert.replay&file=big.in`);
  await p.waitForFunction(() => Module.zepraPage.exitCode !== null, { timeout: 120000 });
  const t = await p.evaluate(() => Module.zepraPage.timing);
  r[k].replay.push(t.ended - t.started); await c.close();
}
const med = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)].toFixed(0);
for (const k of ["old", "new"]) console.log(k, "load", med(r[k].load), "replay", med(r[k].replay), JSON.stringify(r[k].replay.map(Math.round)));
await browser.close(); so.close(); sn.close();
