#pragma once
// Shared by the ARP page tests: the page at its size in the editor (1100 x 678) over a real
// processor, and the arpeggiator parameters of a part by name.
#include "params/ParamIndex.h"
#include "tests/ui/UiTestKit.h"
#include "ui/pages/arp/ArpPage.h"

#include <memory>

namespace orrery::test {

namespace arp {
inline constexpr int on = 0, mode = 1, rate = 2, octaves = 3, gate = 4, swing = 5, latch = 6, length = 7, humanity = 8,
                     life = 9, strum = 10, chord = 11, inversion = 12, velMode = 13, groove = 14, grooveAmt = 15,
                     retrigger = 16, speed = 17;
inline constexpr int type = 0, velocity = 1, ratchet = 2, slide = 3, transpose = 4;
// Arpeggiator parameter a of a part; step s's field f; groove timing and velocity j.
inline int at(int a, int part = 0) { return arpParamIndex(part, a); }
inline int step(int s, int f, int part = 0) { return arpParamIndex(part, 18 + 5 * s + f); }
inline int grooveTiming(int j, int part = 0) { return arpParamIndex(part, 178 + j); }
inline int grooveVelocity(int j, int part = 0) { return arpParamIndex(part, 210 + j); }
} // namespace arp

class ArpFixture : public UiFixture {
protected:
    ArpFixture()
        : page(std::make_unique<ui::ArpPage>(ctx))
    {
        page->setBounds(0, 0, 1100, 678);
    }

    std::unique_ptr<ui::ArpPage> page;
};

} // namespace orrery::test
