// What the editor can do through its port: read everything, edit through the entry points. Each
// ORRERY_PORT_WRITE_<what> adds one write past the entry points of something a restore replaces,
// on the line after its #if: the build guard expects each of those to fail to compile there with
// the error it is about, and this file without any to compile. ORRERY_PORT_WRITE_MISSPELT_<what>
// is <what> with a name misspelt: it fails too, for a reason of its own, which the check of
// <what> must refuse.
#include "engine/processor/EditorPort.h"
#include "params/ParamRead.h"

namespace orrery {

float readsAndEditsThroughThePort(EditorPort& port)
{
    const float cutoff = loadParam(port.params(), 0);
    port.uiSetParam(0, cutoff);
    port.setEditedPart(port.editedPart());
    port.editView(ViewEdit::keyboardField, [](ViewEdit& view) { view.keyboardVisible = !view.keyboardVisible; });
    port.variations().clear();  // the side panel's history: no restore replaces it
    const PatchData record = port.partRecords()[0];
    const float shown = port.params().values[1] + static_cast<float>(port.part(0).activeVoiceCount.load());
    const int mapped = static_cast<int>(port.learnMappings().size()) + port.learnTable()[0].cc;

#if defined(ORRERY_PORT_WRITE_VALUE)
    port.multi().params.set(0, 0.5f);
#elif defined(ORRERY_PORT_WRITE_VALUES)
    port.params().values[0] = 0.5f;
#elif defined(ORRERY_PORT_WRITE_VALUES_DATA)
    port.multi().params.values.data()[0] = 0.5f;
#elif defined(ORRERY_PORT_WRITE_PART)
    port.multi().parts[0]->requestSilence();
#elif defined(ORRERY_PORT_WRITE_PART_VIEW)
    port.part(0).activeVoiceCount.store(0);
#elif defined(ORRERY_PORT_WRITE_RECORD)
    port.partRecords()[0] = record;
#elif defined(ORRERY_PORT_WRITE_LEARN)
    port.multi().midiLearn.publish({});
#elif defined(ORRERY_PORT_WRITE_LEARN_TABLE)
    writeMappings(port.multi(), {});
#elif defined(ORRERY_PORT_WRITE_LOCK)
    port.soundLock() = SoundLock {};
#elif defined(ORRERY_PORT_WRITE_PAGE)
    port.pageName() = "MOD";
#elif defined(ORRERY_PORT_WRITE_LOADS)
    port.partLoads()[0] = 0;
#elif defined(ORRERY_PORT_WRITE_HOST)
    port.hostProcessor().setCurrentProgram(0);
#elif defined(ORRERY_PORT_WRITE_EDITOR_PROCESSOR)
    struct Editor : EditorPort::EditorBase { explicit Editor(const EditorPort& p) : EditorBase(p) { processor.setCurrentProgram(0); } };
#elif defined(ORRERY_PORT_WRITE_EDITOR_GET_PROCESSOR)
    struct Editor : EditorPort::EditorBase { explicit Editor(const EditorPort& p) : EditorBase(p) { getAudioProcessor()->setCurrentProgram(0); } };
#elif defined(ORRERY_PORT_WRITE_MISSPELT_PART)
    port.multi().prts[0]->requestSilence();
#elif defined(ORRERY_PORT_WRITE_MISSPELT_LEARN)
    port.multi().midiLaern.publish({});
#elif defined(ORRERY_PORT_WRITE_MISSPELT_HOST)
    port.hostProcesor().setCurrentProgram(0);
#endif
    return cutoff + shown + static_cast<float>(record.name.size() + mapped);
}

} // namespace orrery
