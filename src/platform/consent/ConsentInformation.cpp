/*
 * Decides whether personalised ads need the player's consent, keeps the player's answer and
 * carries one form at a time from load to dismissal. An update combines the configured region with
 * the debug settings and sets the status; an answer changes the choice, is written to disk and
 * closes the form. Both recompute the atomic flag the ad thread reads, while the remaining state
 * is plain and belongs to the main thread. Results reach callers through Later, so no callback
 * runs inside the call that caused it. A form can be loaded only after one update has succeeded.
 */
#include "platform/consent/ConsentInformation.h"

#include "platform/Log.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <sstream>

namespace orbitune::consent {
namespace {

namespace fs = std::filesystem;

constexpr int InvalidRequest = 1;
constexpr int FormNotAvailable = 2;
constexpr int FormAlreadyShown = 3;
constexpr int ChoiceNotKept = 4;

// Words written to the choice file; LoadChoice accepts exactly these two, so both must change
// together. None would come out as "refused", but saving happens only after Answer has set a real
// choice.
const char* ChoiceName(ConsentChoice choice) {
    return choice == ConsentChoice::Consented ? "consented" : "refused";
}

}  // namespace

ConsentInformation::ConsentInformation(MainThreadDispatcher& mainThread, ConsentOptions options)
    : _mainThread(mainThread), _options(std::move(options)), _alive(std::make_shared<bool>(true)) {
    // The stored choice has to be in place before the flag is computed: with region "required" and
    // a stored "consented", personalised ads are allowed before the first update. The status stays
    // Unknown until then.
    LoadChoice();
    _required = _options.region == "required";
    RefreshPersonalized();
}

ConsentInformation::~ConsentInformation() {
    *_alive = false;
}

// Queued work may outlive this object, so it holds its own reference to the flag and does nothing
// once the destructor has cleared it. The flag is a plain bool, so destruction must happen on the
// thread that runs the queue.
void ConsentInformation::Later(std::function<void()> work) {
    _mainThread.Enqueue([alive = _alive, work = std::move(work)] {
        if (*alive) {
            work();
        }
    });
}

bool ConsentInformation::RegionRequiresConsent(const ConsentRequestParameters& parameters,
                                               bool& known) const {
    const ConsentDebugSettings& debug = parameters.debugSettings;
    const auto& testDevices = debug.testDeviceHashedIds;
    const bool testDevice =
        !_options.deviceHashedId.empty() && std::find(testDevices.begin(), testDevices.end(),
                                                      _options.deviceHashedId) != testDevices.end();
    known = true;
    // A listed test device overrides the configured region: with region "not-required" and
    // geography EEA the answer is true, and NotEEA gives false even where the region is
    // "required".
    if (testDevice && debug.debugGeography != DebugGeography::Disabled) {
        return debug.debugGeography == DebugGeography::EEA;
    }
    if (_options.region == "required" || _options.region == "not-required") {
        return _options.region == "required";
    }
    // The returned false means nothing here; callers must look at `known` first.
    known = false;
    return false;
}

ConsentStatus ConsentInformation::StatusFor(bool required) const {
    if (!required) {
        return ConsentStatus::NotRequired;
    }
    // Obtained means the player has answered, not agreed: a refusal gives Obtained too, and only
    // the personalised flag tells the two apart.
    return _choice == ConsentChoice::None ? ConsentStatus::Required : ConsentStatus::Obtained;
}

void ConsentInformation::Update(const ConsentRequestParameters& parameters, UpdateCallback onDone) {
    bool known = false;
    const bool required = RegionRequiresConsent(parameters, known);
    // An unknown region leaves status, form availability and the ad flag as the last successful
    // update set them.
    if (!known) {
        FormError error{InvalidRequest, "Consent information could not be updated: the region '" +
                                            _options.region +
                                            "' is neither required nor not-required"};
        Later([onDone = std::move(onDone), error] { onDone(error); });
        return;
    }
    // The requirement was worked out before queuing because `parameters` is only a reference.
    // State changes just ahead of the callback, so the callback already sees the new status.
    Later([this, required, onDone = std::move(onDone)] {
        _required = required;
        _status = StatusFor(required);
        _formAvailable = true;
        RefreshPersonalized();
        onDone(std::nullopt);
    });
}

void ConsentInformation::LoadForm(LoadCallback onLoaded) {
    Later([this, onLoaded = std::move(onLoaded)] {
        // Tested when the queued work runs, not when LoadForm is called, so an update completed in
        // between counts.
        if (!_formAvailable) {
            onLoaded(nullptr, FormError{FormNotAvailable, "No consent form is available"});
            return;
        }
        onLoaded(std::make_shared<ConsentForm>(*this), std::nullopt);
    });
}

void ConsentForm::Show(ConsentInformation::DismissCallback onDismissed) {
    _owner->Show(shared_from_this(), std::move(onDismissed));
}

void ConsentInformation::Show(std::shared_ptr<ConsentForm> form, DismissCallback onDismissed) {
    // The form already on screen keeps its place and its callback; only the newcomer gets the
    // error.
    if (_shown) {
        Later([onDismissed = std::move(onDismissed)] {
            onDismissed(FormError{FormAlreadyShown, "A consent form is already on screen"});
        });
        return;
    }
    _shown = std::move(form);
    _onDismissed = std::move(onDismissed);
}

void ConsentInformation::Answer(ConsentChoice choice) {
    if (!_shown) {
        return;
    }
    // The choice takes effect in memory before it is saved. If saving fails it still holds for
    // this run, and the dismiss callback receives ChoiceNotKept.
    _choice = choice;
    _status = StatusFor(_required);
    RefreshPersonalized();
    std::string error;
    if (!SaveChoice(error)) {
        CloseForm(FormError{ChoiceNotKept, error});
        return;
    }
    CloseForm(std::nullopt);
}

void ConsentInformation::DismissForm() {
    if (_shown) {
        CloseForm(std::nullopt);
    }
}

void ConsentInformation::CloseForm(std::optional<FormError> error) {
    _shown.reset();
    // Moved out and then cleared explicitly, since a moved-from std::function has an unspecified
    // value. With both members empty, the callback can show another form at once.
    DismissCallback onDismissed = std::move(_onDismissed);
    _onDismissed = nullptr;
    if (onDismissed) {
        Later([onDismissed = std::move(onDismissed), error] { onDismissed(error); });
    }
}

void ConsentInformation::RefreshPersonalized() {
    _personalized.store(!_required || _choice == ConsentChoice::Consented);
}

void ConsentInformation::LoadChoice() {
    if (_options.choicePath.empty() || !fs::exists(_options.choicePath)) {
        return;
    }
    std::ifstream in(_options.choicePath);
    std::stringstream text;
    text << in.rdbuf();
    // Parsing without exceptions turns malformed text into a discarded value, which is not an
    // object, so it ends in the warning below with the choice still None.
    const nlohmann::json stored = nlohmann::json::parse(text.str(), nullptr, false);
    const std::string choice =
        stored.is_object() && stored.contains("choice") && stored["choice"].is_string()
            ? stored["choice"].get<std::string>()
            : std::string();
    if (choice == "consented" || choice == "refused") {
        _choice = choice == "consented" ? ConsentChoice::Consented : ConsentChoice::Refused;
        return;
    }
    Log::Warning("The consent choice in " + _options.choicePath +
                 " cannot be read; the player will be asked again");
}

bool ConsentInformation::SaveChoice(std::string& error) const {
    if (_options.choicePath.empty()) {
        return true;
    }
    // Written aside and moved over the old file, so a crash leaves one or the other.
    const fs::path path(_options.choicePath);
    const fs::path temporary = path.string() + ".tmp";
    std::error_code ec;
    // The error is not examined here: if the directory is missing, opening the temporary file
    // fails and is reported below.
    fs::create_directories(path.parent_path(), ec);
    {
        std::ofstream out(temporary, std::ios::trunc);
        out << nlohmann::json{{"choice", ChoiceName(_choice)}}.dump() << "\n";
        // Output is buffered, so a write failure may only surface at the flush. The inner scope
        // then closes the file before it is renamed.
        if (!out.flush()) {
            error = "The consent choice could not be written to " + temporary.string();
            return false;
        }
    }
    fs::rename(temporary, path, ec);
    if (ec) {
        error = "The consent choice could not be kept in " + path.string() + ": " + ec.message();
        return false;
    }
    return true;
}

}  // namespace orbitune::consent
