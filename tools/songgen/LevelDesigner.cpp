/*
 * Turns a song's score into a timed list of disks. Musical events become weighted candidates keyed
 * by millisecond, the strongest ones that keep their distance are chosen, and each chosen moment
 * becomes either a colour changer or a disk with an obstacle count, a score area and a rotation.
 * The steps share member state and depend on their order: selecting reads the collected
 * candidates, laying out looks each chosen time up again, and a last pass edits finished disks
 * before they are measured. Random choices draw on one seeded generator, so adding or reordering a
 * draw shifts the ones after it.
 */
#include "LevelDesigner.h"

#include "Rng.h"

#include <algorithm>
#include <cmath>
#include <map>
#include <set>

namespace orbitune::songgen {

namespace {

struct Candidate {
    double time = 0.0;
    double strength = 0.0;
    int pitch = -1;  // melody note at this time, -1 when none
    bool sectionStart = false;
};

// Wraps an angle into 0 up to, but not including, 360. fmod keeps the sign of its input, so -30
// stays -30 and needs the extra turn to become 330.
double Normalise(double angle) {
    angle = std::fmod(angle, 360.0);
    return angle < 0.0 ? angle + 360.0 : angle;
}

// Signed shortest turn from one angle to another, in -180 .. 180.
double Turn(double from, double to) {
    // From 350 to 10 the difference of -340 wraps to 20; from 10 to 350 it is 340, which becomes
    // -20.
    double d = Normalise(to - from);
    return d > 180.0 ? d - 360.0 : d;
}

int RoundTo5(double value) {
    return static_cast<int>(std::lround(value / 5.0)) * 5;
}

// Offset added to the song-wide difficulty ramp, so that a chorus is denser and harder than its
// position alone would make it and a break is easier.
double SectionBias(SectionKind kind) {
    switch (kind) {
        case SectionKind::Intro:
            return -0.15;
        case SectionKind::Verse:
            return 0.0;
        case SectionKind::Build:
            return 0.05;
        case SectionKind::Chorus:
            return 0.15;
        case SectionKind::Break:
            return -0.3;
        case SectionKind::Outro:
            return -0.2;
    }
    return 0.0;
}

// Single-use worker: the containers are filled as the steps run and are not cleared, so a second
// Design() on the same object would add to the first result. It holds references to the style and
// the score, which must outlive it.
class Designer {
  public:
    Designer(const SongStyle& style, const Score& score, uint64_t seed, double ballStartAngle)
        : _style(style), _score(score), _rng(seed), _ballStart(Normalise(ballStartAngle)) {}

    LevelDesign Design() {
        Collect();
        Select();
        LayOut();
        EnsureEveryKind();
        LevelDesign design;
        design.disks = _disks;
        design.stats = Measure();
        return design;
    }

  private:
    double FirstTime() const { return std::max(3.0, _style.noteTime + 1.0); }
    // Ends at whichever comes first: 0.2 s before the music stops, or 1.5 s before 99.9% of the
    // track's length.
    double LastTime() const { return std::min(_score.musicEnd - 0.2, _score.length * 0.999 - 1.5); }

    // Interpolates between the style's start and end difficulty by position in the music, then
    // adds the section's offset. With 0.2 rising to 0.8, halfway through gives 0.5, and a chorus
    // there gives 0.65. The final clamp matters because the other steps use the result as a 0 to 1
    // blend factor.
    double Difficulty(double time) const {
        const double x = std::clamp(time / _score.musicEnd, 0.0, 1.0);
        double d = _style.difficultyStart + (_style.difficultyEnd - _style.difficultyStart) * x;
        if (const Section* s = _score.SectionAt(time)) {
            d += SectionBias(s->kind);
        }
        return std::clamp(d, 0.0, 1.0);
    }

    // Shortest wait before the next disk, in beats so that it falls on the music's grid: two
    // beats when relaxed, half a beat at the peak, never below the player's limit.
    double MinGap(double time) const {
        const double d = Difficulty(time);
        const double beats = 2.0 + (0.5 - 2.0) * d;
        // The 5 ms of slack keeps disks exactly on the grid from failing the gap test after their
        // times were rounded to milliseconds. At difficulty 0.5 and 0.5 s per beat the wait is
        // 1.25 beats, 0.625 s, less the slack: 0.62 s.
        return std::max(kMinDiskGapSeconds, beats * _score.BeatSeconds()) - 0.005;
    }

