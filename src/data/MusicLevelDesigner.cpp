#include "data/MusicLevelDesigner.h"

#include "platform/Log.h"
#include "platform/media/AudioDecoder.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <set>
#include <utility>
#include <vector>

namespace orbitune {

namespace {

constexpr int ColourChangerArea = 360;
constexpr double BallStartAngle = 168.25;  // where a run puts the ball
constexpr size_t MaxColourChangers = 6;
constexpr double SectionWindowSeconds = 4.0;
constexpr double MinSectionSeconds = 12.0;
constexpr double SectionChangeRatio = 1.6;

struct DifficultyRules {
    double gapPulses;    // shortest wait between disks, in the music's pulses, where it is quiet
    double minGap;       // and in seconds, never less
    double calm;         // how hard the quietest part is, 0..1
    double lift;         // how much harder the loudest part is
    int perMinute;       // the most disks in any minute: what a player can meet at this level
    int leastPerMinute;  // fewer onsets than this, and the beat grid adds disks
};

DifficultyRules RulesFor(LevelDifficulty difficulty) {
    switch (difficulty) {
        case LevelDifficulty::Easy:
            return {2.0, 0.6, 0.05, 0.3, 50, 14};
        case LevelDifficulty::Normal:
            return {1.0, 0.42, 0.3, 0.4, 80, 20};
        case LevelDifficulty::Hard:
            return {0.5, MusicLevelDesigner::MinDiskGapSeconds, 0.55, 0.45, 120, 28};
    }
    return {1.0, 0.42, 0.3, 0.4, 80, 20};
}

// The song is silent when its loudest hop is below this RMS (-70 dBFS).
constexpr double SilentRms = 3.2e-4;
// The music's pulse from its onsets: the median time between them, within these bounds.
constexpr double ShortestPulse = 0.08;
constexpr double LongestPulse = 2.0;
// Without enough onsets the pulse is the beat, folded by octaves into this range.
constexpr double SlowestBeat = 1.0;
constexpr double FastestBeat = 0.5;
// A beat tracker's usual mistakes, as its beat over the music's: half or double the tempo,
// and four beats heard where three are played or three where four are.
constexpr double TempoMistakes[] = {0.5, 2.0 / 3.0, 0.75, 4.0 / 3.0, 1.5, 2.0};
// The beats the loudness may correct the tracker to.
constexpr double ShortestMusicBeat = 0.3;
constexpr double LongestMusicBeat = 1.5;
// How much better the loudness must repeat at another beat to overrule the tracker; beats
// within the last share of the best are a tie, which the quicker one wins.
constexpr double OverruleMargin = 1.25;
constexpr double OverruleFloor = 0.05;
constexpr double TieShare = 0.85;

// std::fmod keeps the sign of its input, so -10 stays -10 and needs the added turn to become 350.
double Normalise(double angle) {
    angle = std::fmod(angle, 360.0);
    return angle < 0.0 ? angle + 360.0 : angle;
}

// The division comes before the rounding: 208.25 / 5 is 41.65, which rounds to 42 and gives 210.
int RoundTo5(double value) {
    return static_cast<int>(std::lround(value / 5.0)) * 5;
}

// Deterministic choices from the music itself.
class Chooser {
  public:
    explicit Chooser(uint64_t seed) : _state(seed) {}
    // The shift by 11 leaves 53 bits, as many as a double holds exactly, so the result lies in
    // 0..1 with 1 itself excluded.
    double Unit() {
        uint64_t z = (_state += 0x9e3779b97f4a7c15ULL);
        z = (z ^ (z >> 30)) * 0xbf58476d1ce4e5b9ULL;
        z = (z ^ (z >> 27)) * 0x94d049bb133111ebULL;
        return static_cast<double>((z ^ (z >> 31)) >> 11) * 0x1.0p-53;
    }
    double Range(double low, double high) { return low + (high - low) * Unit(); }
    bool Chance(double p) { return Unit() < p; }
    // Returns index i with a chance of its weight over the total, so the weights need not add up
    // to 1. With 0.3, 0.5, 0.2 and a pick of 0.6, the first weight is passed, 0.3 remains, and
    // index 1 is returned.
    size_t Weighted(std::initializer_list<double> weights) {
        double total = 0.0;
        for (double w : weights) {
            total += w;
        }
        double pick = Unit() * total;
        size_t index = 0;
        for (double w : weights) {
            if (pick < w) {
                return index;
            }
            pick -= w;
            ++index;
        }
        // Reached only when rounding leaves a remainder after the last weight, or when the weights
        // add up to nothing.
        return weights.size() - 1;
    }

