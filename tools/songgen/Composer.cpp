/*
 * Turns a SongStyle into a Score of timed notes, drum hits and effects. The form is laid out first
 * and fixes where each bar falls in seconds; then one chord is stored per beat, and the Write
 * methods read both while walking the sections in order. They share one random generator and some
 * memory: voicings follow on from the chord before, and a melodic idea is invented on first use
 * and replayed later. The order of the calls is therefore part of the result, and swapping two of
 * them can change the song. Events are sorted by time at the end.
 */
#include "Composer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <optional>

namespace orbitune::songgen {

// The result is a string literal and never null: a value outside the enum drops out of the switch
// and gets the general name at the bottom.
const char* SectionName(SectionKind kind) {
    switch (kind) {
        case SectionKind::Intro:
            return "intro";
        case SectionKind::Verse:
            return "verse";
        case SectionKind::Build:
            return "build";
        case SectionKind::Chorus:
            return "chorus";
        case SectionKind::Break:
            return "break";
        case SectionKind::Outro:
            return "outro";
    }
    return "section";
}

// Kinds without a lane, such as Crash, get an empty string, which WriteDrums skips; it adds the
// crashes itself. The empty string is static because a reference to it leaves the function.
const std::string& DrumPattern::Lane(DrumHit hit) const {
    static const std::string kNone;
    switch (hit) {
        case DrumHit::Kick:
            return kick;
        case DrumHit::Snare:
            return snare;
        case DrumHit::Clap:
            return clap;
        case DrumHit::HatClosed:
            return hatClosed;
        case DrumHit::HatOpen:
            return hatOpen;
        case DrumHit::Rim:
            return rim;
        case DrumHit::Shaker:
            return shaker;
        case DrumHit::Ride:
            return ride;
        default:
            return kNone;
    }
}

// A section owns its start time but not its end, so a time on the boundary belongs to the later
// one. A time that no section covers, such as the ring-out after the music, gets the last section.
// The result is null only when there are no sections, and it points into this Score.
const Section* Score::SectionAt(double time) const {
    for (const Section& s : sections) {
        if (time >= s.start && time < s.end) {
            return &s;
        }
    }
    return sections.empty() ? nullptr : &sections.back();
}

namespace {

// A bar is 4 beats of 4 steps. The code below also uses plain 4s for beats and steps, so this
// constant cannot be changed on its own.
constexpr int kStepsPerBar = 16;

// The step counts sixteenths from the start of a two-bar phrase, so it can go past 15. The degree
// counts scale steps from the tonic of the lead key, so it may be negative or above 6.
struct MotifNote {
    int step = 0;
    int length = 4;
    int degree = 0;
};

// A melodic idea of two bars, remembered with the chord root it was written over so that it
// can be replayed over other chords as a diatonic sequence.
struct Motif {
    std::vector<MotifNote> notes;
    int originRoot = 0;
};

// A small rhythm that fills whole beats; one without notes is a rest. MakeRhythm compares shortest
// with the limit in the style to drop cells that are too quick.
struct RhythmCell {
    std::vector<std::pair<int, int>> notes;  // (step in cell, length)
    int beats = 1;
    int shortest = 4;
};

// Which phrase idea each two-bar window of a section plays.
enum class Idea { VerseA, VerseB, Hook, Answer, Breakdown, Rest };

// Zero stands for no hit, and WriteDrums tests for it. Dots and unknown characters are therefore
// silent rather than an error.
double VelocityOf(char c) {
    switch (c) {
        case 'X':
            return 1.0;
        case 'x':
            return 0.72;
        case 'o':
            return 0.42;
        default:
            return 0.0;
    }
}

// Moves a note by octaves into the twelve semitones from low up to, but not including, low + 12,
// so each pitch class has exactly one place. With low at 29, 53 drops to 41 and then to 29.
int InRegister(int midi, int low) {
    while (midi < low) {
        midi += 12;
    }
    while (midi >= low + 12) {
        midi -= 12;
    }
    return midi;
}

// Difference of two degrees taken the short way round the scale, in -3..3.
int ShortDegreeShift(int to, int from) {
    // From degree 0 to 5 the wrapped distance is 5, which turns into -2: two steps down instead of
    // five up. From 5 to 0 it is 2.
    int d = WrapDegree(to - from);
    return d > 3 ? d - 7 : d;
}

// Holds the state for composing one song. Write moves the finished score out, so an object is good
// for a single call.
class SongWriter {
  public:
    // Keeps a reference to the style, which must outlive the writer. A step is a quarter of a
    // beat: 60 / 110 / 4 = 0.136 s at 110 BPM. The tempo must be above zero.
    explicit SongWriter(const SongStyle& style)
        : _style(style), _rng(style.seed), _stepSeconds(60.0 / style.bpm / 4.0) {}

    Score Write() {
        // Sections come first because the harmony needs their bar counts, and both must be
        // complete before any Write method runs, since those look up chords ahead of the bar they
        // are in.
        LayOutSections();
        LayOutHarmony();
        // Drums, chords and lead draw random numbers; bass, pad, arp and effects do not. Since the
        // draws share one sequence, an extra drum hit alters the chord velocities and melody
        // choices that come after it.
        for (const Section& section : _score.sections) {
            WriteDrums(section);
            WriteBass(section);
            WriteChords(section);
            WritePad(section);
            WriteArp(section);
            WriteLead(section);
            WriteFx(section);
        }
        // Strummed chords can overlap the next chord, and section crashes are added after the bars
        // they belong to, so the lists are not in time order yet. The stable sort keeps events
        // with equal times in the order they were written.
        for (auto& part : _score.parts) {
            std::stable_sort(part.begin(), part.end(), [](const NoteEvent& a, const NoteEvent& b) {
                return a.time < b.time;
            });
        }
        std::stable_sort(_score.drums.begin(), _score.drums.end(),
                         [](const DrumEvent& a, const DrumEvent& b) { return a.time < b.time; });
        return std::move(_score);
    }

