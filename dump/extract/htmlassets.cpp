// The site's stylesheet (a light and a dark scheme, following the system's;
// visible focus) and its script (sorting, the filter box and the switch of
// the collection page; the pages read the same without it).
#include "dump/extract/htmlpage.h"

// Two constant texts make up the look and behaviour of the pages, and they meet in the markup's
// classes and attributes. The script hides and shows through the hidden attribute; .controls needs
// its own [hidden] rule because its display: flex would otherwise override the browser's hiding.
// Class n right-aligns a column here and makes the script sort it as numbers. Colours are custom
// properties set on :root and set again for the dark scheme, so a new one needs a value in both. A
// .chunk outside the view is not rendered; 14rem stands in for its height until it has been.
const char szSiteCss[] = R"css(:root { color-scheme: light dark; --fg: #1b1b1b; --bg: #fdfdfd; --muted: #5a5a5a;
  --line: #d0d0d0; --panel: #f2f2f2; --bad: #a4001c; --badbg: #ffe9ec; --link: #0b4fa8; --focus: #d14900; }
@media (prefers-color-scheme: dark) {
  :root { --fg: #e8e8e8; --bg: #141414; --muted: #a8a8a8; --line: #3c3c3c; --panel: #202020;
    --bad: #ff8a9a; --badbg: #3a141b; --link: #8cbcff; --focus: #ffb36b; }
}
body { font: 15px/1.45 system-ui, sans-serif; color: var(--fg); background: var(--bg); margin: 0 auto;
  padding: 0 1rem 3rem; max-width: 72rem; }
a { color: var(--link); }
:focus-visible { outline: 3px solid var(--focus); outline-offset: 2px; }
h1 { font-size: 1.5rem; overflow-wrap: anywhere; }
h2 { font-size: 1.2rem; border-bottom: 1px solid var(--line); margin-top: 2rem; }
h3 { font-size: 1rem; margin: 0 0 .4rem; overflow-wrap: anywhere; }
code, pre { font: 13px/1.35 ui-monospace, monospace; }
pre { white-space: pre-wrap; overflow-wrap: anywhere; background: var(--panel); padding: .4rem .6rem; margin: .3rem 0; }
dl.facts { display: grid; grid-template-columns: max-content 1fr; gap: .1rem 1rem; margin: .3rem 0; }
dl.facts dt { color: var(--muted); }
dl.facts dd { margin: 0; overflow-wrap: anywhere; }
dl.fields, ol.fields { margin: .2rem 0 .2rem 1rem; padding: 0; }
dl.fields dt { font-weight: 600; }
dl.fields dd { margin-left: 1rem; }
.chunk { border: 1px solid var(--line); padding: .6rem .8rem; margin: .8rem 0; content-visibility: auto;
  contain-intrinsic-size: auto 14rem; }
.problems, .bad { color: var(--bad); background: var(--badbg); }
.problems { padding: .3rem .3rem .3rem 1.6rem; font-weight: 600; }
.kind { color: var(--muted); font-weight: normal; }
.nopreview { font-style: italic; }
img.preview { max-width: 100%; height: auto; image-rendering: pixelated; background: repeating-conic-gradient(#ccc 0 25%, #fff 0 50%) 0 0 / 16px 16px; }
img.wave { max-width: 100%; height: auto; }
img.score { min-width: 256px; max-width: 100%; height: auto; image-rendering: pixelated; border: 1px solid var(--line); }
.swatches { display: flex; flex-wrap: wrap; gap: 2px; list-style: none; padding: 0; }
.swatches li { position: relative; }
.swatches svg { display: block; border: 1px solid var(--line); }
.swatches li:hover::after, .swatches li:focus::after { content: attr(title); position: absolute; z-index: 2; left: 0;
  top: 100%; white-space: nowrap; background: var(--bg); color: var(--fg); border: 1px solid var(--line);
  padding: 0 .3rem; font: 12px ui-monospace, monospace; }
.stage { border: 1px solid var(--line); background: var(--panel); }
nav.pages { margin: .8rem 0; display: flex; flex-wrap: wrap; gap: .4rem 1rem; }
table { border-collapse: collapse; width: 100%; }
#summary, #kinds { width: auto; min-width: 18rem; }
th, td { border-bottom: 1px solid var(--line); padding: .25rem .5rem; text-align: left; vertical-align: top; }
td.n, th.n { text-align: right; font-variant-numeric: tabular-nums; }
th button { font: inherit; font-weight: 600; color: inherit; background: none; border: 0; padding: 0; cursor: pointer; }
img.thumb { max-width: 64px; max-height: 48px; width: auto; height: auto; }
.controls[hidden] { display: none; }
.controls { display: flex; gap: 1.5rem; align-items: center; margin: .8rem 0; }
.visually-hidden { position: absolute; width: 1px; height: 1px; overflow: hidden; clip-path: inset(50%); }
)css";

// The rows are gathered once at load, and sorting reorders that same array, hidden rows included,
// so filter and order hold independently. A row shows only when it contains the text, in either
// case, and, with the switch on, has data-problem "1". The old aria-sort is read before all
// headers are cleared: a first click sorts ascending, a second descending, a third ascending
// again. A cell's data-sort goes before its text; without class n, "10" comes before "9". Equal
// keys keep their earlier order, so sorting by one column and then another nests them. Appending
// rows already in the table moves them, without copies.
const char szSiteJs[] = R"js(// The collection page's table: sorted by a column on a click of its header,
// filtered by the text of the filter box and by the "only problems" switch.
"use strict";
document.addEventListener("DOMContentLoaded", () => {
  const table = document.getElementById("movies");
  if (!table) return;
  const controls = document.getElementById("controls");
  controls.hidden = false;
  const body = table.tBodies[0];
  const rows = Array.from(body.rows);
  const filter = document.getElementById("filter");
  const problems = document.getElementById("problems");
  const apply = () => {
    const text = filter.value.toLowerCase();
    for (const row of rows) {
      const shown = row.textContent.toLowerCase().includes(text) && (!problems.checked || row.dataset.problem === "1");
      row.hidden = !shown;
    }
  };
  filter.addEventListener("input", apply);
  problems.addEventListener("change", apply);
  const headers = Array.from(table.tHead.rows[0].cells);
  headers.forEach((th, column) => {
    const button = th.querySelector("button");
    if (!button) return;
    button.addEventListener("click", () => {
      const ascending = th.getAttribute("aria-sort") !== "ascending";
      for (const other of headers) other.removeAttribute("aria-sort");
      th.setAttribute("aria-sort", ascending ? "ascending" : "descending");
      const key = (row) => row.cells[column].dataset.sort ?? row.cells[column].textContent;
      const numeric = th.classList.contains("n");
      rows.sort((a, b) => {
        const x = key(a), y = key(b);
        const d = numeric ? Number(x) - Number(y) : x.localeCompare(y);
        return ascending ? d : -d;
      });
      body.append(...rows);
    });
  });
});
)js";
