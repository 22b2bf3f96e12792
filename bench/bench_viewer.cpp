// The viewer with a movie of 1,000,000 entries, headless: the time from the
// File command (the name typed, Enter) to the first repaint of the loaded
// movie, its list filled and its first entry reported; and from a key in
// the list to the repaint with the next entry's report.
//   zorvi-bench-viewer                       the 1,000,000-entry table movie, made here
//   ZORVI_BENCH_FILE=m.rvk zorvi-bench-viewer  another movie
#include <benchmark/benchmark.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <filesystem>
#include <string>

#include "platform/window/headless.h"
#include "platform/window/ui.h"
#include "tests/builder/builder.h"
#include "viewer/viewer.h"

namespace {

// A folder of its own with the movie in it, the current folder while the
// benchmarks run.
class MovieFolder {
 public:
  MovieFolder() {
    char szTemplate[] = "/tmp/zorvi-bench-viewer-XXXXXX";
    m_strDir = mkdtemp(szTemplate);
    const char* pszFile = std::getenv("ZORVI_BENCH_FILE");
    const std::string strTarget = m_strDir + "/movie.rvk";
    if (pszFile)
      std::filesystem::copy_file(pszFile, strTarget);
    else
      mb::WriteFile(strTarget, mb::ManyEntries(1000000));
    if (chdir(m_strDir.c_str()) != 0) std::abort();
  }
  ~MovieFolder() { std::filesystem::remove_all(m_strDir); }

 private:
  std::string m_strDir;
};

// Runs the queued input through the dialog until it runs dry; the screen
// is painted and presented before the wait for more.
void Pump(HWND hDlg) {
  MSG msg;
  while (GetMessage(&msg, 0, 0, 0)) {
    if (IsDialogMessage(hDlg, &msg)) continue;
    TranslateMessage(&msg);
    DispatchMessage(&msg);
  }
}

HWND OpenMainDialog() {
  ScreenOpenHeadless(80, 24);
  ResetViewerState();
  vhInst = 1;
  const HWND hDlg = CreateDialog(vhInst, "MainDlg", 0, MainDlgProc);
  ShowWindow(hDlg, SW_SHOWNORMAL);
  Pump(hDlg);
  return hDlg;
}

void CloseMainDialog(HWND hDlg) {
  DestroyWindow(hDlg);
  ResetViewerState();
  ScreenClose();
}

void LoadMovie(HWND hDlg) {
  HeadlessType("movie.rvk");
  HeadlessKey(VK_RETURN);
  SendMessage(hDlg, WM_COMMAND, IDC_FILE, 0);
  Pump(hDlg);
}

void BM_OpenToFirstRepaint(benchmark::State& state) {
  for (auto _ : state) {
    state.PauseTiming();
    const HWND hDlg = OpenMainDialog();
    state.ResumeTiming();
    LoadMovie(hDlg);
    state.PauseTiming();
    if (SendDlgItemMessage(hDlg, IDC_LIST, LB_GETCOUNT, 0, 0) <= 0) state.SkipWithError("the movie did not load");
    CloseMainDialog(hDlg);
    state.ResumeTiming();
  }
}

// Down and up in turn, in the middle of the list.
void BM_KeyToRepaint(benchmark::State& state) {
  const HWND hDlg = OpenMainDialog();
  LoadMovie(hDlg);
  SetFocus(GetDlgItem(hDlg, IDC_LIST));
  SendDlgItemMessage(hDlg, IDC_LIST, LB_SETCURSEL, 500, 0);
  bool fDown = true;
  for (auto _ : state) {
    HeadlessKey(fDown ? VK_DOWN : VK_UP);
    Pump(hDlg);
    fDown = !fDown;
  }
  CloseMainDialog(hDlg);
}

}  // namespace

BENCHMARK(BM_OpenToFirstRepaint)->Unit(benchmark::kMillisecond)->MinTime(2.0);
BENCHMARK(BM_KeyToRepaint)->Unit(benchmark::kMillisecond);

int main(int argc, char** argv) {
  const MovieFolder folder;
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
