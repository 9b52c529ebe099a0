#pragma once

#include "content/DiskData.h"
#include "platform/Component.h"

#include <optional>
#include <string>
#include <vector>

namespace orbitune {

// Reads the content database's disk data feed once, before its first frame, and holds it
// for the rest of the run. Nothing else in the game reads it yet.
class DiskDataLoader : public Component {
  public:
    static constexpr const char* FeedPath = "DiskData.json";
    static inline DiskDataLoader* Instance = nullptr;

    // Absent until the feed has arrived and read as an array of records.
    std::optional<std::vector<DiskData>> dynamicDiskData;

    void Awake() override;
    void Start() override;
    void OnDestroy() override;

  private:
    // The feed as read on the HTTP client's conversion thread.
    struct Records {
        std::vector<DiskData> records;
        std::vector<std::string> warnings;
    };

    Routine LoadDiskData();
};

}  // namespace orbitune
