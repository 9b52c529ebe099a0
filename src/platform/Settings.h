#pragma once

#include <nlohmann/json.hpp>

#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

// What one setting may hold: its kind and, for numbers, the closed range of values.
struct SettingSpec {
    enum class Kind { Number, Integer, Text, Bool, TextList, RecordList };

    Kind kind = Kind::Text;
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();

    static SettingSpec Number(double min, double max) { return {Kind::Number, min, max}; }
    static SettingSpec Integer(double min, double max) { return {Kind::Integer, min, max}; }
    static SettingSpec Text() { return {Kind::Text}; }
    static SettingSpec Bool() { return {Kind::Bool}; }
    static SettingSpec TextList() { return {Kind::TextList}; }
    // A list of objects; their own readers check their members.
    static SettingSpec RecordList() { return {Kind::RecordList}; }
};

// The game's settings: one JSON object of named values loaded from a file, each
// overridable from the command line. "{assets}" in a text value stands for the
// assets folder, so bundled addresses need no absolute path in the file.
//
// Once settings are declared, every value that comes in from a file or the command line
// is checked against its declaration: an unknown key, a value of the wrong kind and a
// number outside its range are refused by name, and the value held before stays. With
// no declarations at all every value is taken as it is.
class Settings {
  public:
    void Declare(const std::string& key, SettingSpec spec);
    // Why `value` cannot be the value of `key` ("ads.fillRate must be a number from 0 to
    // 1, got \"abc\""); empty when it can.
    std::string Check(const std::string& key, const nlohmann::json& value) const;

    // Merges a settings file over the current values. Returns false, with the reason in
    // `error`, when the file cannot be read or is not a JSON object (nothing changes);
    // entries that fail their check are logged, naming the file, and left out.
    bool LoadFile(const std::string& path, std::string& error);
    // The same, with the reason logged.
    bool LoadFile(const std::string& path);
    // "key=value": the value is read as JSON when it parses (numbers, true, lists),
    // otherwise as text. False, with the reason in `error`, when the assignment is
    // malformed or fails its check.
    bool ApplyOverride(std::string_view assignment, std::string& error);
    // Trusted values from code; not checked.
    void Set(const std::string& key, nlohmann::json value);

    void SetAssetsDir(std::string dir) { _assetsDir = std::move(dir); }
    const std::string& assetsDir() const { return _assetsDir; }

    bool Has(const std::string& key) const { return _values.contains(key); }
    std::string GetString(const std::string& key, const std::string& fallback = "") const;
    double GetDouble(const std::string& key, double fallback = 0.0) const;
    // The fallback too when the value is not a whole number inside the int range.
    int GetInt(const std::string& key, int fallback = 0) const;
    // Like GetInt for 64-bit values (byte counts).
    std::int64_t GetInt64(const std::string& key, std::int64_t fallback = 0) const;
    bool GetBool(const std::string& key, bool fallback = false) const;
    std::vector<std::string> GetStringList(const std::string& key) const;
    // For values that only the settings file holds: absent, the key is logged as an error
    // with what its absence costs, and the text is empty (the list empty).
    std::string GetRequiredString(const std::string& key, const std::string& consequence) const;
    std::vector<std::string> GetRequiredStringList(const std::string& key,
                                                   const std::string& consequence) const;
    // The value as it is (lists of records), "{assets}" expanded in every text inside;
    // null when absent.
    nlohmann::json GetJson(const std::string& key) const;

  private:
    std::string Expand(std::string text) const;

    nlohmann::json _values = nlohmann::json::object();
    std::map<std::string, SettingSpec, std::less<>> _specs;
    std::string _assetsDir;
};

}  // namespace orbitune