  private:
    uint64_t _state;
};

// Built from the number of onsets and the first 64 of them in whole milliseconds, so differences
// far below a millisecond seldom change the level.
uint64_t SeedOf(const AudioAnalysis& analysis) {
    uint64_t seed = 0xcbf29ce484222325ULL ^ analysis.onsets.size();
    for (size_t i = 0; i < std::min<size_t>(analysis.onsets.size(), 64); ++i) {
        seed = (seed ^ static_cast<uint64_t>(std::llround(analysis.onsets[i] * 1000.0))) *
               0x100000001b3ULL;
    }
    return seed;
}

// Takes its own copy because nth_element reorders the values. The position is rounded down: p =
// 0.9 of 11 values picks index 9 in sorted order.
double Percentile(std::vector<float> values, double p) {
    if (values.empty()) {
        return 0.0;
    }
    const auto at = static_cast<size_t>(p * static_cast<double>(values.size() - 1));
    std::nth_element(values.begin(), values.begin() + static_cast<std::ptrdiff_t>(at),
                     values.end());
    return values[at];
}

struct Disk {
    int timeMs = 0;
    int type = 1;
    int color = 0;
    int supplyNumber = 0;
    int supplySpace = 0;
    int areaAngle = 180;
    int rotation = 0;
};

class Designer {
  public:
    Designer(const AudioAnalysis& analysis, const MusicLevelOptions& options)
        : _a(analysis),
          _options(options),
          _rules(RulesFor(options.difficulty)),
          _choose(SeedOf(analysis)) {
        // Both relative to the song itself: a quiet master is read as a loud one.
        _loudnessScale = std::max(1e-12, Percentile(_a.energy, 0.95));
        _strengthScale = std::max(1e-12, Percentile(_a.onsetStrength, 0.9));
        _rise = LoudnessRise();
        _beatSeconds = MusicBeat();
        _pulseSeconds = Pulse();
    }

    std::vector<Disk> Design() {
        FindSectionChanges();
        SelectTimes();
        FillFromBeatGrid();
        std::vector<Disk> disks;
        double ball = BallStartAngle;
        double lastTime = -1.0;
        int sway = 1;
        for (double time : _chosen) {
            const int ms = static_cast<int>(std::lround(time * 1000.0));
            if (_changers.count(ms) != 0) {
                disks.push_back(ColourChanger(ms));
                continue;
            }
            const double dt = lastTime < 0.0 ? 10.0 : time - lastTime;
            disks.push_back(Positional(ms, Difficulty(time), dt, ball, sway));
            lastTime = time;
        }
        return disks;
    }

  private:
    double FirstTime() const { return std::max(3.0, _options.noteTime + 1.0); }
    double LastTime() const { return _a.length * 0.999 - 1.5; }
    double PlayableMinutes() const { return std::max(0.0, LastTime() - FirstTime()) / 60.0; }

    std::vector<double> PlayableOnsets() const {
        std::vector<double> inside;
        for (double t : _a.onsets) {
            if (t >= FirstTime() && t <= LastTime()) {
                inside.push_back(t);
            }
        }
        return inside;
    }

    // The beat aubio found, moved by octaves into a range a player reads as the beat: the
    // tracker's halved or doubled tempo gives the same grid.
    double FoldedBeat() const {
        double beat = _a.bpm > 0.0 ? 60.0 / _a.bpm : 0.75;
        while (beat > SlowestBeat) {
            beat /= 2.0;
        }
        while (beat < FastestBeat) {
            beat *= 2.0;
        }
        return beat;
    }

    // The loudness's rise at each hop, less its mean: where the music swells, and so
    // where its beat falls when it has no attacks.
    std::vector<float> LoudnessRise() const {
        std::vector<float> rise;
        if (_a.energy.size() < 2 || _a.hopSeconds <= 0.0) {
            return rise;
        }
        double sum = 0.0;
        for (size_t i = 1; i < _a.energy.size(); ++i) {
            rise.push_back(std::max(0.0f, _a.energy[i] - _a.energy[i - 1]));
            sum += rise.back();
        }
        const auto mean = static_cast<float>(sum / static_cast<double>(rise.size()));
        for (float& r : rise) {
            r -= mean;
        }
        return rise;
    }

