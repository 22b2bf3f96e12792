// The chunk list of a movie's page: a report writer whose entries are
// sections of the page, each with the entry's index, identifier, kind,
// length and position, its seven report lines as the viewer shows them, its
// typed fields and problems, and its preview.
#pragma once
#include <memory>
#include <vector>

#include "dump/extract/htmlpreview.h"
#include "dump/formats/writer.h"

// What a movie's entries show besides their reports: the file of each
// chunk and its preview, by chunk of the manifest's list.
struct PAGECONTEXT {
  HPBYTE hpFile;
  const MANIFEST* pmanifest;
  const std::vector<PREVIEW>* prgPreviews;
};

std::unique_ptr<ReportWriter> MakeHtmlEntryWriter(const PAGECONTEXT& ctx);
// What chunk i of the manifest's list shows (htmlcontent.cpp): its preview,
// sound, swatches, texts or entries; a salvaged movie's page shows it too.
void HtmlAppendChunkContent(std::string* ps, const PAGECONTEXT& ctx, size_t iChunk);
