/*
 * Sends each message first to the live captures and then, if the console is enabled, to a coloured
 * stderr logger. Captures register themselves in a global list on construction and leave it on
 * destruction. Two locks are involved, taken in a fixed order: the list's mutex, then the mutex of
 * the capture being appended to.
 */
#include "platform/Log.h"

#include <spdlog/sinks/base_sink.h>
#include <spdlog/sinks/stdout_color_sinks.h>
#include <spdlog/spdlog.h>

#include <algorithm>
#include <atomic>

namespace orbitune {
namespace {

std::mutex gCaptureMutex;
std::vector<LogCapture*> gCaptures;
std::atomic<bool> gConsoleEnabled{true};

// Built on the first console write; initialization of a function's static is thread-safe, so
// concurrent first calls still make one logger.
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

void Write(LogLevel level, std::string_view message) {
    {
        // Held while appending, so a capture being destroyed on another thread waits in its
        // destructor and its pointer stays valid for this loop.
        std::lock_guard lock(gCaptureMutex);
        for (LogCapture* capture : gCaptures) {
            capture->Append(level, std::string(message));
        }
    }
    // Checked after the captures are served, so they record lines even with the console off.
    if (!gConsoleEnabled.load()) {
        return;
    }
    auto logger = GameLogger();
    switch (level) {
        case LogLevel::Info:
            // The message goes in as an argument, so braces in it are printed and not read as
            // format fields.
            logger->info("{}", message);
            break;
        case LogLevel::Warning:
            logger->warn("{}", message);
            break;
        case LogLevel::Error:
            logger->error("{}", message);
            break;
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
}  // namespace Log

LogCapture::LogCapture() {
    std::lock_guard lock(gCaptureMutex);
    gCaptures.push_back(this);
}

LogCapture::~LogCapture() {
    std::lock_guard lock(gCaptureMutex);
    // Searches for the pointer, so captures may be destroyed in any order.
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
    // Takes no lock here because Count does; locking the non-recursive mutex twice on one thread
    // would deadlock.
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