    // How strongly the loudness's rises come again after `lag` seconds (the normalised
    // autocorrelation of the rise, a hop either way for the rounding): near 1 at the
    // music's beat and its multiples, near 0 or below between them.
    double Recurrence(double lag) const {
        const auto step = static_cast<size_t>(std::lround(lag / _a.hopSeconds));
        double power = 0.0;
        for (float r : _rise) {
            power += static_cast<double>(r) * r;
        }
        if (step < 2 || step + 1 >= _rise.size() || power <= 0.0) {
            return 0.0;
        }
        double best = -1.0;
        for (size_t s = step - 1; s <= step + 1; ++s) {
            double together = 0.0;
            for (size_t i = 0; i + s < _rise.size(); ++i) {
                together += static_cast<double>(_rise[i]) * _rise[i + s];
            }
            best = std::max(best, together / power);
        }
        return best;
    }

    // The tracker's beat, unless the loudness repeats clearly better at one of the beats
    // its usual mistakes would have given (a 60 bpm piece tracked at 80 or at 120): then
    // the quickest of those the loudness supports about as well as the best.
    double MusicBeat() const {
        const double tracked = FoldedBeat();
        if (_rise.empty()) {
            return tracked;
        }
        const double trackedSupport = Recurrence(tracked);
        std::vector<std::pair<double, double>> candidates;  // beat, support
        double best = trackedSupport;
        for (double mistake : TempoMistakes) {
            const double beat = tracked / mistake;
            if (beat < ShortestMusicBeat || beat > LongestMusicBeat) {
                continue;
            }
            candidates.emplace_back(beat, Recurrence(beat));
            best = std::max(best, candidates.back().second);
        }
        if (best < trackedSupport * OverruleMargin + OverruleFloor) {
            return tracked;
        }
        double chosen = 0.0;
        for (const auto& [beat, support] : candidates) {
            if (support >= TieShare * best && (chosen == 0.0 || beat < chosen)) {
                chosen = beat;
            }
        }
        return chosen > 0.0 ? chosen : tracked;
    }

    // Whether the tracker's beats are the music's beat (not a mistaken tempo).
    bool TrackedBeatsHold() const {
        return _a.bpm > 0.0 && std::fabs(60.0 / _a.bpm / _beatSeconds - 1.0) < 0.03;
    }

    // The music's beat on its own grid: the phase at which the loudness rises most.
    std::vector<double> OwnBeatGrid() const {
        double phase = 0.0;
        double strongest = -1e300;
        for (double at = 0.0; !_rise.empty() && at < _beatSeconds; at += _a.hopSeconds) {
            double sum = 0.0;
            for (double t = at; t < _a.length; t += _beatSeconds) {
                // The rise at index i is the loudness's from hop i to hop i + 1.
                const auto i = static_cast<size_t>(std::lround(t / _a.hopSeconds));
                if (i >= 1 && i <= _rise.size()) {
                    sum += _rise[i - 1];
                }
            }
            if (sum > strongest) {
                strongest = sum;
                phase = at;
            }
        }
        std::vector<double> grid;
        const double first = phase + std::ceil((FirstTime() - phase) / _beatSeconds) * _beatSeconds;
        for (double t = first; t <= LastTime(); t += _beatSeconds) {
            grid.push_back(t);
        }
        return grid;
    }

    // How closely the music's notes follow each other: the median gap between its onsets.
    // It sets how close the disks may be, so the density follows what is played, never a
    // tempo guess (a tracker's double, half or 4:3 tempo would move it).
    double Pulse() const {
        const std::vector<double> onsets = PlayableOnsets();
        if (static_cast<double>(onsets.size()) < _rules.leastPerMinute * PlayableMinutes() ||
            onsets.size() < 8) {
            return _beatSeconds;
        }
        std::vector<float> gaps;
        for (size_t i = 1; i < onsets.size(); ++i) {
            gaps.push_back(static_cast<float>(onsets[i] - onsets[i - 1]));
        }
        return std::clamp(Percentile(gaps, 0.5), ShortestPulse, LongestPulse);
    }