    // Records one musical event, or strengthens the moment already there. A merged event keeps the
    // time of the one that came first, adds its strength and leaves the higher pitch, so moments
    // where several instruments coincide rank above single ones. Times outside the playable window
    // are dropped.
    void AddCandidate(double time, double strength, int pitch = -1) {
        if (time < FirstTime() || time > LastTime()) {
            return;
        }
        const int key = static_cast<int>(std::lround(time * 1000.0));
        // Events within a few milliseconds are the same moment of the music.
        for (int k = key - 4; k <= key + 4; ++k) {
            auto it = _candidates.find(k);
            if (it != _candidates.end()) {
                it->second.strength += strength;
                it->second.pitch = std::max(it->second.pitch, pitch);
                return;
            }
        }
        // The stored time is rebuilt from the key, so rounding it to milliseconds later gives the
        // same key back. LayOut() relies on this when it looks candidates up.
        _candidates[key] = Candidate{key / 1000.0, strength, pitch, false};
    }

    // Feeds in the drums first, so where a note nearly coincides with a hit the drum's time wins.
    // Only lead notes bring a pitch. A full-velocity kick on a bar line scores 1.6; a long lead
    // note at velocity 0.8 adds 2.02 and a bass note 0.4, making 4.02 for that moment.
    void Collect() {
        const double beat = _score.BeatSeconds();
        for (const DrumEvent& e : _score.drums) {
            // The small offset catches a time that falls a hair short of a bar line, where fmod
            // would otherwise return almost a whole bar instead of nearly zero.
            const double onBar = std::fmod(e.time + 1e-6, _score.barSeconds) < 0.01 ? 0.5 : 0.0;
            if (e.hit == DrumHit::Kick) {
                AddCandidate(e.time, 1.1 * e.velocity + onBar);
            } else if (e.hit == DrumHit::Snare || e.hit == DrumHit::Clap) {
                if (e.velocity > 0.5) {
                    AddCandidate(e.time, 1.3 * e.velocity);
                }
            }
        }
        const auto& lead = _score.Part(PartId::Lead);
        for (const NoteEvent& n : lead) {
            const double longNote = n.duration >= beat * 0.9 ? 0.5 : 0.0;
            AddCandidate(n.time, 1.9 * n.velocity + longNote, n.midi);
        }
        for (double t : _score.chordChanges) {
            AddCandidate(t, 1.0);
        }
        for (const NoteEvent& n : _score.Part(PartId::Bass)) {
            AddCandidate(n.time, 0.4);
        }
        for (const Section& s : _score.sections) {
            const int key = static_cast<int>(std::lround(s.start * 1000.0));
            auto it = _candidates.find(key);
            if (it != _candidates.end()) {
                it->second.sectionStart = true;
            }
        }
    }

    // Checks only the nearest chosen time on either side, which is enough because the set is
    // sorted. A time that is already chosen gives a distance of 0 and is refused, so a colour
    // changer's moment is not taken twice.
    bool Fits(double time, double gap) const {
        auto after = _chosen.lower_bound(time);
        if (after != _chosen.end() && *after - time < gap) {
            return false;
        }
        if (after != _chosen.begin()) {
            auto before = std::prev(after);
            if (time - *before < gap) {
                return false;
            }
        }
        return true;
    }

