// The pages of zorvi-dump --extract DIR --html in Debian's chromium, driven
// by playwright-core: every preview decodes at its typed size and, for
// bitmaps and pixel maps, with the pixels ImageMagick reads from the
// extracted file; sounds load with their duration; swatches are the
// palette's colours; every entry is listed; the collection page's figures
// are the summary's; no script of a hostile movie runs, no request leaves
// DIR, the console shows no error. Screenshots go to DIR/../screenshots.
// Environment: ZORVI_BIN, ZORVI_TOOLS, ZORVI_SAMPLES, ZORVI_BROWSER_DIR.
import assert from "node:assert/strict";
import { execFileSync, spawnSync } from "node:child_process";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

let chromium;
try {
  ({ chromium } = await import("playwright-core"));
} catch (e) {
  console.error("playwright-core is missing: run scripts/check-tools.sh, or npm ci in tests/browser\n" + e);
  process.exit(1);
}

const bin = process.env.ZORVI_BIN, tools = process.env.ZORVI_TOOLS, samples = process.env.ZORVI_SAMPLES;
const work = process.env.ZORVI_BROWSER_DIR;
fs.rmSync(work, { recursive: true, force: true });
const movies = path.join(work, "movies"), site = path.join(work, "site"), shots = path.join(work, "screenshots");
fs.mkdirSync(shots, { recursive: true });
execFileSync(path.join(tools, "make_page_movies"), [movies]);
const inputs = [...fs.readdirSync(samples).filter((n) => n.endsWith(".rvk")).sort().map((n) => path.join(samples, n)),
  ...fs.readdirSync(movies).sort().map((n) => path.join(movies, n))];
const dump = spawnSync(path.join(bin, "zorvi-dump"), ["-q", "--extract", site, "--html", ...inputs]);
assert.ok(dump.status === 0 || dump.status === 1, dump.stderr.toString());
// What zorvi-dump writes (exit status 1: a corrupt movie among them).
const dumpJson = (...args) => spawnSync(path.join(bin, "zorvi-dump"), ["-q", "--json", ...args, ...inputs]).stdout.toString();
const summary = JSON.parse(dumpJson("--summary-only")).summary;
const files = dumpJson("--files-only").trim().split("\n").map((l) => JSON.parse(l));
// The frame of every picture, by movie and index, from the media of --json.
const pictureFrames = new Map(dumpJson("--id", "pict").trim().split("\n").map((l) => JSON.parse(l)).map((f) =>
  [path.basename(f.file), new Map((f.entries || []).filter((e) => e.media && e.media.frame).map((e) =>
    [e.index, [e.media.frame.right - e.media.frame.left, e.media.frame.bottom - e.media.frame.top]]))]));

const siteUrl = pathToFileURL(site).href + "/";
const browser = await chromium.launch({ executablePath: "/usr/bin/chromium",
  args: ["--no-sandbox", "--disable-dev-shm-usage", "--allow-file-access-from-files"] });
let failures = 0;
async function check(what, fn) {
  try {
    const strNote = await fn();
    console.log(`ok - ${what}${strNote ? ": " + strNote : ""}`);
  } catch (e) {
    ++failures;
    console.log(`not ok - ${what}\n  ${String(e.stack || e).replaceAll("\n", "\n  ")}`);
  }
}

// Opens a page of the site, watching what it asks for and what it logs.
async function open(url, options = {}) {
  const context = await browser.newContext({ viewport: { width: 1280, height: 1600 }, ...options });
  const page = await context.newPage();
  const watch = { requests: [], errors: [] };
  page.on("request", (r) => watch.requests.push(r.url()));
  page.on("console", (m) => { if (m.type() === "error") watch.errors.push(m.text()); });
  page.on("pageerror", (e) => watch.errors.push(String(e)));
  await page.goto(url);
  return { page, context, watch };
}
function expectQuiet(watch) {
  for (const url of watch.requests) assert.ok(url.startsWith(siteUrl), `a request left the site: ${url}`);
  assert.deepEqual(watch.errors, []);
}

// What ImageMagick reads of a file, as 8-bit RGB.
const imageMagickRgb = (file) => execFileSync("convert", [file, "-alpha", "off", "-depth", "8", "rgb:-"], { maxBuffer: 1 << 28 });

