// What a chunk shows on its page. Texts in full, decoded as the text
// converter decodes them; palettes as swatches, each colour drawn exactly
// and named on hover and focus; labels and script commands all of them;
// sounds as an audio control on the WAV file with their facts and waveform;
// the score as its picture; bitmaps and pictures as their PNG previews at
// their size, linked to the PNG itself for a larger view.
#include <algorithm>
#include <cinttypes>

#include "convert/parts.h"
#include "dump/extract/htmlentry.h"
#include "dump/extract/htmllists.h"
#include "dump/extract/htmltext.h"

namespace {

constexpr DWORD C_SWATCHES_MAX = 256;

void AppendImage(std::string* ps, const PREVIEW& pv, const char* pszClass, const std::string& strAlt) {
  *ps += "<a href=\"" + pv.strUrl + "\"><img class=\"";
  *ps += pszClass;
  *ps += "\" src=\"" + pv.strUrl;
  *ps += "\" width=\"" + std::to_string(pv.cx) + "\" height=\"" + std::to_string(pv.cy) + "\" alt=\"";
  HtmlAppendUtf8(ps, strAlt);
  *ps += "\" loading=\"lazy\" decoding=\"async\"></a>";
}

void AppendSound(std::string* ps, const CHUNKOUT& out, const PREVIEW& pv) {
  const convert::SOUNDMEDIA& s = pv.sound;
  char szDuration[64];
  std::snprintf(szDuration, sizeof szDuration, "%.3f", s.dwRate ? double(s.cFrames) / s.dwRate : 0.0);
  // With --raw the sound's file holds its data as stored, which no browser plays.
  if (out.strFormat == "wav") {
    *ps += "<audio controls preload=\"metadata\" src=\"";
    HtmlAppendUrlSegment(ps, out.strFile);
    *ps += "\" data-frames=\"" + std::to_string(s.cFrames) + "\" data-rate=\"" + std::to_string(s.dwRate) +
           "\"></audio>\n";
  }
  *ps += "<dl class=\"facts\"><dt>Duration</dt><dd>" + std::string(szDuration) + " s</dd><dt>Rate</dt><dd>" +
         std::to_string(s.dwRate) + " Hz</dd><dt>Channels</dt><dd>" + std::to_string(s.cChannels) +
         "</dd><dt>Sample size</dt><dd>" + std::to_string(s.cBits) + " bits</dd><dt>Frames</dt><dd>" +
         std::to_string(s.cFrames) + "</dd><dt>Loop</dt><dd>";
  *ps += s.fLoop ? "frames " + std::to_string(s.dwLoopFirstFrame) + " to " + std::to_string(s.dwLoopLastFrame) +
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
  const decode::SCOREFACTS& s = pv.score;
  *ps += "<dl class=\"facts\"><dt>Frames</dt><dd>" + std::to_string(s.cFrames) + "</dd><dt>Update blocks</dt><dd>" +
         std::to_string(s.cBlocks) + "</dd><dt>Tape</dt><dd>" + std::to_string(s.cbTape) + " bytes" +
         (s.cbShown < s.cbTape ? ", the first " + std::to_string(s.cbShown) + " drawn" : std::string()) +
         "</dd></dl>\n";
  *ps +=
      "<p class=\"legend\">A row for each frame, from the top, a column for each tape byte: dark where the frame's "
      "update blocks change the byte, grey where they write it unchanged; bytes 0 to 15 (sound, transition, tempo "
      "and script channels) on orange, 16 to 31 (palette) on blue.</p>\n";
  if (!pv.strImage.empty()) {
    AppendImage(ps, pv, "score",
                "Score of " + out.strFile + ", " + std::to_string(s.cFrames) + " frames by " +
                    std::to_string(s.cbShown) + " tape bytes");
    *ps += '\n';
  }
}

void AppendSwatches(std::string* ps, const convert::ChunkView& chunk) {
  const DWORD cEntries = convert::PaletteEntryCount(chunk);
  const DWORD cShown = std::min(cEntries, C_SWATCHES_MAX);
  *ps += "<ul class=\"swatches\" aria-label=\"" + std::to_string(cEntries) + " colours\">";
  for (DWORD i = 0; i < cShown; ++i) {
    uint8_t rgb[3];
    convert::PaletteColour(chunk, i, rgb);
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

}  // namespace

void HtmlAppendChunkContent(std::string* ps, const PAGECONTEXT& ctx, size_t iChunk) {
  const CHUNKREF& ref = ctx.pmanifest->plist->rgChunks[iChunk];
  const CHUNKOUT& out = ctx.pmanifest->rgOut[iChunk];
  const PREVIEW& pv = (*ctx.prgPreviews)[iChunk];
  if (!out.strRawReason.empty()) {
    *ps += "<p class=\"bad\">Written raw: ";
    HtmlAppendUtf8(ps, out.strRawReason);
    *ps += "</p>\n";
  }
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
  const convert::ChunkView chunk = convert::ViewChunk(ctx.hpFile + ref.dwPosition);
  if (ref.ckid == CKID_PALETTE) AppendSwatches(ps, chunk);
  if (ref.ckid == CKID_LABELS || ref.ckid == CKID_SCRIPT_COMMANDS)
    HtmlAppendEntryTable(ps, chunk, ref.ckid == CKID_SCRIPT_COMMANDS);
  if ((ref.ckid == CKID_STYLED_TEXT || ref.ckid == CKID_STRING_TABLE) && out.strFormat == "txt") {
    const convert::Conversion conv =
        convert::ConvertChunk(ctx.hpFile, ref.dwPosition, ref.ckid, ctx.pmanifest->plist->ctx, false);
    const std::vector<uint8_t> text = conv.bytes.Flatten();
    *ps += "<pre class=\"text\">";
    HtmlAppendUtf8(ps, std::string_view(reinterpret_cast<const char*>(text.data()), text.size()), true);
    *ps += "</pre>\n";
  }
}
