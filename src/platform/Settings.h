#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <limits>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace orbitune {

// One setting: its name, what it may hold (its kind and, for numbers, the closed range
// of values), the value it has until a file or the command line gives another, and a
// line of help. The engine knows no setting of its own; the game lists its settings in
// a table of these.
struct SettingSpec {
    enum class Kind { Number, Integer, Text, Bool, TextList, RecordList };

    std::string key;
    Kind kind = Kind::Text;
    nlohmann::json defaultValue;
    double min = std::numeric_limits<double>::lowest();
    double max = std::numeric_limits<double>::max();
    std::string help;

    static SettingSpec Number(std::string key, double value, double min, double max,
                              std::string help);
    static SettingSpec Integer(std::string key, std::int64_t value, double min, double max,
                               std::string help);
    static SettingSpec Text(std::string key, std::string value, std::string help);
    static SettingSpec Bool(std::string key, bool value, std::string help);
    static SettingSpec TextList(std::string key, std::vector<std::string> value, std::string help);
    // A list of objects, empty by default; their own readers check their members.
    static SettingSpec RecordList(std::string key, std::string help);

    // What the setting may hold, as the refusals and the help say it ("a number from 0
    // to 1", "true or false", "a list of texts").
    std::string Allowed() const;
    // Why `value` cannot be this setting's value; empty when it can.
    std::string Check(const nlohmann::json& value) const;

  private:
    static SettingSpec Unranged(std::string key, Kind kind, nlohmann::json value, std::string help);
};

// Every setting of a program, each declared once.
using SettingTable = std::vector<SettingSpec>;

// A program's settings: one JSON object of named values loaded from a file, each
// overridable from the command line. "{assets}" in a text value stands for the
// assets folder, so bundled addresses need no absolute path in the file.
//
// Once settings are declared, every value that comes in from a file or the command line
// is checked against its declaration: an unknown key, a value of the wrong kind and a
// number outside its range are refused by name, and the value held before stays. A
// declared setting that no one gave reads as its declared default. With no declarations
// at all every value is taken as it is, and an absent one reads as empty, zero or false.
class Settings {
  public:
    void Declare(const SettingTable& table);
    void Declare(SettingSpec spec);
    // The declaration of `key`; null when there is none.
    const SettingSpec* Find(std::string_view key) const;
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
    // "key=value" split, the value read as JSON when it parses (numbers, true, lists),
    // otherwise as text; nothing when there is no '=' or no key.
    static std::optional<std::pair<std::string, nlohmann::json>> ParseAssignment(
        std::string_view assignment);

    void SetAssetsDir(std::string dir) { _assetsDir = std::move(dir); }
    const std::string& assetsDir() const { return _assetsDir; }

    // Whether a value was given (by a file, the command line or code), not a default.
    bool Has(const std::string& key) const { return _values.contains(key); }
    // The value given, else the declared default. A value of another kind (possible only
    // without declarations) reads as the default's kind would: empty, zero or false.
    std::string GetString(const std::string& key) const;
    double GetDouble(const std::string& key) const;
    // Whole numbers inside the int range only.
    int GetInt(const std::string& key) const;
    // Like GetInt for 64-bit values (byte counts).
    std::int64_t GetInt64(const std::string& key) const;
    bool GetBool(const std::string& key) const;
    std::vector<std::string> GetStringList(const std::string& key) const;
    // For values that only the settings file holds: absent, the key is logged as an error
    // with what its absence costs, and the text is the default (the list too).
    std::string GetRequiredString(const std::string& key, const std::string& consequence) const;
    std::vector<std::string> GetRequiredStringList(const std::string& key,
                                                   const std::string& consequence) const;
    // The value as it is (lists of records), "{assets}" expanded in every text inside;
    // null when neither given nor declared.
    nlohmann::json GetJson(const std::string& key) const;

  private:
    const nlohmann::json* Given(const std::string& key) const;
    // The declared default; null without a declaration (an undeclared key read while
    // others are declared is a mistake in the code, and logged).
    const nlohmann::json* Default(const std::string& key) const;
    std::string Expand(std::string text) const;

    nlohmann::json _values = nlohmann::json::object();
    std::map<std::string, SettingSpec, std::less<>> _specs;
    std::string _assetsDir;
};

}  // namespace orbitune
