#pragma once

#include "StereoBuffer.h"

#include <cstdint>

namespace orbitune::songgen {

struct ReverbSettings {
    double roomSize = 0.8;  // 0..1: longer tails toward 1
    double damping = 0.4;   // 0..1: darker tails toward 1
    double width = 1.0;
    double preDelay = 0.012;  // seconds
};

// Comb-and-allpass room (the classic Schroeder-Moorer layout); returns the wet signal only.
StereoBuffer Reverb(const StereoBuffer& send, const ReverbSettings& settings);

// Ping-pong echo with a darkening feedback path; returns the wet signal only.
StereoBuffer PingPongDelay(const StereoBuffer& send, double delaySeconds, double feedback,
                           double toneHz);

// Two-pole high-pass per channel: removes DC and sub-sonic rumble.
void HighPass(StereoBuffer& buffer, double cutoffHz);
void LowPass(StereoBuffer& buffer, double cutoffHz);

struct LimiterReport {
    double maxReductionDb = 0.0;
    double reducedShare = 0.0;  // share of frames with more than 1 dB of reduction
};

// Look-ahead peak limiter: no frame exceeds the ceiling, gain moves smoothly.
LimiterReport Limit(StereoBuffer& buffer, double ceiling, double lookaheadSeconds = 0.003,
                    double releaseSeconds = 0.09);

// Scales the buffer so its peak is `peak`.
void NormalisePeak(StereoBuffer& buffer, double peak);
void FadeIn(StereoBuffer& buffer, int64_t frames);
void FadeOut(StereoBuffer& buffer, int64_t frames);

}  // namespace orbitune::songgen
