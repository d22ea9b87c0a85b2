#include "engine/processor/ArrivalOrder.h"

#include <gtest/gtest.h>

#include <map>
#include <optional>
#include <string>
#include <vector>

namespace orrery {
namespace {

// A change that names what it replaced: a whole change names every part, a part change its part.
struct Change {
    std::string name;
    std::optional<int> part;  // none: a whole change
};

struct Case {
    const char* what;
    std::vector<Change> arrivals;     // in the order they arrive
    std::vector<std::string> applies;  // the order their file work ends in
    std::string part0, part1;          // what the two parts then name
};

const Case kCases[] = {
    { "in order", { { "W1", {} }, { "P2", 0 } }, { "W1", "P2" }, "P2", "W1" },
    { "a later part load that finished first stays", { { "P1", 0 }, { "P2", 0 } }, { "P2", "P1" }, "P2", "Init" },
    { "part loads into two parts both stay", { { "P1", 0 }, { "P2", 1 } }, { "P2", "P1" }, "P1", "P2" },
    { "a later whole change that finished first stays", { { "W1", {} }, { "W2", {} } }, { "W2", "W1" }, "W2", "W2" },
    { "a part load that arrived before a whole change is dropped", { { "P1", 0 }, { "W2", {} } }, { "W2", "P1" }, "W2", "W2" },
    { "a program chosen after a restore arrived stays", { { "W1", {} }, { "P2", 0 } }, { "P2", "W1" }, "P2", "W1" },
    { "loads after a restore stay in their own order",
      { { "W1", {} }, { "P2", 0 }, { "P3", 0 }, { "P4", 1 } },
      { "P4", "P3", "P2", "W1" },
      "P3",
      "P4" },
};

TEST(ArrivalOrder, ChangesEndAsIfAppliedInTheOrderTheyArrived)
{
    for (const Case& c : kCases) {
        SCOPED_TRACE(c.what);
        ArrivalOrder order;
        Session session;
        std::map<std::string, ArrivalOrder::Place> places;
        std::map<std::string, Change> changes;
        for (const Change& change : c.arrivals) {
            places.emplace(change.name, order.arrive());
            changes.emplace(change.name, change);
        }
        for (const std::string& name : c.applies) {
            const Change& change = changes.at(name);
            auto apply = [change](Session& s) {
                if (change.part)
                    s.partRecords[static_cast<std::size_t>(*change.part)].name = change.name;
                else
                    for (PatchData& record : s.partRecords)
                        record.name = change.name;
            };
            const ArrivalOrder::Place& place = places.at(name);
            if (!order.mayApply(place))
                continue;
            apply(session);
            order.applied(place, session, !change.part, apply);
        }
        EXPECT_EQ(session.partRecords[0].name, c.part0);
        EXPECT_EQ(session.partRecords[1].name, c.part1);
    }
}

} // namespace
} // namespace orrery