// Every page of a movie's folder, the first first.
function moviePages(folder) {
  const names = fs.readdirSync(folder).filter((n) => /^entries-\d+\.html$/.test(n));
  names.sort((a, b) => Number(a.match(/\d+/)[0]) - Number(b.match(/\d+/)[0]));
  return ["index.html", ...names];
}

async function checkMovie(file) {
  const folder = path.join(site, path.basename(file.file));
  let cSections = 0;
  const seen = { images: 0, imageMagick: 0, pictures: 0, sounds: 0, palettes: 0 };
  const frames = pictureFrames.get(path.basename(file.file)) || new Map();
  for (const name of moviePages(folder)) {
    const { page, context, watch } = await open(pathToFileURL(path.join(folder, name)).href);
    const report = await page.evaluate(async () => {
      const typed = (section, name) => {
        for (const dt of section.querySelectorAll("dl.fields dt")) if (dt.textContent === name) return Number(dt.nextElementSibling.textContent);
        return undefined;
      };
      const images = [];
      for (const img of document.querySelectorAll("img")) {
        img.loading = "eager";
        await img.decode();
        const section = img.closest("section");
        const link = section.querySelector("dl.facts a");
        const canvas = document.createElement("canvas");
        canvas.width = img.naturalWidth, canvas.height = img.naturalHeight;
        const g = canvas.getContext("2d");
        g.drawImage(img, 0, 0);
        const rgba = g.getImageData(0, 0, canvas.width, canvas.height).data;
        const rgb = [];
        for (let i = 0; i < rgba.length; i += 4) rgb.push(rgba[i], rgba[i + 1], rgba[i + 2]);
        images.push({ src: img.getAttribute("src"), file: link && link.getAttribute("href"), alt: img.alt,
          natural: [img.naturalWidth, img.naturalHeight], attr: [Number(img.getAttribute("width")), Number(img.getAttribute("height"))],
          typed: [typed(section, "width"), Math.abs(typed(section, "height"))], kind: section.querySelector(".kind")?.textContent,
          index: Number(section.id.slice(1)),
          rgb: img.classList.contains("preview") ? rgb : null });
      }
      const sounds = [];
      for (const audio of document.querySelectorAll("audio")) {
        if (audio.readyState < 1) {
          audio.preload = "auto";
          const loaded = new Promise((ok, fail) => { audio.onloadedmetadata = ok; audio.onerror = () => fail(new Error(audio.src)); });
          audio.load();
          await loaded;
        }
        sounds.push({ duration: audio.duration, frames: Number(audio.dataset.frames), rate: Number(audio.dataset.rate) });
      }
      const palettes = [...document.querySelectorAll("ul.swatches")].map((ul) => {
        // A swatch shows its index and value when it has the focus.
        const li = ul.querySelector("li");
        li.focus();
        return { file: ul.closest("section").querySelector("dl.facts a").getAttribute("href"),
          fills: [...ul.querySelectorAll("rect")].map((r) => r.getAttribute("fill")),
          focused: getComputedStyle(li, "::after").content, title: li.title };
      });
      await new Promise((ok) => setTimeout(ok, 100));
      return { images, sounds, palettes, sections: document.querySelectorAll("section.chunk").length, canary: window.zorviCanary };
    });
    cSections += report.sections;
    assert.equal(report.canary, undefined, "a script of the movie ran");
    seen.images += report.images.length, seen.sounds += report.sounds.length, seen.palettes += report.palettes.length;
    for (const im of report.images) {
      assert.deepEqual(im.natural, im.attr, im.src);
      assert.ok(im.alt.length > 0, `${im.src} has no alternative text`);
      if (im.kind === "bitmap") assert.deepEqual(im.natural, im.typed, im.src);
      if (im.kind === "picture") {
        assert.deepEqual(im.natural, frames.get(im.index), `${im.src}: not the size of the picture's frame`);
        ++seen.pictures;
      }
      const converted = im.file && decodeURIComponent(im.file);
      const drawnByImageMagick = converted && (converted.endsWith(".bmp") || (converted.endsWith(".pict") && folder.endsWith("kinds.rvk")));
      if (im.rgb && drawnByImageMagick) {
        const want = imageMagickRgb(path.join(folder, converted));
        assert.ok(Buffer.from(im.rgb).equals(want), `${im.src}: its pixels are not ImageMagick's of ${converted}`);
        ++seen.imageMagick;
      }
    }
    for (const s of report.sounds) assert.ok(Math.abs(s.duration - s.frames / s.rate) < 1e-3, JSON.stringify(s));
    for (const p of report.palettes) {
      const lines = fs.readFileSync(path.join(folder, decodeURIComponent(p.file)), "utf8").split("\n#\n")[1].trim().split("\n");
      const want = lines.map((l) => "#" + l.trim().split(/\s+/).slice(0, 3).map((v) => Number(v).toString(16).padStart(2, "0")).join(""));
      assert.deepEqual(p.fills, want.slice(0, 256), p.file);
      assert.equal(p.focused, JSON.stringify(p.title), p.file);
      assert.equal(p.title, `0: ${want[0]}`, p.file);
    }
    expectQuiet(watch);
    if (name === "index.html") {
      // From the top of the page, as it opens: the swatch focused above scrolled it.
      await page.evaluate(() => { document.activeElement?.blur(); window.scrollTo(0, 0); });
      await page.screenshot({ path: path.join(shots, path.basename(file.file) + ".png") });
    }
    await context.close();
  }
  assert.equal(cSections, file.entry_count, "the entries listed");
  return `${cSections} entries, ${seen.images} images (${seen.imageMagick} equal to ImageMagick's, ${seen.pictures} pictures the size of their frame), ${seen.sounds} sounds, ${seen.palettes} palettes`;
}

