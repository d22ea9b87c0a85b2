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

// The change names its parts in the session, unless the order drops it as overtaken.
void applyInOrder(ArrivalOrder& order, const ArrivalOrder::Place& place, const Change& change, Session& session)
{
    if (!order.mayApply(place))
        return;
    auto apply = [change](Session& s) {
        if (change.part)
            s.partRecords[static_cast<std::size_t>(*change.part)].name = change.name;
        else
            for (PatchData& record : s.partRecords)
                record.name = change.name;
    };
    apply(session);
    order.applied(place, session, !change.part, apply);
}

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
            applyInOrder(order, places.at(name), changes.at(name), session);
        }
        EXPECT_EQ(session.partRecords[0].name, c.part0);
        EXPECT_EQ(session.partRecords[1].name, c.part1);
    }
}

// Changes arrive, apply and leave the order interleaved, as they do in the processor: a change's
// place ends when it returns, so the list of what applied is trimmed between arrivals while an
// earlier change still runs. "+X" arrives, "X" applies (unless a later whole change applied first),
// "-X" leaves.
struct Script {
    const char* what;
    std::vector<Change> changes;
    std::vector<std::string> steps;
    std::string part0, part1;
};

const Script kScripts[] = {
    { "part loads that left are applied again when the restore that arrived before them applies",
      { { "W1", {} }, { "P2", 0 }, { "P3", 1 } },
      { "+W1", "+P2", "P2", "-P2", "+P3", "P3", "-P3", "W1", "-W1" },
      "P2",
      "P3" },
    { "a whole change that left still drops the part load that arrived before it",
      { { "P1", 1 }, { "W2", {} }, { "P3", 0 } },
      { "+P1", "+W2", "W2", "-W2", "+P3", "P3", "-P3", "P1", "-P1" },
      "P3",
      "W2" },
    { "a load that applied and left between two running ones is applied again by the first",
      { { "P1", 0 }, { "P2", 0 }, { "P3", 0 } },
      { "+P1", "+P2", "+P3", "P3", "-P3", "P2", "-P2", "P1", "-P1" },
      "P3",
      "Init" },
    { "a change that leaves before a running one keeps what applied after that one",
      { { "P1", 0 }, { "W2", {} }, { "P3", 1 }, { "P4", 0 } },
      { "+P1", "+W2", "+P3", "P3", "-P3", "P1", "-P1", "+P4", "P4", "-P4", "W2", "-W2" },
      "P4",
      "P3" },
};

TEST(ArrivalOrder, ChangesThatLeaveMidwayEndAsIfAppliedInTheOrderTheyArrived)
{
    for (const Script& c : kScripts) {
        SCOPED_TRACE(c.what);
        ArrivalOrder order;
        Session session;
        std::map<std::string, ArrivalOrder::Place> places;
        std::map<std::string, Change> changes;
        for (const Change& change : c.changes)
            changes.emplace(change.name, change);
        for (const std::string& step : c.steps) {
            if (step[0] == '+') {
                places.emplace(step.substr(1), order.arrive());
                continue;
            }
            if (step[0] == '-') {
                places.erase(step.substr(1));
                continue;
            }
            applyInOrder(order, places.at(step), changes.at(step), session);
        }
        EXPECT_EQ(session.partRecords[0].name, c.part0);
        EXPECT_EQ(session.partRecords[1].name, c.part1);
    }
}

} // namespace
} // namespace orrery
