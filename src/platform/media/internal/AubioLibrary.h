#pragma once

#include <aubio/aubio.h>
// The beat tracker and the peak picker, which the band flux drives with its own function:
// exported by aubio, outside its stable headers.
extern "C" {
#include <aubio/onset/peakpicker.h>
#include <aubio/tempo/beattracking.h>
}

#include <string>

namespace orbitune {

// The functions of aubio the analysis uses.
#define ORBITUNE_AUBIO_FUNCTIONS(X)           \
    X(new_fvec)                               \
    X(del_fvec)                               \
    X(new_cvec)                               \
    X(del_cvec)                               \
    X(new_aubio_pvoc)                         \
    X(del_aubio_pvoc)                         \
    X(aubio_pvoc_do)                          \
    X(new_aubio_specdesc)                     \
    X(del_aubio_specdesc)                     \
    X(aubio_specdesc_do)                      \
    X(new_aubio_onset)                        \
    X(del_aubio_onset)                        \
    X(aubio_onset_do)                         \
    X(aubio_onset_set_threshold)              \
    X(aubio_onset_set_minioi_ms)              \
    X(aubio_onset_set_silence)                \
    X(aubio_onset_get_last_s)                 \
    X(aubio_onset_get_descriptor)             \
    X(new_aubio_tempo)                        \
    X(del_aubio_tempo)                        \
    X(aubio_tempo_do)                         \
    X(aubio_tempo_get_last_s)                 \
    X(aubio_tempo_get_bpm)                    \
    X(new_aubio_filter_biquad)                \
    X(del_aubio_filter)                       \
    X(aubio_filter_do)                        \
    X(new_aubio_fft)                          \
    X(del_aubio_fft)                          \
    X(aubio_fft_do_complex)                   \
    X(new_aubio_peakpicker)                   \
    X(del_aubio_peakpicker)                   \
    X(aubio_peakpicker_do)                    \
    X(aubio_peakpicker_set_threshold)         \
    X(aubio_peakpicker_get_thresholded_input) \
    X(new_aubio_beattracking)                 \
    X(del_aubio_beattracking)                 \
    X(aubio_beattracking_do)                  \
    X(aubio_beattracking_get_bpm)

// libaubio, opened when the first analysis runs rather than linked: Debian builds it with
// FFmpeg's readers, so linking it would load FFmpeg's hundred-odd libraries at every start
// of the game. Its functions are called through this table.
class AubioLibrary {
  public:
    // Any thread. The library, opened on the first call; null, with why in `error`, when
    // it cannot be (logged once).
    static const AubioLibrary* Get(std::string& error);
    // The library once Get has given it (the handles' deleters: a handle exists only when
    // it did).
    static const AubioLibrary& Loaded();

#define ORBITUNE_AUBIO_POINTER(name) decltype(&::name) name = nullptr;
    ORBITUNE_AUBIO_FUNCTIONS(ORBITUNE_AUBIO_POINTER)
#undef ORBITUNE_AUBIO_POINTER
};

}  // namespace orbitune
