// JsonObject: one JSON document and the member-path operations the online
// workers read replies with. Paths are names joined by "." with "[n]"
// indexes ("result.songs[0].name"); a path that begins with "[" addresses
// the elements of a root array. Failures give "", 0 or false, never throw.
#pragma once

#include "net/JsonText.h"

#include <memory>
#include <string>
#include <string_view>
#include <vector>

namespace net {

// Kinds reported by JsonObject::GetType and accepted by JsonObject::Reset.
enum JsonTypeCode {
    kJsonNull = 0,
    kJsonLogical = 1,
    kJsonNumber = 2,
    kJsonObject = 4,
    kJsonArray = 5,
    kJsonString = 6,
    kJsonOther = -1,
};

class JsonObject {
public:
    // A new object holds an empty object document.
    JsonObject();
    // Copies share the document until one of them changes it.
    JsonObject(const JsonObject&) = default;
    JsonObject& operator=(const JsonObject&) = default;

    // Starts over with an empty object document.
    void InitEngine();
    // Replaces the document by the parsed text. False (and a null document)
    // when the text is not JSON or is "null".
    bool Parse(std::string_view text);
    std::string ToText() const;

    // Stores value at path as a string, or parsed as JSON with asJson (an
    // empty value then becomes "{}", in the caller's variable too).
    void SetValue(std::string_view path, std::string& value, bool asJson = false);
    void SetJson(std::string_view path, std::string_view jsonText);
    void SetNumber(std::string_view path, double number);

    // A number member's value; a string member converted; 0 otherwise.
    double GetNumber(std::string_view path) const;
    // The member as JSON text (a string comes with its double quotes); ""
    // when it does not exist.
    std::string GetJson(std::string_view path) const;
    // The member as plain text (a number as its digits), or as JSON text.
    std::string GetText(std::string_view path, bool asJson = false) const;
    // The member as a document of its own (sharing the data until either
    // side changes); a missing member gives an object whose parse failed
    // (a null document).
    JsonObject GetObject(std::string_view path) const;
    // Number of elements of an array or members of an object; 0 otherwise.
    int Count(std::string_view path = {}) const;

    // Makes the target an array unless it is one, then appends value.
    void ArrayPush(std::string_view value, std::string_view path = {}, bool asJson = false);
    JsonObject GetArrayItemObject(int index, std::string_view path = {}) const;
    std::string GetArrayItemText(int index, std::string_view path = {}, bool asJson = false) const;
    void SetRootArrayItem(int index, std::string_view value, bool raw = false);
    // Removes one element of a root array (a negative index counts from the end).
    void RemoveRootArrayItem(int index);
    // Removes element i of the array named by a path of the form "name[i]".
    void RemoveIndexedPath(std::string_view path);
    // kJsonNull or kJsonObject: an empty object; kJsonArray: an empty array.
    void Reset(int kind);
    bool AssignRoot(std::string_view value, bool raw = false);
    // True when the member exists and is not null.
    bool Exists(std::string_view path) const;
    // Member names of an object in document order (indexes of an array).
    int GetKeys(std::vector<std::string>& keys, std::string_view path = {}) const;
    int GetType(std::string_view path) const;
    void Clear();

    const json::Value& Document() const { return *node_; }

private:
    // Replaces the whole document.
    void Assign(json::Value value);
    // The document for an edit in place; a shared one is copied first.
    json::Value& Writable();
    JsonObject ViewOf(const json::Value* member, const json::Value& scratch) const;

    const json::Value* Find(std::string_view path, json::Value& scratch) const;
    const json::Value* FindItem(int index, std::string_view path, json::Value& scratch) const;
    json::Value* Slot(std::string_view path);
    void Store(std::string_view path, json::Value value);

    // The document this object reads: node_ points into root_, which
    // other objects made by GetObject may share.
    std::shared_ptr<json::Value> root_;
    json::Value* node_ = nullptr;
};

}  // namespace net
