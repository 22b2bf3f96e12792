// The terminal screen: the painted grid shown through ncursesw, and keys and
// SGR (1006) mouse reports read from the terminal by our own parser. Its
// modes, and putting it back as it was, are in termmode.cpp.
#include <curses.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <clocale>
#include <cstdlib>
#include <cwchar>
#include <string>

#include "platform/window/display.h"
#include "platform/window/termkeys.h"
#include "platform/window/termmode.h"

namespace ui {

namespace {

::SCREEN* s_pTerm = nullptr;

// ---- colours ------------------------------------------------------------------------------
constexpr int kLooks = LOOK_MENU_SELECTED + 1;

struct TERMINAL final : DISPLAY {
  int cols = 80, rows = 24;
  bool fColour = false;
  attr_t rgAttr[kLooks] = {};
  short rgPair[kLooks] = {};
  std::string pending;  // bytes read but not parsed yet
  std::chrono::steady_clock::time_point tLastPress{};
  int xLastPress = -1, yLastPress = -1;

  ~TERMINAL() override { RestoreTerminal(); }
  void Size(int* pc, int* pr) override { *pc = cols, *pr = rows; }
  bool NextInput(INPUT* pin) override;
  void Present(GRID& g) override;
  void Beep() override { beep(); }

  void SetUpLooks();
  void ReadSize();
  bool ReadMore(int msTimeout);
};

void TERMINAL::SetUpLooks() {
  const char* pszNoColour = std::getenv("NO_COLOR");
  fColour = has_colors() && !(pszNoColour != nullptr && *pszNoColour != '\0');
  if (fColour && start_color() == OK) {
    use_default_colors();
    struct PAIR {
      CELLLOOK look;
      short fg, bg;
      attr_t attr;
    };
    const short gray = COLORS >= 16 ? 8 : COLOR_BLACK;
    const attr_t dim = COLORS >= 16 ? A_NORMAL : A_DIM;
    const PAIR rg[] = {
        {LOOK_NORMAL, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
        {LOOK_FRAME, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
        {LOOK_CAPTION, COLOR_WHITE, COLOR_BLUE, A_BOLD},
        {LOOK_CAPTION_INACTIVE, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
        {LOOK_DESKTOP, -1, -1, A_NORMAL},
        {LOOK_BUTTON, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
        {LOOK_BUTTON_FOCUS, COLOR_WHITE, COLOR_BLUE, A_BOLD},
        {LOOK_DISABLED, gray, COLOR_WHITE, dim},
        {LOOK_EDIT, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
        {LOOK_EDIT_SELECTED, COLOR_WHITE, COLOR_BLUE, A_NORMAL},
        {LOOK_LIST, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
        {LOOK_LIST_SELECTED, COLOR_WHITE, COLOR_BLUE, A_BOLD},
        {LOOK_LIST_SELECTED_NOFOCUS, COLOR_BLACK, COLOR_CYAN, A_NORMAL},
        {LOOK_SCROLLBAR, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
        {LOOK_MENU, COLOR_BLACK, COLOR_WHITE, A_NORMAL},
        {LOOK_MENU_SELECTED, COLOR_WHITE, COLOR_BLUE, A_BOLD},
    };
    for (const PAIR& p : rg) {
      const short n = static_cast<short>(p.look + 1);
      init_pair(n, p.fg, p.bg);
      rgPair[p.look] = n;
      rgAttr[p.look] = p.attr;
    }
    return;
  }
  fColour = false;
  // Without colours: reverse video marks the caption, the focus and
  // selections; dim marks what is disabled; underline the edit field.
  rgAttr[LOOK_CAPTION] = A_REVERSE;
  rgAttr[LOOK_BUTTON_FOCUS] = A_REVERSE;
  rgAttr[LOOK_DISABLED] = A_DIM;
  rgAttr[LOOK_EDIT] = A_UNDERLINE;
  rgAttr[LOOK_EDIT_SELECTED] = A_REVERSE;
  rgAttr[LOOK_LIST_SELECTED] = A_REVERSE;
  rgAttr[LOOK_LIST_SELECTED_NOFOCUS] = A_BOLD | A_UNDERLINE;
  rgAttr[LOOK_MENU_SELECTED] = A_REVERSE;
}

void TERMINAL::ReadSize() {
  struct winsize ws {};
  if (ioctl(STDOUT_FILENO, TIOCGWINSZ, &ws) == 0 && ws.ws_col > 0 && ws.ws_row > 0) {
    cols = ws.ws_col, rows = ws.ws_row;
    resize_term(rows, cols);
  } else {
    cols = COLS, rows = LINES;
  }
  NoteTerminalRows(rows);
}

// Line and block characters through the forms curses knows, so that they
// show on terminals that are not UTF-8 too; a UTF-8 terminal takes them as
// they are.
const cchar_t* SpecialCell(char32_t ch) {
  static const bool s_fUtf8 = MB_CUR_MAX > 1;
  if (s_fUtf8) return nullptr;
  switch (ch) {
    case U'─': return WACS_HLINE;
    case U'│': return WACS_VLINE;
    case U'┌': return WACS_ULCORNER;
    case U'┐': return WACS_URCORNER;
    case U'└': return WACS_LLCORNER;
    case U'┘': return WACS_LRCORNER;
    case U'░': return WACS_CKBOARD;
    case U'█': return WACS_BLOCK;
    case U'▲': return WACS_UARROW;
    case U'▼': return WACS_DARROW;
    default: return nullptr;
  }
}

void TERMINAL::Present(GRID& g) {
  for (int row = 0; row < g.rows && row < rows; ++row) {
    for (int col = 0; col < g.cols && col < cols; ++col) {
      const CELL& c = g.At(col, row);
      attr_t attr = rgAttr[c.look] | (c.fUnderline ? A_UNDERLINE : A_NORMAL);
      const short pair = fColour ? rgPair[c.look] : 0;
      cchar_t cc;
      if (const cchar_t* special = SpecialCell(c.ch)) {
        wchar_t wch[CCHARW_MAX + 1] = {};
        attr_t attrSpecial = 0;
        short pairSpecial = 0;
        getcchar(special, wch, &attrSpecial, &pairSpecial, nullptr);
        setcchar(&cc, wch, (attrSpecial & A_ALTCHARSET) | attr, pair, nullptr);
      } else {
        wchar_t wch[2] = {static_cast<wchar_t>(c.ch), L'\0'};
        // A character the locale cannot show becomes '?'.
        if (c.ch >= 0x80 && wcwidth(wch[0]) != 1) wch[0] = L'?';
        setcchar(&cc, wch, attr, pair, nullptr);
      }
      mvadd_wch(row, col, &cc);
    }
  }
  if (g.xCursor >= 0 && g.yCursor >= 0 && g.xCursor < cols && g.yCursor < rows) {
    curs_set(1);
    move(g.yCursor, g.xCursor);
  } else {
    curs_set(0);
  }
  refresh();
}

// Reads what the terminal has sent; waits up to msTimeout (-1: for ever).
bool TERMINAL::ReadMore(int msTimeout) {
  pollfd rg[2] = {{STDIN_FILENO, POLLIN, 0}, {WakeFd(), POLLIN, 0}};
  const int n = poll(rg, 2, msTimeout);
  if (n < 0) return errno == EINTR;
  if (rg[1].revents & POLLIN) {
    char buf[64];
    while (read(WakeFd(), buf, sizeof buf) > 0) {
    }
  }
  if (rg[0].revents & (POLLIN | POLLHUP | POLLERR)) {
    char buf[256];
    const ssize_t cb = read(STDIN_FILENO, buf, sizeof buf);
    if (cb == 0 || (cb < 0 && errno != EINTR && errno != EAGAIN)) return false;  // the terminal is gone
    if (cb > 0) pending.append(buf, static_cast<size_t>(cb));
  }
  return true;
}

bool TERMINAL::NextInput(INPUT* pin) {
  while (true) {
    if (TakeRepaint()) {
      ReadSize();
      clear();
      *pin = INPUT{};
      pin->kind = INPUT::RESIZE;
      pin->col = cols, pin->row = rows;
      return true;
    }
    PARSERESULT r = ParseTerminalInput(pending, pin, false);
    if (r == PR_INCOMPLETE) {
      // The rest of a sequence comes at once or not at all.
      const size_t cbBefore = pending.size();
      if (!ReadMore(40)) return false;
      if (pending.size() != cbBefore) continue;
      r = ParseTerminalInput(pending, pin, true);
    }
    if (r == PR_INPUT) {
      if (pin->kind == INPUT::CLICK) {
        // A second press on the same cell soon after the first is a double click.
        const auto now = std::chrono::steady_clock::now();
        if (pin->col == xLastPress && pin->row == yLastPress && now - tLastPress < std::chrono::milliseconds(400)) {
          pin->kind = INPUT::DBLCLICK;
          xLastPress = yLastPress = -1;
        } else {
          xLastPress = pin->col, yLastPress = pin->row, tLastPress = now;
        }
      }
      return true;
    }
    if (r == PR_EMPTY && !ReadMore(-1)) return false;
  }
}

}  // namespace

std::unique_ptr<DISPLAY> OpenTerminalDisplay() {
  if (!isatty(STDIN_FILENO) || !isatty(STDOUT_FILENO)) return nullptr;
  std::setlocale(LC_ALL, "");
  if (!SaveTerminal()) return nullptr;
  s_pTerm = newterm(nullptr, stdout, stdin);
  if (s_pTerm == nullptr) return nullptr;
  set_term(s_pTerm);
  cbreak();
  noecho();
  nonl();
  auto term = std::make_unique<TERMINAL>();
  term->SetUpLooks();
  TakeTerminal(LINES);
  term->ReadSize();
  curs_set(0);
  return term;
}

}  // namespace ui
