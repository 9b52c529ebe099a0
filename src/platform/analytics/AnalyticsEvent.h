#pragma once

#include <nlohmann/json.hpp>

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace orbitune::analytics {

enum class EventKind { Progression, Design, Business };
enum class ProgressionStatus { Start = 1, Complete = 2, Fail = 3 };

std::string_view EventKindName(EventKind kind);
// "Start", "Complete", "Fail".
std::string_view ProgressionStatusName(ProgressionStatus status);

// One event as the analytics client keeps and uploads it.
//  progression: a status and one to three progression strings, or one and a score;
//  design: an event id and a value;
//  business: currency, amount, item type, item id and cart type.
struct AnalyticsEvent {
    std::int64_t id = 0;      // place in the store, from 1; 0 until stored
    std::int64_t timeMs = 0;  // wall clock when the game sent it
    EventKind kind = EventKind::Progression;

    ProgressionStatus status = ProgressionStatus::Start;
    std::vector<std::string> parts;
    std::optional<int> score;

    std::string eventId;
    double value = 0.0;

    std::string currency;
    int amount = 0;
    std::string itemType;
    std::string itemId;
    std::string cartType;

    static AnalyticsEvent Progression(ProgressionStatus status, std::vector<std::string> parts,
                                      std::optional<int> score = std::nullopt);
    static AnalyticsEvent Design(std::string eventId, double value);
    static AnalyticsEvent Business(std::string currency, int amount, std::string itemType,
                                   std::string itemId, std::string cartType);

    // The fields of the event in a fixed order: "kind", then "status" and "part1".. or
    // "score", or "eventId" and "value", or the business fields; "id" first with
    // `withId`, "time" (ms since the epoch) last with `withTime`.
    nlohmann::ordered_json ToJson(bool withId, bool withTime) const;
    // One line of JSON; text that is not UTF-8 is replaced, never refused.
    std::string ToJsonText(bool withId, bool withTime) const;
    // Reads what ToJson wrote (meta fields optional); nullopt and `error` for anything else.
    static std::optional<AnalyticsEvent> FromJson(const nlohmann::json& json, std::string& error);

    bool operator==(const AnalyticsEvent&) const = default;
};

}  // namespace orbitune::analytics
