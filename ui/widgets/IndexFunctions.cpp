/*
 * Builds the callables that give widgets their flat parameter index, in two sorts: those for the
 * edited part work it out at each call, those for mix and global parameters return a number fixed
 * when they are made.
 */
#include "ui/widgets/IndexFunctions.h"

#include "engine/processor/EditorPort.h"
#include "params/ParamIndex.h"
#include "ui/context/UiContext.h"

namespace orrery::ui {

namespace {

// The edited part's block offset plus a fixed offset inside the part.
std::function<int()> editedPartParam(UiContext& ctx, int offset)
{
    // Keeps a pointer to the context, which must outlive the function. The -1 without a port tells
    // the widget that it edits nothing.
    return [context = &ctx, offset] {
        if (context->port == nullptr)
            return -1;
        return context->port->editedPart() * kParamsPerPart + offset;
    };
}

} // namespace

std::function<int()> layerParam(UiContext& ctx, int layer, int i)
{
    return editedPartParam(ctx, layer * kParamsPerLayer + i);
}

std::function<int()> patchParam(UiContext& ctx, int i)
{
    return editedPartParam(ctx, kPatchParamBase + i);
}

std::function<int()> arpParam(UiContext& ctx, int i)
{
    return editedPartParam(ctx, kArpBase + i);
}

std::function<int()> vortexParam(UiContext& ctx, int i)
{
    return editedPartParam(ctx, kVortexBase + i);
}

std::function<int()> mixParam(UiContext&, int part, int i)
{
    const int index = mixParamIndex(part, i);
    return [index] { return index; };
}

std::function<int()> multiParam(int i)
{
    const int index = globalParamIndex(i);
    return [index] { return index; };
}

} // namespace orrery::ui
