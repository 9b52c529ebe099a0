#pragma once

#include <aubio/aubio.h>

#include <memory>

namespace orbitune {

// Owning handles for aubio's objects, each freed by aubio's own delete function.
template <class T, void (*Delete)(T*)>
struct AubioDeleter {
    void operator()(T* object) const { Delete(object); }
};

using AubioFvec = std::unique_ptr<fvec_t, AubioDeleter<fvec_t, del_fvec>>;
using AubioCvec = std::unique_ptr<cvec_t, AubioDeleter<cvec_t, del_cvec>>;
using AubioPvoc = std::unique_ptr<aubio_pvoc_t, AubioDeleter<aubio_pvoc_t, del_aubio_pvoc>>;
using AubioSpecdesc =
    std::unique_ptr<aubio_specdesc_t, AubioDeleter<aubio_specdesc_t, del_aubio_specdesc>>;
using AubioOnset = std::unique_ptr<aubio_onset_t, AubioDeleter<aubio_onset_t, del_aubio_onset>>;
using AubioTempo = std::unique_ptr<aubio_tempo_t, AubioDeleter<aubio_tempo_t, del_aubio_tempo>>;
using AubioFilter = std::unique_ptr<aubio_filter_t, AubioDeleter<aubio_filter_t, del_aubio_filter>>;

}  // namespace orbitune
