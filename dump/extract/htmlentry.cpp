// An entry as a section of the page: its index, identifier, kind, length,
// position and file, its seven report lines, its problems and typed fields,
// and what its chunk shows (htmlcontent.cpp).
#include "dump/extract/htmlentry.h"

#include "dump/extract/htmltext.h"

namespace {

void AppendLink(std::string* ps, const std::string& strFile) {
  *ps += "<a href=\"";
  HtmlAppendUrlSegment(ps, strFile);
  *ps += "\">";
  HtmlAppendUtf8(ps, strFile);
  *ps += "</a>";
}

// A field's value as text.
void AppendFieldValue(std::string* ps, const FIELDSINK& sink, const FIELD& f) {
  switch (f.ft) {
    case FT_INT: *ps += std::to_string(f.l); break;
    // The field holds its number in a signed member, so the cast brings back the unsigned value: a
    // stored -1 prints as 18446744073709551615.
    case FT_UINT: *ps += std::to_string(static_cast<uint64_t>(f.l)); break;
    case FT_BOOL: *ps += f.l ? "true" : "false"; break;
    case FT_REAL: {
      char sz[40];
      // Seventeen significant digits are enough to read the same double back. The longest such
      // text, as in -1.7976931348623157e+308, has 24 characters and fits the buffer.
      std::snprintf(sz, sizeof sz, "%.17g", f.d);
      *ps += sz;
      break;
    }
    case FT_TEXT:
      *ps += "<q>";
      // The field carries only an offset and a length into the sink's shared bytes. An offset past
      // their end would make substr throw.
      HtmlAppendCp1252(ps, std::string_view(sink.strBytes).substr(f.ib, f.cb));
      *ps += "</q>";
      break;
    default: break;
  }
}

// The typed fields as nested lists: objects as definition lists, arrays as
// ordered ones.
void AppendFields(std::string* ps, const FIELDSINK& sink) {
  // A stack with one flag for each open list, true for an array. The bottom false is the outer
  // definition list and is never popped, so back() is valid throughout; inside an object in an
  // array the stack is false, true, false.
  std::vector<bool> rgfArray = {false};
  *ps += "<dl class=\"fields\">";
  for (const FIELD& f : sink.rgField) {
    // Entry shows the problems in a list of their own.
    if (f.ft == FT_PROBLEM) continue;
    if (f.ft == FT_END) {
      // An end with only the outer list open is ignored, which keeps the bottom flag in place.
      if (rgfArray.size() > 1) {
        *ps += rgfArray.back() ? "</ol>" : "</dl>";
        // The popped flag chose the list's closing tag; the one now on top is the parent's and
        // chooses the closing tag of the item that held the list.
        rgfArray.pop_back();
        *ps += rgfArray.back() ? "</li>" : "</dd>";
      }
      continue;
    }
    if (rgfArray.back()) {
      *ps += "<li>";
    } else {
      *ps += "<dt>";
      *ps += f.pszName ? f.pszName : "";
      *ps += "</dt><dd>";
    }
    // The item just opened stays open around the nested list until the matching FT_END closes
    // both.
    if (f.ft == FT_OBJECT || f.ft == FT_ARRAY) {
      rgfArray.push_back(f.ft == FT_ARRAY);
      *ps += f.ft == FT_ARRAY ? "<ol class=\"fields\" start=\"0\">" : "<dl class=\"fields\">";
      continue;
    }
    AppendFieldValue(ps, sink, f);
    *ps += rgfArray.back() ? "</li>" : "</dd>";
  }
  while (rgfArray.size() > 1) {
    *ps += rgfArray.back() ? "</ol></li>" : "</dl></dd>";
    rgfArray.pop_back();
  }
  *ps += "</dl>";
}

class HtmlEntryWriter final : public ReportWriter {
 public:
  explicit HtmlEntryWriter(const PAGECONTEXT& ctx) : m_ctx(ctx) {}
  void FileStart(std::string*, const FILEREPORT&) const override {}
  void FileEnd(std::string*, const FILEREPORT&) const override {}
  void Summary(std::string*, const DUMPSUMMARY&) const override {}
  std::string_view EntrySeparator() const override { return "\n"; }
  bool ShowsFields() const override { return true; }

  void Entry(std::string* ps, const ENTRYREPORT& e) const override {
    const std::string strNdx = std::to_string(e.ndx);
    *ps += "<section class=\"chunk\" id=\"e" + strNdx + "\" aria-labelledby=\"h" + strNdx + "\">\n<h3 id=\"h" + strNdx +
           "\">" + strNdx + " <code>";
    HtmlAppendCp1252(ps, e.id);
    *ps += "</code> <span class=\"kind\">";
    *ps += ReportKind(e.ckid);
    *ps += "</span></h3>\n<dl class=\"facts\"><dt>Length</dt><dd>" + std::to_string(e.cbLength) +
           "</dd><dt>Position</dt><dd>" + std::to_string(e.dwPosition) + "</dd>";
    const std::vector<uint32_t>& rgEntryChunk = m_ctx.pmanifest->plist->rgEntryChunk;
    // rgEntryChunk maps an entry's index to its chunk's index in the manifest. An entry beyond it
    // has no file link and no content, only its report.
    const bool fChunk = e.ndx < rgEntryChunk.size();
    if (fChunk) {
      *ps += "<dt>File</dt><dd>";
      AppendLink(ps, m_ctx.pmanifest->rgOut[rgEntryChunk[e.ndx]].strFile);
      *ps += "</dd>";
    }
    *ps += "</dl>\n<pre class=\"lines\">";
    for (size_t i = 0; i < e.rgLines.size(); ++i) {
      HtmlAppendCp1252(ps, e.rgLines[i]);
      *ps += '\n';
    }
    *ps += "</pre>\n";
    if (e.psink) {
      bool fProblems = false;
      for (const FIELD& f : e.psink->rgField) {
        if (f.ft != FT_PROBLEM) continue;
        *ps += fProblems ? "<li>" : "<ul class=\"problems\" aria-label=\"Problems\"><li>";
        fProblems = true;
        HtmlAppendCp1252(ps, std::string_view(e.psink->strBytes).substr(f.ib, f.cb));
        *ps += "</li>";
      }
      if (fProblems) *ps += "</ul>\n";
      *ps += "<details><summary>Typed fields</summary>";
      AppendFields(ps, *e.psink);
      *ps += "</details>\n";
    }
    if (fChunk) HtmlAppendChunkContent(ps, m_ctx, rgEntryChunk[e.ndx]);
    *ps += "</section>";
  }

 private:
  // Held by reference: the context must outlive the writer.
  const PAGECONTEXT& m_ctx;
};

}  // namespace

std::unique_ptr<ReportWriter> MakeHtmlEntryWriter(const PAGECONTEXT& ctx) {
  return std::make_unique<HtmlEntryWriter>(ctx);
}
