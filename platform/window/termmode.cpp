// The terminal's modes around the terminal screen. curses takes the terminal
// (its modes, the alternate screen, a hidden cursor) and we turn the mouse
// reports on; endwin and our own bytes put it back at exit.
//
// A fatal signal can come at any point, inside curses too, so its handler
// calls nothing that is not async-signal-safe: it writes with write(2) the
// bytes prepared at start (mouse reports off, attributes and colours reset,
// the cursor shown and on the last row, the alternate screen and the keypad
// mode left), sets the saved modes back with tcsetattr, and raises the
// signal again, whose default action then ends the program.
#include "platform/window/termmode.h"

#include <curses.h>
#include <fcntl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>

namespace ui {

namespace {

volatile sig_atomic_t s_fOpen = 0;
int s_fdWake[2] = {-1, -1};  // SIGWINCH and SIGCONT wake the input wait through this pipe
volatile sig_atomic_t s_fRepaint = 0;

constexpr char kMouseOn[] = "\033[?1000h\033[?1006h";
constexpr char kMouseOff[] = "\033[?1006l\033[?1000l";

// The modes before curses changed them, and the bytes that undo what the
// screen turned on; read by the fatal signals' handler. They are changed
// only with those signals blocked.
struct termios s_tiosSaved;
bool s_fTiosSaved = false;
char s_rgbReset[512];
size_t s_cbReset = 0;

constexpr int rgFatalSignals[] = {SIGINT, SIGTERM, SIGHUP, SIGQUIT, SIGSEGV, SIGABRT, SIGBUS, SIGFPE, SIGILL};

void WriteAll(const char* p, size_t cb) {
  while (cb > 0) {
    const ssize_t n = write(STDOUT_FILENO, p, cb);
    if (n <= 0) {
      if (n < 0 && errno == EINTR) continue;
      return;
    }
    p += n, cb -= static_cast<size_t>(n);
  }
}

void Append(const char* psz) {
  // tigetstr gives nullptr for a capability the terminal lacks, -1 for a
  // name that is no string capability.
  if (psz == nullptr || psz == reinterpret_cast<const char*>(-1)) return;
  const size_t cb = std::strlen(psz);
  if (cb > sizeof s_rgbReset - s_cbReset) return;
  std::memcpy(s_rgbReset + s_cbReset, psz, cb);
  s_cbReset += cb;
}

// What endwin sends, and our mouse reports off, as one run of bytes.
void BuildReset(int rows) {
  s_cbReset = 0;
  Append(kMouseOff);
  Append(tigetstr("op"));
  Append(tigetstr("sgr0"));
  Append(tigetstr("cnorm"));
  if (const char* pszCup = tigetstr("cup"); pszCup != nullptr && pszCup != reinterpret_cast<const char*>(-1))
    Append(tiparm(pszCup, rows > 0 ? rows - 1 : 0, 0));
  Append(tigetstr("rmcup"));
  Append(tigetstr("rmkx"));
}

void BlockFatalSignals(int how, sigset_t* pOld) {
  sigset_t set;
  sigemptyset(&set);
  for (int sig : rgFatalSignals) sigaddset(&set, sig);
  sigprocmask(how, &set, pOld);
}

void OnFatalSignal(int sig) {
  if (s_fOpen) {
    s_fOpen = 0;
    WriteAll(s_rgbReset, s_cbReset);
    if (s_fTiosSaved) tcsetattr(STDOUT_FILENO, TCSADRAIN, &s_tiosSaved);
  }
  // The handler was reset on entry (SA_RESETHAND): the signal, blocked
  // while it runs, takes its default action as soon as it returns.
  raise(sig);
}

void WakeInput() {
  if (s_fdWake[1] >= 0) {
    const char b = 0;
    [[maybe_unused]] ssize_t n = write(s_fdWake[1], &b, 1);
  }
}

// Ctrl+Z: the shell gets its terminal back while the program is stopped,
// and the program takes it again, repainted, when it goes on.
void OnStop(int sig) {
  const int saved = errno;
  if (s_fOpen) {
    WriteAll(kMouseOff, sizeof kMouseOff - 1);
    endwin();
  }
  std::signal(SIGTSTP, SIG_DFL);
  sigset_t set;
  sigemptyset(&set);
  sigaddset(&set, SIGTSTP);
  sigprocmask(SIG_UNBLOCK, &set, nullptr);  // the handler runs with it blocked
  std::raise(SIGTSTP);
  // Going on again.
  std::signal(SIGTSTP, OnStop);
  if (s_fOpen) {
    WriteAll(kMouseOn, sizeof kMouseOn - 1);
    s_fRepaint = 1;  // repaint everything
    WakeInput();
  }
  errno = saved;
}

void OnResize(int) {
  s_fRepaint = 1;
  const int saved = errno;
  WakeInput();
  errno = saved;
}

}  // namespace

bool SaveTerminal() {
  if (s_fdWake[0] < 0) {
    if (pipe(s_fdWake) != 0) return false;
    for (int fd : s_fdWake) fcntl(fd, F_SETFL, fcntl(fd, F_GETFL) | O_NONBLOCK), fcntl(fd, F_SETFD, FD_CLOEXEC);
  }
  sigset_t old;
  BlockFatalSignals(SIG_BLOCK, &old);
  s_fTiosSaved = tcgetattr(STDOUT_FILENO, &s_tiosSaved) == 0;
  sigprocmask(SIG_SETMASK, &old, nullptr);
  return true;
}

void TakeTerminal(int rows) {
  NoteTerminalRows(rows);
  s_fOpen = 1;
  static bool s_fHandlers = false;
  if (!s_fHandlers) {
    s_fHandlers = true;
    std::atexit(RestoreTerminal);
    struct sigaction sa {};
    sa.sa_handler = OnFatalSignal;
    sa.sa_flags = SA_RESETHAND;
    // One fatal signal at a time: a second waits until the terminal is back.
    sigemptyset(&sa.sa_mask);
    for (int sig : rgFatalSignals) sigaddset(&sa.sa_mask, sig);
    for (int sig : rgFatalSignals) sigaction(sig, &sa, nullptr);
  }
  struct sigaction sa {};
  sa.sa_handler = OnResize;
  sigemptyset(&sa.sa_mask);
  sigaction(SIGWINCH, &sa, nullptr);
  std::signal(SIGTSTP, OnStop);
  WriteAll(kMouseOn, sizeof kMouseOn - 1);
}

void NoteTerminalRows(int rows) {
  sigset_t old;
  BlockFatalSignals(SIG_BLOCK, &old);
  BuildReset(rows);
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

void RestoreTerminal() {
  if (!s_fOpen) return;
  // A fatal signal meanwhile waits until endwin is done.
  sigset_t old;
  BlockFatalSignals(SIG_BLOCK, &old);
  s_fOpen = 0;
  WriteAll(kMouseOff, sizeof kMouseOff - 1);
  curs_set(1);
  endwin();
  sigprocmask(SIG_SETMASK, &old, nullptr);
}

int WakeFd() { return s_fdWake[0]; }

bool TakeRepaint() {
  if (!s_fRepaint) return false;
  s_fRepaint = 0;
  return true;
}

}  // namespace ui
