/*
 * Maps an effect type code to the factory of that effect kind. Each call returns a new effect
 * holding its default parameters, which Configure must size before the first Process.
 */
#include "audio/lib/AudioLibrary.h"
#include "audio/lib/EffectFactories.h"

namespace audio::lib {

std::unique_ptr<Effect> MakeEffect(uint32_t type) {
    switch (type) {
        case kFxChorus:
            return MakeChorus();
        case kFxCompressor:
            return MakeCompressor();
        case kFxDistortion:
            return MakeDistortion();
        case kFxEcho:
            return MakeEcho();
        case kFxFlanger:
            return MakeFlanger();
        case kFxGargle:
            return MakeGargle();
        case kFxI3dl2Reverb:
            return MakeI3dl2Reverb();
        case kFxParamEq:
            return MakeParamEq();
        case kFxReverb:
            return MakeReverb();
        case kFxBiquad:
            return MakeBiquad();
        // An unknown type code yields nullptr rather than a default effect, so the caller can
        // reject the request.
        default:
            return nullptr;
    }
}

}  // namespace audio::lib
