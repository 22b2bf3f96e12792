// What the converters read of a sound, a bitmap or a picture, as the
// member "media" of an entry of zorvi-dump --json (and so of a manifest).
#pragma once
#include <string>

#include "movie/image.h"

class JsonEmitter;

// Appends `, "media": {...}` for a chunk whose normalised identifier is
// ckid and whose header is at hpChunk, when it is a sound, a bitmap or a
// picture; nothing for any other chunk.
void JsonAppendMediaMember(std::string* ps, DWORD ckid, HPBYTE hpChunk);
// The same member, in the object open in *pj.
void JsonPutMediaMember(JsonEmitter* pj, DWORD ckid, HPBYTE hpChunk);
// The same object alone, `{...}`; false, and nothing appended, for a chunk
// of any other kind.
bool JsonAppendMedia(std::string* ps, DWORD ckid, HPBYTE hpChunk);
