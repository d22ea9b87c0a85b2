#pragma once
// The base of the editor's 16 pages.
//
// The editor builds every page once, when it opens, with its UiContext, keeps them all for its
// whole life and shows one at a time in the page area (1100 units wide; 624 high above the layer
// mixer, else 678). A page never deals with the zoom: it lays its children out in base units in
// its own resized().
//
// What the editor calls, all on the message thread:
//  - refresh: at any time, on any page, shown or hidden (page changes, part changes, patch
//    loads): re-read whatever the page shows from the processor. It runs for all 16 pages at
//    once, so it must stay cheap.
//  - tick: 30 times a second, only on the page shown: animation and polling.
//  - wantsLayerMixer: whether the layer mixer strip sits under the page; the same answer for the
//    page's whole life.
#include "ui/context/UiContext.h"

#include <juce_gui_basics/juce_gui_basics.h>

namespace orrery::ui {

class Page : public juce::Component {
public:
    explicit Page(UiContext& context)
        : ctx(context)
    {
    }
    ~Page() override = default;

    virtual void refresh() {}
    virtual void tick() {}
    virtual bool wantsLayerMixer() const { return false; }

    UiContext& ctx;
};

} // namespace orrery::ui
