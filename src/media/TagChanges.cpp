/*
 * Lists every string member of TagFields as a member pointer and checks at compile time that the
 * list is complete and has no duplicates. TagChanges then compares two records member by member
 * over that list. Between collects the differing fields in list order, Changed searches that
 * result, and KeepingEncoder drops Encoding when the record only gives back a known encoder text.
 */
#include "media/TagChanges.h"

#include <algorithm>
#include <array>
#include <cstddef>

namespace media {
namespace {

using T = TagFields;
constexpr std::array kAllTagFields = {&T::Artist,     &T::Title,    &T::Album,     &T::Copyright,   &T::Comment,
                                      &T::Track,      &T::Encoding, &T::Genre,     &T::Lyrics,      &T::Year,
                                      &T::Url,        &T::Composer, &T::Version,   &T::Reserved,    &T::Bitrate,
                                      &T::SampleRate, &T::Channels, &T::Performer, &T::Description, &T::Duration,
                                      &T::Picture,    &T::WmTrack};

// The number of members of an aggregate: the most initialisers it takes
// from a value that converts to any member type.
struct AnyMember {
    // Declared but never defined; it appears only inside the unevaluated requires expression.
    template <class M>
    operator M() const;
};

template <class Aggregate, class... Given>
constexpr size_t MemberCount() {
    // Adds one AnyMember at a time while aggregate initialisation still compiles; for a 3-member
    // struct, 4 initialisers fail, so the count is 3.
    if constexpr (requires { Aggregate{Given{}..., AnyMember{}}; })
        return MemberCount<Aggregate, Given..., AnyMember>();
    else
        return sizeof...(Given);
}

constexpr bool EachListedOnce() {
    for (size_t i = 0; i < kAllTagFields.size(); ++i)
        for (size_t j = i + 1; j < kAllTagFields.size(); ++j)
            if (kAllTagFields[i] == kAllTagFields[j]) return false;
    return true;
}

// A member added to TagFields and not listed here would escape every
// save's change set.
static_assert(MemberCount<TagFields>() == kAllTagFields.size(), "list every TagFields member in kAllTagFields");
static_assert(EachListedOnce(), "kAllTagFields lists a member twice");

}  // namespace

const std::vector<TagField>& AllTagFields() {
    // Built once, on the first call; static local initialisation is thread-safe.
    static const std::vector<TagField> fields(kAllTagFields.begin(), kAllTagFields.end());
    return fields;
}

TagChanges TagChanges::Between(const TagFields& fileShows, const TagFields& record) {
    TagChanges changes;
    for (TagField field : AllTagFields()) {
        // Compares through the member pointer, as exact string equality.
        if (fileShows.*field != record.*field) changes.fields_.push_back(field);
    }
    return changes;
}

bool TagChanges::Changed(TagField field) const {
    return std::find(fields_.begin(), fields_.end(), field) != fields_.end();
}

TagChanges TagChanges::KeepingEncoder(const TagFields& record, std::string_view encoderText) const {
    TagChanges kept = *this;
    // Only an exact match with encoderText removes Encoding; otherwise the copy is returned
    // unchanged.
    if (record.Encoding == encoderText) std::erase(kept.fields_, &TagFields::Encoding);
    return kept;
}

}  // namespace media
