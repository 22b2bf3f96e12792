// The output formats there are, each made by its maker; the command line
// chooses one.
#pragma once
#include <memory>

class ReportWriter;

using MakeWriterFn = std::unique_ptr<ReportWriter> (*)();

std::unique_ptr<ReportWriter> MakeTextWriter();  // for people (textout.cpp)
std::unique_ptr<ReportWriter> MakeJsonWriter();  // JSON Lines (jsonout.cpp)
std::unique_ptr<ReportWriter> MakeCsvWriter();   // one row per entry (csvout.cpp)