    // Mean loudness over [from, to), relative to the song's loud parts: about 0..1.
    double Loudness(double from, double to) const {
        if (_a.energy.empty() || _a.hopSeconds <= 0.0) {
            return 0.0;
        }
        const auto last = static_cast<double>(_a.energy.size());
        // Clamping happens before the cast because a negative double has no valid size_t value; a
        // window that starts before the song is simply cut short.
        const auto begin = static_cast<size_t>(std::clamp(from / _a.hopSeconds, 0.0, last));
        const auto end = static_cast<size_t>(std::clamp(to / _a.hopSeconds, 0.0, last));
        if (end <= begin) {
            return 0.0;
        }
        double sum = 0.0;
        for (size_t i = begin; i < end; ++i) {
            sum += _a.energy[i];
        }
        return sum / static_cast<double>(end - begin) / _loudnessScale;
    }

    double LoudnessAt(double time) const {
        return std::clamp(Loudness(time - 0.5, time + 0.5), 0.0, 1.0);
    }

    // Runs from calm to calm plus lift: 0.05 to 0.35 on Easy, 0.55 to 1.0 on Hard.
    double Difficulty(double time) const {
        return std::clamp(_rules.calm + _rules.lift * LoudnessAt(time), 0.0, 1.0);
    }

    // The louder the music, the closer the disks may follow each other.
    double MinGap(double time) const {
        const double pulses = _rules.gapPulses * (1.3 - 0.6 * LoudnessAt(time));
        return std::max(_rules.minGap, pulses * _pulseSeconds) - 0.005;
    }

    // No minute of the level holds more disks than a player can meet at this difficulty:
    // every 60 s that would hold a disk at `time` keeps room for it.
    bool MinuteHasRoom(double time) const {
        std::vector<double> near(_chosen.lower_bound(time - 60.0),
                                 _chosen.upper_bound(time + 60.0));
        near.insert(std::upper_bound(near.begin(), near.end(), time), time);
        size_t first = 0;
        for (size_t last = 0; last < near.size(); ++last) {
            while (near[last] - near[first] >= 60.0) {
                ++first;
            }
            const bool holdsTime = near[first] <= time && time <= near[last];
            if (holdsTime && last - first + 1 > static_cast<size_t>(_rules.perMinute)) {
                return false;
            }
        }
        return true;
    }

    // Needs the onsets in ascending order, since only the neighbours on either side of time are
    // compared. With none closer than within, time comes back unchanged.
    double NearestOnset(double time, double within) const {
        auto it = std::lower_bound(_a.onsets.begin(), _a.onsets.end(), time);
        double best = time;
        double bestDistance = within;
        for (auto at : {it, it == _a.onsets.begin() ? it : std::prev(it)}) {
            if (at != _a.onsets.end() && std::fabs(*at - time) < bestDistance) {
                best = *at;
                bestDistance = std::fabs(*at - time);
            }
        }
        return best;
    }

    bool NearBeat(double time) const {
        auto it = std::lower_bound(_a.beats.begin(), _a.beats.end(), time - 0.05);
        return it != _a.beats.end() && *it <= time + 0.05;
    }

    // Where the loudness of the next seconds differs clearly from that of the last ones.
    void FindSectionChanges() {
        double lastChange = -MinSectionSeconds;
        for (double t = FirstTime() + SectionWindowSeconds; t < LastTime() - SectionWindowSeconds;
             t += 0.5) {
            if (_changers.size() >= MaxChangers() || t - lastChange < MinSectionSeconds) {
                continue;
            }
            const double before = Loudness(t - SectionWindowSeconds, t) + 1e-3;
            const double after = Loudness(t, t + SectionWindowSeconds) + 1e-3;
            if (std::fabs(std::log(after / before)) < std::log(SectionChangeRatio)) {
                continue;
            }
            const double at = NearestOnset(t, 0.5);
            const int ms = static_cast<int>(std::lround(at * 1000.0));
            _changers.insert(ms);
            _chosen.insert(ms / 1000.0);
            lastChange = t;
        }
    }

    // The set is ordered, so checking the nearest time on each side is enough; an equal time is
    // found as after and refused for any positive gap.
    bool Fits(double time, double gap) const {
        auto after = _chosen.lower_bound(time);
        if (after != _chosen.end() && *after - time < gap) {
            return false;
        }
        return after == _chosen.begin() || time - *std::prev(after) >= gap;
    }

