// A reader of one JSON text held in memory, for the lines zorvi-dump --json
// writes: the caller walks the values it wants and skips the others, so
// that nothing is kept but what it reads. Any input is safe: the reader
// never reads past its text, nests at most C_JSON_DEPTH_MAX deep, and a
// text that is no JSON gives false with the reason and its byte offset.
#pragma once
#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

constexpr int C_JSON_DEPTH_MAX = 64;

class JsonReader {
 public:
  explicit JsonReader(std::string_view svText) : m_sv(svText) {}

  // An object: fnMember is called with each key, the reader at its value,
  // which fnMember must read or skip; it gives false to stop on an error.
  bool Object(const std::function<bool(const std::string& strKey)>& fnMember);
  // An array: fnItem is called at each item, which it must read or skip.
  bool Array(const std::function<bool()>& fnItem);
  // A string, its escapes decoded, \u escapes to UTF-8.
  bool String(std::string* ps);
  // A number that is a whole number from 0 to 2^64 - 1, written in digits.
  bool Uint(uint64_t* pn);
  bool Bool(bool* pf);
  // Takes a null when one is next; false, with nothing read, otherwise.
  bool Null();
  // Any value.
  bool Skip();
  // Any value, *psv its text as it stands (from its first byte to its last).
  bool Raw(std::string_view* psv);
  // True when only white space is left.
  bool AtEnd();

  // Why the text is no JSON, with the byte offset at which that was found.
  std::string Error() const { return m_strError + " at byte " + std::to_string(m_iError); }
  // Records an error of the caller's, at the current offset; gives false.
  bool Fail(std::string_view svWhy);

 private:
  void SkipSpace();
  bool Expect(char ch);
  bool Literal(std::string_view sv);
  bool Number();
  bool Enter();
  std::string_view m_sv;
  size_t m_i = 0;
  int m_cDepth = 0;
  std::string m_strError = "no error";
  size_t m_iError = 0;
};
