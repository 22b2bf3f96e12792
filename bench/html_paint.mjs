// Seconds from navigation to the first contentful paint of each page given,
// in Debian's chromium (headless), the median of ROUNDS loads in a fresh
// context each; then, for a page of chunks, a scroll to its end and back
// timed as the longest frame. Usage: node bench/html_paint.mjs ROUNDS PAGE...
import { createRequire } from "node:module";
import { pathToFileURL } from "node:url";
import path from "node:path";

const require = createRequire(path.join(import.meta.dirname, "../tests/browser/package.json"));
const { chromium } = require("playwright-core");
const [rounds, ...pages] = process.argv.slice(2);
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium", args: ["--no-sandbox", "--disable-dev-shm-usage"] });
for (const file of pages) {
  const paints = [], frames = [];
  for (let r = 0; r < Number(rounds); ++r) {
    const context = await browser.newContext({ viewport: { width: 1280, height: 900 } });
    const page = await context.newPage();
    await page.goto(pathToFileURL(file).href, { waitUntil: "load" });
    const fcp = await page.evaluate(() => new Promise((ok) => {
      const seen = performance.getEntriesByName("first-contentful-paint");
      if (seen.length) return ok(seen[0].startTime);
      new PerformanceObserver((list) => ok(list.getEntries()[0].startTime)).observe({ type: "paint", buffered: true });
    }));
    paints.push(fcp / 1000);
    // The longest gap between two frames while the page scrolls to its end and back.
    frames.push(await page.evaluate(async () => {
      let last = performance.now(), longest = 0;
      const step = (y) => new Promise((ok) => requestAnimationFrame(() => {
        window.scrollTo(0, y);
        const now = performance.now();
        longest = Math.max(longest, now - last);
        last = now;
        ok();
      }));
      const end = document.documentElement.scrollHeight;
      for (let i = 0; i <= 20; ++i) await step((end * i) / 20);
      for (let i = 20; i >= 0; --i) await step((end * i) / 20);
      return longest / 1000;
    }));
    await context.close();
  }
  const median = (a) => a.sort((x, y) => x - y)[Math.floor(a.length / 2)];
  console.log(`${file}: first contentful paint ${median(paints).toFixed(3)} s, longest frame while scrolling ${median(frames).toFixed(3)} s`);
}
await browser.close();
