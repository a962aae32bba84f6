/*
 * Implements the widget-free arithmetic of the effects window. It builds band records from band
 * numbers, clamps each effect record into the ranges the engine accepts, applies a balance-bar
 * move to the two channel levels, and turns those levels into a pan. Every function works only on
 * its arguments and keeps nothing between calls.
 */
#include "windows/EffectsMath.h"

#include <algorithm>
#include <cmath>

namespace effects {

EqBandRecord BandRecord(int band, int bandwidth, float gain) {
    EqBandRecord record;
    // A band number outside 1..kBandCount leaves the record's centre as default-constructed, so
    // the table is never indexed out of range.
    if (band >= 1 && band <= kBandCount) record.fCenter = static_cast<float>(kEqCentreTable[band - 1]);
    record.fBandwidth = static_cast<float>(bandwidth);
    record.fGain = gain;
    return record;
}

EqBandRecord EngineBand(const EqBandRecord& band, float streamRate) {
    // An all-zero record is returned before any clamp could raise its bandwidth to 1.
    if (band.fCenter == 0 && band.fBandwidth == 0 && band.fGain == 0) return band;
    EqBandRecord fitted = band;
    if (streamRate > 0) {
        // The filter needs its centre strictly below a third of the rate.
        const float highest = std::floor(streamRate / 3.0f) - 1.0f;
        fitted.fCenter = std::min(fitted.fCenter, highest);
    }
    fitted.fBandwidth = std::clamp(fitted.fBandwidth, 1.0f, 36.0f);
    fitted.fGain = std::clamp(fitted.fGain, -15.0f, 15.0f);
    return fitted;
}

ReverbRecord EngineReverb(const ReverbRecord& reverb) {
    ReverbRecord fitted;
    fitted.fInGain = std::clamp(reverb.fInGain, -96.0f, 0.0f);
    // A window mix of 96 gives 0 dB, 48 gives −48 dB, and 0 gives −96 dB.
    fitted.fReverbMix = std::clamp(reverb.fReverbMix - 96.0f, -96.0f, 0.0f);
    fitted.fReverbTime = std::clamp(reverb.fReverbTime, 0.001f, 3000.0f);
    // A window ratio of 5 becomes 0.5, while 10 becomes 1.0 and is clamped to 0.999.
    fitted.fHighFreqRTRatio = std::clamp(reverb.fHighFreqRTRatio / 10.0f, 0.001f, 0.999f);
    return fitted;
}

EchoRecord EngineEcho(const EchoRecord& echo) {
    EchoRecord fitted = echo;
    fitted.fWetDryMix = std::clamp(echo.fWetDryMix, 0.0f, 100.0f);
    fitted.fFeedback = std::clamp(echo.fFeedback, 0.0f, 100.0f);
    fitted.fLeftDelay = std::clamp(echo.fLeftDelay, 1.0f, 2000.0f);
    fitted.fRightDelay = std::clamp(echo.fRightDelay, 1.0f, 2000.0f);
    // Any pan delay that is not zero becomes 1.
    fitted.lPanDelay = echo.lPanDelay != 0 ? 1 : 0;
    return fitted;
}

// The channel that is not moved keeps its earlier level. For example, moving to 70 sets right to
// 30; moving on to 20 then sets left to 20 while right stays at 30.
BalanceMove MoveBalance(ChannelLevels levels, int position) {
    BalanceMove move{levels, {}};
    if (position > 50) {
        move.levels.right = 100 - position;
        move.label = "偏左" + std::to_string(100 - position);
    } else if (position < 50) {
        move.levels.left = position;
        move.label = "偏右" + std::to_string(position);
    } else {
        move.levels = {50, 50};
        move.label = "平衡";
    }
    return move;
}

float PanOf(const ChannelLevels& levels) {
    const int left = std::max(levels.left, 0);
    const int right = std::max(levels.right, 0);
    // Equal levels, both zero included, give the centre. In the branches below, the divisor is the
    // larger level and so is above zero.
    if (left == right) return 0.0f;
    // The louder side plays at full level, the other at its share of it.
    if (left > right) return -(1.0f - static_cast<float>(right) / static_cast<float>(left));
    return 1.0f - static_cast<float>(left) / static_cast<float>(right);
}

}  // namespace effects
