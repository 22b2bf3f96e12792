// Summing up JSON Lines. Each line is read whole and checked before any of
// it is counted, so a damaged line counts for nothing and is told with its
// number; the files of the good lines feed the summary as a run's own
// files do.
#include "dump/cli/summaryof.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <memory>
#include <vector>

#include "dump/cli/dump.h"
#include "dump/cli/options.h"
#include "dump/cli/pathlist.h"
#include "dump/cli/run.h"
#include "dump/file/stdinput.h"
#include "dump/formats/writer.h"
#include "dump/parallel/output.h"
#include "dump/summary/jsonread.h"
#include "dump/summary/summary.h"
#include "movie/movie.h"
#include "platform/kernel/text.h"

namespace {
constexpr size_t CB_LINE_MAX = 1024u * 1024 * 1024;  // far above the line of the largest movie
constexpr int C_BAD_LINES_TOLD = 10;                 // of each input; the rest only counted
constexpr uint64_t CB_FILE_MAX = 0xFFFFFFFEu;        // the largest file a run loads, as the schema gives it

// Standard base64, padded, as "file_bytes" holds a path that is no UTF-8.
bool DecodeBase64(std::string_view sv, std::string* ps) {
  if (sv.size() % 4) return false;
  ps->clear();
  uint32_t bits = 0;
  int cBits = 0;
  for (size_t i = 0; i < sv.size(); ++i) {
    const char ch = sv[i];
    int v;
    if (ch >= 'A' && ch <= 'Z')
      v = ch - 'A';
    else if (ch >= 'a' && ch <= 'z')
      v = ch - 'a' + 26;
    else if (ch >= '0' && ch <= '9')
      v = ch - '0' + 52;
    else if (ch == '+')
      v = 62;
    else if (ch == '/')
      v = 63;
    else if (ch == '=' && i + 2 >= sv.size() && (i + 1 == sv.size() || sv[i + 1] == '='))
      break;
    else
      return false;
    bits = (bits << 6) | static_cast<uint32_t>(v);
    cBits += 6;
    if (cBits >= 8) {
      cBits -= 8;
      *ps += static_cast<char>((bits >> cBits) & 0xFF);
    }
  }
  return true;
}

bool StatusOf(std::string_view sv, FILESTATUS* pstatus) {
  for (FILESTATUS status : {FILE_LOADED, FILE_CORRUPT, FILE_CANNOT_OPEN})
    if (sv == StatusText(status)) {
      *pstatus = status;
      return true;
    }
  return false;
}

// What a file object tells the summary.
struct FILELINE {
  bool fFile = false, fStatus = false;
  std::string strFile;  // the path, from "file", or the bytes of "file_bytes"
  bool fFileBytes = false;
  FILESTATUS status = FILE_SKIPPED;
  uint64_t cbFile = 0;
  bool fFolder = false;
  std::string strReason, strErrno;  // a bad file: why, in the bytes the run had ("reason" or "error", "errno")
  CHUNKCOUNTS mapChunks;
};

// Text as the JSON output decodes it back into the bytes of the file: each
// code point the one Windows-1252 byte that stands for it.
bool EncodeCp1252(std::string_view svUtf8, std::string* ps) {
  ps->clear();
  for (const char32_t c : DiskNameCodePoints(svUtf8)) {
    int b = 0;
    while (b < 256 && Cp1252CodePoint(static_cast<BYTE>(b)) != c) ++b;
    if (b == 256) return false;  // no byte of the code page, U+FFFD for bad UTF-8 among them
    *ps += static_cast<char>(b);
  }
  return true;
}

// An entry's normalised identifier, from its "id": four Windows-1252 characters.
bool ReadEntry(JsonReader* pjr, CHUNKCOUNTS* pmap) {
  bool fId = false;
  DWORD ckid = 0;
  const bool fOk = pjr->Object([&](const std::string& strKey) {
    if (strKey != "id") return pjr->Skip();
    std::string strId, strBytes;
    if (!pjr->String(&strId)) return false;
    if (!EncodeCp1252(strId, &strBytes) || strBytes.size() != 4)
      return pjr->Fail("an \"id\" of four Windows-1252 characters expected");
    ckid = tolowerCKID(MAKECKID(strBytes[0], strBytes[1], strBytes[2], strBytes[3]));
    fId = true;
    return true;
  });
  if (!fOk) return false;
  if (!fId) return pjr->Fail("an entry without its \"id\"");
  ++(*pmap)[ckid];
  return true;
}

bool ReadFileMember(JsonReader* pjr, const std::string& strKey, FILELINE* pfl) {
  if (strKey == "file") {
    pfl->fFile = true;
    if (pfl->fFileBytes) return pjr->Skip();
    return pjr->String(&pfl->strFile);
  }
  if (strKey == "file_bytes") {
    std::string str;
    if (!pjr->String(&str)) return false;
    if (!DecodeBase64(str, &pfl->strFile)) return pjr->Fail("\"file_bytes\" is no base64");
    pfl->fFileBytes = true;
    return true;
  }
  if (strKey == "status") {
    std::string str;
    if (!pjr->String(&str)) return false;
    if (!StatusOf(str, &pfl->status)) return pjr->Fail("an unknown \"status\"");
    pfl->fStatus = true;
    return true;
  }
  if (strKey == "size") {
    if (pjr->Null()) return true;  // never read
    if (!pjr->Uint(&pfl->cbFile)) return false;
    return pfl->cbFile <= CB_FILE_MAX || pjr->Fail("a \"size\" past " + std::to_string(CB_FILE_MAX));
  }
  if (strKey == "reason" || strKey == "error" || strKey == "errno") {
    if (strKey == "errno" && pjr->Null()) return true;
    std::string str;
    if (!pjr->String(&str)) return false;
    if (!EncodeCp1252(str, strKey == "errno" ? &pfl->strErrno : &pfl->strReason))
      return pjr->Fail("a \"" + strKey + "\" of Windows-1252 characters expected");
    return true;
  }
  if (strKey == "folder") return pjr->Bool(&pfl->fFolder);
  if (strKey == "entries") {
    pfl->mapChunks.clear();
    return pjr->Array([&] { return ReadEntry(pjr, &pfl->mapChunks); });
  }
  return pjr->Skip();
}

// A path of "passed over": its "file" (or "file_bytes") and "why".
bool ReadPassed(JsonReader* pjr, std::vector<PASSEDFILE>* prg) {
  FILELINE fl;  // its path only
  std::string strWhy;
  const bool fOk = pjr->Object([&](const std::string& strKey) {
    if (strKey == "why") return pjr->String(&strWhy);
    if (strKey == "file" || strKey == "file_bytes") return ReadFileMember(pjr, strKey, &fl);
    return pjr->Skip();
  });
  if (!fOk) return false;
  for (PASSEDKIND kind : {PASSED_NOT_MOVIE, PASSED_NOT_REGULAR})
    if (fl.fFile && strWhy == PassedKindText(kind)) {
      prg->push_back(PASSEDFILE{fl.strFile, kind});
      return true;
    }
  return pjr->Fail("a path passed over without its \"file\" and \"why\"");
}

// What a summary object holds that no file object carries: the counts of
// what was passed over, and its paths.
bool ReadSummary(JsonReader* pjr, uint64_t* pcNotMovies, uint64_t* pcNotRegular, std::vector<PASSEDFILE>* prgPassed) {
  return pjr->Object([&](const std::string& strKey) {
    if (strKey == "not movies") return pjr->Uint(pcNotMovies);
    if (strKey == "not regular") return pjr->Uint(pcNotRegular);
    if (strKey == "passed over") return pjr->Array([&] { return ReadPassed(pjr, prgPassed); });
    return pjr->Skip();
  });
}

}  // namespace

