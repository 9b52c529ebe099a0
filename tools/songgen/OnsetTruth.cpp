#include "OnsetTruth.h"

#include <nlohmann/json.hpp>

#include <algorithm>
#include <cmath>
#include <vector>

namespace orbitune::songgen {

namespace {

// Milliseconds with a tenth: far finer than any detector's tolerance, and stable text.
double Rounded(double seconds) {
    return std::round(seconds * 10000.0) / 10000.0;
}

nlohmann::ordered_json TimeList(std::vector<double> times) {
    std::sort(times.begin(), times.end());
    // A harmony doubling a note, or two hits on one step, is one onset.
    times.erase(std::unique(times.begin(), times.end(),
                            [](double a, double b) { return std::fabs(a - b) < 1e-6; }),
                times.end());
    nlohmann::ordered_json list = nlohmann::ordered_json::array();
    for (double t : times) {
        list.push_back(Rounded(t));
    }
    return list;
}

}  // namespace

std::string OnsetTruthJson(const std::string& slug, const Score& score) {
    std::vector<double> kick;
    std::vector<double> snare;
    std::vector<double> drums;
    for (const DrumEvent& e : score.drums) {
        switch (e.hit) {
            case DrumHit::Kick:
                kick.push_back(e.time);
                break;
            case DrumHit::Snare:
            case DrumHit::Clap:
            case DrumHit::Rim:
                snare.push_back(e.time);
                break;
            default:
                drums.push_back(e.time);
                break;
        }
    }
    // An impact is struck like a drum; a riser swells and has no attack.
    for (const FxEvent& fx : score.fx) {
        if (fx.kind == FxEvent::Kind::Impact) {
            drums.push_back(fx.time);
        }
    }
    std::vector<double> pitched;
    for (PartId part : {PartId::Lead, PartId::Chords, PartId::Pad, PartId::Arp}) {
        for (const NoteEvent& n : score.Part(part)) {
            pitched.push_back(n.time);
        }
    }
    std::vector<double> bass;
    for (const NoteEvent& n : score.Part(PartId::Bass)) {
        bass.push_back(n.time);
    }
    nlohmann::ordered_json json = nlohmann::ordered_json::object();
    json["song"] = slug;
    json["bpm"] = score.bpm;
    json["length"] = Rounded(score.length);
    json["kick"] = TimeList(kick);
    json["snare"] = TimeList(snare);
    json["drums"] = TimeList(drums);
    json["bass"] = TimeList(bass);
    json["pitched"] = TimeList(pitched);
    return json.dump(1) + "\n";
}

}  // namespace orbitune::songgen
