#pragma once

#include <string>

namespace orbitune {

class Engine;

// Where a feed of the content database lives: the content base URL followed by the
// feed's path. Empty (with the reason in `error`) when there is no usable address.
std::string ContentFeedUrl(const Engine& engine, const std::string& path, std::string& error);

}  // namespace orbitune
