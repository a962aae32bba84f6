// The arithmetic of the effects window, free of widgets: band records from
// bar positions, the fit of the window's values into the ranges the effects
// accept, the balance of the two output channels and the level meter.
#pragma once

#include "audio/EffectRecords.h"

#include <array>
#include <string>

namespace effects {

inline constexpr int kBandCount = 10;
// Centre frequency of bands 1..10 (element b-1 for band b), Hz.
inline constexpr std::array<int, kBandCount> kEqCentreTable = {80, 125, 250, 500, 800, 1000, 2000, 4000, 8000, 16000};

// Every bar reads from the top: its value is the maximum minus the position.
inline int BarValue(int maximum, int position) { return maximum - position; }

// The record of band b (1..10) with that bandwidth and gain.
EqBandRecord BandRecord(int band, int bandwidth, float gain);

// The records as the window keeps them hold its own values; the effects
// accept narrower ranges. These give the record to hand to the engine:
// - a band keeps its centre below a third of the stream's rate, its
//   bandwidth within 1..36 semitones and its gain within ±15 dB; a band
//   never set (all zero) is passed as it stands and stays flat;
// - the reverb mix of 0..96 becomes -96..0 dB (96 = full reverb), the time
//   and the high-frequency ratio (0..10 as tenths) are kept above zero and
//   the ratio below one;
// - echo delays are at least 1 ms.
EqBandRecord EngineBand(const EqBandRecord& band, float streamRate);
ReverbRecord EngineReverb(const ReverbRecord& reverb);
EchoRecord EngineEcho(const EchoRecord& echo);

// Levels of the left and right output channels, percent of full.
struct ChannelLevels {
    int left = 100;
    int right = 100;
};

// One move of the balance bar (1..100, 50 = centre): the new levels and the
// text of the balance label. Beyond the centre the right channel goes down
// (label "偏左" and 100 - p), below it the left one ("偏右" and p); the
// other channel keeps its level. The centre sets both to 50.
struct BalanceMove {
    ChannelLevels levels;
    std::string label;
};
BalanceMove MoveBalance(ChannelLevels levels, int position);

// The levels as a pan of the player's output, -1 (left only) .. 1 (right
// only): only the ratio of the two channels counts, the loudness belongs to
// the volume knob.
float PanOf(const ChannelLevels& levels);

// A level of 0..32768 on a meter bar of 0..110.
inline int MeterValue(int level) { return level / 300; }

}  // namespace effects
