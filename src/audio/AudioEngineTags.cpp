/*
 * Each tag call of AudioEngine passes its arguments to the like-named function in media and
 * returns that function's result. Only WriteTagsAllGiven calls LoadFormatTables first, and it
 * returns nothing.
 */
#include "audio/AudioEngine.h"

#include "media/TagDispatch.h"

bool AudioEngine::ReadTagsByExtension(const std::string& path, media::TagFields& record) {
    return media::ReadTagsByExtension(path, record);
}

bool AudioEngine::WriteTagsFirstGiven(const std::string& path, const media::TagFields* wma, const media::TagFields* ape,
                                      const media::TagFields* id3v2, const media::TagFields* flac,
                                      const media::TagFields* ogg) {
    return media::WriteTagsFirstGiven(path, wma, ape, id3v2, flac, ogg);
}

void AudioEngine::WriteTagsAllGiven(const std::string& path, const media::TagFields* wma, const media::TagFields* ape,
                                    const media::TagFields* id3v2, const media::TagFields* flac,
                                    const media::TagFields* ogg) {
    // WriteTagsFirstGiven and ReadTagsByExtension go straight to media without this call.
    LoadFormatTables();
    media::WriteTagsAllGiven(path, wma, ape, id3v2, flac, ogg);
}
