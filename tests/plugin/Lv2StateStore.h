#pragma once
// A host's side of a plug-in's LV2 state interface: what the plug-in stores is kept by key, and
// handed back when it restores. The text of a JUCE plug-in's state is its one string property,
// kept with the terminating zero, as hosts keep it.
// The LV2 headers' inline helpers do not meet this project's warning flags.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/state/state.h>
#include <lv2/urid/urid.h>
#pragma GCC diagnostic pop

#include <cstddef>
#include <cstdint>
#include <map>
#include <string>

namespace orrery::test {

struct StateStore {
    std::map<LV2_URID, std::string> values;
    std::uint32_t stringType = 0;

    static LV2_State_Status store(LV2_State_Handle h, std::uint32_t key, const void* value, std::size_t size, std::uint32_t,
                                  std::uint32_t)
    {
        static_cast<StateStore*>(h)->values[key] = std::string(static_cast<const char*>(value), size);
        return LV2_STATE_SUCCESS;
    }
    static const void* retrieve(LV2_State_Handle h, std::uint32_t key, std::size_t* size, std::uint32_t* type,
                                std::uint32_t* flags)
    {
        auto* self = static_cast<StateStore*>(h);
        const auto it = self->values.find(key);
        if (it == self->values.end())
            return nullptr;
        *size = it->second.size();
        *type = self->stringType;
        *flags = LV2_STATE_IS_POD | LV2_STATE_IS_PORTABLE;
        return it->second.data();
    }
};

} // namespace orrery::test
