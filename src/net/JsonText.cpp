#include "net/JsonText.h"

#include "base/Text.h"

#include <charconv>
#include <cmath>
#include <cstdlib>

namespace net::json {

namespace {

int HexValue(char c) {
    if (c >= '0' && c <= '9') return c - '0';
    if (c >= 'a' && c <= 'f') return c - 'a' + 10;
    if (c >= 'A' && c <= 'F') return c - 'A' + 10;
    return -1;
}

// Code unit of a "\uXXXX" escape starting at pos (pos at the backslash), or -1.
int EscapedUnit(std::string_view text, size_t pos) {
    if (pos + 6 > text.size() || text[pos] != '\\' || text[pos + 1] != 'u') return -1;
    int unit = 0;
    for (size_t i = pos + 2; i < pos + 6; ++i) {
        const int digit = HexValue(text[i]);
        if (digit < 0) return -1;
        unit = unit * 16 + digit;
    }
    return unit;
}

bool IsHigh(int unit) { return unit >= 0xD800 && unit <= 0xDBFF; }
bool IsLow(int unit) { return unit >= 0xDC00 && unit <= 0xDFFF; }

// Replaces every escape of a lone surrogate by "\uFFFD"; returns false when
// the text had none (and leaves out untouched).
bool ReplaceLoneSurrogates(std::string_view text, std::string& out) {
    bool changed = false;
    size_t copied = 0;
    for (size_t pos = text.find('\\'); pos != std::string_view::npos; pos = text.find('\\', pos)) {
        const int unit = EscapedUnit(text, pos);
        if (unit < 0) {
            pos += 2;  // any other escape, "\\" included
            continue;
        }
        if (IsHigh(unit) && IsLow(EscapedUnit(text, pos + 6))) {
            pos += 12;
            continue;
        }
        if (IsHigh(unit) || IsLow(unit)) {
            out.append(text.substr(copied, pos - copied));
            out += "\\uFFFD";
            copied = pos + 6;
            changed = true;
        }
        pos += 6;
    }
    if (changed) out.append(text.substr(copied));
    return changed;
}

void AppendNumber(std::string& out, const Value& number) {
    out += NumberText(number);
}

void AppendString(std::string& out, const std::string& text) {
    static constexpr char kHex[] = "0123456789abcdef";
    out += '"';
    for (unsigned char c : text) {
        switch (c) {
            case '"': out += "\\\""; break;
            case '\\': out += "\\\\"; break;
            case '\b': out += "\\b"; break;
            case '\f': out += "\\f"; break;
            case '\n': out += "\\n"; break;
            case '\r': out += "\\r"; break;
            case '\t': out += "\\t"; break;
            default:
                if (c < 0x20) {
                    out += "\\u00";
                    out += kHex[c >> 4];
                    out += kHex[c & 15];
                } else {
                    out += static_cast<char>(c);
                }
        }
    }
    out += '"';
}

void AppendValue(std::string& out, const Value& value) {
    switch (value.type()) {
        case Value::value_t::object: {
            out += '{';
            bool first = true;
            for (const auto& [key, member] : value.items()) {
                if (!first) out += ',';
                first = false;
                AppendString(out, key);
                out += ':';
                AppendValue(out, member);
            }
            out += '}';
            break;
        }
        case Value::value_t::array: {
            out += '[';
            bool first = true;
            for (const Value& element : value) {
                if (!first) out += ',';
                first = false;
                AppendValue(out, element);
            }
            out += ']';
            break;
        }
        case Value::value_t::string: AppendString(out, value.get_ref<const std::string&>()); break;
        case Value::value_t::boolean: out += value.get<bool>() ? "true" : "false"; break;
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned: AppendNumber(out, value); break;
        case Value::value_t::number_float: {
            const double d = value.get<double>();
            out += std::isfinite(d) ? NumberText(d) : "null";
            break;
        }
        default: out += "null";
    }
}

}  // namespace

std::optional<Value> Parse(std::string_view text) {
    std::string cleaned;
    std::string_view input = text;
    if (!base::IsValidUtf8(input)) {
        cleaned = base::SanitizeUtf8(input);
        input = cleaned;
    }
    std::string unescaped;
    if (ReplaceLoneSurrogates(input, unescaped)) input = unescaped;

    Value value = Value::parse(input.begin(), input.end(), nullptr, false, true);
    if (value.is_discarded()) return std::nullopt;
    return value;
}

std::string Stringify(const Value& value) {
    std::string out;
    AppendValue(out, value);
    return out;
}

std::string NumberText(const Value& number) {
    if (number.is_number_integer() && !number.is_number_unsigned()) return std::to_string(number.get<int64_t>());
    if (number.is_number_unsigned()) return std::to_string(number.get<uint64_t>());
    if (number.is_number_float()) return NumberText(number.get<double>());
    return {};
}

std::string NumberText(double number) {
    if (std::isnan(number)) return "NaN";
    if (std::isinf(number)) return number < 0 ? "-Infinity" : "Infinity";
    if (number == 0) return "0";

    // Shortest round-trip digits, then laid out by the script rules: plain
    // decimal for exponents from -6 to 20, exponent form otherwise.
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, std::fabs(number),
                                      std::chars_format::scientific);
    const std::string_view sci(buffer, static_cast<size_t>(result.ptr - buffer));
    const size_t e = sci.find('e');
    std::string digits;
    for (char c : sci.substr(0, e)) {
        if (c != '.') digits += c;
    }
    const int exponent = std::atoi(std::string(sci.substr(e + 1)).c_str());
    const int k = static_cast<int>(digits.size());
    const int n = exponent + 1;

    std::string out = number < 0 ? "-" : "";
    if (k <= n && n <= 21) {
        out += digits + std::string(static_cast<size_t>(n - k), '0');
    } else if (0 < n && n <= 21) {
        out += digits.substr(0, static_cast<size_t>(n)) + "." + digits.substr(static_cast<size_t>(n));
    } else if (-6 < n && n <= 0) {
        out += "0." + std::string(static_cast<size_t>(-n), '0') + digits;
    } else {
        out += digits.substr(0, 1);
        if (k > 1) out += "." + digits.substr(1);
        out += n - 1 >= 0 ? "e+" : "e-";
        out += std::to_string(std::abs(n - 1));
    }
    return out;
}

std::string PlainText(const Value& value) {
    switch (value.type()) {
        case Value::value_t::string: return value.get<std::string>();
        case Value::value_t::boolean: return value.get<bool>() ? "true" : "false";
        case Value::value_t::number_integer:
        case Value::value_t::number_unsigned:
        case Value::value_t::number_float: return NumberText(value);
        case Value::value_t::array: {
            std::string out;
            bool first = true;
            for (const Value& element : value) {
                if (!first) out += ',';
                first = false;
                out += PlainText(element);
            }
            return out;
        }
        case Value::value_t::object: return "[object Object]";
        default: return {};
    }
}

}  // namespace net::json
