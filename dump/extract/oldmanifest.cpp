// Reading back the manifest of an earlier run, by a bounded read.
#include "dump/extract/oldmanifest.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "dump/extract/safefs.h"
#include "dump/summary/jsonread.h"

namespace {
// The file names of the "outputs" of one entry, or of one salvaged chunk.
bool ReadOutputs(JsonReader* pjr, std::set<std::string>* pset) {
  return pjr->Object([&](const std::string& strKey) {
    if (strKey != "outputs") return pjr->Skip();
    return pjr->Array([&] {
      return pjr->Object([&](const std::string& strOutKey) {
        if (strOutKey != "file") return pjr->Skip();
        std::string strFile;
        if (!pjr->String(&strFile)) return false;
        pset->insert(std::move(strFile));
        return true;
      });
    });
  });
}

// The bytes of the file open on fd, at most cbMax + 1 of them, however
// its size changes while it is read.
int ReadBounded(int fd, uint64_t cbMax, std::string* ps) {
  char rgb[65536];
  while (ps->size() <= cbMax) {
    const ssize_t n = read(fd, rgb, sizeof rgb);
    if (n < 0 && errno == EINTR) continue;
    if (n < 0) return errno;
    if (n == 0) break;
    ps->append(rgb, static_cast<size_t>(n));
  }
  return 0;
}
}  // namespace

std::string ReadOldManifest(const FolderHandle& folder, const std::string& name, OLDMANIFEST* pold) {
  *pold = OLDMANIFEST{};
  const int fd = openat(folder.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) {
    pold->fThere = errno != ENOENT;
    return "";  // no file, or one never read (a link, which is no manifest of ours)
  }
  pold->fThere = true;
  struct stat st;
  std::string strText;
  int iErr = fstat(fd, &st) != 0 ? errno : 0;
  const bool fRegular = iErr == 0 && S_ISREG(st.st_mode);
  if (fRegular && static_cast<uint64_t>(st.st_size) <= CB_OLD_MANIFEST_MAX)
    iErr = ReadBounded(fd, CB_OLD_MANIFEST_MAX, &strText);
  close(fd);
  if (iErr != 0) return std::string("cannot read it: ") + std::strerror(iErr);
  if (!fRegular) return "";
  if (static_cast<uint64_t>(st.st_size) > CB_OLD_MANIFEST_MAX || strText.size() > CB_OLD_MANIFEST_MAX)
    return "it is larger than " + std::to_string(CB_OLD_MANIFEST_MAX >> 20) + " MiB, which no manifest is; not read";
  JsonReader jr(strText);
  std::string_view svRaw = "false", svSelection = "null";
  pold->fManifest = jr.Object([&](const std::string& strKey) {
    if (strKey == "entries" || strKey == "salvaged_chunks")
      return jr.Array([&] { return ReadOutputs(&jr, &pold->setOutputs); });
    if (strKey == "size") return jr.Null() || jr.Uint(&pold->cbMovie);
    if (strKey == "sha256") return jr.String(&pold->strSha256);
    if (strKey == "raw") return jr.Raw(&svRaw);
    if (strKey == "selection") return jr.Raw(&svSelection);
    return jr.Skip();
  });
  if (!pold->fManifest) {
    pold->setOutputs.clear();
    pold->strSha256.clear();
    return "";
  }
  pold->strChoices = std::string(svRaw) + "|" + std::string(svSelection);
  return "";
}
