// Parameter records of the player's effects, laid out field for field like
// the audio library's records (32-bit fields, nothing between them), so that
// their address goes to the library as it stands.
#pragma once

#include <cstdint>

#include "audio/lib/FxParams.h"

struct EchoRecord {
    float fWetDryMix = 0;   // percent of processed signal in the output
    float fFeedback = 0;    // percent of output fed back
    float fLeftDelay = 0;   // ms
    float fRightDelay = 0;  // ms
    int32_t lPanDelay = 0;  // 0 or 1: swap the left and right delays on each echo
};

struct ReverbRecord {
    float fInGain = 0;           // dB
    float fReverbMix = 0;        // dB
    float fReverbTime = 0;       // ms
    float fHighFreqRTRatio = 0;  // high-frequency reverb time over fReverbTime
};

struct EqBandRecord {
    float fCenter = 0;     // centre frequency, Hz
    float fBandwidth = 0;  // semitones
    float fGain = 0;       // dB
};

struct ChorusRecord {
    float fWetDryMix = 0;
    float fDepth = 0;
    float fFeedback = 0;
    float fFrequency = 0;
    int32_t lWaveform = 0;  // 0 triangle, 1 sine
    float fDelay = 0;       // ms
    int32_t lPhase = 0;     // 0..4: -180, -90, 0, 90, 180 degrees
};
using FlangerRecord = ChorusRecord;

struct DistortionRecord {
    float fGain = 0;
    float fEdge = 0;
    float fPostEQCenterFrequency = 0;
    float fPostEQBandwidth = 0;
    float fPreLowpassCutoff = 0;
};

struct I3dl2ReverbRecord {
    int32_t lRoom = 0;
    int32_t lRoomHF = 0;
    float flRoomRolloffFactor = 0;
    float flDecayTime = 0;
    float flDecayHFRatio = 0;
    int32_t lReflections = 0;
    float flReflectionsDelay = 0;
    int32_t lReverb = 0;
    float flReverbDelay = 0;
    float flDiffusion = 0;
    float flDensity = 0;
    float flHFReference = 0;
};

static_assert(sizeof(EchoRecord) == 20 && sizeof(EchoRecord) == sizeof(audio::lib::EchoParams));
static_assert(sizeof(ReverbRecord) == 16 && sizeof(ReverbRecord) == sizeof(audio::lib::ReverbParams));
static_assert(sizeof(EqBandRecord) == 12 && sizeof(EqBandRecord) == sizeof(audio::lib::ParamEqParams));
static_assert(sizeof(ChorusRecord) == sizeof(audio::lib::ChorusParams));
static_assert(sizeof(DistortionRecord) == sizeof(audio::lib::DistortionParams));
static_assert(sizeof(I3dl2ReverbRecord) == sizeof(audio::lib::I3dl2ReverbParams));
