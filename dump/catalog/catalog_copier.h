// The copy of the catalog's WAL into the database while a run goes on: a
// thread of its own, on a connection of its own, copies what the batches
// committed, so that the end of the run has little left to copy.
#pragma once
#include <condition_variable>
#include <mutex>
#include <string>
#include <thread>

#include "dump/catalog/sqlite.h"

class WalCopier {
 public:
  WalCopier() = default;
  ~WalCopier();
  WalCopier(const WalCopier&) = delete;
  WalCopier& operator=(const WalCopier&) = delete;

  // Opens its connection to the database at strPath, already a catalog in
  // WAL mode, and starts; false when it cannot, and the run goes on without.
  bool Start(const std::string& strPath);
  // A batch was committed: copy what is there.
  void Poke();
  // Ends the thread, once the copy asked for last is made, and closes the
  // connection, before the run's own connection closes and copies the rest.
  void Stop();

 private:
  void Run();

  SqlDb m_db;
  std::thread m_thr;
  std::mutex m_mtx;
  std::condition_variable m_cv;
  bool m_fPoked = false, m_fStop = false;
};
