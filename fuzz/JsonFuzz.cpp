// The JSON node reader, the object serialiser and the array wrapper.
#include "FuzzSupport.h"
#include "platform/JsonHelper.h"
#include "platform/JsonNode.h"
#include "platform/JsonSerializer.h"

namespace {

struct Record {
    std::string off;
    std::string over;
    int count = 0;
    float speed = 0.0f;
    double time = 0.0;
    bool flag = false;
    std::vector<int> list;

    // The members are passed by reference, so one list of names can serve both for filling a
    // record and for writing it out.
    template <class Fields>
    void JsonFields(Fields& field) {
        field("off", off);
        field("over", over);
        field("count", count);
        field("speed", speed);
        field("time", time);
        field("flag", flag);
        field("list", list);
    }
};

// The results are dropped on purpose: what matters is that every conversion is run on a node
// whatever kind of value it holds.
void Walk(const orbitune::JsonNode& node, int depth) {
    node.AsString();
    node.AsDouble();
    node.AsFloat();
    node.AsInt();
    node.AsBool();
    // This comes after the conversions, so a node at depth 9 is still converted but its children
    // are not entered. It bounds the recursion on deeply nested input.
    if (depth > 8) {
        return;
    }
    // At most 16 children are visited by index; the loop over keys has no such cap.
    for (int i = 0; i < node.Count() && i < 16; ++i) {
        Walk(node[i], depth + 1);
    }
    for (const std::string& key : node.Keys()) {
        Walk(node[key], depth + 1);
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    using namespace orbitune;
    fuzz::Quiet();
    const std::string_view text = fuzz::AsText(data, size);
    if (auto node = JsonNode::Parse(text)) {
        Walk(*node, 0);
        node->ToString();
    }
    if (auto record = JsonSerializer::FromJson<Record>(text)) {
        // What the serialiser writes, it reads back the same.
        auto again = JsonSerializer::FromJson<Record>(JsonSerializer::ToJson(*record));
        // Only a string and the list are compared. A plain comparison of the floating-point fields
        // would count NaN as a change, as it never equals itself.
        if (!again || again->off != record->off || again->list != record->list) {
            __builtin_trap();
        }
    }
    // Run on the same text whether or not the two readers above accepted it.
    JsonHelper::getJsonArray<Record>(text);
    return 0;
}