for (const file of files) {
  if (file.status !== "loaded") continue;
  await check(`movie page of ${file.file}`, () => checkMovie(file));
}

await check("collection page", async () => {
  const { page, context, watch } = await open(siteUrl + "index.html");
  const got = await page.evaluate(() => {
    const figure = (name) => Number(document.querySelector(`#summary tr[data-figure="${name}"] td`).textContent);
    return { loaded: figure("loaded"), corrupt: figure("corrupt"), cannot: figure("cannot open"), bytes: figure("bytes read"),
      kinds: [...document.querySelectorAll("#kinds tbody tr")].map((tr) => [tr.cells[0].textContent, Number(tr.cells[1].textContent)]),
      rows: document.querySelectorAll("#movies tbody tr").length, canary: window.zorviCanary };
  });
  assert.equal(got.loaded, summary.loaded);
  assert.equal(got.corrupt, summary.corrupt);
  assert.equal(got.cannot, summary["cannot open"]);
  assert.equal(got.bytes, summary.bytes);
  assert.deepEqual(got.kinds, summary.chunks.map((c) => [c.id, c.count]));
  assert.equal(got.rows, files.length);
  assert.equal(got.canary, undefined);
  await page.fill("#filter", "kinds");
  assert.equal(await page.locator("#movies tbody tr:visible").count(), 1);
  await page.fill("#filter", "");
  await page.check("#problems");
  assert.equal(await page.locator("#movies tbody tr:visible").count(), files.filter((f) => f.status !== "loaded").length +
    (await page.locator('#movies tbody tr[data-problem="1"] td:text("loaded")').count()));
  await page.uncheck("#problems");
  await page.click("#movies th:nth-child(4) button");
  const sizes = await page.$$eval("#movies tbody tr td:nth-child(4)", (tds) => tds.map((td) => Number(td.textContent)));
  assert.deepEqual(sizes, [...sizes].sort((a, b) => a - b));
  const first = await page.$eval("#movies tbody tr a", (a) => a.getAttribute("href"));
  await page.screenshot({ path: path.join(shots, "collection.png") });
  expectQuiet(watch);
  await page.goto(siteUrl + first);
  assert.equal(await page.evaluate(() => window.zorviCanary), undefined);
  await context.close();
});

await check("collection page without scripts", async () => {
  const { page, context, watch } = await open(siteUrl + "index.html", { javaScriptEnabled: false });
  assert.equal(await page.locator("#movies tbody tr:visible").count(), files.length);
  assert.equal(await page.locator("#controls").isVisible(), false);
  expectQuiet(watch);
  await context.close();
});

await browser.close();
console.log(failures ? `${failures} failed` : "all passed");
process.exit(failures ? 1 : 0);
