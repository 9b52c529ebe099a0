/*
 * Measures in two passes: the first finds the median offset and how far taps typically stray from
 * it, the second averages only the taps near that median. The median sets the cutoff because a few
 * wild taps hardly move it, whereas they would drag a mean along.
 */
#include "gameplay/OffsetEstimator.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// Offset in ms of a tap from the beat nearest to it.
double NearestBeatOffsetMs(const std::vector<double>& beats, double tap) {
    // For beats at 1.0 and 1.5 and a tap at 1.04, the later beat is 0.46 away and the earlier
    // 0.04, so the result is +40: late taps are positive. A tap exactly halfway goes to the
    // earlier beat.
    const auto after = std::lower_bound(beats.begin(), beats.end(), tap);
    double best = after != beats.end() ? *after - tap : INFINITY;
    if (after != beats.begin()) {
        const double before = *(after - 1);
        if (std::abs(tap - before) <= std::abs(best)) {
            best = before - tap;
        }
    }
    return -best * 1000.0;
}

// Sorts its own copy, leaving the caller's order alone. Needs at least one value.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    const size_t n = values.size();
    return n % 2 == 1 ? values[n / 2] : 0.5 * (values[n / 2 - 1] + values[n / 2]);
}

}  // namespace

OffsetEstimator::Estimate OffsetEstimator::Measure(const std::vector<double>& beats,
                                                   const std::vector<double>& taps,
                                                   const Limits& limits) {
    Estimate result;
    if (beats.empty()) {
        result.reason = "The click track has no beats to tap along with.";
        return result;
    }
    std::vector<double> offsets;
    offsets.reserve(taps.size());
    for (const double tap : taps) {
        offsets.push_back(NearestBeatOffsetMs(beats, tap));
    }
    if (static_cast<int>(offsets.size()) < limits.minimumTaps) {
        result.reason =
            offsets.empty()
                ? fmt::format("No taps came: tap with each click, at least {} times.",
                              limits.minimumTaps)
                : fmt::format("Only {} taps came: tap with each click, at least {} times.",
                              offsets.size(), limits.minimumTaps);
        return result;
    }

    // Median absolute deviation, scaled to a standard deviation for normal jitter.
    const double median = Median(offsets);
    std::vector<double> deviations;
    deviations.reserve(offsets.size());
    for (const double offset : offsets) {
        deviations.push_back(std::abs(offset - median));
    }
    // A median deviation of 5 ms gives a cutoff of about 22.2; one of 2 ms would give 8.9, so the
    // default floor of 20 applies.
    const double cutoff = std::max(limits.outlierFloorMs, 3.0 * 1.4826 * Median(deviations));

    double sum = 0.0;
    std::vector<double> kept;
    for (const double offset : offsets) {
        if (std::abs(offset - median) <= cutoff) {
            kept.push_back(offset);
            sum += offset;
        }
    }
    result.tapsUsed = static_cast<int>(kept.size());
    result.tapsDropped = static_cast<int>(offsets.size() - kept.size());
    // Counted again because dropping slips can leave too few: 10 taps with 3 dropped fail a
    // minimum of 8.
    if (result.tapsUsed < limits.minimumTaps) {
        result.reason = "Too many taps missed the beat; try again, following the clicks.";
        return result;
    }
    const double mean = sum / result.tapsUsed;
    double squares = 0.0;
    for (const double offset : kept) {
        squares += (offset - mean) * (offset - mean);
    }
    result.offsetMs = mean;
    result.spreadMs = std::sqrt(squares / result.tapsUsed);
    // The figures stay filled in on this failure, so callers must look at valid before using
    // offsetMs.
    if (result.spreadMs > limits.maximumSpreadMs) {
        result.reason = "Your taps were too uneven; try again, following the clicks.";
        return result;
    }
    result.valid = true;
    return result;
}

}  // namespace orbitune
