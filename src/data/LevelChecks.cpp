/*
 * Judges a level by replaying its timing and geometry, and collects the findings as a list of
 * errors and warnings without changing the level. Check runs the separate passes in a fixed order,
 * because the pool and turn passes compute with times that the earlier passes must have accepted.
 * CheckStoredList is independent of it: it builds the disk list again from the number lists and
 * compares the two. The passes append to one shared vector, so messages come out in pass order
 * and, within a pass, in disk order.
 */
#include "data/LevelChecks.h"

#include "platform/Log.h"

#include <fmt/format.h>

#include <algorithm>
#include <cmath>

namespace orbitune {

namespace {

// A disk stays out of the pool after its arrival while it flies back, at 5.5 times the
// speed it came (the note's return flight).
constexpr double ReturnFlightShare = 1.0 / 5.5;
// Goes with LevelLimits::ringSlots: 72 slots of 5 degrees make the 360 that ObstaclesCoverRing
// shares out, so the two must change together.
constexpr int SlotDegrees = 5;

// Made in place: GCC 12 at -O3 sees a moved temporary's short string out of its bounds.
void Add(std::vector<LevelProblem>& out, LevelProblemKind kind, std::string message) {
    LevelProblem& problem = out.emplace_back();
    problem.kind = kind;
    problem.message.swap(message);
}

void Error(std::vector<LevelProblem>& out, std::string message) {
    Add(out, LevelProblemKind::Error, std::move(message));
}

void Warning(std::vector<LevelProblem>& out, std::string message) {
    Add(out, LevelProblemKind::Warning, std::move(message));
}

bool IsColourChanger(const NewDiskData& disk) {
    return disk.areaAngle >= 360;
}

// A disk the player steers to: it has a score area and is not a colour changer.
bool IsPlayable(const NewDiskData& disk) {
    return disk.areaAngle > 0 && !IsColourChanger(disk);
}

// Only a negative level value overrides, and its magnitude is what counts: -45 gives every disk
// 45, while 0 or more leaves each disk its own value.
int Effective(int32_t own, int32_t levelOverride) {
    return levelOverride < 0 ? -levelOverride : own;
}

// The ring laid out as the disk lays it (score slots, then a gap, then each obstacle area
// followed by a gap): true when every slot is an obstacle's.
bool ObstaclesCoverRing(const NewDiskData& disk, const NewLevelData& level, int slots) {
    const int space = Effective(disk.supplySpace, level.sameSupplySpace);
    int areas = Effective(disk.supplyNumber, level.sameSupplyNumber);
    // Degrees still to lay of the current area, whether that is the score area or, later, an
    // obstacle.
    int score = disk.areaAngle;
    int gap = space;
    int left = 360;
    bool inObstacle = false;
    for (int slot = 0; slot < slots;) {
        if (score >= 1) {
            score -= SlotDegrees;
            left -= SlotDegrees;
            if (!inObstacle) {
                return false;
            }
            ++slot;
        } else if (gap >= 1) {
            // One open gap is enough for the ball, so the walk can stop here.
            return false;
        } else if (areas >= 1) {
            gap = space;
            // Shares what is left of the ring, less one gap per remaining area, equally among
            // those areas. With no gaps and two areas, the first gets 360 / 2 = 180 degrees, or 36
            // slots, and the second the remaining 180 / 1. This branch fills no slot, but the
            // falling area count still ends the loop.
            score = (left - space * areas) / areas;
            --areas;
            inObstacle = true;
        } else {
            return false;
        }
    }
    return true;
}

void CheckNoteTime(const NewLevelData& level, std::vector<LevelProblem>& out) {
    if (!std::isfinite(level.NoteTime) || level.NoteTime <= 0.0f) {
        Error(out,
              fmt::format(
                  "NoteTime is {}; the flight time of a disk must be a number of seconds above 0",
                  level.NoteTime));
    }
}

// True when the times can be reasoned about further: finite, not negative, in order.
bool CheckTimes(const NewLevelData& level, std::vector<LevelProblem>& out) {
    bool usable = true;
    const std::vector<NewDiskData>& disks = level.allDiskData;
    for (size_t i = 0; i < disks.size(); ++i) {
        const float t = disks[i].timeStamp;
        if (!std::isfinite(t)) {
            Error(out, fmt::format("disk {}: its time {} is not a number of seconds", i, t));
            usable = false;
        } else if (t < 0.0f) {
            Error(out, fmt::format("disk {}: its time {:.3f} s is before the song starts", i, t));
            // Only a finite predecessor is compared, so one bad time is not reported again through
            // its neighbour. Equal times pass.
            usable = false;
        } else if (i > 0 && std::isfinite(disks[i - 1].timeStamp) && t < disks[i - 1].timeStamp) {
            Error(
                out,
                fmt::format(
                    "disk {}: its time {:.3f} s comes before disk {}'s {:.3f} s; times must not go "
                    "down",
                    i, t, i - 1, disks[i - 1].timeStamp));
            usable = false;
        }
    }
    return usable;
}

void CheckPlayable(const NewLevelData& level, std::vector<LevelProblem>& out) {
    // Tested apart because none_of is also true for an empty list, which would give the message
    // about colour changers with a count of 0.
    if (level.allDiskData.empty()) {
        Error(out, "no playable disk: the level has no disks");
    } else if (std::none_of(level.allDiskData.begin(), level.allDiskData.end(), IsPlayable)) {
        Error(out,
              fmt::format(
                  "no playable disk: each of the {} disks is a colour changer or has no score area",
                  level.allDiskData.size()));
    }
}

// A disk holds a pool entry from its release, one flight time before it arrives, until
// its return flight ends.
void CheckPool(const NewLevelData& level, const LevelLimits& limits,
               std::vector<LevelProblem>& out) {
    const std::vector<NewDiskData>& disks = level.allDiskData;
    // A NoteTime of 2 s holds an entry for 2 + 2 / 5.5, about 2.36 s. Disks arriving at 0, 1, 2
    // and 3 s then overlap three at a time, as the first is back before the fourth needs an entry.
    const double held = level.NoteTime * (1.0 + ReturnFlightShare);
    size_t first = 0;
    size_t most = 0;
    size_t mostFirst = 0;
    for (size_t last = 0; last < disks.size(); ++last) {
        // The window slides forward only, which needs times in order. It also needs held above 0:
        // the difference is 0 once first reaches last, and that must end the loop.
        while (disks[last].timeStamp - disks[first].timeStamp >= held) {
            ++first;
        }
        // Strictly more, so the message names the earliest of equally crowded stretches.
        if (last - first + 1 > most) {
            most = last - first + 1;
            mostFirst = first;
        }
    }
    if (most > limits.poolSize) {
        Error(
            out,
            fmt::format(
                "{} disks are in flight at once from {:.3f} s (disks {} to {}); the pool holds {}",
                most, disks[mostFirst].timeStamp - level.NoteTime, mostFirst, mostFirst + most - 1,
                limits.poolSize));
    }
}

// The shorter way round between two angles, 0 to 180: a difference of -240 gives 120.
double Wrapped(double degrees) {
    const double d = std::fmod(std::fabs(degrees), 360.0);
    return d > 180.0 ? 360.0 - d : d;
}

// The ball meets the score area when it is anywhere inside it: the turn between two disks
// is from the nearest edge of one area to the nearest of the next.
void CheckTurns(const NewLevelData& level, const LevelLimits& limits,
                std::vector<LevelProblem>& out) {
    const std::vector<NewDiskData>& disks = level.allDiskData;
    const NewDiskData* previous = nullptr;
    size_t previousIndex = 0;
    for (size_t i = 0; i < disks.size(); ++i) {
        const NewDiskData& disk = disks[i];
        // Skipped disks do not become the previous one, so a turn is measured across a colour
        // changer, with the whole time between the two playable disks.
        if (!IsPlayable(disk)) {
            continue;
        }
        if (previous) {
            const double centres = Wrapped((disk.rotation + disk.areaAngle / 2.0) -
                                           (previous->rotation + previous->areaAngle / 2.0));
            // Half of each area comes off the distance between centres. Rotation 350 with area 60
            // and rotation 100 with area 80 have centres 120 degrees apart, which leaves 120 - 70
            // = 50 degrees, or about 0.07 s at 720 degrees per second. Overlapping areas give 0
            // and no warning, however close the arrivals.
            const double turn =
                std::max(0.0, centres - (disk.areaAngle + previous->areaAngle) / 2.0);
            const double needed = turn / limits.turnDegreesPerSecond;
            const double apart = static_cast<double>(disk.timeStamp) - previous->timeStamp;
            if (turn > 0.0 && apart < needed) {
                Warning(out, fmt::format("disks {} and {} arrive {:.3f} s apart; the ball needs "
                                         "{:.3f} s to turn the "
                                         "{:.0f} degrees between their score areas",
                                         previousIndex, i, apart, needed, turn));
            }
        }
        previous = &disk;
        previousIndex = i;
    }
}

void CheckRings(const NewLevelData& level, const LevelLimits& limits,
                std::vector<LevelProblem>& out) {
    for (size_t i = 0; i < level.allDiskData.size(); ++i) {
        if (ObstaclesCoverRing(level.allDiskData[i], level, limits.ringSlots)) {
            Warning(
                out,
                fmt::format(
                    "disk {}: its obstacles cover the whole ring; the ball cannot get through", i));
        }
    }
}

}  // namespace

std::string LevelProblem::Text() const {
    return (isError() ? "error: " : "warning: ") + message;
}

namespace LevelChecks {

std::vector<LevelProblem> Check(const NewLevelData& level, const LevelLimits& limits) {
    std::vector<LevelProblem> out;
    CheckNoteTime(level, out);
    const bool timesUsable = CheckTimes(level, out);
    CheckPlayable(level, out);
    // Up to here the list can hold only errors, so empty also means that NoteTime is finite and
    // above 0, which the window in CheckPool relies on. The turn check needs only the times.
    if (timesUsable && out.empty()) {
        CheckPool(level, limits, out);
    }
    if (timesUsable) {
        CheckTurns(level, limits, out);
    }
    CheckRings(level, limits, out);
    return out;
}

// Works on a copy, so the level passed in keeps its disks and text. An empty result means either
// that the lists agree or that SetData refused them.
std::vector<LevelProblem> CheckStoredList(const NewLevelData& level) {
    NewLevelData rebuilt = level;
    rebuilt.allTextFileData.clear();
    std::vector<LevelProblem> out;
    if (!rebuilt.SetData()) {
        return out;  // the list errors say why
    }
    // The comparison below indexes both lists by the same position, so a difference in length has
    // to end here.
    if (rebuilt.allDiskData.size() != level.allDiskData.size()) {
        Error(out, fmt::format("allDiskData has {} disks but the lists give {}",
                               level.allDiskData.size(), rebuilt.allDiskData.size()));
        return out;
    }
    for (size_t i = 0; i < level.allDiskData.size(); ++i) {
        if (!(rebuilt.allDiskData[i] == level.allDiskData[i])) {
            Error(out,
                  fmt::format("allDiskData[{}] differs from what the lists give at position {}", i,
                              i));
        }
    }
    return out;
}

// Warnings alone, or no problems, give false.
bool HasErrors(const std::vector<LevelProblem>& problems) {
    return std::any_of(problems.begin(), problems.end(),
                       [](const LevelProblem& p) { return p.isError(); });
}

void Log(const std::string& where, const std::vector<LevelProblem>& problems) {
    for (const LevelProblem& problem : problems) {
        if (problem.isError()) {
            // Qualified because this function's own name hides the logging one inside LevelChecks.
            orbitune::Log::Error(where + ": " + problem.Text());
        } else {
            orbitune::Log::Warning(where + ": " + problem.Text());
        }
    }
}

}  // namespace LevelChecks

}  // namespace orbitune
