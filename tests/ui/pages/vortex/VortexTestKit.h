#pragma once
// Shared by the VORTEX page tests: the page at its size in the editor (1100 x 678) over a real
// processor, a clock the test moves by hand, and the pad's pixels for Vortex units.
#include "params/ParamIndex.h"
#include "tests/ui/UiTestKit.h"
#include "ui/pages/vortex/VortexPage.h"

#include <memory>

namespace orrery::test {

class VortexFixture : public UiFixture {
protected:
    VortexFixture()
        : page(std::make_unique<ui::VortexPage>(ctx))
    {
        page->setBounds(0, 0, 1100, 678);
        page->pad.clock = [this] { return now; };
        page->pad.lastStepTime = now;
    }

    // Vortex parameter i of part 0 (or of `part`).
    static int vx(int i, int part = 0) { return vortexParamIndex(part, i); }

    // The pad pixel of a point in Vortex units.
    juce::Point<float> px(float x, float y) const
    {
        const ui::VortexPad& p = page->pad;
        return { p.centre.x + x * p.radius, p.centre.y - y * p.radius };
    }

    // Moves the clock on and runs the page's 30 Hz tick, n times.
    void tick(int n = 1, double dt = 1.0 / 30.0)
    {
        for (int i = 0; i < n; ++i) {
            now += dt;
            page->tick();
        }
    }

    double now = 1000.0;
    std::unique_ptr<ui::VortexPage> page;
};

} // namespace orrery::test
