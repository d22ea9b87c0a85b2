#pragma once
// The largest single heap request a piece of code makes, for the tests that prove a reader of
// outside bytes asks for memory in proportion to what it keeps, not to what the bytes claim.
// malloc, calloc and realloc of the whole process pass through LargestRequest.cpp (the plug-ins'
// own copies of JUCE import them from the C library, so the test program's definitions take their
// place); link it into the test program. A sanitizer brings its own allocator: there nothing is
// counted and every result is 0 (see AllocCounter.h), so only an upper bound holds there.
#include "tests/support/AllocCounter.h"

#include <cstddef>
#include <functional>

namespace orrery::test {

// Runs `work` on this thread, watching its heap requests; the largest one.
std::size_t largestRequestOf(const std::function<void()>& work);

} // namespace orrery::test
