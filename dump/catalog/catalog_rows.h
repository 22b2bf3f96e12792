// The catalog's rows of contents entries, made by the run's reporting of
// the entries with a writer of their own: each entry becomes a record of
// its columns, appended to the piece of output the run hands on, and the
// catalog reads the records back as it inserts them. The columns lines,
// fields, problems and media are the JSON of --json, made by the same code.
#pragma once
#include <functional>
#include <memory>
#include <string_view>

#include "movie/image.h"

class ReportWriter;

struct ENTRYROW {
  DWORD ndx;
  std::string_view id;       // the normalised identifier, decoded as Windows-1252, as UTF-8
  std::string_view idBytes;  // the four bytes of the identifier as the entry lists them
  std::string_view kind;
  DWORD cbLength, dwPosition;
  std::string_view lines, fields, problems;  // JSON texts
  std::string_view media;                    // JSON text; empty for a kind without it
  std::string_view chunkSha256;              // 64 hexadecimal digits
};

// The writer of the records of the entries of one file image, hpFile.
std::unique_ptr<ReportWriter> MakeCatalogRowWriter(HPBYTE hpFile);
// Calls fn for each record in records, as the writer made them.
void ForEachEntryRow(std::string_view records, const std::function<void(const ENTRYROW&)>& fn);

// The SHA-256 of the data of the chunk at dwPosition: the bytes after its
// 8-byte header, as far as its size field and the image go.
std::string ChunkSha256(HPBYTE hpFile, DWORD dwPosition);
