// The extraction of each movie: its folder, made below the folder of the
// extraction by handle; its chunks converted and written, by its worker and
// the spare ones, each file whole under a temporary name and then renamed;
// last the manifest, so that a movie whose folder holds manifest.json was
// extracted whole. The first chunk that cannot be written stops the movie.
#include "extract.h"

#include <fcntl.h>
#include <sys/stat.h>

#include <algorithm>
#include <cstring>
#include <mutex>
#include <set>
#include <utility>

#include "../platform/text.h"
#include "formats.h"
#include "htmlmovie.h"
#include "htmlsite.h"
#include "manifest.h"
#include "names.h"
#include "safefs.h"
#include "scan.h"
#include "sha256.h"
#include "share.h"
#include "slices.h"
#include "writer.h"

namespace {
constexpr size_t CB_WRITE_PIECE = 1024 * 1024;  // hashed and written in turn, while it is in the cache
constexpr size_t C_CHUNKS_A_BATCH = 64;
// The files of one movie all go into one folder, whose changes the kernel
// makes one at a time: beyond a few writers they only wait for each other.
constexpr size_t C_WRITERS_A_MOVIE = 4;
constexpr char SZ_MANIFEST[] = "manifest.json";

using MOVIEID = std::pair<dev_t, ino_t>;

// The folders a movie's folder stands in, below the folder of the
// extraction, and its own name: for a movie found in a walk, the path below
// the folder walked; for a file named, its name alone.
std::vector<std::string> MovieFolderPath(const DUMPITEM& item) {
  std::string_view sv = item.strPath;
  if (item.cchRoot > 0 && item.cchRoot < sv.size()) {
    sv.remove_prefix(item.cchRoot);
  } else {
    while (sv.size() > 1 && sv.back() == '/') sv.remove_suffix(1);
    if (const size_t at = sv.rfind('/'); at != std::string_view::npos) sv.remove_prefix(at + 1);
  }
  std::vector<std::string> rg;
  for (size_t i = 0; i < sv.size();) {
    const size_t j = std::min(sv.find('/', i), sv.size());
    if (j > i) rg.emplace_back(sv.substr(i, j - i));
    i = j + 1;
  }
  return rg;
}

// The first failure of a movie's chunks by their order, whichever worker
// met it first.
struct FIRSTFAILURE {
  std::mutex mtx;
  size_t iChunk = SIZE_MAX;
  std::string strMessage;
  void Note(size_t i, std::string str) {
    std::lock_guard<std::mutex> lock(mtx);
    if (i >= iChunk) return;
    iChunk = i;
    strMessage = std::move(str);
  }
};
}  // namespace

struct Extractor::STATE {
  EXTRACTOPTIONS opt;
  const std::vector<DUMPITEM>& rgItems;
  FolderHandle root;
  std::unique_ptr<ReportWriter> pjson = MakeJsonWriter();
  std::set<MOVIEID> setMovies;       // with fOverwrite: the movies of the run, which no file replaces
  std::vector<std::string> rgErrors;  // by item; each item's worker writes its own
  std::vector<MOVIEROW> rgRows;       // with fHtml, by item, likewise

  // A failure to write, or "" for none.
  std::string Why(int iErr) const {
    if (iErr == 0) return "";
    if (iErr == EEXIST && !opt.fOverwrite) return std::string(std::strerror(EEXIST)) + " (--overwrite replaces it)";
    return std::strerror(iErr);
  }

  STATE(const EXTRACTOPTIONS& o, const std::vector<DUMPITEM>& rg) : opt(o), rgItems(rg), rgErrors(rg.size()), rgRows(o.fHtml ? rg.size() : 0) {}

