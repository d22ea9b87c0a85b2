/*
 * Keeps one rack number, currentRack, and makes the rest of the page agree with it. Rack buttons,
 * the flow strip and rack requests all end in setRack(), which marks the selection, updates the
 * slot strips and rebinds the knobs through bindSends(). Rack edits go to the processor through
 * ctx.port with the index from rackBase(), and edits that may change slots then pass through
 * showRackEdit() so the strips read the new contents. refresh() runs setRack() again even for the
 * same rack, because the edited part may have changed, while tick() picks up effect types that
 * changed without the page being told.
 */
#include "ui/pages/fx/FxPage.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "ui/look/Colours.h"
#include "ui/look/DrawPanel.h"
#include "ui/look/Font.h"
#include "ui/pages/fx/FxRacks.h"
#include "ui/widgets/IndexFunctions.h"

#include <algorithm>

namespace orrery::ui {

namespace {

int editedPart(const UiContext& ctx)
{
    // Callers use the result in index arithmetic and labels, so it is held to a valid part
    // whatever the port reports.
    return std::clamp(ctx.port->editedPart(), 0, kNumParts - 1);
}

std::function<int()> noParam()
{
    // A negative index stands for no parameter; knobs without a job on the shown rack are given
    // this.
    return [] { return -1; };
}

// A mix parameter of the edited part, found at every use.
std::function<int()> editedMixParam(UiContext& ctx, int offset)
{
    // The function keeps a pointer to the context, which must therefore outlive every knob that
    // holds it. The part is read inside the lambda, so a bound knob moves to the new part by
    // itself.
    const UiContext* context = &ctx;
    return [context, offset] { return editedPart(*context) * kParamsPerPart + kPartMixBase + offset; };
}

const char* const kLetters[4] = { "A", "B", "C", "D" };

} // namespace

FxPage::FxPage(UiContext& context)
    : Page(context)
    , flowView(context, [this](int rack) { setRack(rack); })
    , copyButton("Copy Rack", [this] { copyRack(); })
    , pasteButton("Paste Rack", [this] { pasteRack(); })
    , clearButton("Clear Rack", [this] { clearRack(); })
{
    for (int i = 0; i < kNumEditorRacks; ++i) {
        rackButtons[static_cast<std::size_t>(i)] = std::make_unique<RackButton>(ctx, i, [this](int r) { setRack(r); });
        addAndMakeVisible(*rackButtons[static_cast<std::size_t>(i)]);
    }
    for (int s = 0; s < 4; ++s) {
        // currentRack is handed over by reference, not as a number: the strip's field functions
        // read it at each call, so setRack() only has to change it and call update().
        strips[static_cast<std::size_t>(s)]
            = std::make_unique<SlotStrip>(ctx, currentRack, s, [this](int slot, int dir) { moveUnit(slot, dir); });
        addAndMakeVisible(*strips[static_cast<std::size_t>(s)]);
    }
    addAndMakeVisible(flowView);
    copyButton.setTooltip("Copy the four units of this rack");
    pasteButton.setTooltip("Replace this rack with the copied units");
    clearButton.setTooltip("Remove all units from this rack");
    addAndMakeVisible(copyButton);
    addAndMakeVisible(pasteButton);
    addAndMakeVisible(clearButton);
    for (auto& knob : sendKnobs) {
        knob = std::make_unique<Knob>(ctx, noParam(), juce::String(), Colours::accent);
        // Added hidden; bindSends() shows as many knobs as the rack needs.
        addChildComponent(*knob);
    }
    // Must come last, since setRack() dereferences every button, strip and knob made above.
    setRack(0);
}

void FxPage::setRack(int rack)
{
    currentRack = std::clamp(rack, 0, kNumEditorRacks - 1);
    // Buttons are repainted only where the selection changed, but the strips and knobs below are
    // renewed on each call: the same rack number can mean another part's rack after a part change.
    for (auto& button : rackButtons) {
        const bool sel = button->index == currentRack;
        if (button->selected != sel) {
            button->selected = sel;
            button->repaint();
        }
    }
    if (flowView.selectedRack != currentRack) {
        flowView.selectedRack = currentRack;
        flowView.repaint();
    }
    for (auto& strip : strips)
        strip->update();
    bindSends();
    repaint();
}

void FxPage::bindSends()
{
    struct S {
        std::function<int()> index;
        juce::String label;
        juce::Colour colour;
    };
    std::vector<S> list;
    // A layer rack gives three entries, patch Aux five, Common six, a multi Aux rack five and
    // Master five. None may give more than six: entries beyond the number of knobs would be
    // dropped by the loop at the end.
    const int r = currentRack;
    if (r < 4) {
        const juce::Colour c = Colours::layerColours[r];
        list.push_back({ layerParam(ctx, r, 99), "Level", c });
        list.push_back({ layerParam(ctx, r, 100), "Pan", c });
        list.push_back({ layerParam(ctx, r, 102), "Aux Send", c });
    } else if (r == 4) {
        for (int l = 0; l < 4; ++l)
            list.push_back({ layerParam(ctx, l, 102), juce::String("Send ") + kLetters[l], Colours::layerColours[l] });
        list.push_back({ patchParam(ctx, 12), "Aux Return", Colours::accent2 });
    } else if (r == 5) {
        list.push_back({ patchParam(ctx, 0), "Patch Level", Colours::accent2 });
        list.push_back({ patchParam(ctx, 1), "Patch Pan", Colours::accent2 });
        for (int a = 0; a < 4; ++a)
            list.push_back({ editedMixParam(ctx, 10 + a), "To Aux " + juce::String(a + 1), Colours::accent });
    } else if (r < kMasterRack) {
        // Rack 8 gives aux 2 and mix offset 12, the same control that the Common rack shows as "To
        // Aux 3".
        const int aux = r - kFirstMultiRack;
        // The index function follows the edited part, but the label is plain text made here. It
        // takes up a new part number when bindSends() runs again, as it does on each refresh.
        list.push_back({ editedMixParam(ctx, 10 + aux), "P" + juce::String(editedPart(ctx) + 1) + " Send", Colours::accent2 });
        for (int a = 0; a < 4; ++a)
            list.push_back({ multiParam(1 + a), "Aux " + juce::String(a + 1) + " Ret", Colours::accent });
    } else {
        for (int a = 0; a < 4; ++a)
            list.push_back({ multiParam(1 + a), "Aux " + juce::String(a + 1) + " Ret", Colours::accent });
        list.push_back({ multiParam(0), "Master", Colours::accent });
    }

    for (std::size_t i = 0; i < sendKnobs.size(); ++i) {
        Knob& knob = *sendKnobs[i];
        if (i < list.size()) {
            knob.indexFn = list[i].index;
            knob.label = list[i].label;
            knob.colour = list[i].colour;
            knob.repaint();
            knob.setVisible(true);
        } else {
            // A spare knob is unbound as well as hidden, so it does not keep pointing at a control
            // of the rack shown before.
            knob.indexFn = noParam();
            knob.repaint();
            knob.setVisible(false);
        }
    }
}

int FxPage::rackBase() const
{
    // The rack shown, of the part shown as the user acts.
    return rackFieldIndex(ctx, currentRack, 0, 0);
}

void FxPage::showRackEdit(const juce::String& message)
{
    // An edit can put another effect type in a slot, which changes the controls a strip shows and
    // their names. A repaint alone would leave the old ones in place.
    for (auto& strip : strips)
        strip->update();
    repaint();
    if (ctx.notify && message.isNotEmpty())
        ctx.notify(message);
}

void FxPage::moveUnit(int slot, int direction)
{
    // A refused move changes nothing, so the page is left alone and no success is reported.
    if (!ctx.port->moveRackUnit(rackBase(), slot, direction))
        return;
    // Slots count from 0 and the message from 1: slot 1 with direction -1 reads "Moved unit 2 up".
    showRackEdit("Moved unit " + juce::String(slot + 1) + (direction < 0 ? " up" : " down"));
}

void FxPage::copyRack()
{
    // Copying leaves the rack as it is, so the strips need no update and only the status line is
    // told.
    ctx.port->copyRack(rackBase());
    if (ctx.notify)
        ctx.notify("Copied " + rackName(currentRack, editedPart(ctx)) + " rack");
}

void FxPage::pasteRack()
{
    // The success path below runs only after the port accepts the paste; a refusal leaves the
    // strips untouched.
    if (!ctx.port->pasteRack(rackBase())) {
        // With a rack copied, the paste was refused behind a restore: the processor's notice says why.
        if (ctx.notify && !ctx.port->rackCopied())
            ctx.notify("Nothing to paste - copy a rack first");
        return;
    }
    showRackEdit("Pasted into " + rackName(currentRack, editedPart(ctx)) + " rack");
}

void FxPage::clearRack()
{
    ctx.port->clearRack(rackBase());
    // The empty message updates the strips without writing to the status line from here.
    showRackEdit({});
}

void FxPage::refresh()
{
    if (ctx.pendingFxRack >= 0) {
        // The request is copied and reset before setRack(), so it is carried out once and a later
        // refresh does not jump back to it. An out-of-range number is clamped by setRack().
        const int rack = ctx.pendingFxRack;
        ctx.pendingFxRack = -1;
        setRack(rack);
    } else {
        setRack(currentRack);
    }
}

void FxPage::tick()
{
    // update() records the type it showed in lastType. A difference here means that the slot
    // changed by some other way, such as another edited part, and the strip has to choose its
    // controls again.
    for (auto& strip : strips)
        if (slotType(ctx, currentRack, strip->slot) != strip->lastType)
            strip->update();
    // The request is shared through the context, so a page whose visible flag is off leaves it for
    // its own next refresh or for another page.
    if (ctx.pendingFxRack >= 0 && isVisible())
        refresh();
}

void FxPage::resized()
{
    const int W = getWidth();
    const int H = getHeight();
    // The left panel is 150 wide and shrinks once the page is narrower than 162. At width 1000, cx
    // is 162 and cw is 832, so the right side ends at 994, 6 short of the edge.
    const int pw = std::max(std::min(150, W - 12), 0);
    const int cx = pw + 12;
    const int cw = std::max(W - pw - 18, 0);
    // Cuts a rectangle off at the bottom of the page and keeps sizes from going negative: at page
    // height 700, a 24 high button placed at y 690 becomes 10 high.
    const auto rect = [H](int x, int y, int w, int h) {
        return juce::Rectangle<int>(x, y, std::max(w, 0), std::max(std::min(h, H - y), 0));
    };
    leftPanel = rect(6, 6, pw, H - 12);
    partLabel = rect(14, 34, pw - 16, 16);
    for (int i = 0; i < 6; ++i)
        rackButtons[static_cast<std::size_t>(i)]->setBounds(rect(14, 50 + 27 * i, pw - 16, 27));
    multiLabel = rect(14, 222, pw - 16, 16);
    // The multi racks restart their rows below the MULTI label, hence i - 6: rack 6 sits at y 238
    // and rack 10 at 346.
    for (int i = 6; i < kNumEditorRacks; ++i)
        rackButtons[static_cast<std::size_t>(i)]->setBounds(rect(14, 238 + 27 * (i - 6), pw - 16, 27));
    copyButton.setBounds(rect(14, H - 94, pw - 16, 24));
    pasteButton.setBounds(rect(14, H - 66, pw - 16, 24));
    clearButton.setBounds(rect(14, H - 38, pw - 16, 24));
    flowView.setBounds(rect(cx, 6, cw, 66));
    titleRow = rect(pw + 16, 76, cw - 8, 20);
    // 214 is the 98 above the strips, the 98 from the send panel's top to the page's bottom, three
    // gaps of 4 and 6 spare. At height 700 each strip is 121 high; the last ends at 594 and the
    // panel starts at 602.
    const int sh = std::max((H - 214) / 4, 0);
    for (int s = 0; s < 4; ++s)
        strips[static_cast<std::size_t>(s)]->setBounds(rect(cx, 98 + s * (sh + 4), cw, sh));
    sendPanel = rect(cx, H - 98, cw, 92);
    for (int i = 0; i < 6; ++i)
        sendKnobs[static_cast<std::size_t>(i)]->setBounds(rect(cx + 10 + 78 * i, H - 76, 74, 64));
    // The sixth knob ends at cx + 474, so the text starts clear of it at cx + 490 and keeps a 10
    // pixel margin on the right.
    infoArea = rect(cx + 490, H - 76, cw - 500, 64);
}

void FxPage::paint(juce::Graphics& g)
{
    g.fillAll(Colours::background);
    drawPanel(g, leftPanel, "FX Racks", Colours::text);

    const int part = editedPart(ctx);
    g.setColour(Colours::textDim);
    g.setFont(font(10.0f, true));
    g.drawText("PART " + juce::String(part + 1), partLabel, juce::Justification::centredLeft);
    g.drawText("MULTI", multiLabel, juce::Justification::centredLeft);
    g.setColour(Colours::panelEdge.withAlpha(static_cast<juce::uint8>(0x99)));
    g.fillRect(multiLabel.getX(), multiLabel.getY() - 4, multiLabel.getWidth(), 1);

    g.setColour(rackColour(currentRack));
    g.setFont(font(13.0f, true));
    g.drawText(rackName(currentRack, part).toUpperCase(), titleRow, juce::Justification::centredLeft);
    g.setColour(Colours::textDim);
    g.setFont(font(11.0f, false));
    // Counted from the stored values at each paint, so a repaint is enough to bring it up to date.
    g.drawText(juce::String(usedSlots(ctx, currentRack)) + " / 4 units", titleRow, juce::Justification::centredRight);

    juce::String sendTitle;
    juce::String info;
    // These cases follow the rack groups in bindSends(), except that the multi Aux racks and
    // Master share a title. A change to the knobs of a group needs its title and text here changed
    // too.
    if (currentRack < 4) {
        sendTitle = juce::String("Layer ") + kLetters[currentRack] + " Output";
        info = "The layer rack processes this layer only. Aux Send feeds the layer into the Patch Aux rack.";
    } else if (currentRack == 4) {
        sendTitle = "Aux Sends & Return";
        info = "Layers send into the Aux rack; its output is mixed back into the patch before the Common rack.";
    } else if (currentRack == 5) {
        sendTitle = "Part Output & Multi Sends";
        info = "Common processes the whole patch. Sends feed this part into the multi Aux racks 1-4.";
    } else {
        sendTitle = "Multi Returns & Master";
        // currentRack - 5 turns the rack number into the Aux number counted from 1: rack 6 is Aux
        // 1 and rack 9 is Aux 4.
        info = currentRack < kMasterRack
                   ? "Shared by all eight parts. Each part's Aux " + juce::String(currentRack - 5) + " send feeds this rack."
                   : juce::String("The Master rack processes the sum of all parts and multi Aux returns.");
    }
    drawPanel(g, sendPanel, sendTitle, rackColour(currentRack));
    g.setColour(Colours::textDim);
    g.setFont(font(11.0f, false));
    g.drawFittedText(info, infoArea, juce::Justification::centredLeft, 3, 0.9f);
}

std::unique_ptr<Page> createFxPage(UiContext& ctx)
{
    return std::make_unique<FxPage>(ctx);
}

} // namespace orrery::ui
