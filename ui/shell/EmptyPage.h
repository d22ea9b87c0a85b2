#pragma once
// The stand-in for a page whose own view is still to be built: a plain panel that names its page
// key (the component id the editor gives every page) and says it is empty, so nobody takes it for
// a broken page. It answers wantsLayerMixer as the real page will, so the frame around it is laid
// out as it will be.
#include "ui/shell/Page.h"

namespace orrery::ui {

class EmptyPage : public Page {
public:
    EmptyPage(UiContext& context, bool withLayerMixer);

    bool wantsLayerMixer() const override { return withMixer; }
    void paint(juce::Graphics& g) override;

private:
    bool withMixer;
};

} // namespace orrery::ui
