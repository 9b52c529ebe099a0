#pragma once

#include <span>
#include <vector>

namespace orbitune {

// Window applied to the samples before the FFT.
enum class FFTWindow { Rectangular, Triangle, Hamming, Hanning, Blackman, BlackmanHarris };

// Magnitude spectrum of a block of samples, computed with FFTW (plan made once per
// analyser). `bins` spectrum values come from 2 * bins samples; bin k covers the
// frequency k * rate / (2 * bins). Magnitudes are scaled by the window's gain, so a
// sine of amplitude A centred on a bin reads about A there. Main thread only (FFTW's
// planner is not thread-safe).
class SpectrumAnalyzer {
  public:
    static constexpr int MinBins = 64;
    static constexpr int MaxBins = 8192;
    // A power of two from MinBins to MaxBins.
    static bool IsValidBinCount(int bins);

    // Throws std::invalid_argument when `bins` is not a valid count.
    explicit SpectrumAnalyzer(int bins);
    ~SpectrumAnalyzer();
    SpectrumAnalyzer(const SpectrumAnalyzer&) = delete;
    SpectrumAnalyzer& operator=(const SpectrumAnalyzer&) = delete;

    int bins() const { return _bins; }
    int blockSize() const { return 2 * _bins; }

    // `samples`: blockSize() values, oldest first. `spectrum`: bins() values out.
    void Analyze(std::span<const float> samples, FFTWindow window, std::span<float> spectrum);

  private:
    void PrepareWindow(FFTWindow window);

    int _bins;
    float* _input = nullptr;  // fftwf_malloc'd, blockSize() values
    void* _output = nullptr;  // fftwf_complex[bins + 1]
    void* _plan = nullptr;    // fftwf_plan
    FFTWindow _windowKind = FFTWindow::Rectangular;
    bool _windowReady = false;
    std::vector<float> _window;
    float _windowGain = 1.0f;  // 2 / sum of the window
};

}  // namespace orbitune
