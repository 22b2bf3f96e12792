// The collection page: the summary's figures, then a table of the files in
// the run's order, sortable by each column, with a filter box and an "only
// problems" switch that the site's script brings; without it the table is
// all there.
#include "dump/extract/htmlsite.h"

#include "dump/extract/htmlpage.h"
#include "dump/extract/htmlpreview.h"
#include "dump/extract/htmltext.h"
#include "dump/item/item.h"

namespace {

// The four identifier characters are passed with an explicit length and come back already escaped,
// so callers put the result straight into markup. Escaping it again would show a "&" in an
// identifier as "&amp;amp;".
std::string KindText(DWORD ckid) {
  char szId[5];
  CkidToText(ckid, szId);
  std::string s;
  HtmlAppendCp1252(&s, std::string_view(szId, 4));
  return s;
}

// Appends two tables, the run's totals and the entry counts by identifier. Skipped files have no
// figure here, just as they get no row in the files table.
void AppendSummary(std::string* ps, const DUMPSUMMARY& sum) {
  *ps +=
      "<h2>Summary</h2>\n<table id=\"summary\"><thead><tr><th scope=\"col\">Files</th><th scope=\"col\" "
      "class=\"n\">Count</th></tr></thead><tbody>\n";
  // These labels go unescaped into both an attribute and a cell, so a new one must hold no markup
  // characters.
  const std::pair<const char*, uint64_t> rgRows[] = {
      {"loaded", sum.rgcFiles[FILE_LOADED]},
      {"corrupt", sum.rgcFiles[FILE_CORRUPT]},
      {"cannot open", sum.rgcFiles[FILE_CANNOT_OPEN]},
      {"not movies", sum.cNotMovies},
      {"bytes read", sum.cbLoaded},
  };
  for (const auto& [psz, c] : rgRows)
    *ps += "<tr data-figure=\"" + std::string(psz) + "\"><th scope=\"row\">" + psz + "</th><td class=\"n\">" +
           std::to_string(c) + "</td></tr>\n";
  *ps +=
      "</tbody></table>\n<h3>Entries by identifier</h3>\n<table id=\"kinds\"><thead><tr><th "
      "scope=\"col\">Identifier</th><th scope=\"col\" class=\"n\">Entries</th></tr></thead><tbody>\n";
  for (const auto& [ckid, c] : sum.rgChunks)
    *ps += "<tr><th scope=\"row\"><code>" + KindText(ckid) + "</code></th><td class=\"n\">" + std::to_string(c) +
           "</td></tr>\n";
  *ps += "</tbody></table>\n";
}

// Appends one table row. Its eight cells must stay in the order of the headings in
// WriteCollectionPage, and a cell with nothing to show is still written, since leaving it out
// would shift the later ones under wrong headings.
void AppendRow(std::string* ps, const DUMPITEM& item, const FILERESULT& res, const MOVIEROW& row) {
  // A file that loaded still counts as a problem when chunks were written raw: with cRaw 2 the row
  // gets data-problem "1" and its status ends in ", 2 written raw".
  const bool fProblem = res.status != FILE_LOADED || row.cRaw > 0;
  *ps += std::string("<tr data-problem=\"") + (fProblem ? "1" : "0") + "\"><th scope=\"row\">";
  // Folder link and page name are joined with nothing between, so strFolderUrl has to bring its
  // own closing slash and be fit for an attribute as it is.
  if (row.fPage) *ps += "<a href=\"" + row.strFolderUrl + SZ_PAGE + "\">";
  HtmlAppendUtf8(ps, item.strPath);
  if (row.fPage) *ps += "</a>";
  *ps += "</th><td";
  if (fProblem) *ps += " class=\"bad\"";
  *ps += ">";
  *ps += StatusText(res.status);
  if (row.cRaw) *ps += ", " + std::to_string(row.cRaw) + " written raw";
  *ps += "</td><td>";
  // The reason is read as Windows-1252, unlike the path, which is UTF-8. Swapping the two calls
  // would turn an "é" in a path into "Ã©".
  if (!res.strReason.empty()) HtmlAppendCp1252(ps, res.strReason);
  *ps += "</td><td class=\"n\">" + std::to_string(res.cbFile) + "</td>";
  // One pass gives both cells: kinds counted 3 and 2 make a total of 5 and a list of two items
  // parted by a comma.
  uint64_t cEntries = 0;
  std::string strKinds;
  for (const auto& [ckid, c] : row.mapKinds) {
    cEntries += c;
    if (!strKinds.empty()) strKinds += ", ";
    strKinds += "<code>" + KindText(ckid) + "</code>&nbsp;" + std::to_string(c);
  }
  *ps += "<td class=\"n\">" + std::to_string(cEntries) + "</td><td>" + strKinds + "</td>";
  // The sort value is the stage's area, so 640 x 480 gives 307200. Widening to 64 bits comes
  // before the multiplication, as a product such as 70000 x 70000 does not fit in 32 bits. A file
  // without a stage gets 0.
  if (row.fStage) {
    *ps += "<td data-sort=\"" + std::to_string(int64_t{row.cxStage} * row.cyStage) + "\">" +
           std::to_string(row.cxStage) + " x " + std::to_string(row.cyStage) + "</td>";
  } else {
    *ps += "<td data-sort=\"0\"></td>";
  }
  *ps += "<td>";
  if (!row.strThumbUrl.empty()) {
    *ps += "<img class=\"thumb\" src=\"" + row.strThumbUrl + "\" width=\"" + std::to_string(row.cxThumb) +
           "\" height=\"" + std::to_string(row.cyThumb) + "\" loading=\"lazy\" alt=\"First bitmap of ";
    // The path stands inside the alt attribute here, which works because the escape covers quotes
    // too.
    HtmlAppendUtf8(ps, item.strPath);
    *ps += ", " + std::to_string(row.cxThumb) + " x " + std::to_string(row.cyThumb) + " pixels\">";
  }
  *ps += "</td></tr>\n";
}

}  // namespace

