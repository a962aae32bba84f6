/*
 * Opens the file for a save and refuses it when a plan's file identity no longer matches; it also
 * picks the change set, which is the plan's if there is one, else the difference between shown and
 * record.
 */
#include "media/SavePlan.h"

namespace media {

bool OpenForSave(InputFile& file, const std::string& path, const SavePlan* plan) {
    if (!file.Open(path)) return RefuseSave(path, "the file cannot be opened");
    if (plan != nullptr && !(file.Identity() == plan->identity)) return RefuseSave(path, kChangedSinceRead);
    return true;
}

TagChanges ChangesToWrite(const SavePlan* plan, const TagFields& shown, const TagFields& record) {
    return plan != nullptr ? plan->changes : TagChanges::Between(shown, record);
}

}  // namespace media
