#pragma once

#include <array>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

namespace orbitune {

// The families a song's true onsets are kept in.
enum class OnsetFamily { Kick, Snare, Drums, Bass, Pitched };
inline constexpr std::array<OnsetFamily, 5> AllOnsetFamilies = {
    OnsetFamily::Kick, OnsetFamily::Snare, OnsetFamily::Drums, OnsetFamily::Bass,
    OnsetFamily::Pitched};
// "kick", "snare", "drums" (every other drum), "bass", "pitched" (every other note).
const char* OnsetFamilyName(OnsetFamily family);

// The true onsets of a song, from a JSON file with one list of times in seconds per family.
// Onsets closer than MergeSeconds are heard as one and count once, the first of them.
class OnsetTruthFile {
  public:
    static constexpr double MergeSeconds = 0.03;

    // Nothing, with `error` naming the file and the problem, when the file cannot be read
    // or lacks a family's list.
    static std::optional<OnsetTruthFile> Read(const std::filesystem::path& path,
                                              std::string& error);

    // Every family, merged.
    const std::vector<double>& all() const { return _all; }
    // One family, merged within itself.
    const std::vector<double>& family(OnsetFamily f) const {
        return _families[static_cast<size_t>(f)];
    }

    // Ascending, with onsets closer than MergeSeconds to the last kept one left out.
    static std::vector<double> Merge(std::vector<double> times);

  private:
    std::array<std::vector<double>, AllOnsetFamilies.size()> _families;
    std::vector<double> _all;
};

}  // namespace orbitune
