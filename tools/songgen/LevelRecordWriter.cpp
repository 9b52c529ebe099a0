/*
 * Packs a finished level design and its song's catalogue fields into a level record, and writes
 * text to disk. Each disk adds one number to each of eight space-separated lists, so the same
 * position in every list describes the same disk. SetData() then builds the disk list from them,
 * which checks the text at once.
 */
#include "LevelRecordWriter.h"

#include "BundledSongs.h"

#include <fstream>

namespace orbitune::songgen {

namespace {

// Every number is followed by a space, the last one included.
void Append(std::string& list, int value) {
    list += std::to_string(value);
    list.push_back(' ');
}

}  // namespace

NewLevelData MakeLevelRecord(const SongStyle& style, const LevelDesign& design, bool packed,
                             std::string& error) {
    NewLevelData level;
    level.isClipLoadedFromLocal = packed;
    level.isDataLoaded = true;
    level.Name = style.title;
    level.Artist_Name = kArtistName;
    level.Image_Link = "pictures/" + style.slug + ".png";
    level.Audio_Link = "songs/" + style.slug + ".mp3";
    level.Clip_Link = "previews/" + style.slug + ".mp3";
    level.audioClipPath = packed ? "content/songs/" + style.slug + ".mp3" : "";
    level.Cost = style.cost;
    level.NoteTime = style.noteTime;
    level.sameSupplySpace = style.sameSupplySpace;
    level.sameSupplyNumber = style.sameSupplyNumber;
    // All eight appends must stay together; skipping one for some disk would shift that list
    // against the others.
    for (const DiskPlan& d : design.disks) {
        Append(level.allDiskTypeData, d.type);
        Append(level.allDiskColorData, d.color);
        Append(level.allSupplyNumberData, d.supplyNumber);
        Append(level.allSupplySpaceData, d.supplySpace);
        Append(level.allRotationData, d.rotation);
        Append(level.allRotationSpeedData, d.rotationIndex);
        Append(level.allAngleAreaData, d.areaAngle);
        Append(level.allTimeStampData, d.timeMs);
    }
    const LevelDataResult built = level.SetData();
    if (!built) {
        error = built.error;
    } else if (level.allDiskData.size() != design.disks.size()) {
        error = "SetData built " + std::to_string(level.allDiskData.size()) + " disks, expected " +
                std::to_string(design.disks.size());
    }
    return level;
}

bool WriteTextFile(const std::string& path, const std::string& text, std::string& error) {
    std::ofstream file(path, std::ios::binary | std::ios::trunc);
    if (!file) {
        error = "cannot open " + path + " for writing";
        return false;
    }
    file << text;
    if (!file) {
        error = "cannot write " + path;
        return false;
    }
    return true;
}

}  // namespace orbitune::songgen