// The three vectors run parallel: index i is the same file in each, so rgResults and rgRows must
// be at least as long as rgItems.
std::string WriteCollectionPage(const FolderHandle& root, bool fOverwrite, const std::vector<DUMPITEM>& rgItems,
                                const std::vector<FILERESULT>& rgResults, const std::vector<MOVIEROW>& rgRows,
                                const DUMPSUMMARY& sum) {
  // Stylesheet and script go first, and the first failure ends the call, so the page is not
  // written when a file it relies on could not be.
  for (const auto& [pszName, pszBytes] : {std::pair{SZ_SITE_CSS, szSiteCss}, std::pair{SZ_SITE_JS, szSiteJs}})
    if (std::string strWhy = WriteSiteFile(root, pszName, pszBytes, fOverwrite); !strWhy.empty()) return strWhy;
  std::string s;
  HtmlPageStart(&s, "Zorvi: the movies", "", true);
  s += "<header><h1>The movies</h1></header>\n<main>\n";
  AppendSummary(&s, sum);
  s += "<h2>Files</h2>\n<div class=\"controls\" id=\"controls\" hidden><label>Filter <input type=\"search\" "
       "id=\"filter\"></label>"
       "<label><input type=\"checkbox\" id=\"problems\"> Only problems</label></div>\n";
  s += "<table id=\"movies\"><thead><tr><th scope=\"col\"><button type=\"button\">Movie</button></th>"
       "<th scope=\"col\"><button type=\"button\">Status</button></th><th scope=\"col\"><button "
       "type=\"button\">Reason</button></th>"
       "<th scope=\"col\" class=\"n\"><button type=\"button\">Size</button></th>"
       "<th scope=\"col\" class=\"n\"><button type=\"button\">Entries</button></th><th scope=\"col\">By kind</th>"
       "<th scope=\"col\" class=\"n\"><button type=\"button\">Stage</button></th><th scope=\"col\">First "
       "bitmap</th></tr></thead><tbody>\n";
  for (size_t i = 0; i < rgItems.size(); ++i) {
    // Skipping leaves i in step with all three vectors.
    if (rgResults[i].status == FILE_SKIPPED) continue;
    AppendRow(&s, rgItems[i], rgResults[i], rgRows[i]);
  }
  s += "</tbody></table>\n";
  HtmlPageEnd(&s);
  return WriteSiteFile(root, SZ_PAGE, s, fOverwrite);
}
