#pragma once
// Shared by the patch library tests: user folders in a fresh temporary place, and patches
// made in a line.
#include "engine/patch/PatchData.h"
#include "engine/library/UserFolders.h"


#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

namespace orrery::test {

// Points the user folders at an empty temporary application-support folder for the life of
// the object, and removes it afterwards.
class TempUserFolders {
public:
    TempUserFolders()
    {
        root = juce::File::createTempFile("orrery-library");
        (void) root.createDirectory();
        appSupport = root.getChildFile("Application Support");
        (void) appSupport.createDirectory();
        PatchIO::setBaseFolders(appSupport, root.getChildFile("Music"));
    }
    ~TempUserFolders()
    {
        PatchIO::setBaseFolders({}, {});
        (void) root.deleteRecursively();
    }
    TempUserFolders(const TempUserFolders&) = delete;
    TempUserFolders& operator=(const TempUserFolders&) = delete;

    juce::File product() const { return appSupport.getChildFile("Tessella"); }

    juce::File root, appSupport;
};

inline PatchData makePatch(std::string name, std::string category = "Pads", std::string library = "User",
                           std::vector<std::string> tags = {}, std::vector<std::pair<int, float>> values = {})
{
    PatchData p;
    p.name = std::move(name);
    p.category = std::move(category);
    p.library = std::move(library);
    p.tags = std::move(tags);
    p.values = std::move(values);
    return p;
}

inline std::vector<std::string> namesOf(const std::vector<PatchData>& patches, const std::vector<int>& indices)
{
    std::vector<std::string> names;
    for (int i : indices)
        names.push_back(patches[static_cast<std::size_t>(i)].name);
    return names;
}

} // namespace orrery::test