  private:
    // --- time and form -------------------------------------------------------------------
    double StepTime(int bar, int step) const {
        // Steps past the end of the bar carry over, so melody code can pass a step within a
        // two-bar phrase: bar 4, step 18 becomes bar 5, step 2.
        bar += step / kStepsPerBar;
        step %= kStepsPerBar;
        double t = bar * _score.barSeconds + step * _stepSeconds;
        // Swing delays the odd sixteenths alone, so beats and eighths stay on the grid and section
        // and chord times are not affected.
        if (step % 2 == 1) {
            t += _style.swing * _stepSeconds;
        }
        return t;
    }

    void LayOutSections() {
        _score.bpm = _style.bpm;
        // Four beats of 60 / bpm seconds.
        _score.barSeconds = 240.0 / _style.bpm;
        int bar = 0;
        std::array<int, kSectionKindCount> seen{};
        for (const SectionPlan& plan : _style.sections) {
            Section s;
            s.kind = plan.kind;
            s.firstBar = bar;
            s.bars = plan.bars;
            // Start and end are both computed from whole bar counts rather than by adding up
            // durations, so rounding does not build up and one section ends exactly where the next
            // begins.
            s.start = bar * _score.barSeconds;
            s.end = (bar + plan.bars) * _score.barSeconds;
            // Counts from 0 for each kind. WriteLead uses it to tell the first Chorus from later
            // ones.
            s.occurrence = seen[static_cast<size_t>(plan.kind)]++;
            _score.sections.push_back(s);
            bar += plan.bars;
        }
        _totalBars = bar;
        _score.musicEnd = bar * _score.barSeconds;
        _score.length =
            _score.musicEnd + 3.0;  // room for the last chord and the reverb to ring out
    }

    void LayOutHarmony() {
        _chordAtBeat.clear();
        // Each section starts its progression from the first chord. A loop shorter than the
        // section repeats and a longer one is cut off: 8 beats of chords in a four-bar Build are
        // played twice.
        for (const Section& s : _score.sections) {
            const Progression& prog = _style.ProgressionFor(s.kind);
            size_t index = 0;
            int beatsLeft = prog.front().beats;
            for (int beat = 0; beat < s.bars * 4; ++beat) {
                const ChordStep& step = prog[index];
                _chordAtBeat.push_back(Chord{step.degree, step.size});
                // The count goes down before the test, so a chord of 4 beats is stored four times
                // and the next one begins on the fifth beat. A chord with 0 beats would never
                // reach zero and would block the loop.
                if (--beatsLeft == 0) {
                    index = (index + 1) % prog.size();
                    beatsLeft = prog[index].beats;
                }
            }
        }
        // The song closes on the tonic, held for the whole last bar.
        const int tonicSize = _style.ProgressionFor(SectionKind::Chorus).front().size;
        // Overwrites chords already stored, so the closing bar ignores the progression of its
        // section. Only the size is borrowed from the first Chorus chord, whatever its degree. The
        // song needs at least one bar, or the index would go below zero.
        for (int beat = (_totalBars - 1) * 4; beat < _totalBars * 4; ++beat) {
            _chordAtBeat[static_cast<size_t>(beat)] = Chord{0, tonicSize};
        }
        for (size_t beat = 0; beat < _chordAtBeat.size(); ++beat) {
            const bool sectionStart = IsSectionStartBeat(static_cast<int>(beat));
            // A change of size alone does not count as a chord change, but the start of a section
            // does, even when the degree stays the same. If the bar before the last is already on
            // the tonic, the closing bar adds no entry.
            if (beat == 0 || sectionStart ||
                _chordAtBeat[beat].degree != _chordAtBeat[beat - 1].degree) {
                _score.chordChanges.push_back(
                    StepTime(static_cast<int>(beat / 4), static_cast<int>(beat % 4) * 4));
            }
        }
    }

    bool IsSectionStartBeat(int beat) const {
        for (const Section& s : _score.sections) {
            if (s.firstBar * 4 == beat) {
                return true;
            }
        }
        return false;
    }

    Chord ChordAt(int bar, int step) const {
        bar += step / kStepsPerBar;
        step %= kStepsPerBar;
        // Clamped to the stored beats, so looking one bar ahead from the last bar returns the
        // final chord instead of reading past the end.
        const int beat = std::clamp(bar * 4 + step / 4, 0, _totalBars * 4 - 1);
        return _chordAtBeat[static_cast<size_t>(beat)];
    }

    // Finds the section by its address, so it must be given an element of _score.sections. A copy
    // would not match and would be taken for the last section, which has no next one.
    const Section* NextSection(const Section& s) const {
        for (size_t i = 0; i + 1 < _score.sections.size(); ++i) {
            if (&_score.sections[i] == &s) {
                return &_score.sections[i + 1];
            }
        }
        return nullptr;
    }

    bool IsLastBarOfSong(int bar) const { return bar == _totalBars - 1; }

