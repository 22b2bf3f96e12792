// A movie's pages: the first holds the file, the stage and the first
// entries; the others the later entries, each page written whole by one of
// the movie's workers, its entries reported as the viewer reports them.
#include "dump/extract/htmlmovie.h"

#include <cinttypes>
#include <mutex>

#include "convert/parts.h"
#include "decode/decode.h"
#include "dump/digest/sha256.h"
#include "dump/entries/entries.h"
#include "dump/extract/htmlentry.h"
#include "dump/extract/htmlpage.h"
#include "dump/extract/htmltext.h"
#include "dump/item/item.h"
#include "dump/parallel/share.h"

namespace {

// The stage, from the typed fields of the configuration chunk's report.
struct STAGE {
  bool fFound = false;
  int64_t rgRect[4] = {};  // top, left, bottom, right
  int64_t lCastFirst = 0, lCastLast = 0, lFrameRate = 0, lBitDepth = 0;
};

// Used for its side effect alone: it appends nothing to the report's text and copies the fields it
// knows into the STAGE it was given.
class StageWriter final : public ReportWriter {
 public:
  explicit StageWriter(STAGE* pstage) : m_pstage(pstage) {}
  void FileStart(std::string*, const FILEREPORT&) const override {}
  void FileEnd(std::string*, const FILEREPORT&) const override {}
  void Summary(std::string*, const DUMPSUMMARY&) const override {}
  std::string_view EntrySeparator() const override { return ""; }
  bool ShowsFields() const override { return true; }
  void Entry(std::string*, const ENTRYREPORT& e) const override {
    if (!e.psink) return;
    // Set for an entry with typed fields even if none of the names below occur; the values then
    // stay 0.
    m_pstage->fFound = true;
    std::string_view svObject;
    int iMember = 0;
    // svObject is the name of the object last opened, and FT_END clears it without returning to an
    // outer one. The rectangle goes by position, its first four fields being top, left, bottom and
    // right, and iMember keeps the writes inside rgRect. In cast_range a field not named first is
    // taken as the last.
    for (const FIELD& f : e.psink->rgField) {
      // A string_view must not be made from a null pointer, so a field without a name gets an
      // empty one.
      const std::string_view svName = f.pszName ? f.pszName : "";
      if (f.ft == FT_OBJECT)
        svObject = svName, iMember = 0;
      else if (f.ft == FT_END)
        svObject = {};
      else if (svObject == "movie_rect" && iMember < 4)
        m_pstage->rgRect[iMember++] = f.l;
      else if (svObject == "cast_range")
        (svName == "first" ? m_pstage->lCastFirst : m_pstage->lCastLast) = f.l;
      else if (svName == "initial_frame_rate")
        m_pstage->lFrameRate = f.l;
      else if (svName == "bit_depth")
        m_pstage->lBitDepth = f.l;
    }
  }

