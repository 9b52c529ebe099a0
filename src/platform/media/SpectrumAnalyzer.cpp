/*
 * Turns blocks of samples into magnitudes per frequency bin. The constructor allocates the FFT
 * buffers and ties one FFTW plan to them; each Analyze call fills the input buffer with windowed
 * samples, runs that plan and scales what it leaves in the output buffer. The window table and its
 * gain are kept between calls and rebuilt only when a call asks for another kind of window.
 */
#include "platform/media/SpectrumAnalyzer.h"

#include <fftw3.h>

#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>
#include <numeric>
#include <stdexcept>

namespace orbitune {

namespace {

double WindowValue(FFTWindow window, int i, int size) {
    // Dividing by size - 1 makes the window symmetric: x runs from 0 at the first sample to 2 pi
    // at the last, and at both Hanning is 0 and Hamming 0.08.
    const double x = 2.0 * std::numbers::pi * i / (size - 1);
    switch (window) {
        case FFTWindow::Rectangular:
            return 1.0;
        case FFTWindow::Triangle:
            return 1.0 - std::abs(2.0 * i / (size - 1) - 1.0);
        case FFTWindow::Hamming:
            return 0.54 - 0.46 * std::cos(x);
        case FFTWindow::Hanning:
            return 0.5 - 0.5 * std::cos(x);
        case FFTWindow::Blackman:
            return 0.42 - 0.5 * std::cos(x) + 0.08 * std::cos(2.0 * x);
        case FFTWindow::BlackmanHarris:
            return 0.35875 - 0.48829 * std::cos(x) + 0.14128 * std::cos(2.0 * x) -
                   0.01168 * std::cos(3.0 * x);
    }
    return 1.0;
}

}  // namespace

bool SpectrumAnalyzer::IsValidBinCount(int bins) {
    // A power of two shares no bit with the number below it: 256 & 255 is 0, while 96 & 95 leaves
    // 64.
    return bins >= MinBins && bins <= MaxBins && (bins & (bins - 1)) == 0;
}

SpectrumAnalyzer::SpectrumAnalyzer(int bins) : _bins(bins) {
    if (!IsValidBinCount(bins)) {
        throw std::invalid_argument("spectrum size must be a power of two from 64 to 8192");
    }
    const int size = blockSize();
    _input = fftwf_alloc_real(static_cast<size_t>(size));
    // A real transform of 2 * bins samples yields bins + 1 values, from 0 Hz to half the sample
    // rate; Analyze leaves the last one out.
    auto* output = fftwf_alloc_complex(static_cast<size_t>(bins + 1));
    _output = output;
    _plan = fftwf_plan_dft_r2c_1d(size, _input, output, FFTW_ESTIMATE);
}

SpectrumAnalyzer::~SpectrumAnalyzer() {
    fftwf_destroy_plan(static_cast<fftwf_plan>(_plan));
    fftwf_free(_output);
    fftwf_free(_input);
}

void SpectrumAnalyzer::PrepareWindow(FFTWindow window) {
    if (_windowReady && _windowKind == window) {
        return;
    }
    const int size = blockSize();
    _window.resize(static_cast<size_t>(size));
    for (int i = 0; i < size; ++i) {
        _window[static_cast<size_t>(i)] = static_cast<float>(WindowValue(window, i, size));
    }
    double sum = std::accumulate(_window.begin(), _window.end(), 0.0);
    // For a rectangular window of 128 samples the sum is 128 and the gain 1/64. A sine of
    // amplitude 1 centred on a bin has a raw magnitude of 64 there, so it reads 1.
    _windowGain = static_cast<float>(2.0 / sum);
    _windowKind = window;
    _windowReady = true;
}

void SpectrumAnalyzer::Analyze(std::span<const float> samples, FFTWindow window,
                               std::span<float> spectrum) {
    PrepareWindow(window);
    const auto size = static_cast<size_t>(blockSize());
    for (size_t i = 0; i < size; ++i) {
        // A block that is too short is filled up with zeros, and samples past blockSize() are
        // ignored.
        _input[i] = i < samples.size() ? samples[i] * _window[i] : 0.0f;
    }
    fftwf_execute(static_cast<fftwf_plan>(_plan));
    const auto* output = static_cast<const fftwf_complex*>(_output);
    const size_t count = std::min(spectrum.size(), static_cast<size_t>(_bins));
    for (size_t k = 0; k < count; ++k) {
        spectrum[k] = std::hypot(output[k][0], output[k][1]) * _windowGain;
    }
    std::fill(spectrum.begin() + static_cast<std::ptrdiff_t>(count), spectrum.end(), 0.0f);
}

}  // namespace orbitune