bool AddJsonLine(std::string_view svLine, SummaryBuilder* pbuilder, bool* pfBad, std::string* pstrError) {
  if (svLine.find_first_not_of(" \t\r") == std::string_view::npos) return true;
  JsonReader jr(svLine);
  FILELINE fl;
  bool fSummary = false;
  uint64_t cNotMovies = 0, cNotRegular = 0;
  std::vector<PASSEDFILE> rgPassed;
  const bool fOk = jr.Object([&](const std::string& strKey) {
    if (strKey == "summary") {
      fSummary = true;
      return ReadSummary(&jr, &cNotMovies, &cNotRegular, &rgPassed);
    }
    return ReadFileMember(&jr, strKey, &fl);
  }) && jr.AtEnd();
  if (!fOk) {
    *pstrError = jr.Error();
    return false;
  }
  // A loaded or corrupt file's size counts toward the bytes read.
  const uint64_t cbLoaded = fl.status == FILE_LOADED || fl.status == FILE_CORRUPT ? fl.cbFile : 0;
  if (!pbuilder->Holds(cbLoaded, cNotMovies, cNotRegular)) {
    *pstrError = "its counts would take the sums past 2^64 - 1";
    return false;
  }
  if (fSummary && !fl.fFile && !fl.fStatus) {
    pbuilder->AddPassedOver(cNotMovies, cNotRegular);
    for (const PASSEDFILE& passed : rgPassed) pbuilder->AddPassedOverPath(passed.strPath, passed.kind);
    return true;
  }
  if (!fl.fFile || !fl.fStatus || fSummary) {
    *pstrError = "neither a file object with \"file\" and \"status\" nor a summary object";
    return false;
  }
  if (fl.fFolder)
    pbuilder->AddBadFolder(fl.strFile, fl.strReason, fl.strErrno);
  else
    pbuilder->AddFile(fl.strFile, fl.status, fl.cbFile, fl.strReason, fl.strErrno);
  if (fl.status == FILE_LOADED)
    for (const auto& [ckid, c] : fl.mapChunks) pbuilder->AddChunks(ckid, c);
  if (fl.status != FILE_LOADED) *pfBad = true;
  return true;
}

