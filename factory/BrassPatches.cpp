/*
 * Builds the brass patches one block at a time and appends each to the caller's vector, so the
 * numbers beside the blocks match the order in which they are added. Every block starts a fresh
 * builder on the shared multi and describes up to three layers with their modulation and effects.
 * Sustained sounds hold the amp envelope at full level, which leaves movement to the filter,
 * pitch, FM depth or wave shape. Balance within a patch comes from the layer levels, as no block
 * writes patchLevel.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Brass patches: sampled sections, a muted solo trumpet and stabs, then synth brass from
// detuned saws, pulse waves, FM and a brass-formant wave. Section patches hold their notes and
// let velocity, the wheel or aftertouch open filter 1 on all layers.
void addBrass(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Velocity, wheel and aftertouch serve the whole patch, while names ending in (A) belong to
    // layer A. A route may still send such a layer source to all layers, as the vibrato routes
    // below do.
    const int velocity = modSource("Velocity");
    const int modWheel = modSource("Mod Wheel");
    const int aftertouch = modSource("Aftertouch");
    const int lfo1A = modSource("LFO 1 (A)");
    const int lfo2A = modSource("LFO 2 (A)");
    const int aModEnv = modSource("A Mod Env");

    {  // 1
        PatchBuilder b = make(multi, "Brass Ensemble Fanfare", "Brass", "Section", "Cinematic Horizons",
                              { "Epic", "Bright", "Organic", "Happy", "Aggressive" },
                              "Full brass section for fanfares; velocity and wheel push the brightness.");
        // The cutoff of 3500 is the resting brightness, and the two routes below raise it from
        // there. Lowering it darkens soft playing most.
        b.layer(kLayerA).sample("factory:brass/ensemble").set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.4f).filter(0, "smooth_lp", 3500, 0, 0, 0.5f);
        // Velocity and wheel add on the same target, so a hard note with the wheel fully up gets
        // twice the shift of either alone, 0.4 in total when summed linearly. Targeting all layers
        // means a layer added later would follow too.
        b.mod(velocity, allLayersTarget(f1Cutoff), 0.2f);
        b.mod(modWheel, allLayersTarget(f1Cutoff), 0.2f);
        b.fx(0, "hall_reverb", { { "Mix", 26 }, { "Decay", 2.8f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 2
        PatchBuilder b = make(multi, "Noble French Horns", "Brass", "Section", "Cinematic Horizons",
                              { "Epic", "Warm", "Organic", "Sad", "Lush" },
                              "Warm French horn section with a soft bloom - the sound of film heroism.");
        // The slower attack and lower cutoff than in the fanfare patch give the bloom. Velocity
        // has no route here, so only the wheel changes the filter.
        b.layer(kLayerA).sample("factory:brass/french_horn").set(ampAttack, 0.08f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.6f).filter(0, "smooth_lp", 2600, 0, 0, 0.5f);
        b.mod(modWheel, allLayersTarget(f1Cutoff), 0.2f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.2f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 3: a legato mono patch by its own writes; only layer A glides
        PatchBuilder b = make(multi, "Muted Trumpet Noir", "Brass", "Solo", "Organic Spaces",
                              { "Intimate", "Vintage", "Sad", "Organic", "Warm" },
                              "Harmon-muted trumpet in a smoky club, with lip vibrato on the wheel.");
        b.layer(kLayerA).sample("factory:brass/muted_trumpet").set(ampAttack, 0.02f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.3f)
            .set(glide, 0.04f).set(glideMode, 0).set(gliss, 0)  // Linear
            .set(lfo1Wave, 0).set(lfo1Rate, 5.4f).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3f)
            .set(lfo1Trigger, 1);  // Sine, free, note trigger
        // The wheel is passed as a fourth argument and scales the LFO's depth, so the vibrato is
        // absent with the wheel down. The amount is tiny because it acts on pitch, where a small
        // share of the range is already a clear wobble.
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006f, modWheel);
        // Legato mode and a single voice go together: overlapping notes then move one voice, which
        // gives the glide on layer A a previous pitch to start from. Both are patch settings, so
        // they are made on the builder and not on the layer.
        b.set(voiceMode, 2);  // Legato
        b.set(patchVoices, 1);
        b.fx(0, "room_reverb", { { "Mix", 24 }, { "Decay", 1.3f } });
        out.push_back(b.build());
    }
    {  // 4
        PatchBuilder b = make(multi, "Trombone Section", "Brass", "Section", "Organic Spaces",
                              { "Warm", "Organic", "Epic", "Dark", "Vintage" },
                              "Trombone choir with a broad, round tone.");
        b.layer(kLayerA).sample("factory:brass/trombone").set(ampAttack, 0.04f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.4f).filter(0, "smooth_lp", 3000, 0, 0, 0.5f);
        b.mod(modWheel, allLayersTarget(f1Cutoff), 0.2f);
        b.fx(0, "hall_reverb", { { "Mix", 26 }, { "Decay", 2.8f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 5
        PatchBuilder b = make(multi, "Brass Stabs", "Brass", "Stabs", "Live Stage",
                              { "Aggressive", "Bright", "Rhythmic", "Happy", "Vintage" },
                              "Punchy short brass stabs for funk and pop hits.");
        b.layer(kLayerA).sample("factory:brass/brass_stab").set(velSens, 0.7f);
        // Compression comes before the room so that the makeup gain does not lift the reverb tail.
        // With a threshold of -16 and a ratio of 3, a peak at -4 is 12 over and leaves 4 over, at
        // -12; makeup brings it to -10. This also narrows the loudness range opened by the
        // velocity sensitivity above.
        b.fx(0, "compressor", { { "Threshold", -16 }, { "Ratio", 3 }, { "Makeup", 2 } });
        b.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9f } });
        out.push_back(b.build());
    }
    {  // 6
        PatchBuilder b = make(multi, "Fat Synth Brass", "Brass", "Synth", "Analog Legends",
                              { "Bright", "Analog", "Vintage", "Epic", "Happy" },
                              "Big polysynth brass: detuned saws with a swelling filter envelope - jump!");
        // The filter envelope takes 0.06 to open against 0.02 for the amp, so the note is heard
        // first and brightens just after, which is the swell. At sustain the envelope gives 0.42 x
        // 0.45, about 0.19 of cutoff shift on the base of 600. Raising the base cutoff leaves less
        // room for that movement.
        b.layer(kLayerA).synth("analog/saw", 0)
            .set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 12).set(uniSpread, 0.7f).set(uniMix, 1)
            .filter(0, "pole2_lp", 600, 0.15f, 0, 0.5f).set(f1EnvAmount, 0.42f).set(f1EnvVelocity, 0.4f)
            .set(filtAttack, 0.06f).set(filtDecay, 0.6f).set(filtSustain, 0.45f).set(filtRelease, 0.3f)
            .set(ampAttack, 0.02f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3f).set(drift, 0.25f);
        b.fx(0, "chorus", { { "Mix", 25 }, { "Rate", 0.5f }, { "Depth", 40 } });
        b.fx(1, "hall_reverb", { { "Mix", 20 }, { "Decay", 2.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 7: both layers share filter and envelopes; layer B is a pulse 8 cents sharp, layer A alone bends
        PatchBuilder b = make(multi, "Expressive Synth Brass", "Brass", "Synth", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Epic", "Lush" },
                              "Cinematic synth brass: slow-ish attack, aftertouch brightness and pitch-swell.");
        // The pitch bend covers only the first 0.2 of the note and only this layer, so the saw
        // moves against the steady pulse before the two settle at their 8 cent offset.
        b.layer(kLayerA).synth("analog/saw", 0).filter(0, "ota_lp24", 900, 0.2f, 0, 0.5f)
            .set(f1EnvAmount, 0.3f).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.2f).set(filtDecay, 1).set(filtSustain, 0.5f).set(filtRelease, 0.6f)
            .set(ampAttack, 0.12f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8f)
            .set(autoBend, -0.3f).set(autoBendTime, 0.2f);
        // Filter, filter envelope and amp envelope repeat layer A's values. Edit both copies
        // together, or the layers will open and fade at different times and stop sounding like one
        // instrument.
        b.layer(kLayerB).synth("pwm/classic", 0.4f).set(fine, 8).set(level, -8)
            .filter(0, "ota_lp24", 900, 0.2f, 0, 0.5f).set(f1EnvAmount, 0.3f).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.2f).set(filtDecay, 1).set(filtSustain, 0.5f).set(filtRelease, 0.6f)
            .set(ampAttack, 0.12f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8f);
        // Aftertouch does two jobs: it opens the filter on both layers and sets the depth of the
        // vibrato in the next route. One LFO drives the pitch of both layers, so they waver in
        // step and keep their detuning.
        b.mod(aftertouch, allLayersTarget(f1Cutoff), 0.25f);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005f, aftertouch);
        // This goes back to layer A because the vibrato route reads LFO 1 of that layer. Chained
        // onto layer B above, these settings would shape a different LFO and leave the routed one
        // as it was.
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0)
            .set(lfo1Trigger, 1);  // Sine, free, note trigger
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 8: the mod envelope drives the FM index
        PatchBuilder b = make(multi, "FM Brass Section", "Brass", "Synth", "FM Revival",
                              { "Bright", "Digital", "Vintage", "Aggressive", "Happy" },
                              "Poly FM brass with envelope-driven modulation index.");
        // At a ratio of 1 the sidebands fall on whole multiples of the note, so more depth means a
        // brighter but still harmonic tone. The wave is already brassy at the low base depth of
        // 0.12, and the envelope adds the bite.
        b.layer(kLayerA).synth("fm/brass", 0)
            .set(fmOn, 1).set(fmDepth, 0.12f).set(fmRatio, 1).set(fmFb, 0.1f).set(fmWave, 0)  // Sine
            .set(ampAttack, 0.04f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3f)
            .set(modAttack, 0.08f).set(modDecay, 0.6f).set(modSustain, 0.4f).set(modRelease, 0.3f)
            .filter(0, "classic_lp12", 6000, 0, 0, 0.5f);
        // With linear summing, the depth rises from 0.12 to 0.37 at the envelope's peak and holds
        // at 0.12 + 0.25 x 0.4 = 0.22. Velocity acts on the filter instead, so playing harder
        // brightens the tone without changing the index.
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.25f);
        b.mod(velocity, allLayersTarget(f1Cutoff), 0.15f);
        b.fx(0, "chorus", { { "Mix", 25 }, { "Rate", 0.6f }, { "Depth", 35 } });
        b.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        out.push_back(b.build());
    }
    {  // 9
        PatchBuilder b = make(multi, "Hybrid Horns", "Brass", "Hybrid", "Hybrid Instruments",
                              { "Hybrid", "Epic", "Warm", "Modern", "Lush" },
                              "French horn samples reinforced by a brass-formant wavetable and sub octave.");
        // The three layers step down in level, -7, -11 and -16, so the real horns lead. They share
        // a release of 0.6, which keeps the synth parts from hanging on after the samples.
        b.layer(kLayerA).sample("factory:brass/french_horn").set(ampAttack, 0.08f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.6f).set(level, -7);
        b.layer(kLayerB).synth("hybrid/brass_formant", 0).filter(0, "warm_lp", 2200, 0, 0, 0.5f)
            .set(ampAttack, 0.12f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.6f).set(level, -11);
        // The sine an octave down adds half the played frequency, 55 Hz under a 110 Hz note, and
        // has no overtones to blur the horns.
        b.layer(kLayerC).synth("analog/sine", 0).set(octave, -1).set(level, -16)
            .set(ampAttack, 0.1f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.6f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 10
        PatchBuilder b = make(multi, "Epic Low Brass", "Brass", "Section", "Cinematic Horizons",
                              { "Epic", "Dark", "Aggressive", "Organic", "Static" },
                              "Trombones doubled by tubas an octave down - the battle-scene brass.");
        b.layer(kLayerA).sample("factory:brass/trombone").set(ampAttack, 0.05f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.5f).set(level, -6);
        // The octave shift is what places the tubas under the trombones, since both layers receive
        // the same keys. Sustain and release match layer A, so the doubling holds and ends
        // together.
        b.layer(kLayerB).sample("factory:brass/tuba").set(octave, -1).set(ampAttack, 0.06f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.5f).set(level, -8);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 11: LFO 2 moves the wave position slowly
        PatchBuilder b = make(multi, "Formant Brass Pad", "Brass", "Synth", "Hybrid Instruments",
                              { "Warm", "Evolving", "Lush", "Soft", "Hybrid" },
                              "Brass-formant wavetable as a soft pad, shape moving slowly with an LFO.");
        // The long attack and release let chords overlap into a pad. Because the LFO restarts for
        // each note, notes entered at different times take different wave shapes at the same
        // moment.
        b.layer(kLayerA).synth("hybrid/brass_formant", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10).set(uniSpread, 0.7f).set(uniMix, 1)
            .filter(0, "smooth_lp", 2500, 0, 0, 0.5f)
            .set(ampAttack, 0.6f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5f)
            .set(lfo2Wave, 1).set(lfo2Rate, 0.15f).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Triangle, free, note trigger
        // Only the shape is modulated; the filter stays at 2500, so the change is one of
        // vowel-like colour and not a sweep of brightness.
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.3f);
        b.fx(0, "ensemble", { { "Mix", 30 } });
        b.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 12
        PatchBuilder b = make(multi, "Stab Brass Eighties", "Brass", "Stabs", "Analog Legends",
                              { "Bright", "Vintage", "Aggressive", "Rhythmic", "Analog" },
                              "Brass stab sample layered with a snappy synth brass for 80s pop hits.");
        b.layer(kLayerA).sample("factory:brass/brass_stab").set(level, -7);
        // Short envelopes fit the synth to the stab: the filter shift drops from 0.4 to 0.4 x 0.2
        // = 0.08 within a decay of 0.25. The amp sustain of 0.3 leaves a quieter synth tone under
        // a held key. Longer filter times would blur the hit it shares with the sample.
        b.layer(kLayerB).synth("analog/saw", 0)
            .set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 10).set(uniSpread, 0.7f).set(uniMix, 1)
            .filter(0, "ota_lp24", 800, 0.15f, 0, 0.5f).set(f1EnvAmount, 0.4f).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.01f).set(filtDecay, 0.25f).set(filtSustain, 0.2f).set(filtRelease, 0.2f)
            .set(ampAttack, 0.005f).set(ampDecay, 0.4f).set(ampSustain, 0.3f).set(ampRelease, 0.2f).set(level, -10);
        b.fx(0, "plate_reverb", { { "Mix", 22 }, { "Decay", 1.8f } });
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
