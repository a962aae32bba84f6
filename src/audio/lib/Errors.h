// The calling thread's last error of the library.
#pragma once

#include "audio/lib/AudioLibrary.h"

namespace audio::lib {

void SetLastError(Error error);

// Sets error and returns value: `return Fail(Error::kHandle, false);`
template <typename T>
T Fail(Error error, T value) {
    SetLastError(error);
    return value;
}

}  // namespace audio::lib