  // With fOverwrite, why the file name in folder cannot be replaced, or "".
  // (Without, the rename into place refuses any file of that name.)
  std::string Refusal(const FolderHandle& folder, const std::string& name) const {
    struct stat st;
    if (!opt.fOverwrite || fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
    if (S_ISREG(st.st_mode) && setMovies.count({st.st_dev, st.st_ino}))
      return "it is a movie of this run, which is never replaced";
    return "";
  }

  // Writes the pieces as the file name in folder, *psha256 their digest;
  // gives why it could not, or "".
  std::string WriteFile(const FolderHandle& folder, const std::string& name,
                        const std::vector<std::span<const uint8_t>>& rgSpans, std::string* psha256) const {
    if (std::string strWhy = Refusal(folder, name); !strWhy.empty()) return strWhy;
    NewFile file;
    int iErr = file.Create(folder, name);
    Sha256 sha;
    for (std::span<const uint8_t> s : rgSpans) {
      for (size_t i = 0; iErr == 0 && i < s.size(); i += CB_WRITE_PIECE) {
        const std::span<const uint8_t> piece = s.subspan(i, std::min(CB_WRITE_PIECE, s.size() - i));
        sha.Update(piece);
        iErr = file.Write(piece);
      }
    }
    if (iErr == 0) iErr = file.Commit(opt.fOverwrite);
    if (iErr == 0) *psha256 = sha.HexDigest();
    return Why(iErr);
  }

  // Opens the movie's folder; gives why it could not, or "". *pstrShown is
  // its path, for messages.
  std::string OpenMovieFolder(const DUMPITEM& item, FolderHandle* pfolder, std::string* pstrShown) const {
    *pstrShown = opt.strDir;
    const std::vector<std::string> rgNames = MovieFolderPath(item);
    if (rgNames.empty()) return "its name gives no folder name";
    const FolderHandle* pparent = &root;
    FolderHandle folder;
    for (const std::string& name : rgNames) {
      if (pstrShown->empty() || pstrShown->back() != '/') *pstrShown += '/';
      *pstrShown += name;
      if (!IsFolderName(name)) return "cannot make folder " + VisibleDiskName(*pstrShown) + ": no folder name";
      if (const int iErr = OpenSubfolder(*pparent, name, pfolder))
        return "cannot make folder " + VisibleDiskName(*pstrShown) + ": " + std::strerror(iErr);
      folder = std::move(*pfolder);
      pparent = &folder;
    }
    *pfolder = std::move(folder);
    return "";
  }

  // Writes manifest.json; gives why it could not, or "".
  std::string WriteManifest(WorkPool& pool, const DUMPITEM& item, HPBYTE hpFile, const FILERESULT& res,
                            const FolderHandle& folder, const MANIFEST& manifest) const {
    if (std::string strWhy = Refusal(folder, SZ_MANIFEST); !strWhy.empty()) return strWhy;
    const std::unique_ptr<ReportWriter> pwriter = MakeManifestWriter(*pjson, manifest);
    NewFile file;
    int iErr = file.Create(folder, SZ_MANIFEST);
    std::string str;
    // The manifest's output goes to its file in order, one thread at a time.
    const auto flush = [&](std::string* ps) {
      if (iErr == 0) iErr = file.Write(std::span(reinterpret_cast<const uint8_t*>(ps->data()), ps->size()));
      ps->clear();
    };
    const DWORD cEntries = res.status == FILE_LOADED ? CountEntries(hpFile) : 0;
    const FILEREPORT report{item.strPath, res.status, cEntries, &res};
    pwriter->FileStart(&str, report);
    ReportEntries(pool, *pwriter, hpFile, report, nullptr, cEntries, &str, flush);
    pwriter->FileEnd(&str, report);
    flush(&str);
    if (iErr == 0) iErr = file.Commit(opt.fOverwrite);
    return Why(iErr);
  }
};

Extractor::Extractor(const EXTRACTOPTIONS& opt, const std::vector<DUMPITEM>& rgItems)
    : m_pState(std::make_unique<STATE>(opt, rgItems)) {}

Extractor::~Extractor() = default;

bool Extractor::Open(std::string* pstrError) {
  STATE& st = *m_pState;
  if (const int iErr = OpenUserFolder(st.opt.strDir, &st.root)) {
    *pstrError = "zorvi-dump: cannot open folder " + VisibleDiskName(st.opt.strDir) + ": " + std::strerror(iErr) + "\n";
    return false;
  }
  if (st.opt.fOverwrite) {
    for (const DUMPITEM& item : st.rgItems) {
      struct stat s;
      if (stat(item.strPath.c_str(), &s) == 0) st.setMovies.insert({s.st_dev, s.st_ino});
    }
  }
  return true;
}

void Extractor::Extract(WorkPool& pool, size_t iItem, HPBYTE hpFile, const FILERESULT& res) {
  const FILESTATUS status = res.status;
  STATE& st = *m_pState;
  if (status != FILE_LOADED && !(status == FILE_CORRUPT && st.opt.fSalvage)) return;
  const DUMPITEM& item = st.rgItems[iItem];
  const std::string strFail = "zorvi-dump: cannot extract " + VisibleDiskName(item.strPath) + ": ";
  FolderHandle folder;
  std::string strFolder;
  if (std::string strWhy = st.OpenMovieFolder(item, &folder, &strFolder); !strWhy.empty()) {
    st.rgErrors[iItem] = strFail + strWhy + "\n";
    return;
  }

  const CHUNKLIST list = status == FILE_LOADED ? ListedChunks(hpFile) : SalvagedChunks(hpFile);
  MANIFEST manifest{&list, std::vector<CHUNKOUT>(list.rgChunks.size()), status != FILE_LOADED};
  const int cDigits = IndexDigits(std::max(list.rgChunks.size(), list.rgEntryChunk.size()));
  FIRSTFAILURE failure;
  ShareOut(pool, list.rgChunks.size(), C_CHUNKS_A_BATCH, C_WRITERS_A_MOVIE - 1, [&](size_t i) {
    const CHUNKREF& ref = list.rgChunks[i];
    convert::Conversion conv = convert::ConvertChunk(hpFile, ref.dwPosition, ref.ckid, list.ctx, st.opt.fRaw);
    CHUNKOUT& out = manifest.rgOut[i];
    out.strFile = ChunkFileName(ref.ndx, cDigits, ref.ckid, hpFile + ref.dwPosition, conv.ext);
    out.strFormat = std::move(conv.format);
    out.cb = conv.bytes.Size();
    out.strRawReason = std::move(conv.rawReason);
    out.rgNotes = std::move(conv.notes);
    const std::string strWhy = st.WriteFile(folder, out.strFile, conv.bytes.Spans(), &out.strSha256);
    if (strWhy.empty()) return true;
    failure.Note(i, "cannot write " + VisibleDiskName(strFolder + "/" + out.strFile) + ": " + strWhy);
    return false;
  });
  if (failure.iChunk != SIZE_MAX) {
    st.rgErrors[iItem] = strFail + failure.strMessage + "\n";
    return;
  }
  if (std::string strWhy = st.WriteManifest(pool, item, hpFile, res, folder, manifest); !strWhy.empty())
    st.rgErrors[iItem] = strFail + "cannot write " + VisibleDiskName(strFolder + "/" + SZ_MANIFEST) + ": " + strWhy + "\n";
  // The pages come after the manifest, from the files it lists.
  if (st.opt.fHtml && st.rgErrors[iItem].empty()) {
    const std::vector<std::string> rgFolder = MovieFolderPath(item);
    const MOVIEPAGE page{&item, &rgFolder, hpFile, &res, &manifest, &folder, st.opt.fOverwrite};
    if (std::string strWhy = WriteMoviePages(pool, page, &st.rgRows[iItem]); !strWhy.empty())
      st.rgErrors[iItem] = strFail + VisibleDiskName(strFolder + "/") + ": " + strWhy + "\n";
  }
}

std::string Extractor::WriteSite(const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum) {
  const STATE& st = *m_pState;
  const std::string strWhy = WriteCollectionPage(st.root, st.opt.fOverwrite, st.rgItems, rgResults, st.rgRows, sum);
  return strWhy.empty() ? "" : "zorvi-dump: cannot write the pages in " + VisibleDiskName(st.opt.strDir) + ": " + strWhy + "\n";
}

std::string Extractor::Errors() const {
  std::string str;
  for (const std::string& s : m_pState->rgErrors) str += s;
  return str;
}
