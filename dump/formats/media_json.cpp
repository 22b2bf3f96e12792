// The member "media": the facts the converter's own parse of the chunk
// gives (convert/media.h), so that a report says what the extracted file
// will be; for a chunk the converter refuses, what it read up to the
// refusal and the reason ("refused").
#include "dump/formats/media_json.h"

#include <charconv>
#include <cstdio>

#include "convert/media.h"
#include "dump/formats/jsonemit.h"
#include "dump/formats/jsontext.h"
#include "movie/movie.h"

namespace {

constexpr DWORD CKID_SOUND = MAKECKID('s', 'n', 'd', ' ');
constexpr DWORD CKID_BITMAP = MAKECKID('d', 'i', 'b', ' ');
constexpr DWORD CKID_PICTURE = MAKECKID('p', 'i', 'c', 't');

// The members of one object, open while it lives.
class Members {
 public:
  explicit Members(JsonEmitter* pj) : m_pj(pj) { m_pj->BeginObject(); }
  ~Members() { m_pj->EndObject(); }
  Members(const Members&) = delete;
  Members& operator=(const Members&) = delete;

  JsonEmitter* Name(const char* pszName) { return &m_pj->Key(pszName); }
  template <class T>
  void Number(const char* pszName, T v) {
    Name(pszName)->Number(v);
  }
  void Bool(const char* pszName, bool f) { Name(pszName)->Bool(f); }
  // A text of the program's own (ASCII but for a file's bytes in a reason).
  void Text(const char* pszName, std::string_view str) { Name(pszName)->Text(str); }
  void Refused(const std::string& strWhy) {
    if (!strWhy.empty()) Text("refused", strWhy);
  }

 private:
  JsonEmitter* m_pj;
};

const char* SoundEncoding(uint8_t bEncode) {
  switch (bEncode) {
    case 0x00: return "standard";
    case 0xFF: return "extended";
    case 0xFE: return "compressed";
    default: return nullptr;
  }
}

void PutSound(JsonEmitter* pj, HPBYTE hpChunk) {
  const convert::SOUNDMEDIA m = convert::ReadSoundMedia(hpChunk);
  Members o(pj);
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
    JsonEmitter* pLoop = o.Name("loop");
    if (m.dwLoopStart == 0 && m.dwLoopEnd == 0) {
      pLoop->Null();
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

void PutBitmap(JsonEmitter* pj, HPBYTE hpChunk) {
  const convert::BITMAPMEDIA m = convert::ReadBitmapMedia(hpChunk);
  Members o(pj);
  if (m.fHeader) {
    o.Number("header_size", m.cbHeader);
    o.Number("width", m.lWidth);
    o.Number("height", m.lHeight < 0 ? -int64_t{m.lHeight} : int64_t{m.lHeight});
    o.Bool("top_down", m.lHeight < 0);
    o.Number("depth", m.cBits);
    if (const char* psz = BitmapCompression(m.dwCompression))
      o.Text("compression", psz);
    else
      o.Text("compression", std::to_string(m.dwCompression));
    o.Number("colours", m.cColours);
    if (m.strRefused.empty()) o.Bool("colour_table", m.fColourTable);
  }
  o.Refused(m.strRefused);
}

void PutPicture(JsonEmitter* pj, HPBYTE hpChunk) {
  const convert::PICTUREMEDIA m = convert::ReadPictureMedia(hpChunk);
  Members o(pj);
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

namespace {
// The media of a chunk of this kind, put by its function; null for any other kind.
void (*MediaPut(DWORD ckid))(JsonEmitter*, HPBYTE) {
  return ckid == CKID_SOUND ? PutSound : ckid == CKID_BITMAP ? PutBitmap : ckid == CKID_PICTURE ? PutPicture : nullptr;
}
}  // namespace

bool JsonAppendMedia(std::string* ps, DWORD ckid, HPBYTE hpChunk) {
  const auto pfnPut = MediaPut(ckid);
  if (!pfnPut) return false;
  JsonEmitter j(ps);
  pfnPut(&j, hpChunk);
  return true;
}

void JsonPutMediaMember(JsonEmitter* pj, DWORD ckid, HPBYTE hpChunk) {
  if (const auto pfnPut = MediaPut(ckid)) pfnPut(&pj->Key("media"), hpChunk);
}

void JsonAppendMediaMember(std::string* ps, DWORD ckid, HPBYTE hpChunk) {
  JsonEmitter j(ps, "{");
  JsonPutMediaMember(&j, ckid, hpChunk);
}
