// The JSON output with members of a format built on it (the manifest's):
// a hook that adds them where an entry or a file object closes.
#pragma once
#include <memory>

class JsonEmitter;
class ReportWriter;
struct ENTRYREPORT;
struct FILEREPORT;

class JsonMembers {
 public:
  virtual ~JsonMembers() = default;
  // The members added to an entry's object and to a file's, after those of
  // --json and before the brace that closes it.
  virtual void Entry(JsonEmitter* pj, const ENTRYREPORT& entry) const = 0;
  virtual void File(JsonEmitter* pj, const FILEREPORT& file) const = 0;
};

// The JSON writer that adds the members of *pmembers (MakeJsonWriter adds none).
std::unique_ptr<ReportWriter> MakeJsonWriterWith(std::unique_ptr<const JsonMembers> pmembers);
