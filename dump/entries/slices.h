// A movie with very many entries is reported in slices of entries: by the
// worker of its file, and by the spare workers of the pool when there are
// any, each taking the next slice. The slices go out in their order, and no
// slice is reported more than two per worker ahead of the one that goes out
// next.
#pragma once
#include <functional>
#include <string>

#include "movie/movie.h"

class EntrySelection;
class ReportWriter;
class WorkPool;
struct FILEREPORT;

constexpr size_t C_SLICE_ENTRIES = 512;

// Hands on the reports of the entries of the image that psel chooses (all
// without it), as EntryReporter::Report makes them, the writer's separator
// between them, after the output of the file in *ps. fnHandOn(ps) hands
// output on as OrderedOutput::Piece does for the file: until the file's
// turn it may keep the output in *ps or wait for the turn; once everything
// before it is out, it sends the output out at once, from any thread, one
// thread at a time. The file's output goes on in *ps after the slices
// (which leave it empty once it streams).
void ReportInSlices(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                    const EntrySelection* psel, DWORD cEntries, std::string* ps,
                    const std::function<void(std::string*)>& fnHandOn);

// The same for a movie of any size: in slices when it has many entries and
// the pool more than one worker, otherwise by this worker alone, handing
// on each piece of CB_OUTPUT_PIECE.
void ReportEntries(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, const FILEREPORT& file,
                   const EntrySelection* psel, DWORD cEntries, std::string* ps,
                   const std::function<void(std::string*)>& fnHandOn);
