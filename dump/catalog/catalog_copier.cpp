// A passive copy never waits for the writer, nor the writer for it: it
// copies the frames of the batches committed that no reader still needs,
// and leaves the rest to the next copy.
#include "dump/catalog/catalog_copier.h"

WalCopier::~WalCopier() { Stop(); }

bool WalCopier::Start(const std::string& strPath) {
  std::string strError;
  if (!m_db.Open(strPath, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, &strError)) return false;
  m_db.Exec("PRAGMA synchronous = NORMAL");
  m_thr = std::thread([this] { Run(); });
  return true;
}

void WalCopier::Poke() {
  if (!m_thr.joinable()) return;
  std::lock_guard<std::mutex> lock(m_mtx);
  m_fPoked = true;
  m_cv.notify_one();
}

void WalCopier::Stop() {
  if (m_thr.joinable()) {
    {
      std::lock_guard<std::mutex> lock(m_mtx);
      m_fStop = true;
      m_cv.notify_one();
    }
    m_thr.join();
  }
  m_db.Close();
}

void WalCopier::Run() {
  for (;;) {
    {
      std::unique_lock<std::mutex> lock(m_mtx);
      m_cv.wait(lock, [&] { return m_fPoked || m_fStop; });
      if (!m_fPoked) return;  // stopped, with no copy asked for
      m_fPoked = false;
    }
    sqlite3_wal_checkpoint_v2(m_db.Handle(), nullptr, SQLITE_CHECKPOINT_PASSIVE, nullptr, nullptr);
  }
}
