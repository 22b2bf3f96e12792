// The names of the statuses and the viewer's messages, which every output
// format shows.
#include "dump/item/result.h"

namespace {
constexpr const char* k_rgszStatus[C_FILESTATUS] = {"", "loaded", "corrupt", "cannot open"};
}  // namespace

const char* StatusText(FILESTATUS status) { return k_rgszStatus[status]; }

std::string FileMessage(std::string_view strPath, FILESTATUS status) {
  if (status == FILE_CORRUPT) return "Reconvert the Movie";
  if (status == FILE_CANNOT_OPEN) return "Cannot Open " + std::string(strPath);
  return "";
}
