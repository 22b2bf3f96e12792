// The previews, chunk by chunk, by the movie's worker and the spare ones.
#include "dump/extract/htmlpreview.h"

#include <cstring>
#include <mutex>

#include "dump/extract/htmltext.h"
#include "dump/parallel/share.h"

namespace {
constexpr size_t C_CHUNKS_A_BATCH = 16;
constexpr size_t C_HELPERS = 7;
}  // namespace

// Each step runs only if the one before gave 0, so a file whose write failed is never committed.
// The first error number becomes the message; an empty string means success.
std::string WriteSiteFile(const FolderHandle& folder, const std::string& name, std::string_view bytes,
                          bool fOverwrite) {
  NewFile file;
  int iErr = file.Create(folder, name);
  if (iErr == 0) iErr = file.Write(std::span(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size()));
  if (iErr == 0) iErr = file.Commit(fOverwrite);
  return iErr == 0 ? "" : "cannot write " + name + ": " + std::strerror(iErr);
}

std::string MakePreviews(WorkPool& pool, HPBYTE hpFile, const MANIFEST& manifest, const FolderHandle& folder,
                         bool fOverwrite, std::vector<PREVIEW>* prgPreviews) {
  const std::vector<CHUNKREF>& rgChunks = manifest.plist->rgChunks;
  // Sized before the work is shared out: each worker fills only the element of its own chunk, so
  // neither this vector nor rgErrors needs a lock.
  prgPreviews->assign(rgChunks.size(), PREVIEW{});
  // The folders, made when a chunk first needs one.
  std::mutex mtx;
  FolderHandle previews;
  std::vector<FolderHandle> rgFolders(C_PREVIEW_FOLDERS);
  // -1 means not tried yet, 0 open, and a positive value the error, which is remembered so that a
  // failed folder is not tried again.
  std::vector<int> rgiErr(C_PREVIEW_FOLDERS, -1);
  const auto subfolder = [&](size_t k) -> int {
    // Held through the making too, so two workers that need the same folder cannot both open it.
    std::lock_guard<std::mutex> lock(mtx);
    if (rgiErr[k] >= 0) return rgiErr[k];
    if (previews.Fd() < 0) {
      if (const int iErr = OpenSubfolder(folder, SZ_PREVIEWS, &previews)) return rgiErr[k] = iErr;
    }
    return rgiErr[k] = OpenSubfolder(previews, std::to_string(k), &rgFolders[k]);
  };
  std::vector<std::string> rgErrors(rgChunks.size());
  ShareOut(&pool, rgChunks.size(), C_CHUNKS_A_BATCH, C_HELPERS, [&](size_t i) {
    const CHUNKREF& ref = rgChunks[i];
    const DWORD ckid = ref.ckid;
    if (ckid != decode::CKID_BITMAP && ckid != decode::CKID_PICTURE && ckid != decode::CKID_SOUND &&
        ckid != decode::CKID_SCORE)
      return true;
    PREVIEW& pv = (*prgPreviews)[i];
    decode::PIXELS px;
    bool fMade = false;
    if (ref.ckid == decode::CKID_BITMAP) {
      fMade = decode::DecodeBitmap(hpFile, ref.dwPosition, manifest.plist->ctx, &px, &pv.strWhy);
    } else if (ref.ckid == decode::CKID_PICTURE) {
      fMade = decode::DecodePicture(hpFile + ref.dwPosition, &px, &pv.strWhy);
    } else if (ref.ckid == decode::CKID_SCORE) {
      // The flag follows the result: if decoding fails, the page shows strWhy in place of the
      // score's facts.
      fMade = pv.fScore = decode::DecodeScore(hpFile + ref.dwPosition, &pv.score, &px, &pv.strWhy);
    } else {
      fMade = pv.fSound =
          decode::DecodeSound(hpFile + ref.dwPosition, CX_WAVEFORM, CY_WAVEFORM, &pv.sound, &px, &pv.strWhy);
    }
    // A chunk that cannot be decoded is no error of the run; the reason stays in strWhy for the
    // page.
    if (!fMade) return true;
    const std::vector<uint8_t> png = decode::EncodePng(px);
    if (png.empty()) {
      pv.strWhy = "libpng could not write the preview";
      return true;
    }
    // Sixteen neighbouring chunks share a folder: 0 to 15 go to folder 0, 16 to 31 to folder 1,
    // starting again at 0 after C_PREVIEW_FOLDERS of them.
    const size_t k = i / C_CHUNKS_A_BATCH % C_PREVIEW_FOLDERS;
    if (const int iErr = subfolder(k)) {
      rgErrors[i] =
          std::string("cannot make folder ") + SZ_PREVIEWS + "/" + std::to_string(k) + ": " + std::strerror(iErr);
      return false;
    }
    pv.strImage = manifest.rgOut[i].strFile + ".png";
    pv.strUrl = std::string(SZ_PREVIEWS) + "/" + std::to_string(k) + "/";
    // The URL holds the percent-encoded name, strImage the plain one used for the file.
    HtmlAppendUrlSegment(&pv.strUrl, pv.strImage);
    pv.cx = px.cx, pv.cy = px.cy;
    rgErrors[i] = WriteSiteFile(rgFolders[k], pv.strImage,
                                std::string_view(reinterpret_cast<const char*>(png.data()), png.size()), fOverwrite);
    return rgErrors[i].empty();
  });
  // Errors are kept by chunk, so the one returned is that of the lowest chunk that recorded one,
  // whichever worker met it first.
  for (const std::string& s : rgErrors)
    if (!s.empty()) return s;
  return "";
}
