// The extraction of each movie: its folder, decided for every item before
// the work and made below the folder of the extraction by handle; its
// chunks converted and written, by its worker and the spare ones, each file
// whole under a temporary name and then renamed; then what else the folder
// holds cleared out or named; last the manifest, so that a movie whose
// folder holds manifest.json was extracted whole. The first chunk that
// cannot be written stops the movie. A folder whose manifest names the
// same movie, by size and SHA-256, and the same choices is passed over;
// one without a manifest is completed, its files of the names this
// extraction gives replaced.
#include "dump/extract/extract.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <ctime>
#include <map>
#include <mutex>
#include <set>
#include <utility>

#include "dump/digest/sha256.h"
#include "dump/entries/selection.h"
#include "dump/entries/slices.h"
#include "dump/extract/htmlmovie.h"
#include "dump/extract/htmlsite.h"
#include "dump/extract/leftovers.h"
#include "dump/extract/manifest.h"
#include "dump/extract/names.h"
#include "dump/extract/oldmanifest.h"
#include "dump/extract/provenance.h"
#include "dump/extract/safefs.h"
#include "dump/formats/formats.h"
#include "dump/formats/writer.h"
#include "dump/item/item.h"
#include "dump/parallel/share.h"
#include "platform/kernel/text.h"

namespace {
constexpr size_t C_CHUNKS_A_BATCH = 64;
// The files of one movie all go into one folder, whose changes the kernel
// makes one at a time: beyond a few writers they only wait for each other.
constexpr size_t C_WRITERS_A_MOVIE = 4;
constexpr char SZ_MANIFEST[] = "manifest.json";

using MOVIEID = std::pair<dev_t, ino_t>;

// Why the folder name in parent could not be made or opened: what stands
// at its name when that is no folder, or the error iErr.
std::string FolderFailure(const FolderHandle& parent, const std::string& name, int iErr) {
  struct stat st;
  if (fstatat(parent.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) == 0) {
    if (S_ISLNK(st.st_mode)) return "it is a symbolic link, which is never followed";
    if (!S_ISDIR(st.st_mode)) return "it is a file, not a folder";
  }
  return std::strerror(iErr);
}

// True when the file name in folder is a movie by its first bytes, as the
// walk tells one, or cannot be read to tell.
bool IsMovieFile(const FolderHandle& folder, const std::string& name) {
  const int fd = openat(folder.Fd(), name.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
  if (fd < 0) return true;
  BYTE rgb[CB_MOVIE_SNIFF];
  const ssize_t cb = pread(fd, rgb, sizeof rgb, 0);
  close(fd);
  return cb < 0 || IsMovieHeader(rgb, static_cast<size_t>(cb));
}

// With a selection, whether each chunk of *plist is chosen: listed by an
// entry chosen; of a salvaged movie (which *plist then keeps alone), found
// at a place and with an identifier chosen.
std::vector<char> ChosenChunks(HPBYTE hpFile, const EntrySelection* psel, CHUNKLIST* plist) {
  if (psel == nullptr) return std::vector<char>(plist->rgChunks.size(), 1);
  if (plist->rgEntryChunk.empty()) {
    std::erase_if(plist->rgChunks, [&](const CHUNKREF& ref) { return !psel->Selects(ref.ndx, ref.ckid); });
    return std::vector<char>(plist->rgChunks.size(), 1);
  }
  std::vector<char> rgChosen(plist->rgChunks.size());
  for (DWORD ndx = 0; ndx < plist->rgEntryChunk.size(); ++ndx)
    if (psel->Selects(ndx, tolowerCKID(EntryCkid(EntryAt(hpFile, ndx))))) rgChosen[plist->rgEntryChunk[ndx]] = 1;
  return rgChosen;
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
  size_t cWalkedFolders;
  FolderHandle root;
  std::string strChoices;  // ExtractionChoices of the run
  std::atomic<uint64_t> cWholeBefore{0};
  std::vector<std::string> rgLeads;  // by item: the name its folder is led by (MovieFolderLeads)
  // The files of the run's items, which no file replaces when they are
  // movies; true for a file found in a walk, which is one only when its
  // content says so.
  std::map<MOVIEID, bool> mapItems;
  // By item; each item's worker writes its own.
  std::vector<std::string> rgMessages;
  std::vector<char> rgFailed;
  std::vector<MOVIEROW> rgRows;  // with fHtml, by item, likewise

  // A failure to write, or "" for none.
  std::string Why(int iErr) const {
    if (iErr == 0) return "";
    if (iErr == EEXIST && !opt.fOverwrite) return std::string(std::strerror(EEXIST)) + " (--overwrite replaces it)";
    return std::strerror(iErr);
  }

  STATE(const EXTRACTOPTIONS& o, const std::vector<DUMPITEM>& rg, size_t cWalked)
      : opt(o),
        rgItems(rg),
        cWalkedFolders(cWalked),
        rgMessages(rg.size()),
        rgFailed(rg.size()),
        rgRows(o.fHtml ? rg.size() : 0) {}

  // Whether a file name in folder is replaced: with fOverwrite any, in a
  // folder being completed (fComplete) a regular file, one of the names of
  // the extraction's own; otherwise none, the rename into place refusing it.
  bool Replaces(const FolderHandle& folder, const std::string& name, bool fComplete) const {
    struct stat st;
    if (opt.fOverwrite) return true;
    return fComplete && (fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0 || S_ISREG(st.st_mode));
  }

  // When a file name in folder is replaced, why it cannot be, or "".
  std::string Refusal(const FolderHandle& folder, const std::string& name, bool fReplace) const {
    struct stat st;
    if (!fReplace || fstatat(folder.Fd(), name.c_str(), &st, AT_SYMLINK_NOFOLLOW) != 0) return "";
    if (!S_ISREG(st.st_mode)) return "";
    const auto it = mapItems.find({st.st_dev, st.st_ino});
    if (it != mapItems.end() && (!it->second || IsMovieFile(folder, name)))
      return "it is a movie of this run, which is never replaced";
    return "";
  }

  // Takes the leftovers out of the movie's folder, whose new files are
  // those of manifest (with fOverwrite, the files its previous manifest,
  // old, listed too); gives why it could not, or "", and adds a warning
  // for each file of another's left in it to *pstrMessages.
  std::string RemoveOthers(const FolderHandle& folder, const std::string& strFolder, const MANIFEST& manifest,
                           const OLDMANIFEST& old, std::string* pstrMessages) const {
    std::set<std::string> setKeep{SZ_MANIFEST};
    for (const CHUNKOUT& out : manifest.rgOut)
      if (!out.strFile.empty()) setKeep.insert(out.strFile);
    std::vector<std::string> rgLeft;
    std::string strFailed;
    const std::set<std::string> setNone;
    if (const int iErr =
            RemoveLeftovers(folder, setKeep, opt.fOverwrite ? old.setOutputs : setNone, &rgLeft, &strFailed)) {
      return strFailed.empty()
                 ? "cannot read folder " + VisibleDiskName(strFolder) + ": " + std::strerror(iErr)
                 : "cannot remove " + VisibleDiskName(strFolder + "/" + strFailed) + ": " + std::strerror(iErr);
    }
    for (const std::string& name : rgLeft)
      *pstrMessages += "zorvi-dump: warning: " + VisibleDiskName(strFolder + "/" + name) +
                       " is not in the movie's manifest; left as it is\n";
    return "";
  }

  // Writes the output as the file name in folder, a piece at a time, each
  // digested and written before the next is made; *pcb and *psha256 are its
  // size and digest. Gives why it could not, or "".
  std::string WriteFile(const FolderHandle& folder, const std::string& name, const convert::Output& output,
                        bool fComplete, uint64_t* pcb, std::string* psha256) const {
    const bool fReplace = Replaces(folder, name, fComplete);
    if (std::string strWhy = Refusal(folder, name, fReplace); !strWhy.empty()) return strWhy;
    NewFile file;
    int iErr = file.Create(folder, name);
    Sha256 sha;
    *pcb = 0;
    if (iErr == 0) {
      output.Write([&](std::span<const uint8_t> piece) {
        sha.Update(piece);
        *pcb += piece.size();
        iErr = file.Write(piece);
        return iErr == 0;
      });
    }
    if (iErr == 0) iErr = file.Commit(fReplace);
    if (iErr == 0) *psha256 = sha.HexDigest();
    return Why(iErr);
  }

  // Opens the movie's folder; gives why it could not, or "". *pstrShown is
  // its path, for messages.
  std::string OpenMovieFolder(size_t iItem, FolderHandle* pfolder, std::string* pstrShown) const {
    *pstrShown = opt.strDir;
    const std::vector<std::string> rgNames = MovieFolderPath(rgItems[iItem], rgLeads[iItem]);
    if (rgNames.empty()) return "its name gives no folder name";
    const FolderHandle* pparent = &root;
    FolderHandle folder;
    for (const std::string& name : rgNames) {
      if (pstrShown->empty() || pstrShown->back() != '/') *pstrShown += '/';
      *pstrShown += name;
      if (!IsFolderName(name)) return "cannot make folder " + VisibleDiskName(*pstrShown) + ": no folder name";
      if (const int iErr = OpenSubfolder(*pparent, name, pfolder))
        return "cannot make folder " + VisibleDiskName(*pstrShown) + ": " + FolderFailure(*pparent, name, iErr);
      folder = std::move(*pfolder);
      pparent = &folder;
    }
    *pfolder = std::move(folder);
    return "";
  }

  // What the folder's previous manifest, old, says of a movie of size cb
  // and digest strSha256, without fOverwrite: *pfWhole when the folder is
  // whole; otherwise why it is not to be written, or "" when it is.
  std::string Judge(const OLDMANIFEST& old, uint64_t cb, const std::string& strSha256, bool* pfWhole) const {
    *pfWhole = false;
    if (!old.fThere || opt.fOverwrite) return "";
    const bool fSameMovie = old.fManifest && old.cbMovie == cb && old.strSha256 == strSha256;
    *pfWhole = fSameMovie && old.strChoices == strChoices;
    if (*pfWhole) return "";
    return fSameMovie
               ? " holds its extraction made with other choices of --raw, --id or --index (--overwrite replaces it)"
               : " holds the extraction of another movie (--overwrite replaces it)";
  }

  // Writes manifest.json; gives why it could not, or "".
  std::string WriteManifest(WorkPool& pool, const DUMPITEM& item, HPBYTE hpFile, const FILERESULT& res,
                            const FolderHandle& folder, const MANIFEST& manifest) const {
    if (std::string strWhy = Refusal(folder, SZ_MANIFEST, opt.fOverwrite); !strWhy.empty()) return strWhy;
    const std::unique_ptr<ReportWriter> pwriter = MakeManifestWriter(manifest);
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
    ReportEntries(pool, *pwriter, hpFile, report, opt.psel, cEntries, &str, flush);
    pwriter->FileEnd(&str, report);
    flush(&str);
    if (iErr == 0) iErr = file.Commit(opt.fOverwrite);
    return Why(iErr);
  }
};

Extractor::Extractor(const EXTRACTOPTIONS& opt, const std::vector<DUMPITEM>& rgItems, size_t cWalkedFolders)
    : m_pState(std::make_unique<STATE>(opt, rgItems, cWalkedFolders)) {}

Extractor::~Extractor() = default;

bool Extractor::Open(std::string* pstrError) {
  STATE& st = *m_pState;
  if (const int iErr = OpenUserFolder(st.opt.strDir, &st.root)) {
    *pstrError = "zorvi-dump: cannot open folder " + VisibleDiskName(st.opt.strDir) + ": " + std::strerror(iErr) + "\n";
    return false;
  }
  st.rgLeads = MovieFolderLeads(st.rgItems, st.cWalkedFolders);
  st.strChoices = ExtractionChoices(st.opt.fRaw, st.opt.psel);
  for (const DUMPITEM& item : st.rgItems) {
    struct stat s;
    if (item.kind == ITEM_BAD_FOLDER) continue;
    if (item.kind == ITEM_STDIN ? fstat(STDIN_FILENO, &s) != 0 : stat(item.strPath.c_str(), &s) != 0) continue;
    // A file both named and found is reported whatever it holds.
    const auto [it, fNew] = st.mapItems.try_emplace({s.st_dev, s.st_ino}, item.kind == ITEM_FOUND);
    if (!fNew && item.kind != ITEM_FOUND) it->second = false;
  }
  StartCountingWholeMovies();
  return true;
}

void Extractor::Extract(WorkPool& pool, size_t iItem, HPBYTE hpFile, const FILERESULT& res) {
  const FILESTATUS status = res.status;
  STATE& st = *m_pState;
  if (status != FILE_LOADED && !(status == FILE_CORRUPT && st.opt.fSalvage)) return;
  const DUMPITEM& item = st.rgItems[iItem];
  const std::string strFail = "zorvi-dump: cannot extract " + VisibleDiskName(item.strPath) + ": ";
  std::string& strMessages = st.rgMessages[iItem];
  const auto fail = [&](const std::string& strWhy) {
    strMessages += strFail + strWhy + "\n";
    st.rgFailed[iItem] = true;
  };
  FolderHandle folder;
  std::string strFolder;
  if (std::string strWhy = st.OpenMovieFolder(iItem, &folder, &strFolder); !strWhy.empty()) return fail(strWhy);

  // The movie's size and digest, which name it in its manifest.
  FILERESULT resNamed = res;
  if (resNamed.strSha256.empty()) resNamed.strSha256 = Sha256Hex({HpSpan(hpFile, hpFile.cbImage)});
  OLDMANIFEST old;
  const std::string strManifestShown = strFolder + "/" + SZ_MANIFEST;
  if (std::string strWhy = ReadOldManifest(folder, SZ_MANIFEST, &old); !strWhy.empty())
    return fail("cannot read " + VisibleDiskName(strManifestShown) + ": " + strWhy);
  bool fWhole;
  if (std::string strWhy = st.Judge(old, res.cbFile, resNamed.strSha256, &fWhole); fWhole) {
    ++st.cWholeBefore;
    // Its files and manifest stay as they are; with --html its pages are
    // made from the movie, which names its files as the earlier run did.
    if (!st.opt.fHtml) return CountWholeMovie();
  } else if (!strWhy.empty()) {
    return fail(VisibleDiskName(strFolder) + strWhy);
  }
  const bool fComplete = !old.fThere;  // an interrupted extraction, or none yet

  CHUNKLIST list = status == FILE_LOADED ? ListedChunks(hpFile) : SalvagedChunks(hpFile);
  const std::vector<char> rgChosen = ChosenChunks(hpFile, st.opt.psel, &list);
  MANIFEST manifest{&list, std::vector<CHUNKOUT>(list.rgChunks.size()), status != FILE_LOADED};
  manifest.provenance = {st.opt.fRaw, st.opt.psel, &st.opt.rgRunOptions, std::time(nullptr)};
  const int cDigits = IndexDigits(std::max(list.rgChunks.size(), list.rgEntryChunk.size()));
  FIRSTFAILURE failure;
  ShareOut(&pool, list.rgChunks.size(), C_CHUNKS_A_BATCH, C_WRITERS_A_MOVIE - 1, [&](size_t i) {
    if (!rgChosen[i]) return true;
    const CHUNKREF& ref = list.rgChunks[i];
    convert::Conversion conv = convert::ConvertChunk(hpFile, ref.dwPosition, ref.ckid, list.ctx, st.opt.fRaw);
    CHUNKOUT& out = manifest.rgOut[i];
    out.strFile = ChunkFileName(ref.ndx, cDigits, ref.ckid, hpFile + ref.dwPosition, conv.ext);
    out.strFormat = std::move(conv.format);
    out.strRawReason = std::move(conv.rawReason);
    out.rgNotes = std::move(conv.notes);
    // The chunk's data, as far as the image holds it.
    out.offSource = std::min<uint64_t>(uint64_t{ref.dwPosition} + 8, hpFile.cbImage);
    out.cbSource = std::min<uint64_t>(ref.cbSize, hpFile.cbImage - out.offSource);
    if (fWhole) return true;
    const std::string strWhy = st.WriteFile(folder, out.strFile, conv.bytes, fComplete, &out.cb, &out.strSha256);
    if (strWhy.empty()) return true;
    failure.Note(i, "cannot write " + VisibleDiskName(strFolder + "/" + out.strFile) + ": " + strWhy);
    return false;
  });
  if (failure.iChunk != SIZE_MAX) return fail(failure.strMessage);
  if (std::string strWhy = fWhole ? "" : st.RemoveOthers(folder, strFolder, manifest, old, &strMessages);
      !strWhy.empty())
    return fail(strWhy);
  if (std::string strWhy = fWhole ? "" : st.WriteManifest(pool, item, hpFile, resNamed, folder, manifest);
      !strWhy.empty())
    return fail("cannot write " + VisibleDiskName(strManifestShown) + ": " + strWhy);
  // The pages come after the manifest, from the files it lists.
  if (st.opt.fHtml) {
    const std::vector<std::string> rgFolder = MovieFolderPath(item, st.rgLeads[iItem]);
    const MOVIEPAGE page{&item, &rgFolder, hpFile, &resNamed, &manifest, &folder, st.opt.fOverwrite};
    if (std::string strWhy = WriteMoviePages(pool, page, &st.rgRows[iItem]); !strWhy.empty())
      return fail(VisibleDiskName(strFolder + "/") + ": " + strWhy);
  }
  CountWholeMovie();
}

std::string Extractor::WriteSite(const std::vector<FILERESULT>& rgResults, const DUMPSUMMARY& sum) {
  const STATE& st = *m_pState;
  const std::string strWhy = WriteCollectionPage(st.root, st.opt.fOverwrite, st.rgItems, rgResults, st.rgRows, sum);
  return strWhy.empty()
             ? ""
             : "zorvi-dump: cannot write the pages in " + VisibleDiskName(st.opt.strDir) + ": " + strWhy + "\n";
}

std::string Extractor::Messages() const {
  std::string str;
  for (const std::string& s : m_pState->rgMessages) str += s;
  if (const uint64_t c = WholeBefore())
    str += "zorvi-dump: " + std::to_string(c) + (c == 1 ? " movie was" : " movies were") +
           " extracted whole before (the manifest names the same movie); passed over\n";
  return str;
}

uint64_t Extractor::WholeBefore() const { return m_pState->cWholeBefore.load(); }

bool Extractor::Failed() const {
  return std::any_of(m_pState->rgFailed.begin(), m_pState->rgFailed.end(), [](char f) { return f != 0; });
}
