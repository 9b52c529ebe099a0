/*
 * Lets aubio objects be held in unique_ptr, with one deleter type shared by the aliases at the
 * end. The overload is picked by the pointer's type, and it calls the matching delete function
 * through AubioLibrary::Loaded(). That lookup happens when a handle is destroyed or reset, not
 * when it is made, so the library must still be usable when the last handle goes.
 */
#pragma once

#include "platform/media/internal/AubioLibrary.h"

#include <memory>

namespace orbitune {

// Owning handles for aubio's objects, each freed by aubio's own delete function.
struct AubioDeleter {
    // unique_ptr does not call its deleter for a null pointer, so an empty handle never reaches
    // the library.
    void operator()(fvec_t* object) const { AubioLibrary::Loaded().del_fvec(object); }
    void operator()(cvec_t* object) const { AubioLibrary::Loaded().del_cvec(object); }
    void operator()(aubio_pvoc_t* object) const { AubioLibrary::Loaded().del_aubio_pvoc(object); }
    void operator()(aubio_specdesc_t* object) const {
        AubioLibrary::Loaded().del_aubio_specdesc(object);
    }
    void operator()(aubio_onset_t* object) const { AubioLibrary::Loaded().del_aubio_onset(object); }
    void operator()(aubio_tempo_t* object) const { AubioLibrary::Loaded().del_aubio_tempo(object); }
    void operator()(aubio_filter_t* object) const {
        AubioLibrary::Loaded().del_aubio_filter(object);
    }
    void operator()(aubio_fft_t* object) const { AubioLibrary::Loaded().del_aubio_fft(object); }
    void operator()(aubio_peakpicker_t* object) const {
        AubioLibrary::Loaded().del_aubio_peakpicker(object);
    }
    // Another aubio type needs an overload here as well as an alias below; without one, destroying
    // its handle does not compile.
    void operator()(aubio_beattracking_t* object) const {
        AubioLibrary::Loaded().del_aubio_beattracking(object);
    }
};

using AubioFvec = std::unique_ptr<fvec_t, AubioDeleter>;
using AubioCvec = std::unique_ptr<cvec_t, AubioDeleter>;
using AubioPvoc = std::unique_ptr<aubio_pvoc_t, AubioDeleter>;
using AubioSpecdesc = std::unique_ptr<aubio_specdesc_t, AubioDeleter>;
using AubioOnset = std::unique_ptr<aubio_onset_t, AubioDeleter>;
using AubioTempo = std::unique_ptr<aubio_tempo_t, AubioDeleter>;
using AubioFilter = std::unique_ptr<aubio_filter_t, AubioDeleter>;
using AubioFft = std::unique_ptr<aubio_fft_t, AubioDeleter>;
using AubioPeakPicker = std::unique_ptr<aubio_peakpicker_t, AubioDeleter>;
using AubioBeatTracking = std::unique_ptr<aubio_beattracking_t, AubioDeleter>;

}  // namespace orbitune
