/*
 * Draws a strip of four columns, one for each layer of the edited part, with a level fader, an on
 * button and a link symbol, and turns presses on them into parameter writes. Painting and hit
 * testing both take their geometry from column() and their values straight from the parameter
 * store, so what is drawn is what can be clicked. A fader drag runs from mouseDown, which fixes
 * the part and the starting levels, through mouseDrag to mouseUp. Changes made elsewhere show
 * through tick().
 */
#include "ui/shell/LayerMixer.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamLayout.h"
#include "params/ParamRead.h"
#include "ui/look/Colours.h"
#include "ui/look/Font.h"
#include "ui/widgets/PopupClick.h"

#include <algorithm>
#include <cmath>

namespace orrery::ui {

namespace {

constexpr const char* kLetters[4] = { "A", "B", "C", "D" };

} // namespace

LayerMixer::LayerMixer(UiContext& ctx)
    : context(ctx)
{
}

LayerMixer::Shown LayerMixer::readShown() const
{
    // Slot 0 holds the part, then come on, link and level for each layer: 1 + 4 * 3 = 13 values,
    // with layer 2's level in slot 9.
    Shown now {};
    now[0] = static_cast<float>(context.port->editedPart());
    const ParamStore& store = context.port->multi().params;
    std::size_t i = 1;
    for (int layer = 0; layer < 4; ++layer)
        for (const int offset : { kOnOffset, kLinkOffset, kLevelOffset })
            now[i++] = loadParam(store, index(layer, offset));
    return now;
}

void LayerMixer::tick()
{
    // The strip's gradient is costly to fill: at rest it is not repainted.
    const Shown now = readShown();
    if (now != shown) {
        shown = now;
        repaint();
    }
}

int LayerMixer::index(int layer, int offset) const
{
    // The clamp keeps an edited part that is out of range from indexing outside the parts'
    // parameters.
    const int part = std::clamp(context.port->editedPart(), 0, kNumParts - 1);
    return part * kParamsPerPart + layer * kParamsPerLayer + offset;
}

bool LayerMixer::isOn(int layer, int offset) const
{
    return loadParam(context.port->multi().params, index(layer, offset)) >= 0.5f;
}

float LayerMixer::level01(int layer) const
{
    const int i = index(layer, kLevelOffset);
    return ParamLayout::get().def(i).toNormalised(loadParam(context.port->multi().params, i));
}

LayerMixer::Column LayerMixer::column(int c) const
{
    Column col;
    const int cw = getWidth() / 4;
    // With a strip 800 wide, column 1 starts at 200 and its track runs from 260 to 340. Below 120
    // px a column the track width is 0, never negative, though columns still start cw apart and so
    // overlap.
    col.fullWidth = std::max(cw, 120);
    col.trackWidth = col.fullWidth - 120;
    col.x0 = c * cw;
    const int v = getHeight() / 2;
    const float fx = static_cast<float>(col.x0 + 60);
    const float fv = static_cast<float>(v);
    col.track = { fx, fv - 10.5f, static_cast<float>(col.trackWidth), 5.0f };
    col.thumb = { fx - 6.0f, fv - 20.0f, 12.0f, 24.0f };
    col.faderHit = { col.x0 + 52, v - 30, col.fullWidth - 104, 44 };
    col.onButton = { col.x0 + col.trackWidth / 2 + 40, v + 6, 40, 18 };
    col.linkHit = { col.x0 + col.fullWidth - 46, v - 18, 26, 20 };
    return col;
}

void LayerMixer::paint(juce::Graphics& g)
{
    const float h = static_cast<float>(getHeight());
    g.setGradientFill(juce::ColourGradient(Colours::bandBottom, 0.0f, 0.0f, juce::Colour(0xff262a66), 0.0f, h, false));
    g.fillAll();

    for (int c = 0; c < 4; ++c) {
        const Column col = column(c);
        const float n = level01(c);

        g.setColour(juce::Colour(0xff10121a));
        g.fillRoundedRectangle(col.track, 2.0f);

        // col.thumb is centred on the track's left end; a level of 0.5 on an 80 px track moves it
        // 40 px right, to the middle.
        const juce::Rectangle<float> thumb = col.thumb.translated(n * static_cast<float>(col.trackWidth), 0.0f);
        g.setGradientFill(juce::ColourGradient(juce::Colour(0xffeef1f5), 0.0f, thumb.getY(), juce::Colour(0xff8e949c),
                                               0.0f, thumb.getBottom(), false));
        g.fillRoundedRectangle(thumb, 2.5f);

        const bool on = isOn(c, kOnOffset);
        g.setColour(on ? Colours::accent : juce::Colour(0xff545a66));
        g.fillRoundedRectangle(col.onButton.toFloat(), 2.5f);
        g.setColour(on ? juce::Colour(0xff10202c) : Colours::text);
        g.setFont(font(14.0f, true));
        g.drawText(kLetters[c], col.onButton, juce::Justification::centred, false);

        const bool linked = isOn(c, kLinkOffset);
        g.setColour(linked ? Colours::accent : juce::Colour(0xb298a0ae));
        const float lx = static_cast<float>(col.x0 + col.fullWidth);
        const float ly = static_cast<float>(getHeight() / 2 - 15);
        g.drawRoundedRectangle(lx - 45.0f, ly, 13.6f, 14.0f, 3.0f, 1.6f);
        g.drawRoundedRectangle(lx - 34.6f, ly, 13.6f, 14.0f, 3.0f, 1.6f);
    }
}

void LayerMixer::mouseDown(const juce::MouseEvent& e)
{
    dragLayer = -1;
    EditorPort& proc = *context.port;
    const juce::Point<int> at = e.getPosition();
    for (int c = 0; c < 4; ++c) {
        const Column col = column(c);
        // The button is tested before the fader because their areas overlap by 8 px in height; the
        // other order would start a drag from the button's upper part.
        if (col.onButton.contains(at)) {
            proc.uiSetParam(index(c, kOnOffset), isOn(c, kOnOffset) ? 0.0f : 1.0f);
            if (context.refreshAll)
                context.refreshAll();
            return;
        }
        if (col.linkHit.contains(at)) {
            proc.uiSetParam(index(c, kLinkOffset), isOn(c, kLinkOffset) ? 0.0f : 1.0f);
            repaint();
            return;
        }
        if (col.faderHit.contains(at)) {
            if (isPopupClick(e.mods)) {
                context.showParamMenu(index(c, kLevelOffset), this);
                return;
            }
            dragLayer = c;
            // The drag keeps the part of the press: movedLayers and levelOf use it instead of
            // index(), so switching parts mid-drag can't redirect the writes.
            dragPart = std::clamp(proc.editedPart(), 0, kNumParts - 1);
            // All four levels are kept, linked or not, since a layer linked during the drag needs
            // a starting level too.
            for (int k = 0; k < 4; ++k)
                dragStart[static_cast<std::size_t>(k)] = level01(k);
            // One gesture on every level the drag moves: the dragged layer's and, while it is
            // linked, every linked layer's.
            std::vector<int> levels;
            for (const int k : movedLayers())
                levels.push_back(levelOf(k));
            drag.begin(context.namePart(dragPart), levels);
            return;
        }
    }
}

// Links count only when the dragged layer is linked itself: with A and B linked, dragging A moves
// both, while dragging an unlinked C moves C alone.
std::vector<int> LayerMixer::movedLayers() const
{
    const auto linked = [this](int layer) {
        const int link = dragPart * kParamsPerPart + layer * kParamsPerLayer + kLinkOffset;
        return loadParam(context.port->multi().params, link) >= 0.5f;
    };
    std::vector<int> layers;
    for (int k = 0; k < 4; ++k)
        if (k == dragLayer || (linked(dragLayer) && linked(k)))
            layers.push_back(k);
    return layers;
}

int LayerMixer::levelOf(int layer) const
{
    return dragPart * kParamsPerPart + layer * kParamsPerLayer + kLevelOffset;
}

void LayerMixer::mouseDrag(const juce::MouseEvent& e)
{
    if (dragLayer < 0)
        return;
    // The distance is taken from the press, not the last move, so linked layers regain their
    // spacing after hitting an end. On an 80 px track, 20 px is 0.25: starts of 0.5 and 0.9 become
    // 0.75 and 1.0, and return on the way back.
    const int tw = column(dragLayer).trackWidth;
    // A strip too narrow for a track has nothing to drag along.
    const float delta = tw > 0 ? static_cast<float>(juce::roundToInt(e.position.x - e.mouseDownPosition.x)) / tw : 0.0f;
    // The levels this move writes, each inside the drag's host gesture: a layer linked since the
    // press joins it before its level moves (with nothing held, as every call to the host).
    const std::vector<int> layers = movedLayers();
    for (const int k : layers)
        drag.include(levelOf(k));
    // The levels of the part the press named, while it plays what it played then.
    const bool moved = drag.move([&] {
        for (const int k : layers) {
            const int i = levelOf(k);
            const ParamDef& def = ParamLayout::get().def(i);
            float v = def.fromNormalised(std::clamp(dragStart[static_cast<std::size_t>(k)] + delta, 0.0f, 1.0f));
            // This must come before the clamp below, which would let a NaN through.
            if (!std::isfinite(v))
                v = def.defaultValue;
            context.port->uiSetParam(i, std::clamp(v, def.min, def.max));
        }
    });
    // Once a move is refused, further mouse moves do nothing until a new press on a fader.
    if (!moved)
        dragLayer = -1;
    repaint();
}

void LayerMixer::mouseUp(const juce::MouseEvent&)
{
    drag.end();
    dragLayer = -1;
}

} // namespace orrery::ui
