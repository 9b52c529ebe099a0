/*
 * Builds five songs as plain data: a builder function fills a SongStyle and returns it with a
 * cover theme, and BundledSongs collects the results in order. The section list sets the form,
 * while progressions and layers are stored by section kind, so a Chorus that comes twice is
 * described once. Compose reads the tempo, key, swing, seed, chords, layers, step patterns and
 * note ranges, but not the patches, drum kit or mix, so those can be tuned without moving a note.
 * In a step pattern one character is a sixteenth and sixteen characters make a bar.
 */
#include "BundledSongs.h"

namespace orbitune::songgen {

namespace {

using K = SectionKind;

// Stores the chord loop for one kind of section, replacing what that kind had. The composer
// restarts the loop at the start of each such section and repeats it until the section is full, so
// a loop needs at least one chord and positive beat counts. The Chorus entry is needed in any
// song, because the size of the closing chord is taken from it.
void SetProgression(SongStyle& s, SectionKind kind, Progression p) {
    s.progressions[static_cast<size_t>(kind)] = std::move(p);
}

// The flags sit side by side in the order bass, chords, pad, arp, lead, and the compiler will not
// notice two of them swapped. A false flag makes the matching Write method of the composer return
// at once for that kind of section. Build is special: its drum level picks no pattern, because a
// kick and a roll take its place.
void SetLayers(SongStyle& s, SectionKind kind, DrumLevel drums, bool bass, bool chords, bool pad,
               bool arp, bool lead) {
    s.layers[static_cast<size_t>(kind)] = Layers{drums, bass, chords, pad, arp, lead};
}

// The amplitude decay is tied to the filter decay and is 20 percent longer, so the filter has
// settled before the sound is gone. A decay of 0.12 gives 0.12 for the filter and 0.144 for the
// amplitude.
Patch Pluck(Wave wave, double cutoff, double envOctaves, double decay) {
    Patch p;
    p.wave1 = wave;
    p.cutoff = cutoff;
    p.filterEnvOctaves = envOctaves;
    p.filterEnv = {0.001, decay, 0.0, 0.1};
    p.amp = {0.002, decay * 1.2, 0.0, 0.08};
    return p;
}

// Cutoff, attack and detune are the values a song chooses; the rest is shared by the four songs
// that call this, so a change here is heard in all of them. PixelComet sets up its pad by hand
// instead.
Patch SoftPad(double cutoff, double attack, double cents) {
    Patch p;
    p.wave1 = Wave::Saw;
    p.wave2 = Wave::Triangle;
    p.mix2 = 0.3;
    p.unison = 3;
    p.unisonCents = cents;
    p.spread = 0.85;
    p.cutoff = cutoff;
    p.q = 0.7;
    p.amp = {attack, 1.0, 0.9, 1.0};
    return p;
}

// Synth-pop: bright, pumping, a sung-sounding lead over the most loved chords in pop.
SongDefinition GlassHorizon() {
    SongStyle s;
    s.slug = "glass-horizon";
    s.title = "Glass Horizon";
    s.genre = "synth-pop";
    s.bpm = 110.0;
    s.key = {53, false};  // F major
    // Compose draws its random choices from one generator started with this value, so the same
    // style gives the same notes. The draws come in sequence, one of them for each drum hit, so
    // adding a hit to an early drum lane shifts the later draws and can change the melody with the
    // seed untouched.
    s.seed = 0x61a55;
    // 48 bars. At 110 BPM a bar lasts 240 / 110 = 2.18 s, so the music ends at 104.7 s and the
    // score runs 3 s longer. The lead is written in two-bar windows, so bar counts should stay
    // even: the odd bar of a section would get no melody.
    s.sections = {{K::Intro, 4}, {K::Verse, 8}, {K::Build, 4},  {K::Chorus, 8},
                  {K::Break, 8}, {K::Build, 4}, {K::Chorus, 8}, {K::Outro, 4}};
    // Entries read as degree, beats, size, with degree 0 as the tonic. Four chords of 4 beats make
    // 16 beats, or four bars, so the eight-bar Verse plays the loop twice and the four-bar Intro
    // once.
    const Progression verse = {{5, 4, 4}, {3, 4, 4}, {0, 4, 3}, {4, 4, 3}};
    SetProgression(s, K::Intro, verse);
    SetProgression(s, K::Verse, verse);
    // 8 beats against the 16 of a four-bar Build, so the pair is played twice. The section ends on
    // degree 4, which pulls toward the degree 0 that opens the Chorus.
    SetProgression(s, K::Build, {{3, 4, 4}, {4, 4, 3}});
    SetProgression(s, K::Chorus, {{0, 4, 3}, {4, 4, 3}, {5, 4, 4}, {3, 4, 4}});
    // Starts on degree 3, the one the Chorus loop ends on. The composer still records a chord
    // change there, because a new section begins.
    SetProgression(s, K::Break, {{3, 4, 4}, {4, 4, 3}, {2, 4, 4}, {5, 4, 4}});
    SetProgression(s, K::Outro, {{0, 4, 3}, {4, 4, 3}, {5, 4, 4}, {3, 4, 4}});
    SetLayers(s, K::Intro, DrumLevel::Light, false, false, true, true, false);
    SetLayers(s, K::Verse, DrumLevel::Main, true, true, false, false, true);
    SetLayers(s, K::Build, DrumLevel::Main, true, true, true, false, false);
    SetLayers(s, K::Chorus, DrumLevel::Full, true, true, true, true, true);
    // With DrumLevel::None the composer finds no pattern and skips the bars, so the whole Break
    // goes without drum hits.
    SetLayers(s, K::Break, DrumLevel::None, false, true, true, true, true);
    SetLayers(s, K::Outro, DrumLevel::Light, true, true, true, false, true);

    // In the first half of an Intro the composer leaves out kick, snare, clap and rim. Of these
    // three lanes just the closed hat is heard for two bars, then the kick and clap join in.
    s.lightDrums.kick = "X.......X.......";
    s.lightDrums.clap = "....x.......x...";
    s.lightDrums.hatClosed = "x.x.x.x.x.x.x.x.";
    s.mainDrums.kick = "X.....x.X.......";
    s.mainDrums.snare = "....X.......X...";
    s.mainDrums.hatClosed = "x.X.x.X.x.X.x.X.";
    // Copied once the main lanes are complete, so the full pattern inherits the snare and closed
    // hat and the lines below replace or add single lanes. An edit to a main lane carries into the
    // Chorus unless that lane is replaced here.
    s.fullDrums = s.mainDrums;
    s.fullDrums.kick = "X.....x.X.....x.";
    s.fullDrums.clap = "....x.......x...";
    s.fullDrums.hatOpen = "..............x.";
    s.kit.kickStartHz = 150.0;
    s.kit.kickEndHz = 50.0;
    s.kit.kickDecay = 0.3;
    s.kit.kickClick = 0.3;
    s.kit.kickDrive = 1.8;
    s.kit.snareToneHz = 190.0;
    s.kit.snareNoiseDecay = 0.18;
    s.kit.snareNoiseCutoff = 4000.0;

    // R is the chord root, O the root an octave up, and A the scale step below the root of the
    // next bar. A dot ends a note, so these notes are one step long: 0.136 s times the gate of 0.8
    // is 0.109 s. Roots are folded into the twelve semitones from 29 up, which puts the tonic F of
    // this key at 29.
    s.bass = {"R.R.R.R.R.R.R.R.", "R.R.O.R.R.R.O.RA", 29, 0.8};
    // A dash holds the note before it. Each half bar is split into 3 + 3 + 2 steps, and the
    // capital X on steps 0 and 8 is struck harder, 0.85 against 0.62 for x.
    s.chords = {"X--x--x-X--x--x-", "X--x--x-X--x--x-", 60, 0.0, 0.85};
    s.arp = {1, 72, 2, true, 0.5};
    // The lead may move between degrees -2 and 10. The composer brings stray notes back by whole
    // octaves of 7 degrees, so the range must span at least 7 degrees or a note could end up
    // outside it.
    s.melody = {1, -2, 10, 2, 5, 0.45, 0.75, 2, 0.9};

    s.lead.patch.wave1 = Wave::Saw;
    s.lead.patch.wave2 = Wave::Square;
    s.lead.patch.mix2 = 0.45;
    s.lead.patch.detune2Cents = 7.0;
    s.lead.patch.unison = 2;
    s.lead.patch.unisonCents = 6.0;
    s.lead.patch.spread = 0.2;
    s.lead.patch.cutoff = 2000.0;
    s.lead.patch.keyTrack = 0.5;
    s.lead.patch.filterEnvOctaves = 0.8;
    s.lead.patch.filterEnv = {0.005, 0.3, 0.4, 0.2};
    s.lead.patch.amp = {0.01, 0.2, 0.8, 0.18};
    s.lead.patch.vibratoCents = 12.0;
    s.lead.patch.vibratoRate = 5.2;
    // The right-hand side first copies the finished patch into a new value, and then that value
    // replaces s.lead. The patch settings above are therefore kept while the other fields are set
    // here.
    s.lead = {s.lead.patch, -16.5, 0.0, 0.25, 0.22, false};

    Patch bass;
    bass.wave1 = Wave::Saw;
    bass.wave2 = Wave::Square;
    bass.mix2 = 0.35;
    bass.subLevel = 0.5;
    bass.cutoff = 280.0;
    bass.q = 1.1;
    bass.keyTrack = 0.3;
    bass.filterEnvOctaves = 2.2;
    bass.filterEnv = {0.002, 0.18, 0.0, 0.1};
    bass.amp = {0.003, 0.2, 0.85, 0.05};
    bass.drive = 0.8;
    bass.randomPhase = false;
    s.bassSound = {bass, -15.0, 0.0, 0.0, 0.0, true};

    Patch chords;
    chords.wave1 = Wave::Saw;
    chords.wave2 = Wave::Square;
    chords.mix2 = 0.3;
    chords.unison = 2;
    chords.unisonCents = 8.0;
    chords.spread = 0.5;
    chords.cutoff = 1200.0;
    chords.filterEnvOctaves = 1.5;
    chords.filterEnv = {0.002, 0.25, 0.2, 0.2};
    chords.amp = {0.004, 0.35, 0.5, 0.12};
    s.chordSound = {chords, -19.5, 0.0, 0.2, 0.1, true};
    s.pad = {SoftPad(1100.0, 0.35, 14.0), -22.0, 0.0, 0.4, 0.0, true};
    Patch arp = Pluck(Wave::Pulse25, 2600.0, 1.0, 0.12);
    s.arpSound = {arp, -22.5, 0.2, 0.25, 0.3, true};

    s.mix.reverb = {0.82, 0.45, 1.0, 0.012};
    s.mix.reverbReturn = 0.9;
    // Three quarters of a beat is three sixteenth steps, 0.409 s at this tempo.
    s.mix.delayBeats = 0.75;
    s.mix.delayFeedback = 0.35;
    s.mix.delayReturn = 0.5;
    s.mix.sidechainDepth = 0.35;
    s.mix.drumReverb = 0.06;
    s.mix.snareReverb = 0.35;
    s.mix.drumLevelDb = -13.0;
    s.mix.targetRmsDb = -14.5;

    s.noteTime = 2.0f;
    // Cost goes up by 200 from song to song in the order of BundledSongs, and both ends of the
    // difficulty range go up with it, from 0.05 and 0.65 here to 0.35 and 1.0 in the last song.
    // Keep them in step when a song is added or moved.
    s.cost = 0;
    s.difficultyStart = 0.05;
    s.difficultyEnd = 0.65;
    return {s, ArtTheme::Sunset};
}

// Chill lo-fi: swung boom-bap, a dusty electric piano in sevenths and ninths, a soft flute.
SongDefinition SlowTideTapes() {
    SongStyle s;
    s.slug = "slow-tide-tapes";
    s.title = "Slow Tide Tapes";
    s.genre = "chill lo-fi";
    s.bpm = 92.0;
    s.key = {50, false};  // D major
    // Odd sixteenths are played late by this share of a step. At 92 BPM a step is 0.163 s, so
    // steps 1, 3, 5 and so on come 0.036 s late, while the even steps stay on the grid.
    s.swing = 0.22;
    s.seed = 0x71de;
    // 40 bars of 2.61 s, or 104.3 s of music. The second Verse has four bars, room for two melody
    // windows, so it plays the A idea twice and closes with a cadence.
    s.sections = {{K::Intro, 4}, {K::Verse, 8},  {K::Chorus, 8}, {K::Break, 4},
                  {K::Verse, 4}, {K::Chorus, 8}, {K::Outro, 4}};
    const Progression verse = {{1, 4, 4}, {4, 4, 4}, {0, 4, 5}, {5, 4, 4}};
    SetProgression(s, K::Intro, {{0, 4, 5}, {5, 4, 4}, {1, 4, 4}, {4, 4, 4}});
    SetProgression(s, K::Verse, verse);
    SetProgression(s, K::Build, verse);
    SetProgression(s, K::Chorus, {{3, 4, 4}, {4, 4, 4}, {2, 4, 4}, {5, 4, 4}});
    SetProgression(s, K::Break, {{5, 4, 4}, {3, 4, 4}, {1, 4, 4}, {4, 4, 4}});
    // The composer overwrites the last bar of the song with the tonic, so the closing degree 5 is
    // not heard here and the four bars go 1, 4, 0, 0.
    SetProgression(s, K::Outro, verse);
    SetLayers(s, K::Intro, DrumLevel::Light, false, true, false, false, false);
    SetLayers(s, K::Verse, DrumLevel::Main, true, true, false, false, true);
    SetLayers(s, K::Build, DrumLevel::Main, true, true, false, false, false);
    SetLayers(s, K::Chorus, DrumLevel::Full, true, true, true, false, true);
    SetLayers(s, K::Break, DrumLevel::Light, true, true, true, false, true);
    SetLayers(s, K::Outro, DrumLevel::Light, true, true, true, false, true);

    s.lightDrums.kick = "X.........X.....";
    s.lightDrums.rim = "....x.......x...";
    s.lightDrums.hatClosed = "x.x.x.x.x.x.x.x.";
    s.mainDrums.kick = "X......x..X.....";
    s.mainDrums.snare = "....X.......X...";
    // The o hits are ghost notes, 0.42 against 0.72 for x. They fall on the odd steps 7 and 15, so
    // the swing pushes them closer to the beat that follows.
    s.mainDrums.hatClosed = "x.x.x.xox.x.x.xo";
    s.fullDrums = s.mainDrums;
    s.fullDrums.kick = "X......x..X..x..";
    s.fullDrums.snare = "....X.......X..o";
    s.fullDrums.shaker = "..o...o...o...o.";
    s.kit.kickStartHz = 120.0;
    s.kit.kickEndHz = 45.0;
    s.kit.kickPitchDecay = 0.04;
    s.kit.kickDecay = 0.3;
    s.kit.kickClick = 0.1;
    s.kit.kickDrive = 1.2;
    s.kit.snareToneHz = 180.0;
    s.kit.snareNoiseDecay = 0.2;
    s.kit.snareNoiseCutoff = 3000.0;
    s.kit.snareTone = 0.5;
    s.kit.hatDecay = 0.03;
    s.kit.hatCutoff = 7000.0;

    // In the second pattern T is the third and F the fifth above the root. The opening R holds for
    // 6 steps and, being longer than two, lasts 0.96 of that, 0.94 s; the T holds for 2 and uses
    // the gate of 0.85, which gives 0.28 s.
    s.bass = {"R------R--F-----", "R-----R-T-F---A-", 38, 0.85};
    // The 0.018 spreads each chord like a strum: every note starts 18 ms after the one below it in
    // the voicing list, so the fourth comes 54 ms late. The notes are shortened by the same amount
    // and stop together.
    s.chords = {"X------x---x----", "X-----x-X-----x-", 57, 0.018, 0.95};
    s.arp = {2, 69, 2, true, 0.5};
    s.melody = {1, -3, 9, 2, 4, 0.35, 0.6, 2, 0.92};

    Patch lead;
    lead.wave1 = Wave::Triangle;
    lead.wave2 = Wave::Sine;
    lead.mix2 = 0.5;
    lead.noiseLevel = 0.02;
    lead.cutoff = 3500.0;
    lead.amp = {0.04, 0.3, 0.8, 0.25};
    lead.vibratoCents = 14.0;
    lead.vibratoRate = 4.8;
    lead.vibratoDelay = 0.3;
    s.lead = {lead, -17.0, 0.1, 0.35, 0.25, false};

    Patch bass;
    bass.wave1 = Wave::Triangle;
    bass.wave2 = Wave::Sine;
    bass.mix2 = 0.4;
    bass.cutoff = 600.0;
    bass.amp = {0.01, 0.3, 0.8, 0.12};
    bass.drive = 0.6;
    bass.randomPhase = false;
    s.bassSound = {bass, -16.0, 0.0, 0.0, 0.0, false};

    Patch keys;
    keys.kind = VoiceKind::FmKeys;
    keys.fmRatio = 1.0;
    keys.fmIndex = 1.6;
    keys.fmDecay = 0.8;
    keys.tineLevel = 0.2;
    keys.amp = {0.003, 4.0, 0.12, 0.35};
    keys.cutoff = 5000.0;
    keys.tremoloDepth = 0.15;
    keys.tremoloRate = 4.0;
    keys.vibratoCents = 4.0;
    keys.vibratoRate = 0.6;  // tape wobble
    s.chordSound = {keys, -17.5, 0.0, 0.25, 0.0, false};
    Patch pad = SoftPad(900.0, 0.6, 10.0);
    // Two voices instead of the three set by SoftPad. This has to come before the patch is placed
    // in s.pad.
    pad.unison = 2;
    s.pad = {pad, -24.0, 0.0, 0.5, 0.0, false};
    s.arpSound = {Pluck(Wave::Triangle, 2000.0, 1.0, 0.2), -24.0, 0.0, 0.3, 0.2, false};

    s.mix.reverb = {0.75, 0.6, 1.0, 0.015};
    s.mix.reverbReturn = 0.8;
    s.mix.delayBeats = 0.5;
    s.mix.delayFeedback = 0.3;
    s.mix.delayReturn = 0.4;
    s.mix.drumLowpassHz = 9000.0;
    s.mix.drumReverb = 0.05;
    s.mix.snareReverb = 0.12;
    s.mix.vinyl = true;
    s.mix.drumLevelDb = -15.0;
    s.mix.targetRmsDb = -16.0;

    s.noteTime = 2.4f;
    s.cost = 200;
    s.difficultyStart = 0.1;
    s.difficultyEnd = 0.7;
    return {s, ArtTheme::NightSea};
}

// House: four on the floor, off-beat bass and stabs, a pumping pad and a plucked hook.
SongDefinition RingRunner() {
    SongStyle s;
    s.slug = "ring-runner";
    s.title = "Ring Runner";
    s.genre = "house";
    s.bpm = 124.0;
    s.key = {57, true};  // A minor
    s.seed = 0x8177;
    // 56 bars of 1.94 s, or 108.4 s of music. The first Chorus starts after 20 bars, at 38.7 s.
    s.sections = {{K::Intro, 8}, {K::Verse, 8}, {K::Build, 4},  {K::Chorus, 8},
                  {K::Break, 8}, {K::Build, 4}, {K::Chorus, 8}, {K::Outro, 8}};
    // Each chord lasts 8 beats, exactly one melody window, so a whole lead phrase in the Verse
    // sits over a single chord.
    const Progression verse = {{0, 8, 4}, {3, 8, 4}};
    SetProgression(s, K::Intro, verse);
    SetProgression(s, K::Verse, verse);
    SetProgression(s, K::Build, {{5, 4, 4}, {6, 4, 3}});
    SetProgression(s, K::Chorus, {{0, 4, 4}, {5, 4, 4}, {2, 4, 3}, {6, 4, 3}});
    SetProgression(s, K::Break, {{5, 4, 4}, {6, 4, 3}, {0, 8, 4}});
    SetProgression(s, K::Outro, verse);
    SetLayers(s, K::Intro, DrumLevel::Light, false, false, true, false, false);
    SetLayers(s, K::Verse, DrumLevel::Main, true, true, false, false, true);
    SetLayers(s, K::Build, DrumLevel::Main, false, true, true, false, false);
    SetLayers(s, K::Chorus, DrumLevel::Full, true, true, true, true, true);
    SetLayers(s, K::Break, DrumLevel::None, false, true, true, false, true);
    SetLayers(s, K::Outro, DrumLevel::Main, true, true, false, false, false);

    s.lightDrums.kick = "X...X...X...X...";
    s.lightDrums.hatOpen = "..x...x...x...x.";
    s.mainDrums.kick = "X...X...X...X...";
    // No snare lane is set in the main pattern. The composer looks for snare hits there to pick
    // the sound of its rolls and fills, so in this song they are played on the clap. The snare
    // added to the full pattern below does not alter that choice.
    s.mainDrums.clap = "....X.......X...";
    s.mainDrums.hatOpen = "..x...x...x...x.";
    // Steps 2, 6, 10 and 14 are left empty, just where the open hat plays, so the two hats do not
    // strike together.
    s.mainDrums.hatClosed = "xo.oxo.oxo.oxo.o";
    s.fullDrums = s.mainDrums;
    s.fullDrums.snare = "....x.......x...";
    s.fullDrums.shaker = ".o.o.o.o.o.o.o.o";
    s.kit.kickStartHz = 170.0;
    s.kit.kickEndHz = 48.0;
    s.kit.kickPitchDecay = 0.028;
    s.kit.kickDecay = 0.33;
    s.kit.kickClick = 0.35;
    s.kit.kickDrive = 2.0;
    s.kit.clapDecay = 0.16;
    s.kit.snareToneHz = 200.0;
    s.kit.hatDecay = 0.03;
    s.kit.openHatDecay = 0.2;

    // The bass rests while the kick lands on steps 0, 4, 8 and 12, and enters two steps after
    // each. The O on step 13 of the second pattern adds a short octave leap before the last root
    // of the bar.
    s.bass = {"..R-..R-..R-..R-", "..R-..R-..R-.OR-", 33, 0.85};
    s.chords = {"..X-..X-..X-..X-", "X-.X-.X-..X-.X-.", 60, 0.0, 0.9};
    s.arp = {1, 69, 2, false, 0.45};
    s.melody = {1, -3, 8, 1, 3, 0.4, 0.7, 2, 0.8};

    Patch lead;
    lead.wave1 = Wave::Saw;
    lead.unison = 3;
    lead.unisonCents = 10.0;
    lead.spread = 0.5;
    lead.cutoff = 2200.0;
    lead.filterEnvOctaves = 1.8;
    lead.filterEnv = {0.001, 0.25, 0.25, 0.2};
    lead.amp = {0.003, 0.35, 0.55, 0.2};
    s.lead = {lead, -17.5, 0.0, 0.3, 0.3, true};

    Patch bass;
    bass.wave1 = Wave::Saw;
    bass.subLevel = 0.6;
    bass.cutoff = 350.0;
    bass.q = 1.4;
    bass.filterEnvOctaves = 2.5;
    bass.filterEnv = {0.001, 0.12, 0.0, 0.08};
    bass.amp = {0.002, 0.15, 0.7, 0.04};
    bass.drive = 1.0;
    bass.randomPhase = false;
    s.bassSound = {bass, -15.0, 0.0, 0.0, 0.0, true};

    Patch stab;
    stab.wave1 = Wave::Saw;
    stab.wave2 = Wave::Square;
    stab.mix2 = 0.5;
    stab.unison = 2;
    stab.unisonCents = 6.0;
    stab.spread = 0.4;
    stab.cutoff = 2500.0;
    stab.filterEnvOctaves = 1.5;
    stab.filterEnv = {0.001, 0.15, 0.1, 0.1};
    stab.amp = {0.002, 0.2, 0.4, 0.08};
    s.chordSound = {stab, -19.5, 0.0, 0.25, 0.15, true};
    s.pad = {SoftPad(900.0, 0.5, 16.0), -21.5, 0.0, 0.45, 0.0, true};
    s.arpSound = {Pluck(Wave::Square, 2500.0, 1.2, 0.1), -23.0, -0.25, 0.2, 0.3, true};

    s.mix.reverb = {0.78, 0.45, 1.0, 0.01};
    s.mix.reverbReturn = 0.8;
    s.mix.delayBeats = 0.75;
    s.mix.delayFeedback = 0.4;
    s.mix.delayReturn = 0.5;
    s.mix.sidechainDepth = 0.55;
    s.mix.drumReverb = 0.05;
    s.mix.snareReverb = 0.2;
    s.mix.drumLevelDb = -12.0;
    s.mix.targetRmsDb = -14.0;

    s.noteTime = 2.0f;
    s.cost = 400;
    s.difficultyStart = 0.15;
    s.difficultyEnd = 0.8;
    return {s, ArtTheme::Rings};
}

// Chiptune: square lead with a late vibrato, racing arpeggios and a triangle bass.
SongDefinition PixelComet() {
    SongStyle s;
    s.slug = "pixel-comet";
    s.title = "Pixel Comet";
    s.genre = "chiptune";
    s.bpm = 140.0;
    s.key = {55, false};  // G major
    s.seed = 0xc0e7;
    // 60 bars of 1.71 s, or 102.9 s of music. The first Verse leads straight into a Chorus and so
    // ends with a drum fill; the second leads into the Build and does not. The second and third
    // Chorus get the lead doubled a third lower.
    s.sections = {{K::Intro, 4},  {K::Verse, 8}, {K::Chorus, 8}, {K::Verse, 8}, {K::Build, 4},
                  {K::Chorus, 8}, {K::Break, 8}, {K::Chorus, 8}, {K::Outro, 4}};
    const Progression verse = {{0, 4, 3}, {5, 4, 3}, {3, 4, 3}, {4, 4, 3}};
    const Progression chorus = {{3, 4, 3}, {4, 4, 3}, {0, 4, 3}, {5, 4, 3}};
    SetProgression(s, K::Intro, verse);
    SetProgression(s, K::Verse, verse);
    SetProgression(s, K::Build, {{3, 4, 3}, {4, 4, 3}});
    SetProgression(s, K::Chorus, chorus);
    SetProgression(s, K::Break, {{1, 4, 3}, {4, 4, 3}, {0, 8, 3}});
    SetProgression(s, K::Outro, chorus);
    SetLayers(s, K::Intro, DrumLevel::Light, true, false, false, true, false);
    SetLayers(s, K::Verse, DrumLevel::Main, true, false, true, true, true);
    SetLayers(s, K::Build, DrumLevel::Main, true, false, false, true, false);
    SetLayers(s, K::Chorus, DrumLevel::Full, true, true, false, true, true);
    SetLayers(s, K::Break, DrumLevel::Light, true, false, true, true, true);
    SetLayers(s, K::Outro, DrumLevel::Light, true, false, false, true, true);

    s.lightDrums.kick = "X.......X.......";
    s.lightDrums.hatClosed = "..x...x...x...x.";
    s.mainDrums.kick = "X.....X.X.......";
    s.mainDrums.snare = "....X.......X...";
    s.mainDrums.hatClosed = "x.x.x.x.x.x.x.x.";
    s.fullDrums = s.mainDrums;
    s.fullDrums.kick = "X.....X.X.....X.";
    s.fullDrums.snare = "....X.......X.x.";
    s.fullDrums.hatClosed = "x.x.x.x.x.x.x.xx";
    s.kit.chip = true;
    s.kit.kickStartHz = 250.0;
    s.kit.kickEndHz = 45.0;
    s.kit.kickPitchDecay = 0.025;
    s.kit.kickDecay = 0.18;
    s.kit.kickClick = 0.0;
    s.kit.kickDrive = 1.0;
    s.kit.snareToneHz = 220.0;
    s.kit.snareNoiseDecay = 0.12;
    s.kit.snareNoiseCutoff = 5000.0;
    s.kit.snareTone = 0.3;
    s.kit.hatDecay = 0.025;
    s.kit.openHatDecay = 0.15;
    s.kit.crashDecay = 0.8;

    // Root and octave alternate on the eighths. In the second pattern the F on step 8 takes the
    // fifth in place of the root, so the second half of the bar sounds different.
    s.bass = {"R.O.R.O.R.O.R.O.", "R.O.R.O.F.O.R.O.", 31, 0.8};
    // Two-step hits on steps 0, 3, 6, 9 and 12 run against the four-step beat. The two closing
    // dots fill the bar to sixteen, so the figure starts afresh on each downbeat.
    s.chords = {"X-.X-.X-.X-.X-..", "X-.X-.X-.X-.X-..", 60, 0.0, 0.8};
    // With the flag false the arpeggio climbs and starts over instead of turning back: six tones
    // are picked as 0 to 5, then 0 again.
    s.arp = {1, 60, 2, false, 0.5};
    s.melody = {1, -2, 9, 2, 5, 0.55, 0.8, 2, 0.85};

    Patch lead;
    lead.wave1 = Wave::Square;
    lead.wave2 = Wave::Pulse25;
    lead.mix2 = 0.3;
    lead.cutoff = 5000.0;
    lead.amp = {0.003, 0.1, 0.85, 0.06};
    lead.vibratoCents = 25.0;
    lead.vibratoRate = 6.0;
    lead.vibratoDelay = 0.18;
    lead.randomPhase = false;
    s.lead = {lead, -15.5, 0.0, 0.15, 0.25, false};

    Patch bass;
    bass.wave1 = Wave::Triangle;
    bass.cutoff = 3000.0;
    bass.amp = {0.002, 0.1, 0.9, 0.03};
    bass.randomPhase = false;
    s.bassSound = {bass, -16.0, 0.0, 0.0, 0.0, false};

    Patch stab;
    stab.wave1 = Wave::Pulse25;
    stab.cutoff = 3500.0;
    stab.amp = {0.002, 0.12, 0.6, 0.04};
    s.chordSound = {stab, -20.0, 0.0, 0.15, 0.0, false};
    Patch pad;
    pad.wave1 = Wave::Pulse25;
    pad.cutoff = 1200.0;
    pad.amp = {0.1, 1.0, 0.8, 0.3};
    s.pad = {pad, -24.0, 0.0, 0.3, 0.0, false};
    Patch arp;
    arp.wave1 = Wave::Pulse12;
    arp.cutoff = 5000.0;
    arp.amp = {0.001, 0.08, 0.5, 0.02};
    arp.randomPhase = false;
    s.arpSound = {arp, -20.5, -0.2, 0.15, 0.15, false};

    s.mix.reverb = {0.6, 0.3, 1.0, 0.008};
    s.mix.reverbReturn = 0.5;
    s.mix.delayBeats = 0.75;
    s.mix.delayFeedback = 0.3;
    s.mix.delayReturn = 0.45;
    s.mix.drumReverb = 0.04;
    s.mix.snareReverb = 0.1;
    s.mix.drumLevelDb = -15.0;
    s.mix.targetRmsDb = -15.0;

    s.noteTime = 1.8f;
    s.cost = 600;
    s.difficultyStart = 0.25;
    s.difficultyEnd = 0.9;
    // Every disk of this level has one obstacle area with 30-degree gaps.
    s.sameSupplySpace = -30;
    s.sameSupplyNumber = -1;
    return {s, ArtTheme::PixelComet};
}

// Liquid drum & bass: fast two-step breaks under slow, wide chords and a half-time melody.
SongDefinition IonDrift() {
    SongStyle s;
    s.slug = "ion-drift";
    s.title = "Ion Drift";
    s.genre = "drum & bass";
    s.bpm = 170.0;
    s.key = {53, true};  // F minor
    s.seed = 0x10d7;
    // 72 bars of 1.41 s, or 101.6 s of music. A Chorus of 16 bars holds eight melody windows, so
    // the chorus form is played twice, with a cadence at the end of each pass.
    s.sections = {{K::Intro, 8}, {K::Verse, 8}, {K::Build, 4},   {K::Chorus, 16},
                  {K::Break, 8}, {K::Build, 4}, {K::Chorus, 16}, {K::Outro, 8}};
    const Progression verse = {{0, 8, 4}, {5, 8, 4}};
    SetProgression(s, K::Intro, verse);
    SetProgression(s, K::Verse, verse);
    SetProgression(s, K::Build, {{5, 8, 4}, {6, 8, 3}});
    SetProgression(s, K::Chorus, {{0, 8, 4}, {5, 8, 4}, {2, 8, 3}, {6, 8, 3}});
    // 8 + 8 + 16 beats fill the eight-bar Break exactly once, and its last four bars rest on the
    // tonic.
    SetProgression(s, K::Break, {{5, 8, 4}, {6, 8, 3}, {0, 16, 4}});
    SetProgression(s, K::Outro, verse);
    SetLayers(s, K::Intro, DrumLevel::Light, false, false, true, false, false);
    SetLayers(s, K::Verse, DrumLevel::Main, true, false, true, false, true);
    SetLayers(s, K::Build, DrumLevel::Main, true, false, true, false, false);
    SetLayers(s, K::Chorus, DrumLevel::Full, true, true, true, false, true);
    SetLayers(s, K::Break, DrumLevel::None, false, false, true, true, true);
    SetLayers(s, K::Outro, DrumLevel::Light, true, false, true, false, false);

    s.lightDrums.kick = "X.........X.....";
    s.lightDrums.snare = "....X.......X...";
    s.lightDrums.hatClosed = "x.x.x.x.x.x.x.x.";
    // These lanes are two bars long. The composer divides the lane length by 16 and takes the bars
    // in turn, counted from the start of the section. A lane must be a whole number of bars, but
    // lanes of one and two bars may be mixed.
    s.mainDrums.kick = "X.........X.....X.........X..X..";
    s.mainDrums.snare = "....X.......X.......X..o....X...";
    s.mainDrums.hatClosed = "x.xox.x.x.xox.x.x.xox.x.x.xox.xo";
    s.fullDrums = s.mainDrums;
    s.fullDrums.snare = "....X..o....X..o....X..o.o..X...";
    s.fullDrums.hatClosed = "xoxoxoxoxoxoxoxoxoxoxoxoxoxoxoxo";
    s.fullDrums.hatOpen = "..............x...........x.....";
    s.kit.kickStartHz = 180.0;
    s.kit.kickEndHz = 52.0;
    s.kit.kickPitchDecay = 0.02;
    s.kit.kickDecay = 0.2;
    s.kit.kickClick = 0.4;
    s.kit.kickDrive = 2.0;
    s.kit.snareToneHz = 200.0;
    s.kit.snareNoiseDecay = 0.17;
    s.kit.snareNoiseCutoff = 5000.0;
    s.kit.snareTone = 0.5;
    s.kit.hatDecay = 0.025;
    s.kit.openHatDecay = 0.18;
    s.kit.crashDecay = 1.6;

    // One held root per bar: 16 steps of 0.088 s times 0.96 gives 1.36 s, because notes longer
    // than two steps do not use the gate of 0.9.
    s.bass = {"R---------------", "R---------R-----", 29, 0.9};
    s.chords = {"X---------------", "X-------x-------", 60, 0.012, 0.95};
    s.arp = {2, 72, 2, true, 0.5};
    // The shortest melody note is 4 steps here, against 2 in the other songs. That rules out the
    // cells with eighths and sixteenths and leaves quarters, halves and rests, so the lead stays
    // calm over the fast drums.
    s.melody = {1, -2, 9, 2, 4, 0.35, 0.65, 4, 0.95};

    Patch lead;
    lead.wave1 = Wave::Saw;
    lead.wave2 = Wave::Triangle;
    lead.mix2 = 0.6;
    lead.unison = 2;
    lead.unisonCents = 8.0;
    lead.spread = 0.3;
    lead.cutoff = 2400.0;
    lead.amp = {0.02, 0.4, 0.7, 0.35};
    lead.vibratoCents = 10.0;
    lead.vibratoRate = 5.0;
    lead.vibratoDelay = 0.35;
    s.lead = {lead, -17.0, 0.0, 0.4, 0.3, false};

    Patch bass;
    bass.wave1 = Wave::Saw;
    bass.unison = 2;
    bass.unisonCents = 16.0;
    bass.subLevel = 0.9;
    bass.cutoff = 380.0;
    bass.q = 0.9;
    bass.filterEnvOctaves = 0.6;
    bass.filterEnv = {0.05, 0.4, 0.4, 0.3};
    bass.amp = {0.01, 0.3, 0.9, 0.12};
    bass.drive = 1.2;
    s.bassSound = {bass, -14.5, 0.0, 0.0, 0.0, true};

    Patch keys;
    keys.kind = VoiceKind::FmKeys;
    keys.fmRatio = 1.0;
    keys.fmIndex = 1.2;
    keys.fmDecay = 0.6;
    keys.tineLevel = 0.25;
    keys.amp = {0.003, 3.0, 0.15, 0.5};
    keys.cutoff = 4000.0;
    keys.tremoloDepth = 0.1;
    s.chordSound = {keys, -20.0, 0.0, 0.4, 0.2, false};
    s.pad = {SoftPad(1400.0, 1.0, 18.0), -20.5, 0.0, 0.55, 0.0, true};
    Patch bell;
    bell.kind = VoiceKind::FmKeys;
    bell.fmRatio = 3.5;
    bell.fmIndex = 1.0;
    bell.fmDecay = 0.2;
    bell.tineLevel = 0.0;
    bell.amp = {0.002, 0.8, 0.0, 0.3};
    bell.cutoff = 7000.0;
    s.arpSound = {bell, -23.0, 0.15, 0.35, 0.35, false};

    s.mix.reverb = {0.88, 0.5, 1.0, 0.02};
    s.mix.reverbReturn = 1.0;
    s.mix.delayBeats = 0.75;
    s.mix.delayFeedback = 0.4;
    s.mix.delayReturn = 0.5;
    s.mix.sidechainDepth = 0.25;
    s.mix.drumReverb = 0.05;
    s.mix.snareReverb = 0.15;
    s.mix.drumLevelDb = -12.5;
    s.mix.targetRmsDb = -14.0;

    s.noteTime = 1.6f;
    s.cost = 800;
    s.difficultyStart = 0.35;
    s.difficultyEnd = 1.0;
    return {s, ArtTheme::RingedPlanet};
}

}  // namespace

// Each call builds the songs again from their constants, so the caller gets values of its own to
// change.
std::vector<SongDefinition> BundledSongs() {
    return {GlassHorizon(), SlowTideTapes(), RingRunner(), PixelComet(), IonDrift()};
}

}  // namespace orbitune::songgen
