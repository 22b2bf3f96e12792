// The member "media": the facts the converter's own parse of the chunk
// gives (convert/media.h), so that a report says what the extracted file
// will be; for a chunk the converter refuses, what it read up to the
// refusal and the reason ("refused").
#include "dump/formats/media_json.h"

#include <charconv>
#include <cstdio>

#include "convert/media.h"
#include "movie/movie.h"
#include "dump/formats/jsontext.h"

namespace {

constexpr DWORD CKID_SOUND = MAKECKID('s', 'n', 'd', ' ');
constexpr DWORD CKID_BITMAP = MAKECKID('d', 'i', 'b', ' ');
constexpr DWORD CKID_PICTURE = MAKECKID('p', 'i', 'c', 't');

// The members of one object, each after a comma but the first.
class Members {
 public:
  explicit Members(std::string* ps) : m_ps(ps) { *m_ps += '{'; }
  ~Members() { *m_ps += '}'; }
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  std::string* Name(const char* pszName) {
    *m_ps += m_fFirst ? "\"" : ", \"";
    m_fFirst = false;
    *m_ps += pszName;
    *m_ps += "\": ";
    return m_ps;
  }
  template <class T>
  void Number(const char* pszName, T v) {
    char sz[32];
    Name(pszName)->append(sz, std::to_chars(sz, sz + sizeof sz, v).ptr);
  }
  void Bool(const char* pszName, bool f) { *Name(pszName) += f ? "true" : "false"; }
  // A text of the program's own (ASCII but for a file's bytes in a reason).
  void Text(const char* pszName, std::string_view str) {
    std::string* ps = Name(pszName);
    *ps += '"';
    JsonAppendCp1252(ps, str);
    *ps += '"';
  }
  void Refused(const std::string& strWhy) {
    if (!strWhy.empty()) Text("refused", strWhy);
  }

 private:
  std::string* m_ps;
  bool m_fFirst = true;
};

const char* SoundEncoding(uint8_t bEncode) {
  switch (bEncode) {
    case 0x00: return "standard";
    case 0xFF: return "extended";
    case 0xFE: return "compressed";
    default: return nullptr;
  }
}

void AppendSound(std::string* ps, HPBYTE hpChunk) {
  const convert::SOUNDMEDIA m = convert::ReadSoundMedia(hpChunk);
  Members o(ps);
  if (m.fHeader) {
    if (const char* psz = SoundEncoding(m.bEncode)) {
      o.Text("encoding", psz);
    } else {
      char sz[8];
      std::snprintf(sz, sizeof sz, "0x%02X", m.bEncode);
      o.Text("encoding", sz);
    }
    o.Number("rate_hz", m.dwRate);
  }
  if (m.fCounts) {
    o.Number("channels", m.cChannels);
    o.Number("frames", m.cFrames);
  }
  if (m.fSampleSize) o.Number("sample_bits", m.cBits);
  if (m.fCounts && m.dwRate != 0) o.Number("seconds", double(m.cFrames) / m.dwRate);
  if (m.fHeader) {
    std::string* pLoop = o.Name("loop");
    if (m.dwLoopStart == 0 && m.dwLoopEnd == 0) {
      *pLoop += "null";
    } else {
      Members loop(pLoop);
      loop.Number("start", m.dwLoopStart);
      loop.Number("end", m.dwLoopEnd);
      if (m.fLoop) {
        loop.Number("first_frame", m.dwLoopFirstFrame);
        loop.Number("last_frame", m.dwLoopLastFrame);
      }
    }
  }
  o.Refused(m.strRefused);
}

const char* BitmapCompression(uint32_t dw) {
  constexpr const char* rgsz[] = {"rgb", "rle8", "rle4", "bitfields"};
  return dw < 4 ? rgsz[dw] : nullptr;
}

void AppendBitmap(std::string* ps, HPBYTE hpChunk) {
  const convert::BITMAPMEDIA m = convert::ReadBitmapMedia(hpChunk);
  Members o(ps);
  if (m.fHeader) {
    o.Number("header_size", m.cbHeader);
    o.Number("width", m.lWidth);
    o.Number("height", m.lHeight < 0 ? -int64_t{m.lHeight} : int64_t{m.lHeight});
    o.Bool("top_down", m.lHeight < 0);
    o.Number("depth", m.cBits);
    if (const char* psz = BitmapCompression(m.dwCompression)) o.Text("compression", psz);
    else o.Text("compression", std::to_string(m.dwCompression));
    o.Number("colours", m.cColours);
    if (m.strRefused.empty()) o.Bool("colour_table", m.fColourTable);
  }
  o.Refused(m.strRefused);
}

void AppendPicture(std::string* ps, HPBYTE hpChunk) {
  const convert::PICTUREMEDIA m = convert::ReadPictureMedia(hpChunk);
  Members o(ps);
  if (m.fRecord) {
    o.Number("version", m.iVersion);
    o.Number("record_offset", m.offRecord);
    Members frame(o.Name("frame"));
    frame.Number("top", m.rgFrame[0]);
    frame.Number("left", m.rgFrame[1]);
    frame.Number("bottom", m.rgFrame[2]);
    frame.Number("right", m.rgFrame[3]);
  }
  o.Refused(m.strRefused);
}

}  // namespace

bool JsonAppendMedia(std::string* ps, DWORD ckid, HPBYTE hpChunk) {
  void (*pfnAppend)(std::string*, HPBYTE) = ckid == CKID_SOUND     ? AppendSound
                                            : ckid == CKID_BITMAP  ? AppendBitmap
                                            : ckid == CKID_PICTURE ? AppendPicture
                                                                   : nullptr;
  if (!pfnAppend) return false;
  pfnAppend(ps, hpChunk);
  return true;
}

void JsonAppendMediaMember(std::string* ps, DWORD ckid, HPBYTE hpChunk) {
  std::string str;
  if (JsonAppendMedia(&str, ckid, hpChunk)) *ps += ", \"media\": " + str;
}
