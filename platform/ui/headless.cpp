// The headless screen: the painted grid stays in memory, input comes from
// what tests queue, and an idle hook runs when that input runs dry.
#include <deque>

#include "platform/text.h"
#include "platform/ui/ui.h"

namespace ui {

namespace {

// Kept outside the screen object, so a hook set earlier stays in force when another screen is
// opened.
IDLEHOOK s_pfnIdle = nullptr;

struct HEADLESS final : DISPLAY {
  int cols, rows;
  std::deque<INPUT> input;
  int cBeeps = 0;

  HEADLESS(int c, int r) : cols(c), rows(r) {}
  void Size(int* pc, int* pr) override { *pc = cols, *pr = rows; }
  bool NextInput(INPUT* pin) override {
    // A hook that goes on without queuing anything may be waiting for
    // something to change; but it must not keep a test spinning for ever.
    int cIdle = 0;
    // The hook may be called many times for one input. After 1000 calls that return TRUE without
    // queuing anything, the next one ends the wait with false.
    while (input.empty()) {
      if (s_pfnIdle == nullptr || !s_pfnIdle() || ++cIdle > 1000) return false;
    }
    *pin = input.front();
    input.pop_front();
    // The new size takes effect when the input is taken, not when it is queued, so input queued
    // earlier still meets the old size.
    if (pin->kind == INPUT::RESIZE) cols = pin->col, rows = pin->row;
    return true;
  }
  void Present(GRID&) override {}
  void Beep() override { ++cBeeps; }
};

std::unique_ptr<DISPLAY> s_screen;

// Null when the open screen is of another kind; Queue then drops its input and HeadlessBeepCount
// gives 0.
HEADLESS* Headless() {
  auto* p = dynamic_cast<HEADLESS*>(Screen());
  return p;
}

void Queue(const INPUT& in) {
  if (HEADLESS* h = Headless()) h->input.push_back(in);
}

}  // namespace

DISPLAY* Screen() {
  // Without an earlier open call the first use creates this default, so callers need no null test.
  if (!s_screen) s_screen = std::make_unique<HEADLESS>(80, 24);
  return s_screen.get();
}

void SetScreen(std::unique_ptr<DISPLAY> p) {
  // The windows are reset before the display is replaced, so none is carried over to the new
  // screen.
  ResetWindows();
  s_screen = std::move(p);
  Invalidate();
}

}  // namespace ui

using namespace ui;

void ScreenOpenHeadless(int cols, int rows) { SetScreen(std::make_unique<HEADLESS>(std::max(1, cols), std::max(1, rows))); }

void ScreenClose() { SetScreen(nullptr); }

void HeadlessKey(WORD vk, UINT mods) {
  INPUT in;
  in.kind = INPUT::KEY;
  in.vk = vk;
  in.mods = mods;
  Queue(in);
}

void HeadlessChar(char ch, UINT mods) {
  INPUT in;
  in.kind = INPUT::CHAR;
  // The cast through BYTE keeps characters from 0x80 up from becoming negative.
  in.ch = static_cast<BYTE>(ch);
  in.mods = mods;
  Queue(in);
}

void HeadlessType(const char* psz) {
  for (; psz != nullptr && *psz != '\0'; ++psz) HeadlessChar(*psz);
}

// Queues copies of one INPUT with a changing kind. A double click is click, release, double click,
// release, so each press has its own release.
void HeadlessClick(int col, int row, bool fDouble) {
  INPUT in;
  in.col = col, in.row = row;
  in.kind = INPUT::CLICK;
  Queue(in);
  in.kind = INPUT::RELEASE;
  Queue(in);
  if (fDouble) {
    in.kind = INPUT::DBLCLICK;
    Queue(in);
    in.kind = INPUT::RELEASE;
    Queue(in);
  }
}

void HeadlessWheel(int col, int row, int nLines) {
  INPUT in;
  in.kind = INPUT::WHEEL;
  in.col = col, in.row = row;
  in.nLines = nLines;
  Queue(in);
}

void HeadlessResize(int cols, int rows) {
  INPUT in;
  in.kind = INPUT::RESIZE;
  in.col = std::max(1, cols), in.row = std::max(1, rows);
  Queue(in);
}

void SetIdleHook(IDLEHOOK pfn) { s_pfnIdle = pfn; }

std::vector<std::string> HeadlessRows() {
  GRID& g = Grid();
  // Paints here and now, so the rows show the current state even if GetMessage has not refreshed
  // the screen since the last change.
  Invalidate();
  PaintAll(g);
  std::vector<std::string> rows;
  for (int row = 0; row < g.rows; ++row) {
    std::string s;
    for (int col = 0; col < g.cols; ++col) AppendUtf8(s, g.At(col, row).ch);
    rows.push_back(std::move(s));
  }
  return rows;
}

std::string HeadlessScreenText() {
  std::string s;
  for (const auto& row : HeadlessRows()) {
    if (!s.empty()) s += '\n';
    s += row;
  }
  return s;
}

int HeadlessBeepCount() {
  HEADLESS* h = Headless();
  return h != nullptr ? h->cBeeps : 0;
}

CELLINFO HeadlessCellInfo(int col, int row) {
  GRID& g = Grid();
  Invalidate();
  PaintAll(g);
  // The size is checked after painting; a cell outside the grid reads as plain desktop.
  if (col < 0 || row < 0 || col >= g.cols || row >= g.rows) return CELLINFO{LOOK_DESKTOP, false};
  const CELL& c = g.At(col, row);
  return CELLINFO{c.look, c.fUnderline};
}

void HeadlessCursor(int* pcol, int* prow) {
  GRID& g = Grid();
  Invalidate();
  PaintAll(g);
  *pcol = g.xCursor;
  *prow = g.yCursor;
}