    // --- drums ---------------------------------------------------------------------------
    void AddDrum(int bar, int step, DrumHit hit, double velocity) {
        // Closed hats and shakers vary more than the other drums so that their steady repeats
        // sound less mechanical.
        const double wobble = hit == DrumHit::HatClosed || hit == DrumHit::Shaker ? 0.12 : 0.05;
        // A hit at 1.0 can come out softer but not louder, because the upper limit cuts the raised
        // values. The lower limit keeps ghost notes from vanishing.
        const double v = std::clamp(velocity * (1.0 + wobble * _rng.Bipolar()), 0.05, 1.0);
        _score.drums.push_back({StepTime(bar, step), hit, static_cast<float>(v)});
    }

    const DrumPattern* PatternFor(DrumLevel level) const {
        switch (level) {
            case DrumLevel::Light:
                return &_style.lightDrums;
            case DrumLevel::Main:
                return &_style.mainDrums;
            case DrumLevel::Full:
                return &_style.fullDrums;
            case DrumLevel::None:
                break;
        }
        return nullptr;
    }

    void WriteDrums(const Section& s) {
        const Layers& layers = _style.LayersFor(s.kind);
        // A Build is always written by its own method and ignores the drum level in its layers.
        if (s.kind == SectionKind::Build) {
            WriteBuildDrums(s);
            return;
        }
        const DrumPattern* pattern = PatternFor(layers.drums);
        const Section* next = NextSection(s);
        // A fill announces a Verse or Chorus ending. Before a Build it is left out, since the roll
        // there does that job, and the last section has nothing to lead into.
        const bool fillAtEnd = (s.kind == SectionKind::Verse || s.kind == SectionKind::Chorus) &&
                               next != nullptr && next->kind != SectionKind::Build;
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.firstBar + b;
            // Tested before the missing pattern and the silent Outro tail, so the closing kick and
            // crash sound even where the bars around them are empty.
            if (IsLastBarOfSong(bar)) {
                AddDrum(bar, 0, DrumHit::Kick, 1.0);
                AddDrum(bar, 0, DrumHit::Crash, 0.8);
                continue;
            }
            if (pattern == nullptr) {
                continue;
            }
            // The Intro opens with hats, shaker and ride, and the other lanes join halfway. The
            // Outro does the reverse: its second half is silent up to the final hit.
            const bool introOpening = s.kind == SectionKind::Intro && b < s.bars / 2;
            const bool outroTail = s.kind == SectionKind::Outro && b >= s.bars / 2;
            if (outroTail) {
                continue;
            }
            const bool fillBar = fillAtEnd && b == s.bars - 1;
            for (size_t h = 0; h < kDrumHitCount; ++h) {
                const auto hit = static_cast<DrumHit>(h);
                const std::string& lane = pattern->Lane(hit);
                if (lane.empty()) {
                    continue;
                }
                if (introOpening && (hit == DrumHit::Kick || hit == DrumHit::Snare ||
                                     hit == DrumHit::Clap || hit == DrumHit::Rim)) {
                    continue;
                }
                // Long lanes are played a bar at a time: 32 characters give two bars that
                // alternate, counted from the start of the section. A lane must hold at least 16
                // characters, because the loop below reads a full bar, and characters beyond the
                // last whole bar are not used.
                const int laneBars = std::max<int>(1, static_cast<int>(lane.size()) / kStepsPerBar);
                const int offset = (b % laneBars) * kStepsPerBar;
                for (int step = 0; step < kStepsPerBar; ++step) {
                    // Clears the last beat for the fill but lets the kick run on underneath it.
                    if (fillBar && step >= 12 && hit != DrumHit::Kick) {
                        continue;
                    }
                    const double v = VelocityOf(lane[static_cast<size_t>(offset + step)]);
                    if (v > 0.0) {
                        AddDrum(bar, step, hit, v);
                    }
                }
            }
            if (fillBar) {
                // The choice looks at the main pattern for any level, so fills and rolls use the
                // same drum throughout a song. An empty lane and a lane of dots both lead to the
                // clap.
                const DrumHit fillHit =
                    _style.mainDrums.snare.find_first_not_of('.') != std::string::npos
                        ? DrumHit::Snare
                        : DrumHit::Clap;
                const double fill[4] = {0.4, 0.6, 0.75, 0.95};
                for (int i = 0; i < 4; ++i) {
                    AddDrum(bar, 12 + i, fillHit, fill[i]);
                }
            }
        }
        // Marks the start of a Verse or Chorus, louder for the Chorus. Sections without a pattern
        // stay free of drums.
        if (pattern != nullptr && (s.kind == SectionKind::Verse || s.kind == SectionKind::Chorus)) {
            AddDrum(s.firstBar, 0, DrumHit::Crash, s.kind == SectionKind::Chorus ? 0.9 : 0.7);
        }
    }

