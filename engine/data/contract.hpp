// Contracts: what a component needs of the scene around it beyond the types of its own fields:
// a child at some index, a page scroller a fixed number of levels up, a clip long enough for the
// text that goes with it. A type states its contract where it registers, and `story --check`
// runs the contract of every component in every scene and template it builds (with those of the
// component's bases), after every path has resolved and before anything wakes, and reports each
// broken rule with the file and the component's JSON path:
//   types.add<chapter1>("chapter1").base<Chapter>()
//       .contract([](const chapter1& c, ContractReport& report) {
//           if (!c.node()->child(1)) report.fail("the stage node needs a layer at child 1");
//       });
// Contracts only read: they run on a scene that never starts.
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "engine/core/component.hpp"
#include "engine/core/node.hpp"
#include "engine/data/decode_context.hpp"

namespace engine {

class ContractReport {
public:
    ContractReport(std::vector<LoadError>& out, std::string file, std::string path)
        : out_(out), file_(std::move(file)), path_(std::move(path)) {}

    /// A broken rule of the component as a whole.
    void fail(const std::string& rule) { out_.push_back({file_, path_, rule}); }
    /// A broken rule about one of its fields ("quoteString").
    void fail(const std::string& field, const std::string& rule) {
        out_.push_back({file_, path_ + "/" + field, rule});
    }
    /// The field names something that is there and starts switched off (a component disabled, a
    /// node inactive), because `why` switches it on later.
    void requireOff(const std::string& field, const Component* thing, const std::string& what,
                    const std::string& why) {
        if (!thing)
            fail(field, what + " is missing");
        else if (thing->enabled())
            fail(field, what + " must start switched off: " + why);
    }
    void requireOff(const std::string& field, const Node* thing, const std::string& what,
                    const std::string& why) {
        if (!thing)
            fail(field, what + " is missing");
        else if (thing->activeSelf())
            fail(field, what + " must start hidden: " + why);
    }

private:
    std::vector<LoadError>& out_;
    std::string file_;
    std::string path_;
};

}  // namespace engine
