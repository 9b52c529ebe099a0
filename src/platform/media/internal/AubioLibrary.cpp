/*
 * Opens the shared library once per process and fills a table of its function pointers. Get runs
 * Open inside a static initializer, and Open binds the names one by one from the macro list in the
 * header. A missing function fails the whole load, so a table that is handed out has no null
 * entry.
 */
#include "platform/media/internal/AubioLibrary.h"

#include "platform/Log.h"

#include <dlfcn.h>

#include <memory>

#ifndef ORBITUNE_AUBIO_LIBRARY
#define ORBITUNE_AUBIO_LIBRARY "libaubio.so.5"
#endif

namespace orbitune {

namespace {

template <class F>
bool Bind(void* handle, const char* name, F& function, std::string& missing) {
    function = reinterpret_cast<F>(dlsym(handle, name));
    if (!function && missing.empty()) {
        missing = name;
    }
    return function != nullptr;
}

std::unique_ptr<AubioLibrary> Open(std::string& failure) {
    void* handle = dlopen(ORBITUNE_AUBIO_LIBRARY, RTLD_NOW | RTLD_LOCAL);
    if (!handle) {
        const char* why = dlerror();
        failure = std::string("the music analysis library cannot be loaded (") +
                  (why ? why : ORBITUNE_AUBIO_LIBRARY) + ")";
        return nullptr;
    }
    auto library = std::make_unique<AubioLibrary>();
    std::string missing;
    bool bound = true;
// Bind stands left of && so that it still runs after an earlier name has failed; `missing` keeps
// the first name not found.
#define ORBITUNE_AUBIO_BIND(name) bound = Bind(handle, #name, library->name, missing) && bound;
    ORBITUNE_AUBIO_FUNCTIONS(ORBITUNE_AUBIO_BIND)
#undef ORBITUNE_AUBIO_BIND
    if (!bound) {
        failure = std::string("the music analysis library ") + ORBITUNE_AUBIO_LIBRARY +
                  " has no function " + missing;
        dlclose(handle);
        return nullptr;
    }
    // Stays loaded: the analysis' objects are freed through it.
    return library;
}

}  // namespace

const AubioLibrary* AubioLibrary::Get(std::string& error) {
    static std::string failure;
    // Concurrent first callers wait for this one initialization. A failure is kept too: later
    // calls return null with the same text and do not try again.
    static const std::unique_ptr<AubioLibrary> library = [] {
        std::unique_ptr<AubioLibrary> opened = Open(failure);
        if (!opened) {
            Log::Error(failure);
        }
        return opened;
    }();
    if (!library) {
        error = failure;
    }
    return library.get();
}

const AubioLibrary& AubioLibrary::Loaded() {
    std::string ignored;
    return *Get(ignored);
}

}  // namespace orbitune
