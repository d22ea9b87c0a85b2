// ARP pattern files read into the framework's own tree: each factory pattern, with a groove, as
// the pattern writer writes it, gives the tree the framework's parser builds from it.
#include "tests/support/XmlTrees.h"
#include "tests/ui/pages/arp/ArpTestKit.h"
#include "ui/pages/arp/ArpIO.h"
#include "ui/pages/arp/ArpPatterns.h"

namespace orrery::test {
namespace {

using ArpPatternTree = ArpFixture;

TEST_F(ArpPatternTree, SavedPatternsReadAsTheFrameworkReadsThem)
{
    for (int k = 0; k < ui::arppatterns::kNumFactory; ++k) {
        const ui::arppatterns::FactoryPattern& pattern = ui::arppatterns::kFactory[static_cast<std::size_t>(k)];
        SCOPED_TRACE(pattern.name);
        ui::arppatterns::apply(ctx, pattern);
        for (int j = 0; j < 32; ++j) {
            set(arp::grooveTiming(j), static_cast<float>((k * 7 + j * 13) % 90) / 100.0f);
            set(arp::grooveVelocity(j), static_cast<float>((k + j) % 20) / 10.0f);
        }
        expectFrameworkTree(*ui::ArpIO::toXml(ctx, pattern.name));
    }
}

} // namespace
} // namespace orrery::test
