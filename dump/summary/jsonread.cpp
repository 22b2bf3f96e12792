// Reading JSON (RFC 8259) by recursive descent, depth bounded.
#include "dump/summary/jsonread.h"

#include "platform/kernel/text.h"

namespace {
// Reads JSON text in one pass from the position m_i, each reader moving it past what it took and
// giving false on failure. Object and Array hand each value to a callback, which has to consume it
// before the next comma or bracket is looked for. Skip goes through the same readers to pass over
// a value of any kind, and Raw uses it to find where a value ends. Fail keeps the first error and
// its position, so callers can simply pass false upwards.
int HexDigit(char ch) {
  if (ch >= '0' && ch <= '9') return ch - '0';
  if (ch >= 'a' && ch <= 'f') return ch - 'a' + 10;
  if (ch >= 'A' && ch <= 'F') return ch - 'A' + 10;
  return -1;
}
bool IsDigit(char ch) { return ch >= '0' && ch <= '9'; }
}  // namespace

bool JsonReader::Fail(std::string_view svWhy) {
  if (m_strError == "no error") {  // the first error found is the one told
    m_strError = svWhy;
    m_iError = m_i;
  }
  return false;
}

void JsonReader::SkipSpace() {
  while (m_i < m_sv.size() && (m_sv[m_i] == ' ' || m_sv[m_i] == '\t' || m_sv[m_i] == '\n' || m_sv[m_i] == '\r')) ++m_i;
}

bool JsonReader::Expect(char ch) {
  SkipSpace();
  if (m_i < m_sv.size() && m_sv[m_i] == ch) {
    ++m_i;
    return true;
  }
  return Fail(std::string("'") + ch + "' expected");
}

// Looks at the letters only: in "truex" the "true" is taken, and the x is left for the next Expect
// or AtEnd to refuse.
bool JsonReader::Literal(std::string_view sv) {
  if (m_sv.substr(m_i, sv.size()) != sv) return Fail("a value expected");
  m_i += sv.size();
  return true;
}

// Bounds the recursion of nested values, and so the stack used. Each success of Object or Array
// takes the level back; a failure leaves it counted.
bool JsonReader::Enter() {
  if (m_cDepth >= C_JSON_DEPTH_MAX) return Fail("nested too deep");
  ++m_cDepth;
  return true;
}

bool JsonReader::Object(const std::function<bool(const std::string& strKey)>& fnMember) {
  if (!Expect('{') || !Enter()) return false;
  SkipSpace();
  if (m_i < m_sv.size() && m_sv[m_i] == '}') {
    ++m_i;
    --m_cDepth;
    return true;
  }
  for (;;) {
    std::string strKey;
    // A repeated key reaches the callback each time. After a comma the loop comes back here, so a
    // comma before the closing brace fails for want of a quote.
    if (!String(&strKey) || !Expect(':') || !fnMember(strKey)) return false;
    SkipSpace();
    if (m_i < m_sv.size() && m_sv[m_i] == ',') {
      ++m_i;
      continue;
    }
    if (!Expect('}')) return false;
    --m_cDepth;
    return true;
  }
}

bool JsonReader::Array(const std::function<bool()>& fnItem) {
  if (!Expect('[') || !Enter()) return false;
  SkipSpace();
  if (m_i < m_sv.size() && m_sv[m_i] == ']') {
    ++m_i;
    --m_cDepth;
    return true;
  }
  // Here too a comma must be followed by an item: fnItem is called again and has to fail on a
  // closing bracket.
  for (;;) {
    if (!fnItem()) return false;
    SkipSpace();
    if (m_i < m_sv.size() && m_sv[m_i] == ',') {
      ++m_i;
      continue;
    }
    if (!Expect(']')) return false;
    --m_cDepth;
    return true;
  }
}

// Gives the string decoded, without its quotes. On failure *ps may hold the part read so far.
bool JsonReader::String(std::string* ps) {
  if (!Expect('"')) return false;
  ps->clear();
  // Four hex digits at m_i, as a code unit.
  const auto unit = [this](char32_t* pc) {
    // m_i never passes the end of the text, so the subtraction cannot wrap.
    if (m_sv.size() - m_i < 4) return false;
    char32_t c = 0;
    for (int k = 0; k < 4; ++k) {
      const int d = HexDigit(m_sv[m_i + static_cast<size_t>(k)]);
      if (d < 0) return false;
      c = c * 16 + static_cast<char32_t>(d);
    }
    m_i += 4;
    *pc = c;
    return true;
  };
  while (m_i < m_sv.size()) {
    const char ch = m_sv[m_i++];
    if (ch == '"') return true;
    // The cast matters where char is signed: bytes from 0x80 up would be negative and be refused
    // as control characters. They are copied as they stand.
    if (static_cast<unsigned char>(ch) < 0x20) return Fail("a control character in a string");
    if (ch != '\\') {
      *ps += ch;
      continue;
    }
    // A backslash as the last character leaves the loop for the error of an unended string.
    if (m_i >= m_sv.size()) break;
    const char chEsc = m_sv[m_i++];
    switch (chEsc) {
      case '"':
      case '\\':
      case '/': *ps += chEsc; break;
      case 'b': *ps += '\b'; break;
      case 'f': *ps += '\f'; break;
      case 'n': *ps += '\n'; break;
      case 'r': *ps += '\r'; break;
      case 't': *ps += '\t'; break;
      case 'u': {
        char32_t c;
        if (!unit(&c)) return Fail("a bad \\u escape");
        // A low half is valid only straight after a high one, where the branch below consumes it.
        if (c >= 0xDC00 && c <= 0xDFFF) return Fail("a lone low surrogate");
        if (c >= 0xD800 && c <= 0xDBFF) {
          char32_t cLow;
          if (m_sv.substr(m_i, 2) != "\\u") return Fail("a lone high surrogate");
          m_i += 2;
          if (!unit(&cLow) || cLow < 0xDC00 || cLow > 0xDFFF) return Fail("a lone high surrogate");
          // Each half carries 10 bits: D83D and DE00 give 0x10000 + 0xF400 + 0x200, that is
          // 0x1F600.
          c = 0x10000 + ((c - 0xD800) << 10) + (cLow - 0xDC00);
        }
        AppendUtf8(*ps, c);
        break;
      }
      default: return Fail("a bad escape");
    }
  }
  return Fail("a string without its end");
}

