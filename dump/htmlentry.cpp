// An entry as a section of the page. Texts are shown in full, decoded as
// the text converter decodes them; palettes as swatches, each colour drawn
// exactly and named on hover and focus; labels and script commands all of
// them; sounds as an audio control on the WAV file with its facts and
// waveform; bitmaps and pictures as their PNG previews at their size,
// linked to the PNG itself for a larger view.
#include "htmlentry.h"

#include <algorithm>
#include <cinttypes>

#include "../convert/parts.h"
#include "htmllists.h"
#include "htmltext.h"

namespace {

// Builds the HTML for one contents entry at a time, appended to the caller's string. Entry writes
// the heading, facts, report lines, problems and typed fields out of the ENTRYREPORT, then looks
// up the entry's chunk in the manifest and passes the chunk's index to HtmlAppendChunkContent,
// which adds the player, picture, swatches, table or text that the preview and the identifier call
// for. The manifest, previews and file image are reached through a PAGECONTEXT that the writer
// holds by reference, so the context must outlive it.
constexpr DWORD CKID_PALETTE = MAKECKID('c', 'l', 'u', 't');
constexpr DWORD CKID_STYLED_TEXT = MAKECKID('s', 't', 'x', 't');
constexpr DWORD CKID_STRING = MAKECKID('s', 't', 'r', ' ');
constexpr DWORD CKID_LABELS = MAKECKID('q', 'z', 'l', 'b');
constexpr DWORD CKID_COMMANDS = MAKECKID('q', 'z', 'a', 'c');
constexpr DWORD C_SWATCHES_MAX = 256;

void AppendLink(std::string* ps, const std::string& strFile) {
  *ps += "<a href=\"";
  HtmlAppendUrlSegment(ps, strFile);
  *ps += "\">";
  HtmlAppendUtf8(ps, strFile);
  *ps += "</a>";
}

// The same URL serves as link target and image source. It is written as it stands, unlike strAlt,
// so it must already be fit for an attribute. Width and height are given so that the browser can
// keep the room free before the lazily loaded image arrives.
void AppendImage(std::string* ps, const PREVIEW& pv, const char* pszClass, const std::string& strAlt) {
  *ps += "<a href=\"" + pv.strUrl + "\"><img class=\"";
  *ps += pszClass;
  *ps += "\" src=\"" + pv.strUrl;
  *ps += "\" width=\"" + std::to_string(pv.cx) + "\" height=\"" + std::to_string(pv.cy) + "\" alt=\"";
  HtmlAppendUtf8(ps, strAlt);
  *ps += "\" loading=\"lazy\" decoding=\"async\"></a>";
}

// The loop's end is exclusive, so the last frame shown is one less: dwLoopFirst 100 and dwLoopEnd
// 500 read "frames 100 to 499". The player and facts come out even when there is no waveform
// picture.
void AppendSound(std::string* ps, const CHUNKOUT& out, const PREVIEW& pv) {
  const decode::SOUNDFACTS& s = pv.sound;
  char szDuration[64];
  // A rate of 0 gives 0.000 instead of a division by zero; 22050 frames at 11025 Hz give 2.000.
  std::snprintf(szDuration, sizeof szDuration, "%.3f", s.dwRate ? double(s.cFrames) / s.dwRate : 0.0);
  *ps += "<audio controls preload=\"metadata\" src=\"";
  HtmlAppendUrlSegment(ps, out.strFile);
  *ps += "\" data-frames=\"" + std::to_string(s.cFrames) + "\" data-rate=\"" + std::to_string(s.dwRate) + "\"></audio>\n";
  *ps += "<dl class=\"facts\"><dt>Duration</dt><dd>" + std::string(szDuration) + " s</dd><dt>Rate</dt><dd>" +
         std::to_string(s.dwRate) + " Hz</dd><dt>Channels</dt><dd>" + std::to_string(s.cChannels) +
         "</dd><dt>Sample size</dt><dd>" + std::to_string(s.cBits) + " bits</dd><dt>Frames</dt><dd>" +
         std::to_string(s.cFrames) + "</dd><dt>Loop</dt><dd>";
  *ps += s.fLoop ? "frames " + std::to_string(s.dwLoopFirst) + " to " + std::to_string(s.dwLoopEnd - 1) +
                       " (marked on the waveform)"
                 : std::string("none");
  *ps += "</dd></dl>\n";
  if (!pv.strImage.empty()) {
    AppendImage(ps, pv, "wave", "Waveform of " + out.strFile + ", " + std::to_string(s.cFrames) + " frames");
    *ps += '\n';
  }
}

// The swatches of the first C_SWATCHES_MAX colours (a movie's palette has
// 256); the GIMP palette holds them all.
// The score's picture: a row per frame, a column per tape byte.
void AppendScore(std::string* ps, const CHUNKOUT& out, const PREVIEW& pv) {
  // The tape's note appears only when the picture is cut short: cbTape 1000 with cbShown 400 reads
  // "1000 bytes, the first 400 drawn".
  const decode::SCOREFACTS& s = pv.score;
  *ps += "<dl class=\"facts\"><dt>Frames</dt><dd>" + std::to_string(s.cFrames) + "</dd><dt>Update blocks</dt><dd>" +
         std::to_string(s.cBlocks) + "</dd><dt>Tape</dt><dd>" + std::to_string(s.cbTape) + " bytes" +
         (s.cbShown < s.cbTape ? ", the first " + std::to_string(s.cbShown) + " drawn" : std::string()) + "</dd></dl>\n";
  *ps += "<p class=\"legend\">A row for each frame, from the top, a column for each tape byte: dark where the frame's "
         "update blocks change the byte, grey where they write it unchanged; bytes 0 to 15 (sound, transition, tempo "
         "and script channels) on orange, 16 to 31 (palette) on blue.</p>\n";
  if (!pv.strImage.empty()) {
    AppendImage(ps, pv, "score", "Score of " + out.strFile + ", " + std::to_string(s.cFrames) + " frames by " +
                                      std::to_string(s.cbShown) + " tape bytes");
    *ps += '\n';
  }
}

// The label counts every entry but the list holds only those drawn: a palette of 300 colours is
// labelled 300, shows indexes 0 to 255 and gets the closing note, while one of 256 gets no note.
void AppendSwatches(std::string* ps, const convert::ChunkView& chunk) {
  const DWORD cEntries = convert::PaletteEntryCount(chunk);
  const DWORD cShown = std::min(cEntries, C_SWATCHES_MAX);
  *ps += "<ul class=\"swatches\" aria-label=\"" + std::to_string(cEntries) + " colours\">";
  for (DWORD i = 0; i < cShown; ++i) {
    uint8_t rgb[3];
    convert::PaletteColour(chunk, i, rgb);
    // An item with a three-digit index, the longest that C_SWATCHES_MAX allows, takes 122
    // characters and the final 0. Longer markup here needs a larger buffer, or snprintf cuts off
    // the closing tags.
    char sz[160];
    std::snprintf(sz, sizeof sz,
                  "<li tabindex=\"0\" title=\"%u: #%02x%02x%02x\"><svg width=\"16\" height=\"16\"><rect width=\"16\" "
                  "height=\"16\" fill=\"#%02x%02x%02x\"/></svg></li>",
                  i, rgb[0], rgb[1], rgb[2], rgb[0], rgb[1], rgb[2]);
    *ps += sz;
  }
  *ps += "</ul>\n";
  if (cShown < cEntries)
    *ps += "<p>The first " + std::to_string(cShown) + " of " + std::to_string(cEntries) +
           " colours; the palette file holds them all.</p>\n";
}

// A field's value as text.
void AppendFieldValue(std::string* ps, const FIELDSINK& sink, const FIELD& f) {
  // Objects, arrays, ends and problems fall to the default and write nothing, since AppendFields
  // deals with them before it calls here.
  switch (f.ft) {
    case FT_INT: *ps += std::to_string(f.l); break;
    // The value is kept in the same member as a signed one; the cast makes a value with the top
    // bit set print as a large positive number, not a negative one.
    case FT_UINT: *ps += std::to_string(static_cast<uint64_t>(f.l)); break;
    case FT_BOOL: *ps += f.l ? "true" : "false"; break;
    case FT_REAL: {
      char sz[40];
      // Seventeen significant digits are enough to read back the same double, at the price of 0.1
      // showing as 0.10000000000000001.
      std::snprintf(sz, sizeof sz, "%.17g", f.d);
      *ps += sz;
      break;
    }
    case FT_TEXT:
      *ps += "<q>";
      HtmlAppendCp1252(ps, std::string_view(sink.strBytes).substr(f.ib, f.cb));
      *ps += "</q>";
      break;
    default: break;
  }
}

// The typed fields as nested lists: objects as definition lists, arrays as
// ordered ones.
void AppendFields(std::string* ps, const FIELDSINK& sink) {
  // The stack of open lists, true for an array. The bottom entry stands for the outer definition
  // list and is not popped, so back() is valid throughout.
  std::vector<bool> rgfArray = {false};
  *ps += "<dl class=\"fields\">";
  for (const FIELD& f : sink.rgField) {
    // Problems are mixed in with the fields; Entry has already listed them above the details.
    if (f.ft == FT_PROBLEM) continue;
    if (f.ft == FT_END) {
      // An end with no list open is ignored, which keeps the outer list from being closed early.
      if (rgfArray.size() > 1) {
        *ps += rgfArray.back() ? "</ol>" : "</dl>";
        // The pop comes between the two tags because the first depends on the list that ends and
        // the second on the list around it: an array inside an object closes with "</ol>" and then
        // "</dd>".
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
    if (f.ft == FT_OBJECT || f.ft == FT_ARRAY) {
      // The item opened just above stays open around the nested list; the matching FT_END closes
      // both.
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
  // Without this the fields and findings would not be made for Entry to show.
  bool ShowsFields() const override { return true; }

  void Entry(std::string* ps, const ENTRYREPORT& e) const override {
    // The index makes the section's anchor and its heading's id, "e7" and "h7" for entry 7, which
    // are unique among the entries of one file.
    const std::string strNdx = std::to_string(e.ndx);
    *ps += "<section class=\"chunk\" id=\"e" + strNdx + "\" aria-labelledby=\"h" + strNdx + "\">\n<h3 id=\"h" + strNdx +
           "\">" + strNdx + " <code>";
    HtmlAppendCp1252(ps, e.id);
    *ps += "</code> <span class=\"kind\">";
    *ps += ReportKind(e.ckid);
    *ps += "</span></h3>\n<dl class=\"facts\"><dt>Length</dt><dd>" + std::to_string(e.cbLength) +
           "</dd><dt>Position</dt><dd>" + std::to_string(e.dwPosition) + "</dd>";
    const std::vector<uint32_t>& rgEntryChunk = m_ctx.pmanifest->plist->rgEntryChunk;
    // The vector maps an entry's index to its chunk's. An entry beyond its end has no chunk: it
    // keeps its facts, lines and fields but gets no file link and no content.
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
      // The list is opened by the first problem found, so an entry without problems gets no empty
      // list.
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
  const PAGECONTEXT& m_ctx;
};

}  // namespace

// One index selects from the chunk list, the outputs and the previews, so all three must be in the
// same order and iChunk within each of them.
void HtmlAppendChunkContent(std::string* ps, const PAGECONTEXT& ctx, size_t iChunk) {
  const CHUNKREF& ref = ctx.pmanifest->plist->rgChunks[iChunk];
  const CHUNKOUT& out = ctx.pmanifest->rgOut[iChunk];
  const PREVIEW& pv = (*ctx.prgPreviews)[iChunk];
  if (!out.strRawReason.empty()) {
    *ps += "<p class=\"bad\">Written raw: ";
    HtmlAppendUtf8(ps, out.strRawReason);
    *ps += "</p>\n";
  }
  // Sounds and scores are tested before strImage because they may have a picture too: taken as
  // plain previews they would lose their facts and, for a sound, the player.
  if (pv.fSound) {
    AppendSound(ps, out, pv);
  } else if (pv.fScore) {
    AppendScore(ps, out, pv);
  } else if (!pv.strImage.empty()) {
    AppendImage(ps, pv, "preview",
                out.strFile + ", " + std::to_string(pv.cx) + " x " + std::to_string(pv.cy) + " pixels");
    *ps += '\n';
  } else if (!pv.strWhy.empty()) {
    *ps += "<p class=\"nopreview\">No preview: ";
    HtmlAppendUtf8(ps, pv.strWhy);
    *ps += "</p>\n";
  }
  // What follows depends on the identifier, not on the preview, so a palette gets its swatches
  // whichever branch ran above.
  const convert::ChunkView chunk = convert::ViewChunk(ctx.hpFile + ref.dwPosition);
  if (ref.ckid == CKID_PALETTE) AppendSwatches(ps, chunk);
  if (ref.ckid == CKID_LABELS || ref.ckid == CKID_COMMANDS) HtmlAppendEntryTable(ps, chunk, ref.ckid == CKID_COMMANDS);
  // Only a chunk whose output is a text file is shown as text. It is converted again from the file
  // image, so nothing is read back from the disk.
  if ((ref.ckid == CKID_STYLED_TEXT || ref.ckid == CKID_STRING) && out.strFormat == "txt") {
    const convert::Conversion conv = convert::ConvertChunk(ctx.hpFile, ref.dwPosition, ref.ckid, ctx.pmanifest->plist->ctx, false);
    // The view passed on below points into this vector, which must live until that call returns.
    const std::vector<uint8_t> text = conv.bytes.Flatten();
    *ps += "<pre class=\"text\">";
    HtmlAppendUtf8(ps, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), true);
    *ps += "</pre>\n";
  }
}

std::unique_ptr<ReportWriter> MakeHtmlEntryWriter(const PAGECONTEXT& ctx) { return std::make_unique<HtmlEntryWriter>(ctx); }
