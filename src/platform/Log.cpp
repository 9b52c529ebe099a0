/*
 * Sends each log line to three places in a fixed order: the live captures, the open file if there
 * is one, then the console. The public functions pick a level or set a switch, and one internal
 * Write serves all three levels. The destinations are process-wide, with separate mutexes for the
 * captures, the file and the set of shown messages, so lines may come from several threads. The
 * console switches act on the last step alone; captures and the file get the line whatever they
 * say.
 */
#include "platform/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/basic_file_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>
#include <set>

namespace orbitune {
namespace {

std::mutex gCaptureMutex;
std::vector<LogCapture*> gCaptures;
std::atomic<bool> gConsoleEnabled{true};
std::atomic<bool> gConsoleVerbose{false};
std::mutex gFileMutex;
std::shared_ptr<spdlog::logger> gFileLogger;
// Quiet console: a warning or error repeated later (a retry, each frame) is shown once.
std::mutex gShownMutex;
// Keyed by text alone, so a warning and a later error with the same words count as one. Nothing is
// removed, so the set grows with each new text.
std::set<std::string, std::less<>> gShown;

// Built when the first line reaches the console; a function-local static is initialised once even
// if threads race for it.
std::shared_ptr<spdlog::logger> GameLogger() {
    static std::shared_ptr<spdlog::logger> logger = [] {
        auto sink = std::make_shared<spdlog::sinks::stderr_color_sink_mt>();
        auto made = std::make_shared<spdlog::logger>("orbitune", sink);
        made->set_pattern("[%H:%M:%S.%e] [%^%l%$] %v");
        made->set_level(spdlog::level::info);
        return made;
    }();
    return logger;
}

void WriteTo(spdlog::logger& logger, LogLevel level, std::string_view message) {
    switch (level) {
        case LogLevel::Info:
            // The message is an argument and not the format string, so braces in it are printed as
            // they stand.
            logger.info("{}", message);
            break;
        case LogLevel::Warning:
            logger.warn("{}", message);
            break;
        case LogLevel::Error:
            logger.error("{}", message);
            break;
    }
}

bool ShowOnConsole(LogLevel level, std::string_view message) {
    if (!gConsoleEnabled.load()) {
        return false;
    }
    // Verbose returns before the set is touched, so a warning seen in verbose mode is shown once
    // more after verbose is turned off.
    if (gConsoleVerbose.load()) {
        return true;
    }
    if (level == LogLevel::Info) {
        return false;
    }
    std::lock_guard lock(gShownMutex);
    return gShown.emplace(message).second;
}

void Write(LogLevel level, std::string_view message) {
    {
        // Held while appending, so a capture being destroyed on another thread waits until this
        // loop is done with it. Append must not log, or it would lock this mutex a second time.
        std::lock_guard lock(gCaptureMutex);
        for (LogCapture* capture : gCaptures) {
            capture->Append(level, std::string(message));
        }
    }
    {
        std::lock_guard lock(gFileMutex);
        if (gFileLogger) {
            WriteTo(*gFileLogger, level, message);
        }
    }
    if (ShowOnConsole(level, message)) {
        WriteTo(*GameLogger(), level, message);
    }
}

}  // namespace

namespace Log {
void Info(std::string_view message) {
    Write(LogLevel::Info, message);
}
void Warning(std::string_view message) {
    Write(LogLevel::Warning, message);
}
void Error(std::string_view message) {
    Write(LogLevel::Error, message);
}
void SetConsoleEnabled(bool enabled) {
    gConsoleEnabled = enabled;
}
void SetConsoleVerbose(bool verbose) {
    gConsoleVerbose = verbose;
}
bool OpenFile(const std::string& path, std::string& error) {
    try {
        auto sink = std::make_shared<spdlog::sinks::basic_file_sink_mt>(path, true);
        auto made = std::make_shared<spdlog::logger>("orbitune-file", sink);
        made->set_pattern("[%Y-%m-%d %H:%M:%S.%e] [%l] %v");
        made->set_level(spdlog::level::info);
        // Flushes after each line, so the last lines before a crash are already handed to the
        // system.
        made->flush_on(spdlog::level::info);
        // The sink is opened before this lock, so when that throws, the logger already in use
        // stays in place.
        std::lock_guard lock(gFileMutex);
        gFileLogger = std::move(made);
        return true;
    } catch (const spdlog::spdlog_ex& e) {
        error = e.what();
        return false;
    }
}
void CloseFile() {
    std::lock_guard lock(gFileMutex);
    gFileLogger.reset();
}
}  // namespace Log

LogCapture::LogCapture() {
    std::lock_guard lock(gCaptureMutex);
    gCaptures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gCaptureMutex);
    gCaptures.erase(std::remove(gCaptures.begin(), gCaptures.end(), this), gCaptures.end());
}

void LogCapture::Append(LogLevel level, std::string message) {
    std::lock_guard lock(_mutex);
    _entries.push_back({level, std::move(message)});
}

std::vector<LogEntry> LogCapture::Entries() const {
    std::lock_guard lock(_mutex);
    return _entries;
}

std::vector<std::string> LogCapture::Lines() const {
    std::lock_guard lock(_mutex);
    std::vector<std::string> lines;
    lines.reserve(_entries.size());
    for (const auto& entry : _entries) {
        lines.push_back(entry.message);
    }
    return lines;
}

bool LogCapture::Contains(std::string_view exactLine) const {
    // Takes no lock here: Count locks the same non-recursive mutex.
    return Count(exactLine) > 0;
}

bool LogCapture::ContainsPrefix(std::string_view prefix) const {
    std::lock_guard lock(_mutex);
    return std::any_of(_entries.begin(), _entries.end(),
                       [&](const LogEntry& e) { return e.message.starts_with(prefix); });
}

int LogCapture::Count(std::string_view exactLine) const {
    std::lock_guard lock(_mutex);
    return static_cast<int>(std::count_if(_entries.begin(), _entries.end(), [&](const LogEntry& e) {
        return e.message == exactLine;
    }));
}

void LogCapture::Clear() {
    std::lock_guard lock(_mutex);
    _entries.clear();
}

}  // namespace orbitune
