// The library's Browser.xml as a new library reads it at start-up, then the ratings and hidden
// marks of an entry looked up and a query by rating.
#include "engine/library/PatchLibrary.h"
#include "engine/library/UserFolders.h"
#include "engine/multi/Multi.h"
#include "tests/fuzz/FuzzKit.h"

using namespace orrery;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    static Multi multi;
    static const juce::File meta = PatchIO::userDataFolder().getChildFile("Browser.xml");
    const juce::File written = fuzz::inputFile(data, size, "Browser.xml");
    if (!written.moveFileTo(meta))
        std::abort();
    PatchLibrary library(multi);
    PatchData probe;
    probe.name = "Init";
    library.setFactoryPatches({ probe });
    (void) library.getRating(0);
    (void) library.isHidden(0);
    PatchLibrary::Query favourites;
    favourites.favouritesOnly = true;
    favourites.sort = 2;
    (void) library.query(favourites);
    return 0;
}
