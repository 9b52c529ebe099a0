/*
 * Turns analytics events into JSON and back. Each factory fills the fields of its own kind and
 * leaves the rest at their defaults, id and time included. ToJson picks the fields to write by
 * kind, and FromJson reads the kind first, then demands that kind's fields, stopping at the first
 * bad one with a reason in `error`. Both directions take field and value names from the same name
 * functions and PartNames, so a name changed there changes for writing and reading together, and
 * text written earlier no longer reads.
 */
#include "platform/analytics/AnalyticsEvent.h"

namespace orbitune::analytics {

namespace {

// The index is the position in `parts`, and the length is the limit: ToJson writes no part beyond
// the third and FromJson looks for none.
constexpr const char* PartNames[] = {"part1", "part2", "part3"};

// Compares with what EventKindName returns, so the spelling is kept in one place. The match is
// exact: "design" is found, "Design" is not. A new kind must join this list too, or FromJson will
// refuse it.
std::optional<EventKind> KindFromName(std::string_view name) {
    for (EventKind kind : {EventKind::Progression, EventKind::Design, EventKind::Business}) {
        if (EventKindName(kind) == name) {
            return kind;
        }
    }
    return std::nullopt;
}

// Case matters here as well: "Start" is found, "start" gives nullopt.
std::optional<ProgressionStatus> StatusFromName(std::string_view name) {
    for (ProgressionStatus status :
         {ProgressionStatus::Start, ProgressionStatus::Complete, ProgressionStatus::Fail}) {
        if (ProgressionStatusName(status) == name) {
            return status;
        }
    }
    return std::nullopt;
}

// An absent field and one of another type give the same error. `out` is written only on success,
// and an empty string counts as present.
bool ReadString(const nlohmann::json& json, const char* name, std::string& out,
                std::string& error) {
    auto it = json.find(name);
    if (it == json.end() || !it->is_string()) {
        error = std::string("missing text field \"") + name + "\"";
        return false;
    }
    out = it->get<std::string>();
    return true;
}

}  // namespace

std::string_view EventKindName(EventKind kind) {
    switch (kind) {
        case EventKind::Progression:
            return "progression";
        case EventKind::Design:
            return "design";
        case EventKind::Business:
            return "business";
    }
    // Reached only by a value outside the enumerators, such as one cast from an integer.
    return "progression";
}

std::string_view ProgressionStatusName(ProgressionStatus status) {
    switch (status) {
        case ProgressionStatus::Start:
            return "Start";
        case ProgressionStatus::Complete:
            return "Complete";
        case ProgressionStatus::Fail:
            return "Fail";
    }
    return "Start";
}

// Expects at least one part. The count is not checked here, and FromJson refuses a progression
// event that has none.
AnalyticsEvent AnalyticsEvent::Progression(ProgressionStatus status, std::vector<std::string> parts,
                                           std::optional<int> score) {
    AnalyticsEvent event;
    event.kind = EventKind::Progression;
    event.status = status;
    event.parts = std::move(parts);
    event.score = score;
    return event;
}

// `value` should be finite: JSON has no NaN or infinity, so the library writes null for them,
// which FromJson refuses.
AnalyticsEvent AnalyticsEvent::Design(std::string eventId, double value) {
    AnalyticsEvent event;
    event.kind = EventKind::Design;
    event.eventId = std::move(eventId);
    event.value = value;
    return event;
}

AnalyticsEvent AnalyticsEvent::Business(std::string currency, int amount, std::string itemType,
                                        std::string itemId, std::string cartType) {
    AnalyticsEvent event;
    event.kind = EventKind::Business;
    event.currency = std::move(currency);
    event.amount = amount;
    event.itemType = std::move(itemType);
    event.itemId = std::move(itemId);
    event.cartType = std::move(cartType);
    return event;
}

// ordered_json keeps keys in the order they are first assigned, so the order of these statements
// is the order of the output. Complete with parts "a" and "b" and score 50, both flags false,
// gives {"kind":"progression","status":"Complete","part1":"a","part2":"b","score":50}.
nlohmann::ordered_json AnalyticsEvent::ToJson(bool withId, bool withTime) const {
    nlohmann::ordered_json json;
    if (withId) {
        json["id"] = id;
    }
    json["kind"] = EventKindName(kind);
    switch (kind) {
        case EventKind::Progression:
            json["status"] = ProgressionStatusName(status);
            for (size_t i = 0; i < parts.size() && i < std::size(PartNames); ++i) {
                json[PartNames[i]] = parts[i];
            }
            // Without a score the key is left out, so a score of 0 stays distinct from none when
            // read back.
            if (score) {
                json["score"] = *score;
            }
            break;
        case EventKind::Design:
            json["eventId"] = eventId;
            json["value"] = value;
            break;
        case EventKind::Business:
            json["currency"] = currency;
            json["amount"] = amount;
            json["itemType"] = itemType;
            json["itemId"] = itemId;
            json["cartType"] = cartType;
            break;
    }
    if (withTime) {
        json["time"] = timeMs;
    }
    return json;
}

// An indent of -1 gives the single line. The default handler would throw on invalid UTF-8; this
// one puts U+FFFD in its place, so such text reads back changed.
std::string AnalyticsEvent::ToJsonText(bool withId, bool withTime) const {
    return ToJson(withId, withTime).dump(-1, ' ', false, nlohmann::json::error_handler_t::replace);
}

std::optional<AnalyticsEvent> AnalyticsEvent::FromJson(const nlohmann::json& json,
                                                       std::string& error) {
    if (!json.is_object()) {
        error = "not a JSON object";
        return std::nullopt;
    }
    AnalyticsEvent event;
    std::string text;
    if (!ReadString(json, "kind", text, error)) {
        return std::nullopt;
    }
    auto kind = KindFromName(text);
    if (!kind) {
        error = "unknown kind \"" + text + "\"";
        return std::nullopt;
    }
    event.kind = *kind;
    // The id and the time are optional: when absent or not an integer they stay 0 and raise no
    // error.
    if (auto it = json.find("id"); it != json.end() && it->is_number_integer()) {
        event.id = it->get<std::int64_t>();
    }
    if (auto it = json.find("time"); it != json.end() && it->is_number_integer()) {
        event.timeMs = it->get<std::int64_t>();
    }
    switch (event.kind) {
        case EventKind::Progression: {
            if (!ReadString(json, "status", text, error)) {
                return std::nullopt;
            }
            auto status = StatusFromName(text);
            if (!status) {
                error = "unknown status \"" + text + "\"";
                return std::nullopt;
            }
            event.status = *status;
            // Stops at the first missing name, so "part1" and "part3" without "part2" yield one
            // part.
            for (const char* name : PartNames) {
                auto it = json.find(name);
                if (it == json.end()) {
                    break;
                }
                if (!it->is_string()) {
                    error = std::string("\"") + name + "\" is not text";
                    return std::nullopt;
                }
                event.parts.push_back(it->get<std::string>());
            }
            if (event.parts.empty()) {
                error = "a progression event without \"part1\"";
                return std::nullopt;
            }
            // Optional, but unlike the id a score of the wrong type refuses the event: 5.0 or null
            // fails here.
            if (auto it = json.find("score"); it != json.end()) {
                if (!it->is_number_integer()) {
                    error = "\"score\" is not an integer";
                    return std::nullopt;
                }
                event.score = it->get<int>();
            }
            break;
        }
        case EventKind::Design: {
            if (!ReadString(json, "eventId", event.eventId, error)) {
                return std::nullopt;
            }
            auto it = json.find("value");
            // Integers count as numbers too, so 3 is read as 3.0.
            if (it == json.end() || !it->is_number()) {
                error = "missing number field \"value\"";
                return std::nullopt;
            }
            event.value = it->get<double>();
            break;
        }
        case EventKind::Business: {
            // Evaluation stops at the first failure, so `error` names the first bad field in this
            // order.
            if (!ReadString(json, "currency", event.currency, error) ||
                !ReadString(json, "itemType", event.itemType, error) ||
                !ReadString(json, "itemId", event.itemId, error) ||
                !ReadString(json, "cartType", event.cartType, error)) {
                return std::nullopt;
            }
            auto it = json.find("amount");
            if (it == json.end() || !it->is_number_integer()) {
                error = "missing integer field \"amount\"";
                return std::nullopt;
            }
            event.amount = it->get<int>();
            break;
        }
    }
    return event;
}

}  // namespace orbitune::analytics
