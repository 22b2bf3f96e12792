// The JSON emitter: commas between items, ": " after keys, nesting, and a
// text taken up again where another emitter left it open.
#include "dump/formats/jsonemit.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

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

}  // namespace