    // The strongest onsets first, as long as each keeps its distance from those taken.
    void SelectTimes() {
        struct Candidate {
            double time;
            double weight;
        };
        std::vector<Candidate> candidates;
        for (size_t i = 0; i < _a.onsets.size(); ++i) {
            const double t = _a.onsets[i];
            if (t < FirstTime() || t > LastTime()) {
                continue;
            }
            const double strength =
                i < _a.onsetStrength.size() ? _a.onsetStrength[i] / _strengthScale : 1.0;
            const double weight =
                std::min(strength, 2.0) + (NearBeat(t) ? 0.6 : 0.0) + 0.5 * LoudnessAt(t);
            candidates.push_back({t, weight});
        }
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
        for (const Candidate& c : candidates) {
            if (AtLimit()) {
                break;
            }
            const double t = std::round(c.time * 1000.0) / 1000.0;
            if (Fits(t, MinGap(t)) && MinuteHasRoom(t)) {
                _chosen.insert(t);
            }
        }
    }

    // A level held to a number of disks spends at most a tenth of them on colour changers.
    size_t MaxChangers() const {
        return _options.maxDisks > 0
                   ? std::min(MaxColourChangers, static_cast<size_t>(_options.maxDisks / 10))
                   : MaxColourChangers;
    }

    bool AtLimit() const {
        return _options.maxDisks > 0 && _chosen.size() >= static_cast<size_t>(_options.maxDisks);
    }

    // A song with few attacks (a pad, a drone, a tremolo) still gets a level: disks on its
    // beats, where the loudness changes most first, until the difficulty's least density.
    void FillFromBeatGrid() {
        const auto wanted = static_cast<size_t>(_rules.leastPerMinute * PlayableMinutes());
        if (_chosen.size() >= wanted) {
            return;
        }
        std::vector<double> grid;
        if (TrackedBeatsHold()) {
            for (double b : _a.beats) {
                if (b >= FirstTime() && b <= LastTime()) {
                    grid.push_back(b);
                }
            }
        }
        if (grid.size() < 2 * static_cast<size_t>(PlayableMinutes() + 1.0)) {
            grid = OwnBeatGrid();
        }
        struct Candidate {
            double time;
            double weight;
        };
        std::vector<Candidate> candidates;
        for (double t : grid) {
            const double change = std::fabs(Loudness(t, t + 0.5) - Loudness(t - 0.5, t));
            candidates.push_back({t, change + 0.2 * LoudnessAt(t)});
        }
        std::stable_sort(
            candidates.begin(), candidates.end(),
            [](const Candidate& a, const Candidate& b) { return a.weight > b.weight; });
        for (const Candidate& c : candidates) {
            if (_chosen.size() >= wanted || AtLimit()) {
                break;
            }
            const double t = std::round(c.time * 1000.0) / 1000.0;
            if (Fits(t, std::max(_rules.minGap, _beatSeconds * _rules.gapPulses) - 0.005) &&
                MinuteHasRoom(t)) {
                _chosen.insert(t);
            }
        }
    }

    static Disk ColourChanger(int ms) {
        Disk disk;
        disk.timeMs = ms;
        disk.type = 10;
        disk.areaAngle = ColourChangerArea;
        return disk;
    }

    // Obstacle counts and gaps follow the disk classes the bundled levels use.
    void ChooseObstacles(Disk& disk, double d) {
        // The index drawn is the obstacle count itself, 0 to 3, and the weights shift towards more
        // obstacles as d grows.
        if (d < 0.25) {
            disk.supplyNumber = static_cast<int>(_choose.Weighted({0.7, 0.3, 0.0, 0.0}));
        } else if (d < 0.5) {
            disk.supplyNumber = static_cast<int>(_choose.Weighted({0.3, 0.5, 0.2, 0.0}));
        } else if (d < 0.75) {
            disk.supplyNumber = static_cast<int>(_choose.Weighted({0.1, 0.4, 0.35, 0.15}));
        } else {
            disk.supplyNumber = static_cast<int>(_choose.Weighted({0.05, 0.35, 0.35, 0.25}));
        }
        switch (disk.supplyNumber) {
            case 0:
                disk.type = 1;
                disk.color = 0;
                disk.supplySpace = 0;
                break;
            case 1: {
                static constexpr int Spaces[] = {20, 30, 60};
                disk.type = _choose.Chance(0.5) ? 1 : 2;
                disk.color = 3;
                // The weights run from 0.2, 0.5, 0.8 at d = 0 to 0.8, 0.5, 0.2 at d = 1, so narrow
                // gaps become likelier as the part gets harder.
                disk.supplySpace = Spaces[_choose.Weighted({0.2 + 0.6 * d, 0.5, 0.8 - 0.6 * d})];
                break;
            }
            case 2:
                disk.type = _choose.Chance(0.5) ? 1 : 2;
                disk.color = 0;
                disk.supplySpace = 45;
                break;
            default:
                disk.type = _choose.Chance(0.5) ? 11 : 12;
                disk.color = _choose.Chance(0.5) ? 1 : 4;
                disk.supplySpace = _choose.Chance(0.5) ? 20 : 30;
                break;
        }
    }

