// A movie with very many entries is reported in slices of entries: by the
// worker of its file, and by the spare workers of the pool when there are
// any, each taking the next slice. The slices go out in their order, and no
// slice is reported more than two per worker ahead of the one that goes out
// next.
#pragma once
#include <functional>
#include <string>

#include "../movie/movie.h"

class ReportWriter;
class WorkPool;

constexpr size_t C_SLICE_ENTRIES = 512;

// Hands on the reports of every entry of the image, as EntryReporter::Report
// makes them, after the output of the file in *ps. fnHandOn(ps) hands output
// on as OrderedOutput::Piece does for the file: until the file's turn it may
// keep the output in *ps or wait for the turn; once everything before it is
// out, it sends the output out at once, from any thread. The file's output
// goes on in *ps after the slices (which leave it empty once it streams).
void ReportInSlices(WorkPool& pool, const ReportWriter& writer, HPBYTE hpFile, DWORD cEntries, std::string* ps,
                    const std::function<void(std::string*)>& fnHandOn);
