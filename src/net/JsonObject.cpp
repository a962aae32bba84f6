/*
 * Keeps one JSON document behind a shared root pointer, plus a pointer to the node this object
 * reads, which is the root or a member inside it. Reads parse the path and walk from that node
 * with json::Find. A scratch value holds results such as "length" that exist in no member. Writes
 * first call Writable, which copies a shared document, then fill the slot json::Slot returns.
 * Views made by GetObject share the root with their parent until either one writes.
 */
#include "net/JsonObject.h"

#include "net/JsonPath.h"
#include "net/TextHelpers.h"

#include <cstdlib>
#include <optional>

namespace net {

using json::Value;

JsonObject::JsonObject() { InitEngine(); }

// The new root belongs to this object alone, and node_ points at its top, so any view still
// holding the old root keeps the old data.
void JsonObject::Assign(Value value) {
    root_ = std::make_shared<Value>(std::move(value));
    node_ = root_.get();
}

// When another object shares root_ (use_count above 1), only the subtree node_ points at is copied
// into a fresh root. A view from GetObject therefore stops seeing its parent, and the parent stops
// seeing it, from its first write on.
Value& JsonObject::Writable() {
    if (root_.use_count() > 1) Assign(*node_);
    return *node_;
}

// A real member becomes a view that shares root_ with node_ aimed at it. A result held in scratch,
// such as a "length" number, must be copied because scratch dies with the caller. A missing member
// gives a null document.
JsonObject JsonObject::ViewOf(const Value* member, const Value& scratch) const {
    JsonObject view(*this);
    if (!member || member == &scratch) {
        view.Assign(member ? scratch : Value());
    } else {
        view.node_ = const_cast<Value*>(member);
    }
    return view;
}

void JsonObject::InitEngine() { Assign(Value::object()); }

// Bad JSON and the text "null" both leave a null document and return false.
bool JsonObject::Parse(std::string_view text) {
    auto parsed = json::Parse(text);
    Assign(parsed ? std::move(*parsed) : Value());
    return !node_->is_null();
}

std::string JsonObject::ToText() const { return json::Stringify(*node_); }

// A malformed path gives nullptr, the same as a missing member. The empty path returns node_
// itself.
const Value* JsonObject::Find(std::string_view path, Value& scratch) const {
    const auto steps = json::ParsePath(path);
    return steps ? json::Find(*node_, *steps, scratch) : nullptr;
}

// The index becomes one more step after the path, so index 2 with path "list" reads "list[2]". A
// negative index finds nothing.
const Value* JsonObject::FindItem(int index, std::string_view path, Value& scratch) const {
    auto steps = json::ParsePath(path);
    if (!steps) return nullptr;
    steps->push_back(json::PathStep{std::to_string(index), index});
    return json::Find(*node_, *steps, scratch);
}

// A well-formed path detaches a shared document through Writable even when the walk then finds no
// writable slot.
Value* JsonObject::Slot(std::string_view path) {
    const auto steps = json::ParsePath(path);
    return steps ? json::Slot(Writable(), *steps) : nullptr;
}

void JsonObject::Store(std::string_view path, Value value) {
    if (Value* slot = Slot(path)) *slot = std::move(value);
}

// With asJson, a value that is not JSON is dropped without any change.
void JsonObject::SetValue(std::string_view path, std::string& value, bool asJson) {
    if (!asJson) {
        Store(path, value);
        return;
    }
    if (value.empty()) value = "{}";
    SetJson(path, value);
}

void JsonObject::SetJson(std::string_view path, std::string_view jsonText) {
    if (auto parsed = json::Parse(jsonText)) Store(path, std::move(*parsed));
}

void JsonObject::SetNumber(std::string_view path, double number) { Store(path, number); }

// A string member is trimmed and must convert in full: " 12.5 " gives 12.5, while "12abc" or ""
// give 0. true gives 1.
double JsonObject::GetNumber(std::string_view path) const {
    Value scratch;
    const Value* member = Find(path, scratch);
    if (!member) return 0;
    if (member->is_number()) return member->get<double>();
    if (member->is_boolean()) return member->get<bool>() ? 1 : 0;
    if (member->is_string()) {
        const std::string text(TrimBlanks(member->get_ref<const std::string&>()));
        char* end = nullptr;
        const double number = std::strtod(text.c_str(), &end);
        return (!text.empty() && end == text.c_str() + text.size()) ? number : 0;
    }
    return 0;
}

std::string JsonObject::GetJson(std::string_view path) const {
    Value scratch;
    const Value* member = Find(path, scratch);
    return member ? json::Stringify(*member) : std::string();
}

std::string JsonObject::GetText(std::string_view path, bool asJson) const {
    Value scratch;
    const Value* member = Find(path, scratch);
    if (!member) return {};
    return asJson ? json::Stringify(*member) : json::PlainText(*member);
}

JsonObject JsonObject::GetObject(std::string_view path) const {
    Value scratch;
    return ViewOf(Find(path, scratch), scratch);
}

int JsonObject::Count(std::string_view path) const {
    Value scratch;
    const Value* member = Find(path, scratch);
    return member && (member->is_object() || member->is_array()) ? static_cast<int>(member->size()) : 0;
}

namespace {

// value as a JSON text (parsed) or as a string; nullopt for bad JSON.
std::optional<Value> ElementOf(std::string_view value, bool asJson) {
    if (asJson) return json::Parse(value);
    return Value(std::string(value));
}

}  // namespace

// With asJson, bad JSON does nothing and the target is not created. A target that exists but is
// not an array, for example a string, loses its value to a new empty array.
void JsonObject::ArrayPush(std::string_view value, std::string_view path, bool asJson) {
    auto element = ElementOf(value, asJson);
    Value* target = element ? Slot(path) : nullptr;
    if (!target) return;
    if (!target->is_array()) *target = Value::array();
    target->push_back(std::move(*element));
}

JsonObject JsonObject::GetArrayItemObject(int index, std::string_view path) const {
    Value scratch;
    return ViewOf(FindItem(index, path, scratch), scratch);
}

std::string JsonObject::GetArrayItemText(int index, std::string_view path, bool asJson) const {
    Value scratch;
    const Value* item = FindItem(index, path, scratch);
    if (!item) return {};
    return asJson ? json::Stringify(*item) : json::PlainText(*item);
}

// A single index step on the root. On an array a past-the-end index pads with nulls. On an object
// root the step writes the member whose name is the index's digits.
void JsonObject::SetRootArrayItem(int index, std::string_view value, bool raw) {
    auto element = ElementOf(value, raw);
    if (!element) return;
    if (Value* slot = json::Slot(Writable(), {json::PathStep{std::to_string(index), index}})) {
        *slot = std::move(*element);
    }
}

namespace {

// Removes one element the way Array.prototype.splice(index, 1) does.
void SpliceOne(Value& array, long long index) {
    // Examples with size 4: index -1 gives at 3 and removes the last element; index -9 clamps to 0
    // and removes the first; index 4 or more removes nothing.
    if (!array.is_array()) return;
    const long long size = static_cast<long long>(array.size());
    const long long at = index < 0 ? std::max(size + index, 0LL) : index;
    if (at < size) array.erase(array.begin() + at);
}

}  // namespace

void JsonObject::RemoveRootArrayItem(int index) { SpliceOne(Writable(), index); }

// "list[2]" removes the third element of list. Index text that atoll cannot read counts as 0.
void JsonObject::RemoveIndexedPath(std::string_view path) {
    const std::string base = TextBefore(path, "[");
    const std::string indexText = TextBetween(path, "[", "]");
    Value scratch;
    const Value* array = Find(base, scratch);
    // Checking with Find first means a missing or non-array base leaves a shared document
    // undetached.
    if (!array || !array->is_array()) return;
    if (Value* slot = Slot(base)) SpliceOne(*slot, std::atoll(indexText.c_str()));
}

// Any other kind leaves the document as it is.
void JsonObject::Reset(int kind) {
    if (kind == kJsonNull || kind == kJsonObject) Assign(Value::object());
    if (kind == kJsonArray) Assign(Value::array());
}

// Without raw the root becomes a JSON string holding value. With raw, bad JSON returns false and
// keeps the document.
bool JsonObject::AssignRoot(std::string_view value, bool raw) {
    if (!raw) {
        Assign(std::string(value));
        return true;
    }
    auto parsed = json::Parse(value);
    if (!parsed) return false;
    Assign(std::move(*parsed));
    return true;
}

bool JsonObject::Exists(std::string_view path) const {
    Value scratch;
    const Value* member = Find(path, scratch);
    return member && !member->is_null();
}

// keys is emptied first, so a missing or scalar member returns 0 and an empty vector. An array
// gives "0", "1" and so on.
int JsonObject::GetKeys(std::vector<std::string>& keys, std::string_view path) const {
    keys.clear();
    Value scratch;
    const Value* member = Find(path, scratch);
    if (member && member->is_object()) {
        for (const auto& item : member->items()) keys.push_back(item.key());
    } else if (member && member->is_array()) {
        for (size_t i = 0; i < member->size(); ++i) keys.push_back(std::to_string(i));
    }
    return static_cast<int>(keys.size());
}

// A missing member and a null member both report kJsonNull.
int JsonObject::GetType(std::string_view path) const {
    Value scratch;
    const Value* member = Find(path, scratch);
    if (!member || member->is_null()) return kJsonNull;
    if (member->is_boolean()) return kJsonLogical;
    if (member->is_number()) return kJsonNumber;
    if (member->is_array()) return kJsonArray;
    if (member->is_object()) return kJsonObject;
    if (member->is_string()) return kJsonString;
    return kJsonOther;
}

void JsonObject::Clear() { Assign(Value::object()); }

}  // namespace net
