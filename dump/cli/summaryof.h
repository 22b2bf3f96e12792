// The summary of earlier runs from their JSON Lines (--summary-of): the
// shards of a collection reported apart, on one machine or many, summed up
// as one run over all their files would sum them up.
#pragma once
#include <string>
#include <string_view>

struct DUMPOPTIONS;
class SummaryBuilder;

// Feeds one line of zorvi-dump --json to *pbuilder: a file object, or a
// summary object, which gives only the counts no file object carries (the
// files and entries passed over). A line of white space gives nothing.
// Gives false, nothing fed and *pstrError saying why, for any other line.
bool AddJsonLine(std::string_view svLine, SummaryBuilder* pbuilder, bool* pfBad, std::string* pstrError);

// Reads the JSON Lines of the operands and lists ("-" standard input) and
// writes their summary; gives the exit status: 1 also when a file in them
// was bad, as the runs gave, or a line or an input could not be read.
int RunSummaryOf(const DUMPOPTIONS& opt, int fdOut, int fdErr);
