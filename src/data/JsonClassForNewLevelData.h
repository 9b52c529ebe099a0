#pragma once

#include <cstdint>
#include <string>

namespace orbitune {

// The exchange form of a level record: the catalogue fields and the eight number lists,
// without the asset-only parts (flags, packed clip, disk list, authoring text).
// Serialised with its keys in exactly this order.
struct JsonClassForNewLevelData {
    std::string Name;
    std::string Artist_Name;
    std::string Image_Link;
    std::string Audio_Link;
    std::string Clip_Link;
    int32_t Cost = 0;
    float NoteTime = 0.0f;
    std::string allDiskTypeData;
    std::string allDiskColorData;
    std::string allSupplyNumberData;
    std::string allSupplySpaceData;
    std::string allRotationData;
    std::string allRotationSpeedData;
    std::string allAngleAreaData;
    std::string allTimeStampData;
    int32_t sameSupplySpace = 0;
    int32_t sameSupplyNumber = 0;

    // Field list for the engine's object serialiser (platform/JsonSerializer.h).
    template <class Fields>
    void JsonFields(Fields& field) {
        field("Name", Name);
        field("Artist_Name", Artist_Name);
        field("Image_Link", Image_Link);
        field("Audio_Link", Audio_Link);
        field("Clip_Link", Clip_Link);
        field("Cost", Cost);
        field("NoteTime", NoteTime);
        field("allDiskTypeData", allDiskTypeData);
        field("allDiskColorData", allDiskColorData);
        field("allSupplyNumberData", allSupplyNumberData);
        field("allSupplySpaceData", allSupplySpaceData);
        field("allRotationData", allRotationData);
        field("allRotationSpeedData", allRotationSpeedData);
        field("allAngleAreaData", allAngleAreaData);
        field("allTimeStampData", allTimeStampData);
        field("sameSupplySpace", sameSupplySpace);
        field("sameSupplyNumber", sameSupplyNumber);
    }

    bool operator==(const JsonClassForNewLevelData&) const = default;
};

}  // namespace orbitune
