import { launch, serve } from "./browser.mjs";
const sites = process.argv.slice(3);
const servers = await Promise.all(sites.map((s) => serve([s])));
const browser = await launch(process.argv[2]);
const r = sites.map(() => []);
for (let i = 0; i < 15; i++) for (let k = 0; k < sites.length; k++) {
  const c = await browser.createBrowserContext(); const p = await c.newPage();
  await p.goto(servers[k].url);
  await p.waitForFunction(() => window.Module && Module.zepraPage && Module.zepraPage.timing.firstWait !== null);
  r[k].push(await p.evaluate(() => [Module.zepraPage.timing.firstWait, Module.zepraPage.timing.started]));
  await c.close();
}
const med = (xs) => [...xs].sort((a, b) => a - b)[Math.floor(xs.length / 2)].toFixed(0);
sites.forEach((s, k) => console.log(s, "firstWait", med(r[k].map((x) => x[0])), "started", med(r[k].map((x) => x[1]))));
await browser.close(); servers.forEach((s) => s.close());
