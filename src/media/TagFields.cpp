/*
 * Resets a record to empty fields, carrying its WmTrack value across unchanged.
 */
#include "media/TagFields.h"

#include <utility>

namespace media {

void ClearTagFields(TagFields& record) {
    std::string wmTrack = std::move(record.WmTrack);
    record = TagFields{};
    record.WmTrack = std::move(wmTrack);
}

}  // namespace media
