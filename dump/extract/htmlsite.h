// zorvi-dump --html: the collection page, index.html in the folder of the
// extraction, one row per file of the run, with the figures of the run's
// summary; and the site's stylesheet and script beside it.
#pragma once
#include <string>
#include <vector>

#include "dump/extract/htmlmovie.h"
#include "dump/summary/summary.h"

// Writes the collection page and the site's files into root; gives why a
// file could not be written, or "".
std::string WriteCollectionPage(const FolderHandle& root, bool fOverwrite, const std::vector<DUMPITEM>& rgItems,
                                const std::vector<FILERESULT>& rgResults, const std::vector<MOVIEROW>& rgRows,
                                const DUMPSUMMARY& sum);
