/*
 * Opens the driver libraries once per process and drops the handles, since RTLD_NODELETE keeps
 * them mapped.
 */
#include "platform/render/GlDriverPin.h"

#include <dlfcn.h>

#include <string>

namespace orbitune {

void PinGlDriverLibraries() {
    static const bool pinned = [] {
        for (const char* library : {"libEGL.so.1", "libGLESv2.so.2", "libEGL_mesa.so.0",
                                    "libGLX_mesa.so.0", "libgbm.so.1", "libglapi.so.0"}) {
            // A library that is absent just returns null, which is fine: the list spans different
            // setups.
            dlopen(library, RTLD_NOW | RTLD_NODELETE);
        }
        for (const char* dir : {"/usr/lib/x86_64-linux-gnu/dri/", "/usr/lib/aarch64-linux-gnu/dri/",
                                "/usr/lib/dri/"}) {
            if (dlopen((std::string(dir) + "swrast_dri.so").c_str(), RTLD_NOW | RTLD_NODELETE)) {
                // One copy of the rasteriser is enough, so the first directory that has it ends
                // the search.
                break;
            }
        }
        return true;
    }();
    (void)pinned;
}

}  // namespace orbitune
