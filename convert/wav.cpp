// A Macintosh sound resource ('snd ', after the chunk name) as a PCM WAV
// file: the sampled sound its buffer or sound command names, or the one
// that follows its commands. Standard headers hold 8-bit mono samples in
// offset binary, which WAV stores the same way; extended headers give the
// channels, frames and sample size, and their 16-bit samples are turned from
// big-endian into little-endian. Compressed sound comes out raw.
#include <cinttypes>

#include "convert/sound.h"

namespace convert {

namespace {

constexpr WORD CMD_SOUND = 0x8050;  // sound and buffer commands with the data-offset bit
constexpr WORD CMD_BUFFER = 0x8051;
constexpr BYTE ENCODE_STANDARD = 0x00;
constexpr BYTE ENCODE_EXTENDED = 0xFF;
constexpr BYTE ENCODE_COMPRESSED = 0xFE;
constexpr uint64_t CB_STANDARD_HEADER = 22;
constexpr uint64_t CB_EXTENDED_HEADER = 64;
constexpr uint32_t CB_SAMPLER_CHUNK = 8 + 36 + 24;  // "smpl": its fields and one loop
constexpr uint64_t CB_COMPRESSED_COMMON = 40;       // the fields a compressed header shares with the extended one

// Finds the sampled-sound header: the chunk offset it starts at, or a reason.
bool FindHeader(const ChunkView& c, uint64_t* poffHeader, std::string* pWhy) {
  const uint64_t offRes = c.NameEnd();
  if (!c.Holds(offRes, 2)) return Fail(pWhy, "the chunk is too short for a sound resource");
  const int16_t wFormat = static_cast<int16_t>(BE16(c, offRes));
  uint64_t offCommands = 0;
  if (wFormat == 1) {
    // The modifier list, 6 bytes an entry, then the command count.
    if (!c.Holds(offRes + 2, 2)) return Fail(pWhy, "the chunk is too short for a sound resource");
    const WORD cModifiers = BE16(c, offRes + 2);
    offCommands = offRes + 4 + 6 * uint64_t{cModifiers} + 2;
    if (!c.Holds(offCommands - 2, 2)) return Fail(pWhy, Say("%u modifiers run past the chunk's end", cModifiers));
  } else if (wFormat == 2) {
    offCommands = offRes + 6;  // after the reference count and the command count
    if (!c.Holds(offCommands - 2, 2)) return Fail(pWhy, "the chunk is too short for a sound resource");
  } else {
    return Fail(pWhy, Say("format %d sound resource", wFormat));
  }
  const WORD cCommands = BE16(c, offCommands - 2);
  if (!c.Holds(offCommands, 8 * uint64_t{cCommands}))
    return Fail(pWhy, Say("%u sound commands run past the chunk's end", cCommands));
  *poffHeader = offCommands + 8 * uint64_t{cCommands};
  for (WORD i = 0; i < cCommands; ++i) {
    const uint64_t offCommand = offCommands + 8 * uint64_t{i};
    const WORD wCmd = BE16(c, offCommand);
    if (wCmd == CMD_SOUND || wCmd == CMD_BUFFER) {
      *poffHeader = offRes + BE32(c, offCommand + 4);  // from the resource's first byte
      break;
    }
  }
  return true;
}

uint32_t FrameBytes(const SOUNDMEDIA& s) { return s.cChannels * (s.cBits / 8); }

}  // namespace

bool ReadSampledSound(const ChunkView& c, SAMPLED* ps, std::string* pWhy) {
  uint64_t offHeader = 0;
  if (!FindHeader(c, &offHeader, pWhy)) return false;
  const uint64_t offRes = c.NameEnd();
  if (!c.Holds(offHeader, CB_STANDARD_HEADER))
    return Fail(pWhy, Say("the sampled-sound header at resource offset %" PRIu64 " lies past the chunk's end",
                          offHeader - offRes));
  ps->fHeader = true;
  ps->dwRate = static_cast<uint32_t>((uint64_t{BE32(c, offHeader + 8)} + 0x8000) >> 16);  // 16.16, rounded
  ps->dwLoopStart = BE32(c, offHeader + 12);
  ps->dwLoopEnd = BE32(c, offHeader + 16);
  ps->bBaseNote = HpByte(c.hp, static_cast<DWORD>(offHeader + 21));
  const BYTE bEncode = HpByte(c.hp, static_cast<DWORD>(offHeader + 20));
  ps->bEncode = bEncode;
  if (BE32(c, offHeader) != 0) return Fail(pWhy, "the samples are not in the resource");
  if (bEncode == ENCODE_STANDARD) {
    ps->cChannels = 1;
    ps->cBits = 8;
    ps->cFrames = BE32(c, offHeader + 4);
    ps->fCounts = ps->fSampleSize = true;
    ps->offSamples = offHeader + CB_STANDARD_HEADER;
  } else if (bEncode == ENCODE_EXTENDED) {
    if (!c.Holds(offHeader, CB_EXTENDED_HEADER))
      return Fail(pWhy, "the extended sampled-sound header runs past the chunk's end");
    ps->cChannels = BE32(c, offHeader + 4);
    ps->cFrames = BE32(c, offHeader + 22);
    ps->cBits = BE16(c, offHeader + 48);
    ps->fCounts = ps->fSampleSize = true;
    ps->offSamples = offHeader + CB_EXTENDED_HEADER;
  } else if (bEncode == ENCODE_COMPRESSED) {
    // Its channels and frames stand where the extended header has them.
    if (c.Holds(offHeader, CB_COMPRESSED_COMMON)) {
      ps->cChannels = BE32(c, offHeader + 4);
      ps->cFrames = BE32(c, offHeader + 22);
      ps->fCounts = true;
    }
    return Fail(pWhy, "compressed sound (encode 0xFE)");
  } else {
    return Fail(pWhy, Say("unknown sound encoding 0x%02X", bEncode));
  }
  if (ps->cBits != 8 && ps->cBits != 16) return Fail(pWhy, Say("%u-bit samples", ps->cBits));
  if (ps->cChannels == 0 || ps->cChannels > 0xFFFF / (ps->cBits / 8))
    return Fail(pWhy, Say("%u channels", ps->cChannels));
  if (ps->dwRate == 0) return Fail(pWhy, "a sampling rate of 0");
  if (uint64_t{ps->dwRate} * ps->cChannels * (ps->cBits / 8) > 0xFFFFFFFFu)
    return Fail(pWhy, "more bytes per second than a WAV file holds");
  const uint64_t cbSamples = uint64_t{ps->cFrames} * ps->cChannels * (ps->cBits / 8);
  if (!c.Holds(ps->offSamples, cbSamples))
    return Fail(pWhy, Say("%" PRIu64 " bytes of samples run past the chunk's end", cbSamples));
  // The RIFF size field counts the header's 36 bytes, the samples, a pad
  // byte and the sampler chunk.
  if (36 + cbSamples + 1 + CB_SAMPLER_CHUNK > 0xFFFFFFFFu) return Fail(pWhy, "more samples than a WAV file holds");
  ps->cbSamples = static_cast<uint32_t>(cbSamples);
  // The loop in frames: the bytes [loopStart, loopEnd) divided by the
  // frame's size. None when it is no loop the WAV file can carry: it ends
  // past the sound or does not start before its end.
  const uint32_t dwStart = ps->dwLoopStart / FrameBytes(*ps);
  const uint32_t dwEnd = ps->dwLoopEnd / FrameBytes(*ps);
  ps->fLoop = ps->dwLoopEnd <= ps->cbSamples && dwStart < dwEnd;
  if (ps->fLoop) {
    ps->dwLoopFirstFrame = dwStart;
    ps->dwLoopLastFrame = dwEnd - 1;
  }
  return true;
}

namespace {

std::vector<uint8_t> WavHeader(const SAMPLED& s, uint32_t cbSamples, uint32_t cbAfterData) {
  const uint32_t cbBlock = FrameBytes(s);
  std::vector<uint8_t> b;
  PutTag(b, "RIFF");
  PutLE32(b, 36 + cbSamples + cbAfterData);
  PutTag(b, "WAVE");
  PutTag(b, "fmt ");
  PutLE32(b, 16);
  PutLE16(b, 1);  // PCM
  PutLE16(b, s.cChannels);
  PutLE32(b, s.dwRate);
  PutLE32(b, s.dwRate * cbBlock);
  PutLE16(b, cbBlock);
  PutLE16(b, s.cBits);
  PutTag(b, "data");
  PutLE32(b, cbSamples);
  return b;
}

// The sampler chunk with the sound's one loop.
std::vector<uint8_t> SamplerChunk(const SAMPLED& s) {
  std::vector<uint8_t> b;
  PutTag(b, "smpl");
  PutLE32(b, CB_SAMPLER_CHUNK - 8);
  PutLE32(b, 0);  // manufacturer, product
  PutLE32(b, 0);
  PutLE32(b, static_cast<uint32_t>(1000000000u / s.dwRate));  // nanoseconds per sample
  PutLE32(b, s.bBaseNote <= 127 ? s.bBaseNote : 60);          // the note played unchanged
  for (int i = 0; i < 3; ++i) PutLE32(b, 0);                  // pitch fraction, SMPTE format, offset
  PutLE32(b, 1);                                              // one loop
  PutLE32(b, 0);                                              // no sampler data
  PutLE32(b, 0);                                              // the loop: cue point, forward
  PutLE32(b, 0);
  PutLE32(b, s.dwLoopFirstFrame);
  PutLE32(b, s.dwLoopLastFrame);
  PutLE32(b, 0);  // fraction, played for ever
  PutLE32(b, 0);
  return b;
}

}  // namespace

SOUNDMEDIA ReadSoundMedia(HPBYTE hpChunk) {
  SAMPLED s;
  ReadSampledSound(ViewChunk(hpChunk), &s, &s.strRefused);
  return s;
}

Conversion SoundToWav(const ChunkView& chunk) {
  SAMPLED s;
  std::string why;
  if (!ReadSampledSound(chunk, &s, &why)) return RawData(chunk, why);

  const uint32_t cbSamples = s.cbSamples;
  const uint32_t cbPad = cbSamples % 2;
  const bool fLoop = s.fLoop;
  Conversion conv;
  conv.format = "wav";
  conv.ext = ".wav";
  conv.bytes.Append(WavHeader(s, cbSamples, cbPad + (fLoop ? CB_SAMPLER_CHUNK : 0)));
  const HPBYTE hpSamples = chunk.hp + static_cast<DWORD>(s.offSamples);
  if (s.cBits == 8) {
    conv.bytes.AppendImage(hpSamples, cbSamples);
  } else {
    // Big-endian into little-endian, a part at a time as the file is written.
    conv.bytes.AppendMade(hpSamples, cbSamples, 2, [](std::span<const uint8_t> in, std::vector<uint8_t>* pOut) {
      pOut->resize(in.size());
      for (size_t i = 0; i + 1 < in.size(); i += 2) {
        (*pOut)[i] = in[i + 1];
        (*pOut)[i + 1] = in[i];
      }
    });
  }
  if (cbPad) conv.bytes.Append({0});
  if (fLoop) conv.bytes.Append(SamplerChunk(s));
  if (s.dwLoopStart != 0 || s.dwLoopEnd != 0) {
    conv.notes.emplace_back("loopStart", std::to_string(s.dwLoopStart));
    conv.notes.emplace_back("loopEnd", std::to_string(s.dwLoopEnd));
  }
  if (fLoop) {
    // As the sampler chunk has it: the first and the last frame played.
    conv.notes.emplace_back("loopFirstFrame", std::to_string(s.dwLoopFirstFrame));
    conv.notes.emplace_back("loopLastFrame", std::to_string(s.dwLoopLastFrame));
  }
  return conv;
}

}  // namespace convert
