#pragma once

#include <nlohmann/json.hpp>

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// The game's settings: one JSON object of named values loaded from a file, each
// overridable from the command line. "{assets}" in a text value stands for the
// assets folder, so bundled addresses need no absolute path in the file.
class Settings {
  public:
    // Loads and merges a settings file over the current values. A missing or broken
    // file is logged and leaves the values as they were.
    bool LoadFile(const std::string& path);
    // "key=value": the value is read as JSON when it parses (numbers, true, lists),
    // otherwise as text.
    bool ApplyOverride(std::string_view assignment);
    void Set(const std::string& key, nlohmann::json value);

    void SetAssetsDir(std::string dir) { _assetsDir = std::move(dir); }
    const std::string& assetsDir() const { return _assetsDir; }

    bool Has(const std::string& key) const { return _values.contains(key); }
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    double GetDouble(const std::string& key, double fallback = 0.0) const;
    int GetInt(const std::string& key, int fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    std::vector<std::string> GetStringList(const std::string& key) const;
    // The value as it is (lists of records), "{assets}" expanded in every text inside;
    // null when absent.
    nlohmann::json GetJson(const std::string& key) const;

  private:
    std::string Expand(std::string text) const;

    nlohmann::json _values = nlohmann::json::object();
    std::string _assetsDir;
};

}  // namespace orbitune