    void Select() {
        // Colour changers first: one at each start of a verse, chorus or break.
        for (const Section& s : _score.sections) {
            if (s.kind != SectionKind::Verse && s.kind != SectionKind::Chorus &&
                s.kind != SectionKind::Break) {
                continue;
            }
            const int key = static_cast<int>(std::lround(s.start * 1000.0));
            // Needs a candidate at exactly this millisecond, since LayOut() fetches one for each
            // chosen time. At most five changers are placed, earlier entries in the section list
            // first.
            if (_candidates.count(key) == 0 || _changers.size() >= 5) {
                continue;
            }
            // Goes in without a gap test; the picks below then have to fit around it.
            _chosen.insert(key / 1000.0);
            _changers.insert(key);
        }
        // Then the strongest moments of the music, as long as each keeps its distance.
        std::vector<Candidate> ordered;
        for (const auto& [key, c] : _candidates) {
            ordered.push_back(c);
        }
        // The candidates arrive in time order and the sort is stable, so of two equally strong
        // moments the earlier is tried first.
        std::stable_sort(
            ordered.begin(), ordered.end(),
            [](const Candidate& a, const Candidate& b) { return a.strength > b.strength; });
        for (const Candidate& c : ordered) {
            // The limit counts the colour changers already chosen as well.
            if (_chosen.size() >= static_cast<size_t>(kMaxDisksPerLevel)) {
                break;
            }
            if (Fits(c.time, MinGap(c.time))) {
                _chosen.insert(c.time);
            }
        }
    }

    // The drawn index is the obstacle count itself. A count of two has weight only from difficulty
    // 0.25 and a count of three only from 0.5.
    int ChooseSupplyNumber(double d) {
        if (d < 0.25) {
            return static_cast<int>(_rng.Weighted({0.6, 0.4, 0.0, 0.0}));
        }
        if (d < 0.5) {
            return static_cast<int>(_rng.Weighted({0.25, 0.5, 0.25, 0.0}));
        }
        if (d < 0.75) {
            return static_cast<int>(_rng.Weighted({0.1, 0.4, 0.35, 0.15}));
        }
        return static_cast<int>(_rng.Weighted({0.05, 0.35, 0.35, 0.25}));
    }

    // Type, colour and gap follow the record classification: obstacle-free disks of type 1
    // with no gap, single-obstacle disks of colour 3 with 20, 30 or 60 degree gaps, double
    // obstacles with 45 degrees, triple ones as types 11 and 12.
    void ChooseKind(DiskPlan& disk, double d) {
        switch (disk.supplyNumber) {
            case 0:
                disk.type = 1;
                disk.color = 0;
                disk.supplySpace = _rng.Chance(0.7) ? 0 : (_rng.Chance(0.5) ? 30 : 45);
                break;
            case 1: {
                disk.type = _rng.Chance(0.5) ? 1 : 2;
                disk.color = 3;
                // Weights for gaps of 20, 30 and 60 degrees. They shift from 0.2, 0.5, 0.8 at
                // difficulty 0 to 0.8, 0.5, 0.2 at difficulty 1, so wide gaps give way to narrow
                // ones.
                const std::vector<double> weights = {0.2 + 0.6 * d, 0.5, 0.8 - 0.6 * d};
                static constexpr int kSpaces[] = {20, 30, 60};
                disk.supplySpace = kSpaces[_rng.Weighted(weights)];
                break;
            }
            case 2:
                disk.type = _rng.Chance(0.5) ? 1 : 2;
                disk.color = 0;
                disk.supplySpace = 45;
                break;
            default:
                disk.type = _rng.Chance(0.5) ? 11 : 12;
                disk.color = _rng.Pick(std::vector<int>{1, 2, 4, 5});
                disk.supplySpace = _rng.Chance(0.5) ? 20 : 30;
                break;
        }
    }

    // A negative style value overrides every disk with its magnitude: -2 means two obstacles
    // throughout, whatever the disk's own number says. The gap override below works the same way,
    // and ChooseArea() must use both to reserve enough room.
    int EffectiveSupplyNumber(const DiskPlan& d) const {
        return _style.sameSupplyNumber < 0 ? -_style.sameSupplyNumber : d.supplyNumber;
    }
    int EffectiveSupplySpace(const DiskPlan& d) const {
        return _style.sameSupplySpace < 0 ? -_style.sameSupplySpace : d.supplySpace;
    }