    // Wide score areas where it is calm or the next disk follows quickly, narrow ones where
    // it is loud; every obstacle keeps at least two slots after the gaps.
    int ChooseArea(double d, double dt, const Disk& disk) {
        double area = 190.0 + (80.0 - 190.0) * d + _choose.Range(-15.0, 15.0);
        if (dt < 0.5) {
            area += 20.0;
        }
        int rounded = std::clamp(RoundTo5(area), 60, 200);
        const int n = disk.supplyNumber;
        // There is one gap more than there are obstacles, because the score area also has a gap on
        // each side.
        const int gaps = disk.supplySpace * (n + 1);
        // Each obstacle needs 10 degrees. With an area of 200, two obstacles and gaps of 45, 360 -
        // 200 - 135 leaves 25, enough for the 20 needed, so the area stays.
        while (n > 0 && 360 - rounded - gaps < 10 * n && rounded > 60) {
            rounded -= 5;
        }
        return rounded;
    }

    // Sways from side to side, further when it is loud, never further than the ball can
    // turn in the time since the last disk.
    Disk Positional(int ms, double d, double dt, double& ball, int& sway) {
        Disk disk;
        disk.timeMs = ms;
        // Obstacles come first because ChooseArea reads their count and spacing. The order of the
        // draws matters too: moving, adding or dropping one changes the rest of the level.
        ChooseObstacles(disk, d);
        disk.areaAngle = ChooseArea(d, dt, disk);
        if (_choose.Chance(0.7)) {
            sway = -sway;
        }
        // 20 degrees plus 160 for each second: 100 after half a second, capped at 150 from about
        // 0.81 s on.
        const double reach = std::min(150.0, 20.0 + 160.0 * dt);
        const double amount = std::min((25.0 + 85.0 * d) * _choose.Range(0.6, 1.0), reach);
        const double centre = ball + sway * amount;
        // Solves ScoreAreaCentre for the rotation. A centre of 168.25 with an area of 180 gives
        // 208.25, rounded to 210. Adding 360 before the second remainder brings negative values
        // into 0..359.
        disk.rotation = ((RoundTo5(centre + 130.0 - disk.areaAngle / 2.0) % 360) + 360) % 360;
        // The centre is worked out again from the rounded rotation, 170 in that example, so
        // rounding errors do not build up from disk to disk.
        ball =
            MusicLevelDesigner::ScoreAreaCentre(static_cast<float>(disk.rotation), disk.areaAngle);
        return disk;
    }