 private:
  // Entry is const, so its results leave through this pointer; the STAGE must outlive the writer.
  STAGE* m_pstage;
};

// The relative way up from a folder cUp levels deep: 2 gives "../../", 0 gives "".
std::string Way(size_t cUp) {
  std::string s;
  for (size_t i = 0; i < cUp; ++i) s += "../";
  return s;
}

// File names count from 1 as the pager's text does, so page index 1 is entries-2.html.
std::string PageName(size_t iPage) { return iPage == 0 ? SZ_PAGE : "entries-" + std::to_string(iPage + 1) + ".html"; }

// Names and values go in as markup, unescaped, so that a value may hold tags such as the digest's
// code element. The caller must escape text that comes from outside.
void AppendFacts(std::string* ps, const std::vector<std::pair<std::string, std::string>>& rg) {
  *ps += "<dl class=\"facts\">";
  for (const auto& [strName, strValue] : rg) *ps += "<dt>" + strName + "</dt><dd>" + strValue + "</dd>";
  *ps += "</dl>\n";
}

std::string Escaped(std::string_view utf8) {
  std::string s;
  HtmlAppendUtf8(&s, utf8);
  return s;
}

// The stage drawn to scale, at most 480 pixels wide.
void AppendStage(std::string* ps, const STAGE& st) {
  *ps += "<h2>Stage</h2>\n";
  if (!st.fFound) {
    *ps += "<p>The movie has no configuration chunk.</p>\n";
    return;
  }
  // Taken in 64 bits and possibly zero or negative. Such a stage gets no drawing, but its facts
  // are still listed.
  const int64_t cx = st.rgRect[3] - st.rgRect[1], cy = st.rgRect[2] - st.rgRect[0];
  if (cx > 0 && cy > 0) {
    // Both sides shrink by one factor: 640 x 480 gets 0.75 and is drawn 480 x 360, while the
    // viewBox keeps 640 x 480. A stage up to 480 wide is drawn at its own size.
    const double dScale = cx > 480 ? 480.0 / double(cx) : 1.0;
    char sz[256];
    std::snprintf(sz, sizeof sz,
                  "<svg class=\"stage\" role=\"img\" aria-label=\"The stage, %" PRId64 " x %" PRId64
                  " pixels\" width=\"%.0f\" height=\"%.0f\" viewBox=\"0 0 %" PRId64 " %" PRId64 "\"></svg>\n",
                  cx, cy, double(cx) * dScale, double(cy) * dScale, cx, cy);
    *ps += sz;
  }
  AppendFacts(ps, {{"Size", std::to_string(cx) + " x " + std::to_string(cy) + " pixels"},
                   {"Rectangle", std::to_string(st.rgRect[0]) + ", " + std::to_string(st.rgRect[1]) + ", " +
                                     std::to_string(st.rgRect[2]) + ", " + std::to_string(st.rgRect[3])},
                   {"Frame rate", std::to_string(st.lFrameRate)},
                   {"Bit depth", std::to_string(st.lBitDepth)},
                   {"Cast range", std::to_string(st.lCastFirst) + " to " + std::to_string(st.lCastLast)}});
}

// Links to the first, the previous, the next and the last page.
void AppendPager(std::string* ps, size_t iPage, size_t cPages) {
  if (cPages < 2) return;
  *ps += "<nav class=\"pages\" aria-label=\"Pages of entries\">";
  const auto link = [&](size_t i, const char* pszText) {
    *ps += "<a href=\"" + PageName(i) + "\">" + pszText + "</a>";
  };
  // On the second page the first and the previous page are the same, and both links still appear.
  if (iPage > 0) link(0, "First page"), link(iPage - 1, "Previous page");
  *ps += "<span>Page " + std::to_string(iPage + 1) + " of " + std::to_string(cPages) + "</span>";
  if (iPage + 1 < cPages) link(iPage + 1, "Next page"), link(cPages - 1, "Last page");
  *ps += "</nav>\n";
}

// The file: its path, size, digest, status, a corrupt movie's reason, and
// what was salvaged.
void AppendFile(std::string* ps, const MOVIEPAGE& page) {
  const FILERESULT& res = *page.pres;
  *ps += "<h2>File</h2>\n";
  std::string strDigest = res.strSha256;
  // The digest is computed here only if the result does not already carry one.
  if (strDigest.empty()) strDigest = Sha256Hex({HpSpan(page.hpFile, static_cast<DWORD>(res.cbFile))});
  std::vector<std::pair<std::string, std::string>> rgFacts = {{"Path", Escaped(page.pitem->strPath)},
                                                              {"Size", std::to_string(res.cbFile) + " bytes"},
                                                              {"SHA-256", "<code>" + strDigest + "</code>"},
                                                              {"Status", StatusText(res.status)}};
  if (!res.strReason.empty()) {
    std::string strReason = "<span class=\"bad\">";
    HtmlAppendCp1252(&strReason, res.strReason);
    rgFacts.emplace_back("Reason", strReason + "</span>");
  }
  if (page.pmanifest->fSalvaged)
    rgFacts.emplace_back("Salvaged",
                         std::to_string(page.pmanifest->plist->rgChunks.size()) + " chunks found one after the other");
  AppendFacts(ps, rgFacts);
}

// A chunk a salvage found: its index, identifier, size and position, and
// what it shows.
void AppendSalvagedChunk(std::string* ps, const PAGECONTEXT& ctx, size_t i) {
  const CHUNKREF& ref = ctx.pmanifest->plist->rgChunks[i];
  char szId[5];
  CkidToText(ref.ckid, szId);
  *ps += "<section class=\"chunk\" id=\"c" + std::to_string(ref.ndx) + "\"><h3>" + std::to_string(ref.ndx) + " <code>";
  // The length is given outright, so a zero byte in the identifier does not cut the text short.
  HtmlAppendCp1252(ps, std::string_view(szId, 4));
  *ps += "</code></h3>\n";
  AppendFacts(ps, {{"Size", std::to_string(ref.cbSize)}, {"Position", std::to_string(ref.dwPosition)}});
  HtmlAppendChunkContent(ps, ctx, i);
  *ps += "</section>\n";
}

}  // namespace

