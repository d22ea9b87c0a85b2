/*
 * Finds a plug-in by URI, instantiates it with the host features it is offered, and runs it block
 * by block on the caller's thread. The constructor only loads the bundles; instantiate() must
 * succeed before any block is run. For each block a caller may fill atomIn between beginInput()
 * and endInput(), then call run(). Jobs the plug-in schedules are queued in workQueue, done after
 * the block, and their answers pass through workResponses back to the plug-in.
 */
#include "tests/support/Lv2Host.h"

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wparentheses"
#include <lv2/buf-size/buf-size.h>
#include <lv2/patch/patch.h>
#pragma GCC diagnostic pop

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

namespace orrery::test {

// Ids start at 1 because LV2 keeps 0 for no URID. Both tables gain the entry together, so each id
// given out can be turned back into its URI.
LV2_URID UridMap::map(const char* uri)
{
    const auto it = ids.find(uri);
    if (it != ids.end())
        return it->second;
    const auto id = static_cast<LV2_URID>(ids.size() + 1);
    ids.emplace(uri, id);
    uris.emplace(id, uri);
    return id;
}

// An unknown id, 0 included, gives null. The text stays valid as long as the table, since entries
// are not erased and a map does not move them.
const char* UridMap::unmap(LV2_URID id)
{
    const auto it = uris.find(id);
    return it != uris.end() ? it->second.c_str() : nullptr;
}

Lv2Host::Lv2Host(const char* bundleDir, const char* pluginUri, double rateHz, int block, std::size_t atomOutWords)
    : uri(pluginUri), sampleRate(rateHz), blockSize(block), atomOut(atomOutWords), maxBlock(block),
      rate(static_cast<float>(rateHz))
{
    const std::string path = std::string(bundleDir) + ":/usr/lib/x86_64-linux-gnu/lv2:/usr/lib/lv2:/usr/local/lib/lv2";
    // Must come before the load, which reads the variable. It stays set for the whole process.
    setenv("LV2_PATH", path.c_str(), 1);
    world = lilv_world_new();
    lilv_world_load_all(world);
    uriNode = lilv_new_uri(world, uri);
    plugin = lilv_plugins_get_by_uri(lilv_world_get_all_plugins(world), uriNode);
}

Lv2Host::~Lv2Host()
{
    // Null when instantiate() was not called or failed. The instance goes before the world, which
    // owns the plug-in's data.
    if (instance != nullptr) {
        lilv_instance_deactivate(instance);
        lilv_instance_free(instance);
    }
    lilv_node_free(uriNode);
    lilv_world_free(world);
}

void Lv2Host::instantiate()
{
    const LV2_URID intType = urids.map(LV2_ATOM__Int);
    options = {
        { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__minBlockLength), sizeof(int32_t), intType, &minBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__maxBlockLength), sizeof(int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map(LV2_BUF_SIZE__nominalBlockLength), sizeof(int32_t), intType, &maxBlock },
        { LV2_OPTIONS_INSTANCE, 0, urids.map("http://lv2plug.in/ns/ext/parameters#sampleRate"), sizeof(float),
          urids.map(LV2_ATOM__Float), &rate },
        { LV2_OPTIONS_INSTANCE, 0, 0, 0, 0, nullptr },
    };
    mapFeature = { LV2_URID__map, &urids.mapFeatureData };
    unmapFeature = { LV2_URID__unmap, &urids.unmapFeatureData };
    optionsFeature = { LV2_OPTIONS__options, options.data() };
    boundedFeature = { LV2_BUF_SIZE__boundedBlockLength, nullptr };
    workerSchedule.handle = this;
    // A plain C callback, so the host comes in through the handle. The bytes are copied because
    // the plug-in's data need not outlast this call.
    workerSchedule.schedule_work = [](LV2_Worker_Schedule_Handle h, uint32_t size, const void* data) {
        auto* self = static_cast<Lv2Host*>(h);
        const auto* bytes = static_cast<const uint8_t*>(data);
        self->workQueue.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    };
    workerFeature = { LV2_WORKER__schedule, &workerSchedule };
    const LV2_Feature* features[] = { &mapFeature, &unmapFeature, &optionsFeature, &boundedFeature, &workerFeature, nullptr };
    instance = lilv_plugin_instantiate(plugin, sampleRate, features);
    // A failure leaves this function only, not the test that called it, so the caller has to check
    // before it runs a block.
    ASSERT_NE(instance, nullptr);
    worker = static_cast<const LV2_Worker_Interface*>(lilv_instance_get_extension_data(instance, LV2_WORKER__interface));

