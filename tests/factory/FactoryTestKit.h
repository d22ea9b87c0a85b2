#pragma once
// Shared by the factory library tests: the 24 category functions with the names of their spot
// tables, one processor per test program built with the whole factory library (user folders
// in a temporary place), and where each category's patches sit in that library.
#include "engine/processor/OrreryProcessor.h"
#include "factory/FactoryCategories.h"
#include "tests/engine/library/LibraryTestKit.h"

#include <array>
#include <memory>
#include <string>
#include <vector>

namespace orrery::test {

// The category functions in library order, each with the stem of its spot table
// (tests/data/patches/<stem>.tsv).
struct FactoryCategory {
    const char* stem;
    FactoryPatches::Category add;
};

inline const std::array<FactoryCategory, factory::kNumCategories>& factoryCategories()
{
    static const std::array<FactoryCategory, factory::kNumCategories> list { {
        { "Pads", &factory::addPads },           { "Atmospheres", &factory::addAtmospheres },
        { "Textures", &factory::addTextures },   { "Keys", &factory::addKeys },
        { "Pianos", &factory::addPianos },       { "Organs", &factory::addOrgans },
        { "Bass", &factory::addBass },           { "Leads", &factory::addLeads },
        { "Plucks", &factory::addPlucks },       { "Bells", &factory::addBells },
        { "Mallets", &factory::addMallets },     { "Strings", &factory::addStrings },
        { "Brass", &factory::addBrass },         { "Winds", &factory::addWinds },
        { "Choirs", &factory::addChoirs },       { "Arps", &factory::addArps },
        { "Pulsing", &factory::addPulsing },     { "Percussive", &factory::addPercussive },
        { "Fx", &factory::addFx },               { "Cinematic", &factory::addCinematic },
        { "Edm", &factory::addEdm },             { "Classics", &factory::addClassics },
        { "Live", &factory::addLive },           { "Quadzone", &factory::addQuadzone },
    } };
    return list;
}

// One processor holding the complete factory library, built on first use and kept for the
// test program's life; its user folders are empty and temporary.
struct FactoryFixture {
    FactoryFixture() : processor(std::make_unique<OrreryProcessor>(factory::libraryCategories()))
    {
        for (const FactoryCategory& c : factoryCategories()) {
            std::vector<PatchData> list;
            c.add(list, processor->multi);
            first.push_back(total);
            count.push_back(static_cast<int>(list.size()));
            total += static_cast<int>(list.size());
        }
    }

    static FactoryFixture& get()
    {
        static FactoryFixture fixture;
        return fixture;
    }

    TempUserFolders folders;  // before the processor: the library reads the user folders
    std::unique_ptr<OrreryProcessor> processor;
    std::vector<int> first;  // library index of each category's first patch
    std::vector<int> count;  // patches each category function appends
    int total = 0;
};

} // namespace orrery::test