// The previews come first, since the row's thumbnail and the pages refer to their names and sizes;
// the stage must be read before the first page is written. The row is added to, not reset, so the
// caller passes a fresh one. If the previews fail, it is returned untouched.
std::string WriteMoviePages(WorkPool& pool, const MOVIEPAGE& page, MOVIEROW* prow) {
  const MANIFEST& manifest = *page.pmanifest;
  const CHUNKLIST& list = *manifest.plist;
  const FILERESULT& res = *page.pres;
  std::vector<PREVIEW> rgPreviews;
  if (std::string strWhy = MakePreviews(pool, page.hpFile, manifest, *page.pfolder, page.fOverwrite, &rgPreviews);
      !strWhy.empty())
    return strWhy;

  // One step up for each folder name, so that links reach the stylesheet and the collection page
  // from the movie's folder.
  const std::string strRoot = Way(page.prgFolder->size());
  const std::string strName = page.prgFolder->empty() ? page.pitem->strPath : page.prgFolder->back();
  for (const std::string& s : *page.prgFolder) {
    HtmlAppendUrlSegment(&prow->strFolderUrl, s);
    prow->strFolderUrl += '/';
  }
  for (size_t i = 0; i < list.rgChunks.size(); ++i) {
    if (!manifest.rgOut[i].strRawReason.empty()) ++prow->cRaw;
    // The test on strThumbUrl stops at the first bitmap that has a preview; bitmaps that could not
    // be decoded are passed over.
    const bool fFirstBitmap = list.rgChunks[i].ckid == decode::CKID_BITMAP && prow->strThumbUrl.empty();
    if (fFirstBitmap && !rgPreviews[i].strImage.empty()) {
      prow->strThumbUrl = prow->strFolderUrl + rgPreviews[i].strUrl;
      prow->cxThumb = rgPreviews[i].cx, prow->cyThumb = rgPreviews[i].cy;
    }
  }

  // The table of contents is read only in a movie that loaded; with 0 entries the loop below and
  // the reporter have nothing to visit.
  const DWORD cEntries = res.status == FILE_LOADED ? CountEntries(page.hpFile) : 0;
  const FILEREPORT report{page.pitem->strPath, res.status, cEntries, &res};
  STAGE stage;
  for (DWORD ndx = 0; ndx < cEntries; ++ndx) {
    const DWORD ckid = tolowerCKID(EntryCkid(EntryAt(page.hpFile, ndx)));
    ++prow->mapKinds[ckid];
    // Only this one entry is reported, through StageWriter, which fills stage and leaves strNone
    // empty. The first configuration entry that has typed fields wins; later ones are only
    // counted.
    if (ckid == CKID_CONFIG && !stage.fFound) {
      const StageWriter writer(&stage);
      std::string strNone;
      EntryReporter(writer, page.hpFile, report).Report(ndx, ndx + 1, &strNone);
    }
  }
  prow->fStage = stage.fFound;
  prow->cxStage = static_cast<int32_t>(stage.rgRect[3] - stage.rgRect[1]);
  prow->cyStage = static_cast<int32_t>(stage.rgRect[2] - stage.rgRect[0]);

  const PAGECONTEXT ctx{page.hpFile, &manifest, &rgPreviews};
  const std::unique_ptr<ReportWriter> pwriter = MakeHtmlEntryWriter(ctx);
  // A salvaged movie's chunks are paged as the entries of one that loaded.
  const size_t cListed = manifest.fSalvaged ? list.rgChunks.size() : size_t{cEntries};
  // Rounded up: 2500 entries at 1000 a page give 3 pages. With none there is still one page, which
  // shows the file and the stage.
  const size_t cPages = std::max<size_t>(1, (cListed + C_ENTRIES_A_PAGE - 1) / C_ENTRIES_A_PAGE);
  std::mutex mtx;
  std::string strError;
  // Pages may be written at the same time, so each builds its own string. The stage, the context
  // and the writer are shared and only read here; strError is the one thing written in common,
  // under the mutex.
  ShareOut(&pool, cPages, 1, 3, [&](size_t iPage) {
    std::string s;
    HtmlPageStart(&s, "Zorvi: " + strName, strRoot, false);
    s += "<header><nav><a href=\"" + strRoot + SZ_PAGE + "\">All movies</a>";
    if (iPage > 0) s += " · <a href=\"" + std::string(SZ_PAGE) + "\">The movie</a>";
    s += "</nav>\n<h1>" + Escaped(strName) + "</h1></header>\n<main>\n";
    if (iPage == 0) {
      AppendFile(&s, page);
      AppendStage(&s, stage);
    }
    // Half-open range: of 2500 entries the third page has 2000 up to but not including 2500.
    const size_t iFirst = iPage * C_ENTRIES_A_PAGE, iEnd = std::min(cListed, iFirst + C_ENTRIES_A_PAGE);
    if (manifest.fSalvaged) {
      // The heading names the last index shown. With nothing listed iEnd is 0, and subtracting 1
      // would wrap to a huge number.
      s += "<h2>Salvaged chunks " + std::to_string(iFirst) + " to " + std::to_string(iEnd ? iEnd - 1 : 0) + " of " +
           std::to_string(cListed) + "</h2>\n";
      AppendPager(&s, iPage, cPages);
      for (size_t i = iFirst; i < iEnd; ++i) AppendSalvagedChunk(&s, ctx, i);
    } else {
      s += "<h2>Entries " + std::to_string(iFirst) + " to " + std::to_string(iEnd ? iEnd - 1 : 0) + " of " +
           std::to_string(cEntries) + "</h2>\n";
      AppendPager(&s, iPage, cPages);
      s += "<div id=\"entries\">\n";
      EntryReporter(*pwriter, page.hpFile, report).Report(static_cast<DWORD>(iFirst), static_cast<DWORD>(iEnd), &s);
      s += "\n</div>\n";
    }
    AppendPager(&s, iPage, cPages);
    HtmlPageEnd(&s);
    std::string strWhy = WriteSiteFile(*page.pfolder, PageName(iPage), s, page.fOverwrite);
    if (strWhy.empty()) return true;
    std::lock_guard<std::mutex> lock(mtx);
    // Keeps the first failure recorded, which need not be that of the lowest page; later ones are
    // dropped.
    if (strError.empty()) strError = std::move(strWhy);
    return false;
  });
  // True only if every page was written, not just the first.
  prow->fPage = strError.empty();
  return strError;
}