    int ChooseArea(double d, double dt, const DiskPlan& disk) {
        // Shrinks from 170 degrees at difficulty 0 to 80 at difficulty 1, give or take 15.
        double area = 170.0 + (80.0 - 170.0) * d + _rng.Range(-15.0, 15.0);
        if (dt < 0.5) {
            area += 20.0;  // quick follow-ups get a wider target
        }
        int rounded = std::clamp(RoundTo5(area), 60, 180);
        // Leave every obstacle area at least two slots after the gaps.
        const int n = EffectiveSupplyNumber(disk);
        const int gaps = EffectiveSupplySpace(disk) * (n + 1);
        // With three obstacles and 60 degree gaps, the four gaps take 240 degrees. An area of 100
        // leaves 20 where 30 are needed, so it shrinks to 90. The loop gives up at 60 even if the
        // room is still short.
        while (n > 0 && 360 - rounded - gaps < 10 * n && rounded > 60) {
            rounded -= 5;
        }
        return rounded;
    }

    // Walks the chosen times in order while tracking where the ball sits after each disk. Colour
    // changers leave that position, the last time and the last pitch alone, so the next turn is
    // planned from the disk before the changer.
    void LayOut() {
        double ball = _ballStart;
        double lastPositional = 0.0;
        int lastPitch = -1;
        int zigzag = 1;
        bool first = true;
        for (double time : _chosen) {
            const int key = static_cast<int>(std::lround(time * 1000.0));
            const Candidate& c = _candidates.at(key);
            DiskPlan disk;
            disk.timeMs = key;
            disk.difficulty = Difficulty(time);
            if (_changers.count(key) != 0) {
                disk.type = 10;
                disk.color = 0;
                disk.supplyNumber = 0;
                disk.supplySpace = 0;
                disk.areaAngle = 360;
                disk.rotation = 0;
                _disks.push_back(disk);
                continue;
            }
            const double d = disk.difficulty;
            // The first disk has no predecessor; a long 10 s wait keeps it from getting the wider
            // follow-up area. Its turn amount stays 0, so it sits at the starting angle, to the
            // nearest 5 degree step.
            const double dt = first ? 10.0 : time - lastPositional;
            disk.supplyNumber = ChooseSupplyNumber(d);
            ChooseKind(disk, d);
            disk.areaAngle = ChooseArea(d, dt, disk);

            // Turn with the melody where there is one, otherwise sway from side to side.
            const double reach = std::min(150.0, 20.0 + 160.0 * dt);
            double amount = 0.0;
            int direction = 0;
            if (!first && c.pitch >= 0 && lastPitch >= 0 && c.pitch != lastPitch) {
                direction = c.pitch > lastPitch ? 1 : -1;
                // Each semitone is worth 9 degrees, up to seven of them, plus up to 35 for
                // difficulty. Four semitones at difficulty 0.5 give 36 + 17.5 = 53.5 degrees.
                amount = std::min(std::abs(c.pitch - lastPitch), 7) * 9.0 + 35.0 * d;
            } else if (!first) {
                if (_rng.Chance(0.7)) {
                    zigzag = -zigzag;
                }
                direction = zigzag;
                amount = (25.0 + 85.0 * d) * _rng.Range(0.6, 1.0);
            }
            amount = std::min(amount, reach);
            const double centre = ball + direction * amount;
            // Inverts ScoreAreaCentre(): centre 100 with an area of 120 gives 100 + 130 - 60 =
            // 170. The double modulo brings negative results into 0 to 355.
            disk.rotation = ((RoundTo5(centre + 130.0 - disk.areaAngle / 2.0) % 360) + 360) % 360;
            // Reads the centre back from the rounded rotation, so rounding errors do not build up
            // from disk to disk.
            ball = ScoreAreaCentre(disk.rotation, disk.areaAngle);
            lastPositional = time;
            if (c.pitch >= 0) {
                lastPitch = c.pitch;
            }
            first = false;
            _disks.push_back(disk);
        }
    }

