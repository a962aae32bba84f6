#include "audio/lib/Effect.h"

namespace audio::lib {

std::unique_ptr<Effect> MakeEffect(uint32_t) { return nullptr; }

}  // namespace audio::lib
