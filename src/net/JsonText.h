// JSON text in and out for JsonObject: a parser that keeps a reply whole
// when it carries bad UTF-8 or lone surrogate escapes, and a writer that
// prints values the way a browser's JSON.stringify does.
#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>

namespace net::json {

using Value = nlohmann::ordered_json;

// Parses one JSON value (surrounding blanks and comments allowed). Invalid
// UTF-8 and lone surrogate escapes become U+FFFD instead of failing the
// document. nullopt on a syntax error or an empty text.
std::optional<Value> Parse(std::string_view text);

// Compact JSON text: numbers in their shortest form without a needless
// ".0" (5.0 prints as 5), strings with only the required escapes.
std::string Stringify(const Value& value);

// A number as text, as a script engine prints it: "5", "3.25", "1e+21",
// "1e-7"; integers read from the document keep all their digits.
std::string NumberText(const Value& number);
std::string NumberText(double number);

// How a value reads as plain text: a string as itself, a number by
// NumberText, true/false, "" for null, an array as its elements' texts
// joined by ",", an object as "[object Object]".
std::string PlainText(const Value& value);

}  // namespace net::json