    // Every obstacle count appears at least once: the hardest disks that carry the most common
    // count give one of theirs to each missing count.
    void EnsureEveryKind() {
        for (int wanted = 0; wanted < 4; ++wanted) {
            // An area of 360 marks a colour changer; other disks stay at 180 or below, so the
            // angle alone tells them apart.
            const bool present = std::any_of(_disks.begin(), _disks.end(), [&](const DiskPlan& d) {
                return d.areaAngle != 360 && d.supplyNumber == wanted;
            });
            if (present) {
                continue;
            }
            std::array<int, 4> counts{};
            for (const DiskPlan& d : _disks) {
                if (d.areaAngle != 360) {
                    ++counts[static_cast<size_t>(d.supplyNumber)];
                }
            }
            const int common =
                static_cast<int>(std::max_element(counts.begin(), counts.end()) - counts.begin());
            DiskPlan* pick = nullptr;
            for (DiskPlan& d : _disks) {
                if (d.areaAngle != 360 && d.supplyNumber == common &&
                    (pick == nullptr || d.difficulty > pick->difficulty)) {
                    pick = &d;
                }
            }
            // Happens only when there are no positional disks at all.
            if (pick == nullptr) {
                continue;
            }
            // Has to be read before the area changes, because the centre depends on it.
            const double centre = ScoreAreaCentre(pick->rotation, pick->areaAngle);
            pick->supplyNumber = wanted;
            ChooseKind(*pick, pick->difficulty);
            // The minimum means the new kind can narrow the target but not widen it, and the 10 s
            // wait leaves out the bonus for quick follow-ups.
            const int area = std::min(pick->areaAngle, ChooseArea(pick->difficulty, 10.0, *pick));
            pick->areaAngle = area;
            // Keep the centre where the turning plan put it.
            pick->rotation = ((RoundTo5(centre + 130.0 - area / 2.0) % 360) + 360) % 360;
        }
    }

    // Gathers figures from the finished disks. The smallest gap includes colour changers, while
    // turns run between positional disks only and begin at the ball's starting angle.
    LevelStats Measure() const {
        LevelStats s;
        s.disks = static_cast<int>(_disks.size());
        s.minGapMs = 1 << 30;
        double ball = _ballStart;
        double lastTime = 0.0;
        int previousMs = -1;
        for (const DiskPlan& d : _disks) {
            if (previousMs >= 0) {
                s.minGapMs = std::min(s.minGapMs, d.timeMs - previousMs);
            }
            previousMs = d.timeMs;
            if (d.areaAngle == 360) {
                ++s.colourChangers;
                continue;
            }
            ++s.supplyNumbers[static_cast<size_t>(std::clamp(d.supplyNumber, 0, 3))];
            s.minArea = std::min(s.minArea, d.areaAngle);
            s.maxArea = std::max(s.maxArea, d.areaAngle);
            const double centre = ScoreAreaCentre(d.rotation, d.areaAngle);
            const double t = d.timeMs / 1000.0;
            const double turn = std::abs(Turn(ball, centre));
            s.maxTurnDegrees = std::max(s.maxTurnDegrees, turn);
            // Zero means no positional disk yet, which is unambiguous because no disk comes before
            // 3 s. The first turn therefore counts towards the largest turn but has no rate.
            if (lastTime > 0.0) {
                s.maxTurnRate = std::max(s.maxTurnRate, turn / (t - lastTime));
            }
            ball = centre;
            lastTime = t;
        }
        // With fewer than two disks there is no gap, so the huge starting value is replaced by 0.
        if (previousMs < 0 || s.disks < 2) {
            s.minGapMs = 0;
        }
        return s;
    }

    const SongStyle& _style;
    const Score& _score;
    Rng _rng;
    double _ballStart;
    std::map<int, Candidate> _candidates;  // by time in milliseconds
    std::set<double> _chosen;
    std::set<int> _changers;
    std::vector<DiskPlan> _disks;
};

}  // namespace

// Solving the relation below for b with the ring angle at areaAngle / 2 gives the formula.
// Rotation 0 with an area of 60 gives -100, which wraps to 260.
double ScoreAreaCentre(int rotation, int areaAngle) {
    // The ball at angle b meets ring angle b - R + 90 with R = rotation - 40; the score area
    // spans ring angles 0 .. areaAngle.
    return Normalise(rotation - 130.0 + areaAngle / 2.0);
}

LevelDesign DesignLevel(const SongStyle& style, const Score& score, uint64_t seed,
                        double ballStartAngle) {
    return Designer(style, score, seed, ballStartAngle).Design();
}

}  // namespace orbitune::songgen
