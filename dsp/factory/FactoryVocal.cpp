// The Vocal sources (choirs, solo voices and whispers): source indices 51 to 59. The sung
// sources are ChoirDef records rendered by renderChoir as looping stereo zones; the whisper is
// one unpitched zone.
#include "dsp/factory/FactoryDef.h"
#include "dsp/factory/vocal/Choir.h"

#include <utility>

namespace orrery::dsp::detail {

namespace {

struct VocalRow {
    const char* shortId;
    const char* name;
    const char* description;
    ChoirDef def;          // the sung sources
    bool unvoiced = false; // the whisper: one unpitched zone, no ChoirDef
};

// Mixed choirs sing tenor below key 55, alto from 55 to 66 and soprano from 67; the solo voice
// is tenor below 57 and alto above. Fields left out: splits 55 and 67, a 2.5 s loop from 0.6 s,
// a 0.35 s attack, no hum, no whistle.
constexpr VocalRow kVocalRows[] = {
    { "vocal/choir_aah", "Choir Aah", "Mixed choir singing 'aah': six voices with natural detune, vibrato and breath.",
      { .lowRoot = 40, .highRoot = 84, .rootStep = 8, .lowVoice = 1, .midVoice = 2, .highVoice = 3, .voices = 6,
        .detuneCents = 9, .vibratoRate = 5.0, .vibratoCents = 16, .breath = 0.06, .brightness = 6.0,
        .vowelFrom = 0, .vowelTo = 0, .reverbMix = 0.2 } },
    { "vocal/choir_ooh", "Choir Ooh", "Soft 'ooh' choir slowly drifting between 'oh' and 'oo'.",
      { .lowRoot = 40, .highRoot = 84, .rootStep = 8, .lowVoice = 1, .midVoice = 2, .highVoice = 3, .voices = 6,
        .detuneCents = 9, .vibratoRate = 4.8, .vibratoCents = 14, .breath = 0.05, .brightness = 4.5,
        .vowelFrom = 3, .vowelTo = 4, .reverbMix = 0.2 } },
    { "vocal/choir_mmm", "Choir Mmm", "Closed-mouth humming choir: warm, nasal, intimate.",
      { .lowRoot = 40, .highRoot = 84, .rootStep = 8, .lowVoice = 1, .midVoice = 2, .highVoice = 3, .voices = 6,
        .detuneCents = 9, .vibratoRate = 5.0, .vibratoCents = 10, .breath = 0.02, .brightness = 4.0,
        .vowelFrom = 4, .vowelTo = 4, .hum = true, .reverbMix = 0.2, .matchedLoudness = true } },
    { "vocal/breathy_female", "Breathy Female", "Airy female voice, half-whispered, drifting from 'ah' to 'oh'.",
      { .lowRoot = 55, .highRoot = 84, .rootStep = 8, .lowVoice = 3, .midVoice = 3, .highVoice = 3, .voices = 2,
        .detuneCents = 4, .vibratoRate = 5.5, .vibratoCents = 25, .breath = 0.35, .brightness = 3.5,
        .vowelFrom = 0, .vowelTo = 3, .reverbMix = 0.25 } },
    { "vocal/male_chant", "Male Chant", "Low monastic chant: bass voices on a slow 'oh-oo' drone with cathedral air.",
      { .lowRoot = 36, .highRoot = 60, .rootStep = 6, .lowVoice = 0, .midVoice = 0, .highVoice = 0, .voices = 6,
        .detuneCents = 7, .vibratoRate = 4.5, .vibratoCents = 10, .breath = 0.04, .brightness = 6.0,
        .vowelFrom = 3, .vowelTo = 4, .loopSeconds = 4.0, .loopStartSeconds = 0.8, .reverbMix = 0.35 } },
    { "vocal/whisper", "Whisper", "Breathy unvoiced whispering formants, slowly changing vowels (unpitched, stereo).",
      {}, true },
    { "vocal/boys_choir", "Boys Choir", "Pure, straight-toned trebles singing 'oo' in a stone church.",
      { .lowRoot = 55, .highRoot = 84, .rootStep = 8, .lowVoice = 3, .midVoice = 3, .highVoice = 3, .voices = 6,
        .detuneCents = 6, .vibratoRate = 4.5, .vibratoCents = 8, .breath = 0.04, .brightness = 3.0,
        .vowelFrom = 4, .vowelTo = 3, .reverbMix = 0.3 } },
    { "vocal/throat_singer", "Throat Singer", "Tuvan-style drone with a whistling overtone melody.",
      { .lowRoot = 36, .highRoot = 55, .rootStep = 6, .lowVoice = 0, .midVoice = 0, .highVoice = 0, .voices = 2,
        .detuneCents = 2, .vibratoRate = 4.0, .vibratoCents = 3, .breath = 0.02, .brightness = 10.0,
        .vowelFrom = 3, .vowelTo = 3, .loopSeconds = 6.0, .loopStartSeconds = 0.8, .reverbMix = 0.15,
        .whistle = 0.7, .matchedLoudness = true } },
    { "vocal/solo_ahh", "Solo Vocal Ahh", "Single expressive voice on 'ah' with a singer's vibrato.",
      { .lowRoot = 45, .highRoot = 81, .rootStep = 9, .lowVoice = 1, .midVoice = 2, .highVoice = 3, .midSplit = 57,
        .highSplit = 128, .voices = 1, .detuneCents = 9, .vibratoRate = 5.6, .vibratoCents = 30, .breath = 0.12,
        .brightness = 6.0, .vowelFrom = 0, .vowelTo = 0, .reverbMix = 0.15 } },
};

// A sung source: renderChoir over the definition at the roots of
// rootsEvery(lowRoot, highRoot, rootStep), one velocity layer.
void add(std::vector<FactoryDef>& defs, const VocalRow& row)
{
    const ChoirDef def = row.def;
    const ZonePlan plan { .rootLo = def.lowRoot, .rootHi = def.highRoot, .rootStep = def.rootStep, .layers = 1,
                          .matchedLoudness = def.matchedLoudness };
    ZoneRenderer render = [def](SampleZone& zone, int root, int, Rng& rng) { renderChoir(zone, root, rng, def); };
    defs.push_back(makePlannedDef({ .shortId = row.shortId, .name = row.name, .plan = plan, .description = row.description },
                                  "Vocal", std::move(render)));
}

} // namespace

void registerVocal(std::vector<FactoryDef>& defs)
{
    for (const VocalRow& row : kVocalRows) {
        if (row.unvoiced) {
            ZoneRenderer render = [](SampleZone& zone, int, int, Rng& rng) { renderWhisper(zone, rng); };
            defs.push_back(makePlannedDef({ .shortId = row.shortId, .name = row.name, .plan = kSingleZone,
                                            .description = row.description },
                                          "Vocal", std::move(render)));
        } else {
            add(defs, row);
        }
    }
}

} // namespace orrery::dsp::detail
