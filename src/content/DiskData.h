#pragma once

#include <string>

namespace orbitune {

// One record of the content database's "DiskData.json" feed. The game holds the two
// texts as they came and gives them no meaning.
struct DiskData {
    std::string off;
    std::string over;

    template <class Fields>
    void JsonFields(Fields& field) {
        field("off", off);
        field("over", over);
    }

    bool operator==(const DiskData&) const = default;
};

}  // namespace orbitune
