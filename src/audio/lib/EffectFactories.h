// Factories of the effects, one per kind; MakeEffect picks by type.
#pragma once

#include <memory>

#include "audio/lib/Effect.h"

namespace audio::lib {

std::unique_ptr<Effect> MakeParamEq();
std::unique_ptr<Effect> MakeBiquad();
std::unique_ptr<Effect> MakeEcho();
std::unique_ptr<Effect> MakeChorus();
std::unique_ptr<Effect> MakeFlanger();
std::unique_ptr<Effect> MakeReverb();
std::unique_ptr<Effect> MakeI3dl2Reverb();
std::unique_ptr<Effect> MakeDistortion();
std::unique_ptr<Effect> MakeCompressor();
std::unique_ptr<Effect> MakeGargle();

}  // namespace audio::lib
