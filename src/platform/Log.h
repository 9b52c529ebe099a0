#pragma once

#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune {

enum class LogLevel { Info, Warning, Error };

// The game's log: plain messages at three levels, written through spdlog.
namespace Log {
void Info(std::string_view message);
void Warning(std::string_view message);
void Error(std::string_view message);
// Silences console output (tests and the autoplay keep stdout for their own lines).
void SetConsoleEnabled(bool enabled);
// The console shows warnings and errors, each message once, unless verbose shows every line.
void SetConsoleVerbose(bool verbose);
// Every line, at every level, also goes to this file (replaced at each launch). False
// with the reason when it cannot be opened; the console goes on.
bool OpenFile(const std::string& path, std::string& error);
void CloseFile();
}  // namespace Log

struct LogEntry {
    LogLevel level;
    std::string message;
};

// Records every line logged while it lives, so tests can assert exact log lines.
class LogCapture {
  public:
    LogCapture();
    ~LogCapture();
    LogCapture(const LogCapture&) = delete;
    LogCapture& operator=(const LogCapture&) = delete;

    std::vector<LogEntry> Entries() const;
    std::vector<std::string> Lines() const;
    bool Contains(std::string_view exactLine) const;
    bool ContainsPrefix(std::string_view prefix) const;
    int Count(std::string_view exactLine) const;
    void Clear();

    void Append(LogLevel level, std::string message);

  private:
    mutable std::mutex _mutex;
    std::vector<LogEntry> _entries;
};

}  // namespace orbitune
