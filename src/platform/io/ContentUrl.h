#pragma once

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace orbitune {

// True when the link starts with a URL scheme ("https:", "http:", "file:", ...).
bool IsAbsoluteUrl(std::string_view link);

// Where a content link points. An absolute link is used as it stands when it is http or
// https; a file: link only when `base` is itself a local folder (file:) and the link lies
// inside it, as a relative link would; any other absolute link is refused. A relative link
// is resolved against `base`, which is taken as a folder (a missing final "/" is
// supplied). A relative link must stay inside that folder: links starting with "/",
// containing a backslash or an encoded slash, or whose ".." segments climb above the
// base are refused with a log line. An empty link gives nothing, silently (callers
// skip empty links before asking). Spaces in a relative link are encoded as %20.
std::optional<std::string> ResolveContentUrl(std::string_view base, std::string_view link);

// "file:///abs/folder/" for a local folder, with characters unsafe in a URL encoded.
std::string FileUrlForFolder(const std::filesystem::path& folder);

}  // namespace orbitune
