// The JSON emitter: commas between items, ": " after keys, nesting, and a
// text taken up again where another emitter left it open; and the escaping
// of texts, whatever place a byte to escape has in them.
#include "dump/formats/jsonemit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "dump/formats/jsontext.h"
#include "platform/kernel/text.h"

namespace {

struct EMITCASE {
  const char* pszName;
  std::function<void(std::string*)> fnEmit;
  std::string_view svJson;
};

TEST(JsonEmitter, CommasAndNesting) {
  const EMITCASE rgCases[] = {
      {"scalars in an object",
       [](std::string* ps) {
         JsonEmitter j(ps);
         j.BeginObject();
         j.Key("n").Number(-3);
         j.Key("d").Number(0.5);
         j.Key("b").Bool(false);
         j.Key("z").Null();
         j.Key("t").Text("a\"\x1b");
         j.EndObject();
       },
       R"({"n": -3, "d": 0.5, "b": false, "z": null, "t": "a\"\u001b"})"},
      {"empty and nested containers",
       [](std::string* ps) {
         JsonEmitter j(ps);
         j.BeginArray();
         j.BeginObject();
         j.EndObject();
         j.BeginArray();
         j.EndArray();
         j.BeginObject();
         j.Key("a").BeginArray();
         j.Number(1u);
         j.Hex("\x01\xff");
         j.EndArray();
         j.Key("k").Base64("ab");
         j.EndObject();
         j.EndArray();
       },
       R"([{}, [], {"a": [1, "01ff"], "k": "YWI="}])"},
      {"taken up inside an object and an array that hold items",
       [](std::string* ps) {
         JsonEmitter j(ps, "{[");
         j.EndArray();
         j.Key("x").Number(1);
         j.KeyDiskName("caf\xc3\xa9").DiskName("\xff");
         j.Close();
       },
       "], \"x\": 1, \"caf\xc3\xa9\": \"\xef\xbf\xbd\"}"},
      {"taken up inside an empty object",
       [](std::string* ps) {
         JsonEmitter j(ps, "{", false);
         j.Key("x").Number(1);
       },
       R"("x": 1)"},
  };
  for (const EMITCASE& c : rgCases) {
    std::string str;
    c.fnEmit(&str);
    EXPECT_EQ(str, c.svJson) << c.pszName;
  }
}

// Texts are taken in runs of plain bytes, eight at a time: each byte that
// is not plain, at each place of texts of 1 to 20 bytes, comes out as it
// does alone, the plain bytes around it as they are; in JSON, and in the
// visible text of the text output.
TEST(JsonText, EscapesAtEveryPlace) {
  struct BYTECASE {
    std::string_view svByte;
    std::string_view svCp1252;  // in JSON, as a byte of the file
    std::string_view svUtf8;    // in JSON, in a path
    std::string_view svVisible;
  };
  const BYTECASE rgCases[] = {
      {std::string_view("\0", 1), "\\u0000", "\\u0000", "\\x00"},
      {"\x1f", "\\u001f", "\\u001f", "\\x1f"},
      {"\"", "\\\"", "\\\"", "\""},
      {"\\", "\\\\", "\\\\", "\\\\"},
      {"\x7f", "\\u007f", "\\u007f", "\\x7f"},
      {"\x80", "\xe2\x82\xac", "\xef\xbf\xbd", "\xe2\x82\xac"},
      {"\x81", "\\u0081", "\xef\xbf\xbd", "\\x81"},
      {"\xff", "\xc3\xbf", "\xef\xbf\xbd", "\xc3\xbf"},
      {"\xc3\xa9", "\xc3\x83\xc2\xa9", "\xc3\xa9", "\xc3\x83\xc2\xa9"},
      {"~", "~", "~", "~"},
  };
  for (const BYTECASE& c : rgCases)
    for (size_t cch = 1; cch <= 20; ++cch)
      for (size_t i = 0; i < cch; ++i) {
        const std::string strBefore(i, 'a'), strAfter(cch - i - 1, 'z');
        const std::string strText = strBefore + std::string(c.svByte) + strAfter;
        std::string strCp1252, strUtf8;
        JsonAppendCp1252(&strCp1252, strText);
        JsonAppendDiskName(&strUtf8, strText);
        EXPECT_EQ(strCp1252, strBefore + std::string(c.svCp1252) + strAfter) << c.svByte << " at " << i;
        EXPECT_EQ(strUtf8, strBefore + std::string(c.svUtf8) + strAfter) << c.svByte << " at " << i;
        EXPECT_EQ(VisibleText(strText), strBefore + std::string(c.svVisible) + strAfter) << c.svByte << " at " << i;
      }
}

}  // namespace
