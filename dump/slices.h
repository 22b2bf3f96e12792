// A movie with very many entries is reported in slices of entries: by the
// worker of its file, and by the spare workers of the pool when there are
// any, each taking the next slice. The slices go on in their order, and no
// slice is reported more than a few ahead of the one that goes on next.
#pragma once
#include <functional>
#include <string>

#include "../movie/movie.h"

class EntrySelection;
class ReportWriter;
class WorkPool;
struct FILEREPORT;

constexpr size_t C_SLICE_ENTRIES = 512;

// Appends the reports of the entries of the image that psel chooses (all
// without it) to *ps, as EntryReporter::Report does, calling fnPieceFull
// whenever *ps has grown to a piece to hand on.
void ReportInSlices(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                    const EntrySelection* psel, DWORD cEntries, std::string* ps,
                    const std::function<void()>& fnPieceFull);

// The same for a movie of any size: in slices when it has many entries and
// the pool more than one worker, otherwise by this worker alone.
void ReportEntries(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                   const EntrySelection* psel, DWORD cEntries, std::string* ps,
                   const std::function<void()>& fnPieceFull);
