#pragma once

namespace orbitune {

// Keeps the system's EGL/GLES libraries and Mesa's software rasteriser loaded for the life
// of the process. They are opened and closed again as contexts come and go (SDL unloads
// libEGL with its last window), and LeakSanitizer then reports the drivers' own
// allocations as leaks from an unknown module, with nothing to suppress them by. Cheap and
// idempotent; call before making a context.
void PinGlDriverLibraries();

}  // namespace orbitune
