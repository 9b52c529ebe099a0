#pragma once

#include "platform/io/HttpClient.h"

#include <filesystem>

namespace orbitune::test {

// The HTTP client's options in a test: file: addresses may name the source tree's assets
// and fixtures, the build tree and the system's temporary folder (where tests write
// theirs), as the game's own content folders would be.
inline HttpOptions LocalTestHttp(HttpOptions options = {}) {
    options.localFolders = {ORBITUNE_SOURCE_DIR, ORBITUNE_TEST_BINARY_DIR,
                            std::filesystem::temp_directory_path()};
    return options;
}

}  // namespace orbitune::test