    // Four on the floor under a snare roll that doubles its speed toward the drop, then two
    // silent sixteenths before the chorus lands.
    void WriteBuildDrums(const Section& s) {
        const int totalSteps = s.bars * kStepsPerBar;
        const DrumHit rollHit = _style.mainDrums.snare.find_first_not_of('.') != std::string::npos
                                    ? DrumHit::Snare
                                    : DrumHit::Clap;
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.firstBar + b;
            // The gap between roll hits in steps. A four-bar Build uses 4 for two bars, 2 for the
            // third and 1 for the last. The later test wins, so a one-bar Build rolls in
            // sixteenths from the start.
            int interval = 4;
            if (b >= s.bars / 2) {
                interval = 2;
            }
            if (b == s.bars - 1) {
                interval = 1;
            }
            for (int step = 0; step < kStepsPerBar; ++step) {
                const int at = b * kStepsPerBar + step;
                // In a four-bar Build of 64 steps the last hits fall on step 61. Leaving the inner
                // loop is enough, because this point lies in the last bar.
                if (at >= totalSteps - 2) {
                    break;
                }
                // Grows from 0 toward 1 over the whole Build, so the roll swells from 0.3 to about
                // 0.92 without a jump at the bar lines.
                const double rise = static_cast<double>(at) / totalSteps;
                if (step % 4 == 0) {
                    AddDrum(bar, step, DrumHit::Kick, 0.85);
                }
                if (step % interval == 0) {
                    AddDrum(bar, step, rollHit, 0.3 + 0.65 * rise);
                }
                if (step % 2 == 0) {
                    AddDrum(bar, step, DrumHit::HatClosed, 0.5 + 0.3 * rise);
                }
            }
        }
    }

    // --- bass ----------------------------------------------------------------------------
    int BassNote(char c, int bar, int step) const {
        const Chord chord = ChordAt(bar, step);
        // The root goes into the bass register first and the other notes are measured from it, so
        // an octave or fifth may lie above the register.
        const int root = InRegister(_style.key.Note(chord.degree), _style.bass.low);
        const Key& key = _style.key;
        switch (c) {
            case 'O':
                return root + 12;
            case 'F':
                // Taken as a difference between two scale notes, so the interval stays in the key:
                // seven semitones on most degrees, but six on degree 6 of a major scale. The third
                // below works the same way and comes out as 3 or 4.
                return root + (key.Note(chord.degree + 4) - key.Note(chord.degree));
            case 'T':
                return root + (key.Note(chord.degree + 2) - key.Note(chord.degree));
            // Approaches the root of the next bar from the scale step under it, so it leads on to
            // the chord that follows and not the current one. It may fall just below the register:
            // with a tonic F at 29 it gives the E at 28.
            case 'A': {
                const Chord next = ChordAt(bar + 1, 0);
                const int target = InRegister(key.Note(next.degree), _style.bass.low);
                const int below = key.Note(key.NearestDegree(target) - 1) - target;
                return target + below;
            }
            default:
                return root;
        }
    }

    const std::string& BassPatternFor(const Section& s) const {
        return s.kind == SectionKind::Chorus ? _style.bass.chorus : _style.bass.verse;
    }