    const AudioAnalysis& _a;
    const MusicLevelOptions& _options;
    DifficultyRules _rules;
    Chooser _choose;
    double _loudnessScale = 1.0;
    double _strengthScale = 1.0;
    std::vector<float> _rise;
    double _beatSeconds = 0.5;
    double _pulseSeconds = 0.5;
    // Seconds, rounded to milliseconds and kept in order, so Design can walk them as they stand.
    std::set<double> _chosen;
    std::set<int> _changers;  // milliseconds
};

// Each number is followed by a space, the last one included.
void Append(std::string& list, int value) {
    list += std::to_string(value);
    list.push_back(' ');
}

double SecondsSince(std::chrono::steady_clock::time_point start) {
    return std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
}

}  // namespace

// Matches exact lower-case names only; any other text gives nullopt, which leaves the choice of a
// default to the caller.
std::optional<LevelDifficulty> ParseLevelDifficulty(std::string_view text) {
    if (text == "easy") {
        return LevelDifficulty::Easy;
    }
    if (text == "normal") {
        return LevelDifficulty::Normal;
    }
    if (text == "hard") {
        return LevelDifficulty::Hard;
    }
    return std::nullopt;
}

const char* LevelDifficultyName(LevelDifficulty difficulty) {
    switch (difficulty) {
        case LevelDifficulty::Easy:
            return "easy";
        case LevelDifficulty::Normal:
            return "normal";
        case LevelDifficulty::Hard:
            return "hard";
    }
    return "normal";
}

int MusicLevelDesigner::MostDisksPerMinute(LevelDifficulty difficulty) {
    return RulesFor(difficulty).perMinute;
}

size_t MusicLevelDesigner::PlayableDisks(const NewLevelData& level) {
    return static_cast<size_t>(
        std::count_if(level.allDiskData.begin(), level.allDiskData.end(),
                      [](const NewDiskData& d) { return d.areaAngle < ColourChangerArea; }));
}

// Halfway through the area the ring angle is areaAngle / 2, and solving for b gives this formula.
// Rotation 40 with area 60 gives -60, which becomes 300.
double MusicLevelDesigner::ScoreAreaCentre(float rotation, int areaAngle) {
    // The ball at angle b meets ring angle b - (rotation - 40) + 90; the score area spans
    // ring angles 0 .. areaAngle.
    return Normalise(static_cast<double>(rotation) - 130.0 + areaAngle / 2.0);
}

OnsetOptions MusicLevelDesignerDetection() {
    // Measured against every note onset of real compositions rendered with real
    // instruments and of the bundled songs (bench/onset-bench.sh): the band-wise flux
    // met them better than any of aubio's nine onset functions, at this threshold.
    OnsetOptions options;
    options.method = BandFluxMethod;
    options.threshold = 0.55f;
    return options;
}

NewLevelData MusicLevelDesigner::Design(const AudioAnalysis& analysis,
                                        const MusicLevelOptions& options) {
    NewLevelData level;
    level.Name = options.name;
    level.Artist_Name = options.artist;
    level.NoteTime = options.noteTime;
    level.isDataLoaded = true;
    // The disks are plain values, so the loop can go on using them after the temporary Designer is
    // gone.
    for (const Disk& disk : Designer(analysis, options).Design()) {
        Append(level.allDiskTypeData, disk.type);
        Append(level.allDiskColorData, disk.color);
        Append(level.allSupplyNumberData, disk.supplyNumber);
        Append(level.allSupplySpaceData, disk.supplySpace);
        Append(level.allRotationData, disk.rotation);
        Append(level.allRotationSpeedData, 0);
        Append(level.allAngleAreaData, disk.areaAngle);
        Append(level.allTimeStampData, disk.timeMs);
    }
    // Must follow the loop: the disk list is built from the number lists, and FromMp3 judges
    // success by it.
    level.SetData();
    return level;
}

MusicLevelResult MusicLevelDesigner::FromMp3(std::span<const uint8_t> bytes,
                                             std::string_view sourceName,
                                             const MusicLevelOptions& options) {
    return FromMp3(std::vector<uint8_t>(bytes.begin(), bytes.end()), sourceName, options);
}

MusicLevelResult MusicLevelDesigner::FromMp3(std::vector<uint8_t>&& bytes,
                                             std::string_view sourceName,
                                             const MusicLevelOptions& options) {
    MusicLevelResult result;
    auto started = std::chrono::steady_clock::now();
    // The analysis reads the song once, in order: it is decoded as it goes.
    DecodeResult decoded = AudioDecoder::DecodeMp3(std::move(bytes), std::string(sourceName),
                                                   options.decodeLimits, ClipStorage::Compressed);
    result.decodeSeconds = SecondsSince(started);
    if (!decoded.ok()) {
        result.error = decoded.error;
        return result;
    }
    if (decoded.clip->length() < options.noteTime + 6.0) {
        result.error = std::string(sourceName) + " is too short for a level (" +
                       std::to_string(static_cast<int>(decoded.clip->length())) + " s)";
        return result;
    }
    started = std::chrono::steady_clock::now();
    result.analysis = OnsetAnalyzer::Analyze(*decoded.clip, options.detection, result.error);
    result.analyseSeconds = SecondsSince(started);
    if (!result.error.empty()) {
        return result;
    }
    const auto& energy = result.analysis.energy;
    if (energy.empty() || *std::max_element(energy.begin(), energy.end()) < SilentRms) {
        result.error = std::string(sourceName) + " is silent: there is no music to make a level of";
        return result;
    }
    started = std::chrono::steady_clock::now();
    NewLevelData level = Design(result.analysis, options);
    result.designSeconds = SecondsSince(started);
    if (PlayableDisks(level) == 0) {
        result.error = std::string(sourceName) +
                       ": no disk could be placed (no onset or beat was found to put one on)";
        return result;
    }
    result.level = std::move(level);
    return result;
}

}  // namespace orbitune
