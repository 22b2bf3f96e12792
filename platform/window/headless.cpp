// The headless screen: the painted grid stays in memory, input comes from
// what tests queue, and an idle hook runs when that input runs dry.
#include "platform/window/headless.h"

#include <algorithm>
#include <deque>

#include "platform/window/display.h"

namespace ui {

namespace {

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
    while (input.empty()) {
      if (s_pfnIdle == nullptr || !s_pfnIdle() || ++cIdle > 1000) return false;
    }
    *pin = input.front();
    input.pop_front();
    if (pin->kind == INPUT::RESIZE) cols = pin->col, rows = pin->row;
    return true;
  }
  void Present(GRID&) override {}
  void Beep() override { ++cBeeps; }
};

HEADLESS* Headless() {
  auto* p = dynamic_cast<HEADLESS*>(Screen());
  return p;
}

void Queue(const INPUT& in) {
  if (HEADLESS* h = Headless()) h->input.push_back(in);
}

}  // namespace

std::unique_ptr<DISPLAY> NewHeadlessDisplay(int cols, int rows) { return std::make_unique<HEADLESS>(cols, rows); }

}  // namespace ui

using namespace ui;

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
  in.ch = static_cast<BYTE>(ch);
  in.mods = mods;
  Queue(in);
}

void HeadlessType(const char* psz) {
  for (; psz != nullptr && *psz != '\0'; ++psz) HeadlessChar(*psz);
}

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

int HeadlessBeepCount() {
  HEADLESS* h = Headless();
  return h != nullptr ? h->cBeeps : 0;
}