// Checks the form and moves past it without working out a value. It skips no space, so callers do
// that first.
bool JsonReader::Number() {
  const size_t iStart = m_i;
  if (m_i < m_sv.size() && m_sv[m_i] == '-') ++m_i;
  if (m_i >= m_sv.size() || !IsDigit(m_sv[m_i])) return Fail("a bad number");
  // A leading zero stands alone: of "01" only the 0 is taken, and the 1 is refused by whatever
  // reads next.
  if (m_sv[m_i] == '0')
    ++m_i;
  else
    while (m_i < m_sv.size() && IsDigit(m_sv[m_i])) ++m_i;
  if (m_i < m_sv.size() && m_sv[m_i] == '.') {
    ++m_i;
    if (m_i >= m_sv.size() || !IsDigit(m_sv[m_i])) return Fail("a bad number");
    while (m_i < m_sv.size() && IsDigit(m_sv[m_i])) ++m_i;
  }
  if (m_i < m_sv.size() && (m_sv[m_i] == 'e' || m_sv[m_i] == 'E')) {
    ++m_i;
    if (m_i < m_sv.size() && (m_sv[m_i] == '+' || m_sv[m_i] == '-')) ++m_i;
    if (m_i >= m_sv.size() || !IsDigit(m_sv[m_i])) return Fail("a bad number");
    while (m_i < m_sv.size() && IsDigit(m_sv[m_i])) ++m_i;
  }
  return m_i > iStart;
}

bool JsonReader::Uint(uint64_t* pn) {
  SkipSpace();
  const size_t iStart = m_i;
  if (!Number()) return false;
  const std::string_view sv = m_sv.substr(iStart, m_i - iStart);
  uint64_t n = 0;
  for (char ch : sv) {
    // Tested before multiplying, so n cannot overflow. With n at 1844674407370955161 a last digit
    // 5 still fits, while 6 lowers the limit to 1844674407370955160 and is refused. A sign, a
    // point or an exponent fails as a non-digit, even in "1e3".
    if (!IsDigit(ch) || n > (UINT64_MAX - static_cast<uint64_t>(ch - '0')) / 10) {
      // Puts the error at the start of the number, not after it.
      m_i = iStart;
      return Fail("a whole number from 0 to 2^64 - 1 expected");
    }
    n = n * 10 + static_cast<uint64_t>(ch - '0');
  }
  *pn = n;
  return true;
}

bool JsonReader::Bool(bool* pf) {
  SkipSpace();
  if (m_sv.substr(m_i, 4) == "true") {
    m_i += 4;
    *pf = true;
    return true;
  }
  if (m_sv.substr(m_i, 5) == "false") {
    m_i += 5;
    *pf = false;
    return true;
  }
  return Fail("true or false expected");
}

// Records no error when the value is something else, so a caller can try null first and then read
// another kind from the same place.
bool JsonReader::Null() {
  SkipSpace();
  if (m_sv.substr(m_i, 4) != "null") return false;
  m_i += 4;
  return true;
}

bool JsonReader::Skip() {
  SkipSpace();
  if (m_i >= m_sv.size()) return Fail("a value expected");
  switch (m_sv[m_i]) {
    case '{': return Object([this](const std::string&) { return Skip(); });
    case '[': return Array([this] { return Skip(); });
    case '"': {
      // Decoded only to be dropped, so a bad escape is found even in a value passed over.
      std::string s;
      return String(&s);
    }
    case 't': return Literal("true");
    case 'f': return Literal("false");
    case 'n': return Literal("null");
    default: return Number();
  }
}

// Gives the value's text as written, escapes and inner spaces included, without the space before
// it. The value has been checked by then.
bool JsonReader::Raw(std::string_view* psv) {
  SkipSpace();
  const size_t iStart = m_i;
  if (!Skip()) return false;
  *psv = m_sv.substr(iStart, m_i - iStart);
  return true;
}

bool JsonReader::AtEnd() {
  SkipSpace();
  return m_i == m_sv.size() || Fail("more after the value");
}
