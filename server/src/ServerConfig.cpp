/*
 * Turns JSON settings text into a ServerConfig, with one table entry per setting. Load reads the
 * file and hands its text to Parse, which looks up each member in Readers() and lets the Reader
 * found there check the value and store it, or return what is wrong. Problems are gathered rather
 * than stopping at the first, and the caller's config is replaced only when there are none.
 */
#include "ServerConfig.h"

#include <nlohmann/json.hpp>

#include <fstream>
#include <functional>
#include <map>
#include <sstream>

namespace orbitune::server {

namespace {

using Json = nlohmann::json;
using Reader = std::function<std::string(const Json&, ServerConfig&)>;

// Builds a Reader for a string field. `required` refuses only an empty string, since a Reader
// never runs for a member that is absent.
Reader Text(std::string ServerConfig::*field, bool required) {
    return [field, required](const Json& value, ServerConfig& config) -> std::string {
        if (!value.is_string()) {
            return "must be a string";
        }
        if (required && value.get<std::string>().empty()) {
            return "must not be empty";
        }
        config.*field = value.get<std::string>();
        return "";
    };
}

// Builds a Reader for a number from low to high, both allowed. The range is tested before the
// cast, so the value fits T.
template <class T>
Reader Number(T ServerConfig::*field, double low, double high) {
    return [field, low, high](const Json& value, ServerConfig& config) -> std::string {
        if (!value.is_number()) {
            return "must be a number";
        }
        const double number = value.get<double>();
        if (number < low || number > high) {
            std::ostringstream range;
            range << "must be from " << low << " to " << high;
            return range.str();
        }
        if constexpr (std::is_integral_v<T>) {
            // A number written with a fraction is refused even when its value is whole: for the
            // port, 8780 passes and 8780.0 does not.
            if (!value.is_number_integer()) {
                return "must be a whole number";
            }
        }
        config.*field = static_cast<T>(number);
        return "";
    };
}

// Built once on first use and then shared. A field of ServerConfig without an entry here cannot be
// set from the file; its name is reported as unknown.
const std::map<std::string, Reader>& Readers() {
    static const std::map<std::string, Reader> readers = {
        {"listenAddress", Text(&ServerConfig::listenAddress, true)},
        {"port", Number(&ServerConfig::port, 0, 65535)},
        {"database", Text(&ServerConfig::database, true)},
        {"databaseConnections", Number(&ServerConfig::databaseConnections, 1, 256)},
        {"assetsDir", Text(&ServerConfig::assetsDir, false)},
        {"workerProgram", Text(&ServerConfig::workerProgram, false)},
        {"verifyWorkers", Number(&ServerConfig::verifyWorkers, 1, 256)},
        {"verifyQueue", Number(&ServerConfig::verifyQueue, 1, 100000)},
        {"verifyTimeoutSeconds", Number(&ServerConfig::verifyTimeoutSeconds, 1, 600)},
        {"httpThreads", Number(&ServerConfig::httpThreads, 1, 1024)},
        {"maxBodyBytes", Number(&ServerConfig::maxBodyBytes, 1024, 16 * 1024 * 1024)},
        {"signatureWindowSeconds", Number(&ServerConfig::signatureWindowSeconds, 10, 3600)},
        {"submitsPerMinutePerPlayer", Number(&ServerConfig::submitsPerMinutePerPlayer, 0.01, 1e6)},
        {"submitBurstPerPlayer", Number(&ServerConfig::submitBurstPerPlayer, 1, 1e6)},
        {"requestsPerMinutePerAddress",
         Number(&ServerConfig::requestsPerMinutePerAddress, 0.01, 1e7)},
        {"requestBurstPerAddress", Number(&ServerConfig::requestBurstPerAddress, 1, 1e7)},
        {"submitsPerMinutePerAddress",
         Number(&ServerConfig::submitsPerMinutePerAddress, 0.01, 1e7)},
        {"submitBurstPerAddress", Number(&ServerConfig::submitBurstPerAddress, 1, 1e7)},
    };
    return readers;
}

}  // namespace

bool ServerConfig::Parse(const std::string& text, ServerConfig& out, std::string& error) {
    const Json root = Json::parse(text, nullptr, false);
    if (root.is_discarded() || !root.is_object()) {
        error = "the settings are not a JSON object";
        return false;
    }
    // Starts from the defaults, which a setting left out of the text keeps.
    ServerConfig config;
    std::string problems;
    for (const auto& [name, value] : root.items()) {
        auto reader = Readers().find(name);
        if (reader == Readers().end()) {
            problems += "; unknown setting \"" + name + "\"";
            continue;
        }
        if (std::string why = reader->second(value, config); !why.empty()) {
            problems += "; \"" + name + "\" " + why;
        }
    }
    // A database that is empty or of the wrong kind was already reported by its Reader, so only an
    // absent one is added here.
    if (config.database.empty() && !root.contains("database")) {
        problems += "; \"database\" (the PostgreSQL connection string) is missing";
    }
    if (!problems.empty()) {
        // Each problem was added with "; " in front; the first one's is cut off, giving for
        // example: "port" must be a number.
        error = problems.substr(2);
        return false;
    }
    out = config;
    return true;
}

bool ServerConfig::Load(const std::string& path, ServerConfig& out, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = "cannot read " + path;
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    if (!Parse(text.str(), out, error)) {
        error = path + ": " + error;
        return false;
    }
    return true;
}

}  // namespace orbitune::server