    LilvNode* audio = lilv_new_uri(world, LV2_CORE__AudioPort);
    LilvNode* atom = lilv_new_uri(world, LV2_ATOM__AtomPort);
    LilvNode* input = lilv_new_uri(world, LV2_CORE__InputPort);
    LilvNode* control = lilv_new_uri(world, LV2_CORE__ControlPort);
    const uint32_t numPorts = lilv_plugin_get_num_ports(plugin);
    controls.assign(numPorts, 0.0f);
    std::vector<float> defaults(numPorts, 0.0f);
    lilv_plugin_get_port_ranges_float(plugin, nullptr, nullptr, defaults.data());
    // The plug-in keeps the buffers' addresses: the lists never reallocate.
    audioIn.reserve(numPorts);
    audioOut.reserve(numPorts);
    for (uint32_t i = 0; i < numPorts; ++i) {
        const LilvPort* port = lilv_plugin_get_port_by_index(plugin, i);
        const bool isInput = lilv_port_is_a(plugin, port, input);
        if (lilv_port_is_a(plugin, port, audio)) {
            auto& list = isInput ? audioIn : audioOut;
            list.emplace_back(static_cast<std::size_t>(blockSize), 0.0f);
            lilv_instance_connect_port(instance, i, list.back().data());
        } else if (lilv_port_is_a(plugin, port, atom)) {
            lilv_instance_connect_port(instance, i, isInput ? atomIn.data() : atomOut.data());
            (isInput ? atomInPorts : atomOutPorts)++;
        } else if (lilv_port_is_a(plugin, port, control)) {
            // lilv reports NaN for a port without a default; such a port starts at 0.
            controls[i] = std::isnan(defaults[i]) ? 0.0f : defaults[i];
            lilv_instance_connect_port(instance, i, &controls[i]);
        }
    }
    lilv_node_free(audio);
    lilv_node_free(atom);
    lilv_node_free(input);
    lilv_node_free(control);
    lilv_instance_activate(instance);
}

void Lv2Host::beginInput()
{
    lv2_atom_forge_init(&forge, &urids.mapFeatureData);
    lv2_atom_forge_set_buffer(&forge, reinterpret_cast<uint8_t*>(atomIn.data()), atomIn.size() * sizeof(atomIn[0]));
    // The sequence's frame stays open until endInput() closes it, so that events written in
    // between count towards its size.
    lv2_atom_forge_sequence_head(&forge, &sequence, 0);
}

void Lv2Host::endInput()
{
    lv2_atom_forge_pop(&forge, &sequence);
}

void Lv2Host::writePatchSet(const std::string& property, float value)
{
    LV2_Atom_Forge_Frame object;
    lv2_atom_forge_frame_time(&forge, 0);
    lv2_atom_forge_object(&forge, &object, 0, urids.map(LV2_PATCH__Set));
    lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__property));
    lv2_atom_forge_urid(&forge, urids.map(property.c_str()));
    lv2_atom_forge_key(&forge, urids.map(LV2_PATCH__value));
    lv2_atom_forge_float(&forge, value);
    lv2_atom_forge_pop(&forge, &object);
}

void Lv2Host::run()
{
    runBlock();
    doScheduledWork();
}

void Lv2Host::runBlock()
{
    auto* out = reinterpret_cast<LV2_Atom_Sequence*>(atomOut.data());
    // Set again for each block, because the plug-in overwrites the size with what it wrote. The
    // size leaves out the atom's 8-byte header: 1024 words offer 8192 - 8 = 8184 bytes.
    out->atom.size = static_cast<uint32_t>(atomOut.size() * sizeof(atomOut[0]) - sizeof(LV2_Atom));
    out->atom.type = 0;
    lilv_instance_run(instance, static_cast<uint32_t>(blockSize));
}

void Lv2Host::doScheduledWork()
{
    if (worker == nullptr || worker->work == nullptr) {
        workQueue.clear();
        return;
    }
    const LV2_Handle handle = lilv_instance_get_handle(instance);
    const auto respond = [](LV2_Worker_Respond_Handle h, uint32_t size, const void* data) {
        auto* self = static_cast<Lv2Host*>(h);
        const auto* bytes = static_cast<const uint8_t*>(data);
        self->workResponses.emplace_back(bytes, bytes + size);
        return LV2_WORKER_SUCCESS;
    };
    for (std::size_t i = 0; i < workQueue.size(); ++i) {
        // A copy, as a job scheduled from work() may make the queue reallocate. The size is read
        // again each time round, so that new job is done in this same loop.
        const std::vector<uint8_t> job = workQueue[i];  // work() may schedule more
        worker->work(handle, respond, this, static_cast<uint32_t>(job.size()), job.data());
    }
    // Cleared before the responses are delivered, so a job scheduled from work_response() is kept
    // for the next call.
    workQueue.clear();
    if (worker->work_response != nullptr)
        for (const auto& r : workResponses)
            worker->work_response(handle, static_cast<uint32_t>(r.size()), r.data());
    workResponses.clear();
    if (worker->end_run != nullptr)
        worker->end_run(handle);
}

} // namespace orrery::test
