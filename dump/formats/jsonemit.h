// A streaming JSON writer: objects, arrays, keys and values appended to a
// string, with the commas and the nesting kept here and nowhere else. Every
// output of JSON (the lines of --json, their fields and media, the
// manifests, the catalog's JSON columns) writes through it, so they all
// space and escape alike: ", " between items, ": " after a key, texts
// through the escaping of jsontext.h.
#pragma once
#include <charconv>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>

#include "dump/formats/jsontext.h"

class JsonEmitter {
 public:
  // Appends to *ps, with nothing open.
  explicit JsonEmitter(std::string* ps) : m_ps(ps) {}
  // Goes on with a text that another emitter began and left open: the
  // containers svKinds, their brackets ('{' or '[') from the outside in,
  // each holding an item already, but the innermost when !fInnerFilled.
  JsonEmitter(std::string* ps, std::string_view svKinds, bool fInnerFilled = true) : m_ps(ps) {
    for (char ch : svKinds) m_strOpen += static_cast<char>(ch | FILLED);
    if (!fInnerFilled && !m_strOpen.empty()) m_strOpen.back() = svKinds.back();
  }
  JsonEmitter(const JsonEmitter&) = delete;
  JsonEmitter& operator=(const JsonEmitter&) = delete;

  // `"name": ` in the object open; the value comes next. Names are the
  // program's own ASCII and are written as they are, svSuffix after the
  // name (as "_mac"), the two together at most CCH_KEY_MAX characters.
  JsonEmitter& Key(std::string_view svName, std::string_view svSuffix = "") {
    char sz[CCH_KEY_MAX + 6];
    char* pch = sz;
    if (Filled()) {
      *pch++ = ',';
      *pch++ = ' ';
    }
    if (!m_strOpen.empty()) m_strOpen.back() |= FILLED;
    if (svName.size() > CCH_KEY_MAX) svName = svName.substr(0, CCH_KEY_MAX);
    if (svSuffix.size() > CCH_KEY_MAX - svName.size()) svSuffix = svSuffix.substr(0, CCH_KEY_MAX - svName.size());
    *pch++ = '"';
    std::memcpy(pch, svName.data(), svName.size());
    pch += svName.size();
    std::memcpy(pch, svSuffix.data(), svSuffix.size());
    pch += svSuffix.size();
    *pch++ = '"';
    *pch++ = ':';
    *pch++ = ' ';
    m_ps->append(sz, static_cast<size_t>(pch - sz));
    m_fAfterKey = true;
    return *this;
  }

  // A key of the system's text (a name), escaped as a path is.
  JsonEmitter& KeyDiskName(std::string_view svName) {
    DiskName(svName);
    m_ps->append(": ", 2);
    m_fAfterKey = true;
    return *this;
  }

  void BeginObject() { Open('{'); }
  void BeginArray() { Open('['); }
  void EndObject() { Close(); }
  void EndArray() { Close(); }
  // Closes the innermost container, whichever it is.
  void Close() {
    if (m_strOpen.empty()) return;
    *m_ps += (m_strOpen.back() & ~FILLED) == '{' ? '}' : ']';
    m_strOpen.pop_back();
  }
  // The string appended to.
  std::string* Output() const { return m_ps; }
  // The containers open.
  size_t Depth() const { return m_strOpen.size(); }
  bool InObject() const { return !m_strOpen.empty() && (m_strOpen.back() & ~FILLED) == '{'; }

  template <class T>
  void Number(T v) {
    char sz[32];
    Item();
    m_ps->append(sz, static_cast<size_t>(std::to_chars(sz, sz + sizeof sz, v).ptr - sz));
  }
  void Bool(bool f) {
    Item();
    if (f)
      m_ps->append("true", 4);
    else
      m_ps->append("false", 5);
  }
  void Null() {
    Item();
    m_ps->append("null", 4);
  }
  // A text of bytes of a file (or of the program's own), Windows-1252.
  void Text(std::string_view svCp1252) { Quoted(JsonAppendCp1252, svCp1252); }
  // A path or other UTF-8 text of the system's.
  void DiskName(std::string_view svBytes) { Quoted(JsonAppendDiskName, svBytes); }
  // Bytes as a string of lower-case hexadecimal, or of base64.
  void Hex(std::string_view svBytes) { Quoted(JsonAppendHex, svBytes); }
  void Base64(std::string_view svBytes) { Quoted(JsonAppendBase64, svBytes); }

 private:
  static constexpr char FILLED = '\x80';  // '{' and '[' with it: the container holds an item
  static constexpr size_t CCH_KEY_MAX = 64;

  bool Filled() const { return !m_strOpen.empty() && (m_strOpen.back() & FILLED); }
  // The separator before a value, unless it follows its key.
  void Item() {
    if (m_fAfterKey) {
      m_fAfterKey = false;
      return;
    }
    if (Filled()) m_ps->append(", ", 2);
    if (!m_strOpen.empty()) m_strOpen.back() |= FILLED;
  }
  void Open(char chBracket) {
    Item();
    *m_ps += chBracket;
    m_strOpen += chBracket;
  }
  void Quoted(void (*pfnAppend)(std::string*, std::string_view), std::string_view sv) {
    Item();
    *m_ps += '"';
    pfnAppend(m_ps, sv);
    *m_ps += '"';
  }

  std::string* m_ps;
  std::string m_strOpen;  // the containers open, outermost first
  bool m_fAfterKey = false;
};