int RunSummaryOf(const DUMPOPTIONS& opt, int fdOut, int fdErr) {
  OrderedOutput out(fdOut, fdErr, 0, 0);
  std::string strDiag;
  bool fFailed = false;  // an input, or a line of one, could not be read
  std::vector<std::string> rgInputs = opt.rgOperands;
  for (const std::string& strList : opt.rgFilesFrom)
    if (!ReadPathList(strList, opt.fNulSeparated, &rgInputs, &strDiag)) fFailed = true;
  if (!strDiag.empty()) out.Diagnostic(strDiag);

  SummaryBuilder builder;
  bool fSomeBad = false;
  for (const std::string& strInput : rgInputs) {
    const bool fStdin = strInput == "-";
    const std::string strName = fStdin ? "standard input" : VisibleDiskName(strInput);
    const int fd = fStdin ? StandardInputToRead() : open(strInput.c_str(), O_RDONLY | O_CLOEXEC | O_NOCTTY);
    if (fd < 0) {
      out.Diagnostic("zorvi-dump: cannot read " + strName + ": " + std::strerror(errno) + "\n");
      fFailed = true;
      continue;
    }
    uint64_t cBadLines = 0;
    const auto bad = [&](uint64_t iLine, const std::string& strWhy) {
      if (++cBadLines <= C_BAD_LINES_TOLD)
        out.Diagnostic("zorvi-dump: " + strName + ":" + std::to_string(iLine) +
                       ": no line of zorvi-dump --json: " + strWhy + "\n");
    };
    const int iErr = ForEachRecord(fd, '\n', CB_LINE_MAX, [&](std::string_view svLine, uint64_t iLine, bool fTooLong) {
      std::string strError;
      if (fTooLong)
        bad(iLine, "longer than " + std::to_string(CB_LINE_MAX) + " bytes");
      else if (!AddJsonLine(svLine, &builder, &fSomeBad, &strError))
        bad(iLine, strError);
    });
    if (!fStdin) close(fd);
    if (cBadLines > C_BAD_LINES_TOLD)
      out.Diagnostic("zorvi-dump: " + strName + ": " + std::to_string(cBadLines) + " bad lines in all\n");
    if (iErr) out.Diagnostic("zorvi-dump: cannot read " + strName + ": " + std::strerror(iErr) + "\n");
    fFailed = fFailed || cBadLines || iErr;
  }
  std::string strSummary;
  opt.pfnMakeWriter()->Summary(&strSummary, builder.Finish());
  out.Finish(strSummary);
  return EndOfOutput(&out, fSomeBad || fFailed);
}