    void WriteBass(const Section& s) {
        if (!_style.LayersFor(s.kind).bass) {
            return;
        }
        static const std::string kHeld = "R-------R-------";
        auto& out = _score.parts[static_cast<size_t>(PartId::Bass)];
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.firstBar + b;
            // Intro, Break and the second half of the Outro use two half-bar roots in place of the
            // patterns of the song.
            const bool sparse = s.kind == SectionKind::Break || s.kind == SectionKind::Intro ||
                                (s.kind == SectionKind::Outro && b >= s.bars / 2);
            // Since the first branch makes a new string, the whole expression is a temporary, and
            // the others are copied into it. Binding it to a const reference keeps it alive until
            // the end of the loop body.
            const std::string& pattern = IsLastBarOfSong(bar) ? std::string("R---------------")
                                         : sparse             ? kHeld
                                                              : BassPatternFor(s);
            WritePatternBar(pattern, bar, [&](int step, int length, char c) {
                NoteEvent n;
                n.time = StepTime(bar, step);
                const double held = length * _stepSeconds;
                // Short notes use the gate of the style to sound detached, while notes longer than
                // two steps are held almost to the next one.
                n.duration = length > 2 ? held * 0.96 : held * _style.bass.gate;
                if (IsLastBarOfSong(bar)) {
                    n.duration += 1.0;  // the last note rings into the tail
                }
                n.midi = BassNote(c, bar, step);
                n.velocity = static_cast<float>(step % 4 == 0 ? 0.9 : 0.75);
                out.push_back(n);
            });
        }
    }

    // Calls `emit(step, length, char)` for every note of a one-bar pattern string.
    template <typename Emit>
    void WritePatternBar(const std::string& pattern, int /*bar*/, Emit emit) const {
        // A start of -1 means that no note is open. A dash extends the open note, and any other
        // character closes it; unless it is a dot, it then opens a new one. The string "X--x--x-"
        // emits (0, 3), (3, 3) and (6, 2).
        int start = -1;
        char what = '.';
        const int steps = std::min<int>(kStepsPerBar, static_cast<int>(pattern.size()));
        // Runs one position past the end with a made-up dot, which closes a note held to the bar
        // line. Notes therefore never cross into the next bar, and characters after the sixteenth
        // are ignored.
        for (int step = 0; step <= steps; ++step) {
            const char c = step < steps ? pattern[static_cast<size_t>(step)] : '.';
            if (c == '-') {
                continue;
            }
            if (start >= 0) {
                emit(start, step - start, what);
                start = -1;
            }
            if (c != '.' && step < steps) {
                start = step;
                what = c;
            }
        }
    }

    // --- chords and pad ------------------------------------------------------------------
    void WriteChords(const Section& s) {
        if (!_style.LayersFor(s.kind).chords) {
            return;
        }
        auto& out = _score.parts[static_cast<size_t>(PartId::Chords)];
        const double sectionLevel =
            s.kind == SectionKind::Break || s.kind == SectionKind::Intro ? 0.75 : 1.0;
        for (int b = 0; b < s.bars; ++b) {
            const int bar = s.firstBar + b;
            // The Outro tail and the last bar hold one chord for the whole bar.
            const bool hold =
                IsLastBarOfSong(bar) || (s.kind == SectionKind::Outro && b >= s.bars / 2);
            const std::string& pattern = hold ? std::string("X---------------")
                                         : s.kind == SectionKind::Chorus ? _style.chords.chorus
                                                                         : _style.chords.verse;
            WritePatternBar(pattern, bar, [&](int step, int length, char c) {
                const Chord chord = ChordAt(bar, step);
                // The voicing before is passed in and then replaced by the new one, so each chord
                // depends on those written earlier, across sections too.
                _chordVoicing = VoiceChord(_style.key, chord, _style.chords.low, _chordVoicing);
                const double velocity = (c == 'X' ? 0.85 : 0.62) * sectionLevel;
                for (size_t i = 0; i < _chordVoicing.size(); ++i) {
                    NoteEvent n;
                    n.time = StepTime(bar, step) + static_cast<double>(i) * _style.chords.strum;
                    // Each later start is matched by a shorter duration, so a strummed chord is
                    // released together. With a 0.018 s strum the fourth note starts 0.054 s late
                    // and is 0.054 s shorter. The minimum keeps a quick chord from reaching zero
                    // length.
                    n.duration = std::max(0.05, length * _stepSeconds * _style.chords.gate -
                                                    static_cast<double>(i) * _style.chords.strum);
                    n.midi = _chordVoicing[i];
                    n.velocity = static_cast<float>(
                        std::clamp(velocity * (0.94 + 0.06 * _rng.Bipolar()), 0.1, 1.0));
                    // Spreads the chord from -0.25 for the first note to 0.25 for the last; four
                    // notes sit at -0.25, -0.08, 0.08 and 0.25. The max avoids dividing by zero
                    // for a single note.
                    n.pan =
                        (static_cast<double>(i) / std::max<size_t>(1, _chordVoicing.size() - 1) -
                         0.5) *
                        0.5;
                    out.push_back(n);
                }
            });
        }
    }

    void WritePad(const Section& s) {
        if (!_style.LayersFor(s.kind).pad) {
            return;
        }
        auto& out = _score.parts[static_cast<size_t>(PartId::Pad)];
        int beat = s.firstBar * 4;
        const int endBeat = (s.firstBar + s.bars) * 4;
        while (beat < endBeat) {
            const Chord chord = _chordAtBeat[static_cast<size_t>(beat)];
            int spanEnd = beat + 1;
            // Joins beats on the same degree into one long note, so the pad does not restart on
            // every beat. The search stops at the section end, and the size of the first chord
            // holds for the whole span.
            while (spanEnd < endBeat &&
                   _chordAtBeat[static_cast<size_t>(spanEnd)].degree == chord.degree) {
                ++spanEnd;
            }
            // Sits 7 semitones lower than the chord part and keeps its own voicing memory, so the
            // two parts do not disturb each other.
            _padVoicing = VoiceChord(_style.key, chord, _style.chords.low - 7, _padVoicing);
            const double start = StepTime(beat / 4, (beat % 4) * 4);
            const double end = spanEnd * 4 * _stepSeconds;
            for (size_t i = 0; i < _padVoicing.size(); ++i) {
                NoteEvent n;
                n.time = start;
                // The extra 0.04 s overlaps the next chord and hides the gap between them.
                n.duration = end - start + 0.04;
                n.midi = _padVoicing[i];
                n.velocity = 0.7f;
                n.pan = (i % 2 == 0 ? -0.3 : 0.3);
                out.push_back(n);
            }
            beat = spanEnd;
        }
    }

    // --- arpeggio ------------------------------------------------------------------------
    void WriteArp(const Section& s) {
        if (!_style.LayersFor(s.kind).arp) {
            return;
        }
        auto& out = _score.parts[static_cast<size_t>(PartId::Arp)];
        const ArpStyle& arp = _style.arp;
        const int totalSteps = s.bars * kStepsPerBar;
        const double level = s.kind == SectionKind::Chorus ? 0.8 : 0.55;
        int index = 0;
        // The step length must be above zero, or this loop would not end.
        for (int at = 0; at < totalSteps; at += arp.stepLength) {
            const int bar = s.firstBar + at / kStepsPerBar;
            const int step = at % kStepsPerBar;
            if (IsLastBarOfSong(bar)) {
                break;
            }
            const Chord chord = ChordAt(bar, step);
            std::vector<int> tones;
            // Uses the plain triad even when the chord is larger, and passes no earlier voicing,
            // so the same chord gives the same tones wherever it comes. At least one octave is
            // needed, since an empty tone list would make the modulo below divide by zero.
            const std::vector<int> base =
                VoiceChord(_style.key, Chord{chord.degree, 3}, arp.low, {});
            for (int o = 0; o < arp.octaves; ++o) {
                for (int n : base) {
                    tones.push_back(n + 12 * o);
                }
            }
            // Starts the figure again every two bars, counted from the section start, so it stays
            // lined up with the phrases although its length does not divide the bar.
            if (step == 0 && at % (kStepsPerBar * 2) == 0) {
                index = 0;
            }
            int pick = index;
            const int count = static_cast<int>(tones.size());
            if (arp.upDown && count > 1) {
                // Up and back without repeating the top or bottom tone. Six tones give a period of
                // 10: 0 1 2 3 4 5 4 3 2 1. Index 7 is past the top and folds to 10 - 7 = 3.
                const int period = 2 * count - 2;
                pick = index % period;
                if (pick >= count) {
                    pick = period - pick;
                }
            } else {
                pick = index % count;
            }
            ++index;
            NoteEvent n;
            n.time = StepTime(bar, step);
            n.duration = arp.stepLength * _stepSeconds * arp.gate;
            n.midi = tones[static_cast<size_t>(pick)];
            n.velocity = static_cast<float>(level * (step % 4 == 0 ? 1.0 : 0.8));
            // Left, centre and right follow the position in the triad, so a chord tone keeps its
            // side in each octave.
            n.pan = ((pick % 3) - 1) * 0.35;
            out.push_back(n);
        }
    }

    // --- melody --------------------------------------------------------------------------
    std::vector<RhythmCell> Cells() const {
        // The order must match the list in CellWeights, which is paired with this one by index.
        return {
            {{{0, 4}}, 1, 4},                  // quarter
            {{{0, 8}}, 2, 4},                  // half
            {{{0, 2}, {2, 2}}, 1, 2},          // two eighths
            {{{2, 2}}, 1, 2},                  // off-beat eighth
            {{{0, 2}, {2, 6}}, 2, 2},          // eighth tied over the beat
            {{{0, 6}, {6, 2}}, 2, 2},          // dotted quarter and eighth
            {{{0, 3}, {3, 1}}, 1, 1},          // dotted eighth and sixteenth
            {{{0, 2}, {2, 1}, {3, 1}}, 1, 1},  // eighth and two sixteenths
            {{}, 1, 4},                        // rest
        };
    }

    std::vector<double> CellWeights(double density) const {
        // Density moves weight from long notes and rests to short ones. At 0.45 a half note has
        // 0.815 and two eighths 0.765; at 0.75 they have 0.425 and 1.275. The quarter note stays
        // at 1.0.
        return {1.0,
                1.3 * (1.0 - density) + 0.1,
                1.7 * density,
                0.7 * density,
                0.7 * density,
                0.8 * (1.0 - 0.5 * density),
                0.5 * density,
                0.35 * density,
                0.45 * (1.0 - density) + 0.05};
    }

    std::vector<std::pair<int, int>> MakeRhythm(double density) {
        const std::vector<RhythmCell> cells = Cells();
        std::vector<double> weights = CellWeights(density);
        for (size_t i = 0; i < cells.size(); ++i) {
            // A limit of 4 steps leaves the quarter, half and rest cells. Anything above 4 would
            // rule out every cell, so the style must stay at 4 or below.
            if (cells[i].shortest < _style.melody.shortest) {
                weights[i] = 0.0;
            }
        }
        std::vector<std::pair<int, int>> notes;
        int beat = 0;
        // Fills 7 of the 8 beats in the phrase. Weights are copied for each pick because the cells
        // that still fit change as the beats fill up; the one-beat quarter always fits, so a
        // choice remains.
        while (beat < 7) {
            std::vector<double> w = weights;
            for (size_t i = 0; i < cells.size(); ++i) {
                if (beat + cells[i].beats > 7) {
                    w[i] = 0.0;
                }
                if (beat == 0 && (cells[i].notes.empty() || cells[i].notes.front().first != 0)) {
                    w[i] = 0.0;  // a phrase starts on its downbeat
                }
            }
            const RhythmCell& cell = cells[_rng.Weighted(w)];
            for (auto [step, length] : cell.notes) {
                notes.emplace_back(beat * 4 + step, length);
            }
            beat += cell.beats;
        }
        // The phrase ends on a longer note and breathes for the last beat.
        auto& last = notes.back();
        // The note grows to as much as 8 steps but not past step 28, where the seventh beat ends.
        // One that starts on step 24 gets 4. The list cannot be empty here, because the first cell
        // has to contain a note.
        last.second = std::max(last.second, std::min(8, 28 - last.first));
        return notes;
    }

    int SnapToChord(int degree, const Chord& chord, int preferDirection) const {
        if (chord.Contains(degree)) {
            return degree;
        }
        // Looks outward one degree at a time and tries the preferred side first, with 0 counting
        // as up. Over a triad on degree 0, degree 1 goes to 2 when moving up and to 0 when moving
        // down, while 5 goes to 4 either way.
        for (int distance = 1; distance <= 3; ++distance) {
            const int first = degree + (preferDirection >= 0 ? distance : -distance);
            const int second = degree - (preferDirection >= 0 ? distance : -distance);
            if (chord.Contains(first)) {
                return first;
            }
            if (chord.Contains(second)) {
                return second;
            }
        }
        return degree;
    }

    int ClampDegree(int degree) const {
        // Shifts by whole octaves, so the note keeps its name and a note placed on a chord tone
        // stays on one. With a high limit of 10, degree 11 becomes 4. The range must span at least
        // 7 degrees for both limits to hold.
        while (degree > _style.melody.highDegree) {
            degree -= 7;
        }
        while (degree < _style.melody.lowDegree) {
            degree += 7;
        }
        return degree;
    }

    // True for the first and third beat of a bar and for notes of a quarter or longer, which are
    // the ones a listener hears against the chord.
    static bool IsStrong(const MotifNote& n) { return n.step % 8 == 0 || n.length >= 4; }

    // Invents a phrase: the rhythm first, then a contour around the centre, then one degree per
    // note by weighted steps toward that contour. Chords are read at the position of each note,
    // but the root of the first alone is kept as the reference for replays.
    Motif MakeMotif(double density, int center, int bar) {
        Motif motif;
        motif.originRoot = ChordAt(bar, 0).degree;
        const auto rhythm = MakeRhythm(density);
        const int shape = _rng.Int(0, 3);
        int previous = center;
        for (size_t i = 0; i < rhythm.size(); ++i) {
            MotifNote note{rhythm[i].first, rhythm[i].second, 0};
            const double x = rhythm.size() > 1 ? static_cast<double>(i) / (rhythm.size() - 1) : 0.0;
            double contour = 0.0;
            switch (shape) {
                case 0:
                    contour = 3.0 * std::sin(kPi * x);
                    break;  // arch
                case 1:
                    contour = -1.0 + 3.0 * x;
                    break;  // rise
                case 2:
                    contour = 2.0 - 3.0 * x;
                    break;  // fall
                default:
                    contour = 2.0 * std::cos(kTwoPi * x) - 1.0;
                    break;  // valley
            }
            const double target = center + contour;
            const Chord chord = ChordAt(bar, note.step);
            int degree = 0;
            if (i == 0) {
                degree = SnapToChord(center, chord, 0);
            } else {
                static constexpr int kMoves[] = {-4, -3, -2, -1, 0, 1, 2, 3, 4};
                // Favours steps over leaps and makes a repeated note rare. The entries pair with
                // kMoves by index.
                static constexpr double kBase[] = {0.35, 0.6, 1.8, 3.0, 0.7, 3.0, 1.8, 0.6, 0.35};
                std::vector<double> weights;
                for (size_t m = 0; m < std::size(kMoves); ++m) {
                    const double landing = previous + kMoves[m];
                    // Each degree away from the contour cuts the weight to 55 percent. From degree
                    // 2 with a target of 4, a move of +2 weighs 1.8, +1 weighs 1.65 and -1 weighs
                    // 0.5, so the line tends upward but can still turn.
                    weights.push_back(kBase[m] * std::exp(-0.6 * std::abs(landing - target)));
                }
                const int move = kMoves[_rng.Weighted(weights)];
                degree = previous + move;
                if (IsStrong(note)) {
                    degree = SnapToChord(degree, chord, move);
                }
            }
            note.degree = ClampDegree(degree);
            // Remembers the degree after snapping and clamping, so the next move starts from the
            // note that is played.
            previous = note.degree;
            motif.notes.push_back(note);
        }
        return motif;
    }

    // The motif replayed over the chords starting at `bar`: moved by the distance between the
    // chord roots, with the notes that carry weight put back on chord tones.
    std::vector<MotifNote> FitMotif(const Motif& motif, int bar, bool cadence) const {
        // Only the first chord of the window sets the shift. A motif made over degree 5 and
        // replayed over degree 0 moves up 2, not down 5.
        const int shift = ShortDegreeShift(ChordAt(bar, 0).degree, motif.originRoot);
        std::vector<MotifNote> notes = motif.notes;
        int previous = notes.empty() ? 0 : notes.front().degree + shift;
        for (size_t i = 0; i < notes.size(); ++i) {
            MotifNote& n = notes[i];
            const int original = motif.notes[i].degree;
            int degree = original + shift;
            const Chord chord = ChordAt(bar, n.step);
            if (IsStrong(n)) {
                // Snaps in the direction the line is moving, so a rising phrase is not bent
                // backwards. Weak notes keep their shifted degree and act as passing notes.
                degree = SnapToChord(degree, chord, degree - previous);
            }
            n.degree = ClampDegree(degree);
            previous = n.degree;
        }
        if (cadence && !notes.empty()) {
            MotifNote& last = notes.back();
            const Chord chord = ChordAt(bar, last.step);
            // The phrase comes home to the tonic if the chord holds it, and otherwise to the chord
            // root.
            const int home = chord.Contains(0) ? 0 : chord.degree;
            // The nearest note of the home pitch class.
            int best = last.degree;
            int bestDistance = 99;
            // Six degrees either side always include the home note, and the nearest is at most 3
            // away. From degree 4 with home 0 the choice is 7, three up, over 0, four down.
            for (int d = last.degree - 6; d <= last.degree + 6; ++d) {
                if (WrapDegree(d) == WrapDegree(home) && std::abs(d - last.degree) < bestDistance) {
                    best = d;
                    bestDistance = std::abs(d - last.degree);
                }
            }
            last.degree = ClampDegree(best);
        }
        return notes;
    }

    // One entry stands for two bars, and WriteLead starts the list again when a section is longer.
    // A shorter section uses just the beginning. Kinds that give Rest alone have no lead even if
    // their layer is switched on.
    std::vector<Idea> FormOf(const Section& s) const {
        switch (s.kind) {
            case SectionKind::Verse:
                return {Idea::VerseA, Idea::VerseA, Idea::VerseB, Idea::VerseA};
            case SectionKind::Chorus:
                return {Idea::Hook, Idea::Hook, Idea::Hook, Idea::Answer};
            case SectionKind::Break:
                return {Idea::Breakdown, Idea::Rest, Idea::Breakdown, Idea::Rest};
            case SectionKind::Outro:
                return {Idea::Hook, Idea::Rest, Idea::Rest, Idea::Rest};
            default:
                return {Idea::Rest};
        }
    }

    // Makes each idea once per song and returns the stored one from then on, which is what makes a
    // Chorus recognisable when it returns. The bar matters only on the first call, when the motif
    // is written over its chords. The reference points to a member of this object.
    const Motif& MotifFor(Idea idea, int bar) {
        const MelodyStyle& m = _style.melody;
        std::optional<Motif>* slot = nullptr;
        double density = m.verseDensity;
        int center = m.verseCenter;
        switch (idea) {
            case Idea::VerseA:
                slot = &_verseA;
                break;
            case Idea::VerseB:
                slot = &_verseB;
                // The contrasting idea sits one degree higher than the A idea but is equally
                // dense.
                center = m.verseCenter + 1;
                break;
            case Idea::Hook:
                slot = &_hook;
                density = m.chorusDensity;
                center = m.chorusCenter;
                break;
            case Idea::Answer:
                slot = &_answer;
                density = m.chorusDensity * 0.85;
                center = m.chorusCenter - 1;
                break;
            case Idea::Breakdown:
            case Idea::Rest:
                slot = &_breakdown;
                // Sparser than the verse but never below 0.1: a verse density of 0.45 gives 0.15,
                // and 0.35 gives 0.1.
                density = std::max(0.1, m.verseDensity - 0.3);
                center = m.verseCenter + 2;
                break;
        }
        if (!slot->has_value()) {
            *slot = MakeMotif(density, center, bar);
        }
        return **slot;
    }

    void WriteLead(const Section& s) {
        if (!_style.LayersFor(s.kind).lead) {
            return;
        }
        auto& out = _score.parts[static_cast<size_t>(PartId::Lead)];
        const std::vector<Idea> form = FormOf(s);
        // Two bars per window; an odd bar at the end of a section gets no melody.
        const int windows = s.bars / 2;
        const int leadBase = _style.key.tonic + 12 * _style.melody.octave;
        const Key leadKey{leadBase, _style.key.minor};
        for (int w = 0; w < windows; ++w) {
            const Idea idea = form[static_cast<size_t>(w) % form.size()];
            if (idea == Idea::Rest) {
                continue;
            }
            const int bar = s.firstBar + 2 * w;
            // A cadence closes every fourth window and the last of the section, so a 16-bar Chorus
            // comes home at its middle and its end.
            const bool cadence = w == windows - 1 || (w % 4) == 3;
            const std::vector<MotifNote> notes = FitMotif(MotifFor(idea, bar), bar, cadence);
            for (const MotifNote& mn : notes) {
                const int noteBar = bar + mn.step / kStepsPerBar;
                // In the closing bar just the downbeat is kept, so the lead does not run on over
                // the final chord.
                if (IsLastBarOfSong(noteBar) && mn.step % kStepsPerBar != 0) {
                    continue;
                }
                NoteEvent n;
                n.time = StepTime(bar, mn.step);
                n.duration = std::max(0.07, mn.length * _stepSeconds * _style.melody.legato);
                n.midi = leadKey.Note(mn.degree);
                n.velocity = static_cast<float>(
                    std::clamp((IsStrong(mn) ? 0.9 : 0.74) + 0.05 * _rng.Bipolar(), 0.3, 1.0));
                out.push_back(n);
                // The second chorus doubles the hook a third below.
                if (s.kind == SectionKind::Chorus && s.occurrence > 0) {
                    NoteEvent harmony = n;
                    // Two degrees lower in the scale, so the third is major or minor as the key
                    // requires. It is not clamped and may go below the lead range.
                    harmony.midi = leadKey.Note(mn.degree - 2);
                    harmony.velocity *= 0.55f;
                    harmony.pan = 0.25;
                    out.push_back(harmony);
                }
            }
        }
        // Ends the song on the tonic an octave above the lead base, or in a lower octave if degree
        // 7 is over the limit. An Outro without the lead layer has already returned and gets no
        // such note.
        if (s.kind == SectionKind::Outro) {
            NoteEvent n;
            const int bar = _totalBars - 1;
            n.time = StepTime(bar, 0);
            n.duration = _score.barSeconds * 0.9;
            n.midi = leadKey.Note(ClampDegree(7));
            n.velocity = 0.8f;
            out.push_back(n);
        }
    }

    // --- effects -------------------------------------------------------------------------
    void WriteFx(const Section& s) {
        // The riser lasts exactly as long as the Build, so it peaks where the next section starts,
        // and the impact lands on the first beat of the Chorus.
        if (s.kind == SectionKind::Build) {
            _score.fx.push_back({FxEvent::Kind::Riser, s.start, s.end - s.start});
        }
        if (s.kind == SectionKind::Chorus) {
            _score.fx.push_back({FxEvent::Kind::Impact, s.start, 1.5});
        }
    }

    const SongStyle& _style;
    Rng _rng;
    Score _score;
    double _stepSeconds;
    int _totalBars = 0;
    // Indexed by beats from the start of the song, four for each bar.
    std::vector<Chord> _chordAtBeat;
    std::vector<int> _chordVoicing;
    std::vector<int> _padVoicing;
    // Empty until MotifFor first needs the idea, then unchanged for the rest of the song.
    std::optional<Motif> _verseA;
    std::optional<Motif> _verseB;
    std::optional<Motif> _hook;
    std::optional<Motif> _answer;
    std::optional<Motif> _breakdown;
};

}  // namespace

// Uses a fresh writer for each call, so no motif or voicing passes from one song to the next and
// the same style gives the same score.
Score Compose(const SongStyle& style) {
    return SongWriter(style).Write();
}

}  // namespace orbitune::songgen
