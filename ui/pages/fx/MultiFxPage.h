#pragma once
// The MULTI FX page: a frame around a second FX page that always lands on a multi rack. Every
// refresh turns "no rack pending" or a pending part rack into Multi Aux 1; a pending multi rack
// (from the mixer's EDIT FX buttons) is taken as it is. The inner page still offers all eleven
// racks.
#include "ui/shell/Page.h"

#include <memory>

namespace orrery::ui {

class MultiFxPage : public Page {
public:
    explicit MultiFxPage(UiContext& ctx);

    void refresh() override;
    void tick() override;
    void resized() override;

    std::unique_ptr<Page> inner;
};

} // namespace orrery::ui
