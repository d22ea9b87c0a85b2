#pragma once
// A host for the rack's tests that keeps, per parameter, the values it holds in the order it came
// to hold them, under a lock of its own as a host's project model would: each value the plug-in
// tells it through its callback, and each value it sets itself.
//
// It sets a value as a host does through the framework's plug-in wrappers: its own record and the
// parameter change together, as one change under its lock; then the parameter's listeners have
// the notice, and the host, which knows the value, takes no notice of its own change coming back
// (the wrappers mark the thread while they pass a host's change on). It can also leave the notice
// out, as a host that sets the parameter directly does, or record the value first and change the
// parameter after, outside its lock, as a host whose project model and plug-in are apart does.
//
// `onTold`, when set, runs in the callback after the told value is kept, outside the host's lock:
// a host acting on what it hears (writing a value back, setting another parameter). `onHearing`,
// when set, runs in the callback before the host keeps the value, outside its lock: the moment a
// set another of the host's threads makes is recorded before the value the plug-in tells. Set them
// before the plug-in can call the host.
#include <juce_audio_processors/juce_audio_processors.h>

#include <functional>
#include <mutex>
#include <vector>

namespace orrery::test {

class RecordingHost final : public juce::AudioProcessorListener {
public:
    enum class Notice { given, leftOut, afterRecording };

    explicit RecordingHost(juce::AudioProcessor& p) : processor(p)
    {
        for (auto* parameter : processor.getParameters())
            told.push_back({ parameter->getValue() });
        processor.addListener(this);
    }
    ~RecordingHost() override { processor.removeListener(this); }
    RecordingHost(const RecordingHost&) = delete;
    RecordingHost& operator=(const RecordingHost&) = delete;

    // The host's own change of a parameter to a normalised value; of a parameter in steps (a
    // choice, a switch), to the step nearest it, which the host then holds as the parameter does.
    void set(int index, float value, Notice notice = Notice::given)
    {
        auto* parameter = processor.getParameters()[index];
        if (auto* ranged = dynamic_cast<juce::RangedAudioParameter*>(parameter))
            value = ranged->convertTo0to1(ranged->convertFrom0to1(value));
        {
            const std::lock_guard<std::mutex> hold(lock);
            if (notice != Notice::afterRecording)
                parameter->setValue(value);
            told[static_cast<std::size_t>(index)].push_back(value);
        }
        if (notice == Notice::afterRecording)
            parameter->setValue(value);
        if (notice == Notice::leftOut)
            return;
        const RecordingHost* outer = settingHere;
        settingHere = this;
        parameter->sendValueChangedMessageToListeners(value);
        settingHere = outer;
    }

    std::function<void(int index, float value)> onTold;
    std::function<void(int index, float value)> onHearing;

    void audioProcessorParameterChanged(juce::AudioProcessor*, int index, float value) override
    {
        if (settingHere == this)
            return;
        if (onHearing)
            onHearing(index, value);
        {
            const std::lock_guard<std::mutex> hold(lock);
            told[static_cast<std::size_t>(index)].push_back(value);
        }
        if (onTold)
            onTold(index, value);
    }
    void audioProcessorChanged(juce::AudioProcessor*, const ChangeDetails&) override {}

    // Per parameter, the last value held before the previous call, then every value held since;
    // the last one stays to lead the next call's list.
    std::vector<std::vector<float>> takeTold()
    {
        const std::lock_guard<std::mutex> hold(lock);
        auto all = told;
        for (auto& values : told)
            values.erase(values.begin(), values.end() - 1);
        return all;
    }

private:
    static inline thread_local const RecordingHost* settingHere = nullptr;

    juce::AudioProcessor& processor;
    std::mutex lock;
    std::vector<std::vector<float>> told;
};

} // namespace orrery::test
