/*
 * Wraps the build's version macro in a function, so callers compile without it.
 */
#include "engine/processor/Version.h"

namespace orrery {

const char* versionString() noexcept
{
    return ORRERY_VERSION_STRING;
}

} // namespace orrery
