// The JSON writer: commas, colons and nesting come from the writer, numbers
// and strings keep the rules of JsonNumber and JsonString.

#include "texts/JsonWriter.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <nlohmann/json.hpp>
#include <optional>

namespace quorvan {
namespace {

TEST(JsonWriter, PutsCommasBetweenTheItemsOfEveryLevel) {
  TJsonWriter json;
  json.Object();
  json.Key("empty").Object().EndObject();
  json.Key("none").Array().EndArray();
  json.Key("list").Array().Value(1).Object().Key("a").Value(true).Key("b").Null().EndObject().Array().EndArray();
  json.Value("x");
  json.EndArray();
  json.Key("last").Value(false);
  json.EndObject();
  EXPECT_EQ(json.Text(), R"({"empty":{},"none":[],"list":[1,{"a":true,"b":null},[],"x"],"last":false})");
  EXPECT_TRUE(nlohmann::json::accept(json.Text()));
}

TEST(JsonWriter, WritesNumbersAndStringsByTheJsonTextRules) {
  TJsonWriter json;
  json.Array();
  json.Value(3000.0).Value(0.1).Value(-0.0).Value(std::int64_t{9007199254740993}).Value(std::uint32_t{4294967295});
  json.Value(std::optional<double>()).Value(std::optional<double>(2.5)).Value(std::optional<std::int32_t>(-7));
  json.Value("a\"b\n");
  json.EndArray();
  // Integral doubles without ".0", integers with every digit, an empty
  // optional as null.
  EXPECT_EQ(json.Text(), R"([3000,0.1,-0,9007199254740993,4294967295,null,2.5,-7,"a\"b\n"])");
}

TEST(JsonWriter, BreaksLinesAfterTheCommaAndBeforeTheEnd) {
  TJsonWriter json;
  json.Object().Key("points").Array();
  for (int i = 0; i < 3; ++i) json.LineBreak().Object().Key("i").Value(i).EndObject();
  json.LineBreak().EndArray().EndObject();
  EXPECT_EQ(json.Text(), "{\"points\":[\n{\"i\":0},\n{\"i\":1},\n{\"i\":2}\n]}");

  TJsonWriter empty;
  empty.Array().LineBreak().EndArray();
  EXPECT_EQ(empty.Text(), "[\n]");
}

}  // namespace
}  // namespace quorvan
