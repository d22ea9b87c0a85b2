/*
 * Builds the string recipes one after another and appends each finished patch to the caller's
 * list, leaving earlier entries alone. Each block opens a builder with the patch's name, tags and
 * description, chains a sound source and its settings onto one or two layers, then adds effects
 * and, where used, modulation routes before build. The layer handles are temporaries, so what they
 * write has to land in the builder. The mod wheel reaches the filter cutoff in five patches,
 * tremolo depth in one and grain pitch scatter in another, and is unrouted in the rest.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

namespace {

// The amp envelope's curve rows (attack, decay, release), -1..1.
constexpr int ampAttackCurve = 128, ampDecayCurve = 129, ampReleaseCurve = 130;

} // namespace

// The Strings patches: bowed sections and soloists, a pizzicato section, two string machines,
// and hybrids with bowed glass, grains and an erhu. The bowed patches hold their notes (decay
// and sustain 1) and end in a hall; the mod wheel stands for dynamics, opening filter 1.
void addStrings(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // A source is a plain index found by its name in the parameter model's list, so a source
    // renamed there must be renamed here too; otherwise the lookup reports it and the route takes
    // source 0.
    const int velocity = modSource("Velocity");
    const int modWheel = modSource("Mod Wheel");
    const int lfo1A = modSource("LFO 1 (A)");
    const int lfo2A = modSource("LFO 2 (A)");
    const int aModEnv = modSource("A Mod Env");

    {  // 1
        PatchBuilder b = make(multi, "Chamber Strings", "Strings", "Ensemble", "Organic Spaces",
                              { "Warm", "Organic", "Lush", "Sad", "Clean" },
                              "Warm string ensemble in a chamber hall; the mod wheel acts as dynamics (brightness and level).");
        // Sustain equals the envelope's peak, so the decay of 1 has no drop to make and the note
        // holds until release. The filter call takes index 0 for filter 1, then type, cutoff 3000,
        // resonance 0, variant 0 and key track 0.5.
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.25f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.8f).filter(0, "smooth_lp", 3000, 0, 0, 0.5f);
        // The filter rests at 3000 with the wheel down; raising the wheel opens it while the route
        // below adds amplitude, so timbre and loudness grow together.
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.25f);
        b.mod(modWheel, layerTarget(kLayerA, kAmplitudeTarget), 0.2f);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        b.set(patchVoices, 24);
        out.push_back(b.build());
    }
    {  // 2
        PatchBuilder b = make(multi, "Viola Section Warm", "Strings", "Ensemble", "Organic Spaces",
                              { "Warm", "Soft", "Organic", "Intimate", "Sad" },
                              "Viola ensemble, dark and tender, with a slow bow.");
        b.layer(kLayerA).sample("factory:bowed/viola_ensemble").set(ampAttack, 0.35f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.9f).filter(0, "smooth_lp", 2800, 0, 0, 0.5f);
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.2f);
        b.fx(0, "hall_reverb", { { "Mix", 26 }, { "Decay", 2.8f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 3: a legato mono patch by its own writes; only layer A glides
        PatchBuilder b = make(multi, "Solo Cello Lament", "Strings", "Solo", "Cinematic Horizons",
                              { "Sad", "Intimate", "Organic", "Warm", "Dark" },
                              "Legato solo cello sul tasto with delayed vibrato and expressive glide.");
        b.layer(kLayerA).sample("factory:bowed/cello_sul_tasto").set(ampAttack, 0.15f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.6f).filter(0, "smooth_lp", 3000, 0, 0, 0.5f)
            .set(glide, 0.08f).set(glideMode, 0).set(gliss, 0)                  // Linear
            .set(lfo1Wave, 0).set(lfo1Rate, 5.2f).set(lfo1Sync, 0).set(lfo1Delay, 0.4f).set(lfo1Fade, 0.6f)
            .set(lfo1Trigger, 1);                                               // Sine, free, note trigger
        // The vibrato waits 0.4 seconds and fades in over 0.6, so it is full about one second into
        // a note and short notes stay plain.
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005f);
        b.mod(modWheel, allLayersTarget(f1Cutoff), 0.2f);
        // Legato mode and a single voice belong together: the glide on layer A needs the next note
        // to take over the sounding voice rather than start another beside it.
        b.set(voiceMode, 2);  // Legato
        b.set(patchVoices, 1);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 4
        PatchBuilder b = make(multi, "Pizzicato Ensemble", "Strings", "Pizzicato", "Organic Spaces",
                              { "Happy", "Organic", "Rhythmic", "Bright", "Clean" },
                              "Plucked string section, short and playful.");
        // No envelope or filter is written, so the plucked sample keeps the builder's starting
        // values for both.
        b.layer(kLayerA).sample("factory:plucked/pizzicato").set(velSens, 0.6f);
        b.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.2f }, { "Pre-Delay", 25 } });
        b.set(patchVoices, 24);
        out.push_back(b.build());
    }
    {  // 5: cellos an octave above the basses
        PatchBuilder b = make(multi, "Epic Low Strings", "Strings", "Ensemble", "Cinematic Horizons",
                              { "Epic", "Dark", "Organic", "Aggressive", "Lush" },
                              "Contrabasses and cellos in octaves for heroic ostinatos and dark swells.");
        b.layer(kLayerA).sample("factory:bowed/contrabass").set(ampAttack, 0.1f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.6f).set(level, -6);
        b.layer(kLayerB).sample("factory:bowed/cello_sul_tasto").set(octave, 1).set(ampAttack, 0.12f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.6f).set(level, -9);
        // The route names a target row, not a cutoff value, so it can precede the filter calls.
        // Both filters start at 3500, so the wheel brightens the two layers from the same point.
        b.mod(modWheel, allLayersTarget(f1Cutoff), 0.2f);
        b.layer(kLayerA).filter(0, "smooth_lp", 3500, 0, 0, 0.5f);
        b.layer(kLayerB).filter(0, "smooth_lp", 3500, 0, 0, 0.5f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 6
        PatchBuilder b = make(multi, "Analog String Machine", "Strings", "Synth", "Analog Legends",
                              { "Vintage", "Analog", "Warm", "Lush", "Static" },
                              "Divide-down string machine with the classic ensemble chorus - think 70s space rock.");
        b.layer(kLayerA).synth("hybrid/string_ensemble", 0).filter(0, "classic_lp12", 4000, 0, 0, 0.5f)
            .set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.2f);
        // Layer B is a thin top: an octave up, at level -14 and high-passed at 600, it leaves the
        // low range to layer A. The envelopes match, so the two start and end as one sound.
        b.layer(kLayerB).synth("analog/saw", 0).set(octave, 1).set(level, -14)
            .filter(0, "classic_hp12", 600, 0, 0, 0.5f).set(ampAttack, 0.3f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.2f);
        b.fx(0, "ensemble", { { "Depth", 75 }, { "Mix", 70 } });
        b.fx(1, "phaser", { { "Mix", 20 }, { "Rate", 0.15f } });
        b.fx(2, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.5f } });
        out.push_back(b.build());
    }
    {  // 7
        PatchBuilder b = make(multi, "Eighties Synth Strings", "Strings", "Synth", "Analog Legends",
                              { "Vintage", "Analog", "Lush", "Wide", "Bright" },
                              "Detuned saw strings with slow attack, 2-pole low-pass and lush chorus.");
        b.layer(kLayerA).synth("analog/saw", 0)
            .set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 14).set(uniSpread, 0.9f).set(uniMix, 1)
            .filter(0, "pole2_lp", 3200, 0.1f, 0, 0.5f)
            .set(ampAttack, 0.5f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.3f).set(drift, 0.3f);
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.15f);
        b.fx(0, "chorus", { { "Mix", 40 }, { "Rate", 0.5f }, { "Depth", 55 } });
        b.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 8: LFO 2 on the amplitude twice, the second slot deepened by the wheel
        PatchBuilder b = make(multi, "Tremolo Strings", "Strings", "Ensemble", "Cinematic Horizons",
                              { "Eerie", "Organic", "Rhythmic", "Dark", "Epic" },
                              "Measured string tremolo for suspense: fast amplitude modulation, deeper with the wheel.");
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.1f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.7f).filter(0, "smooth_lp", 3500, 0, 0, 0.5f)
            .set(lfo2Wave, 1).set(lfo2Rate, 11).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Triangle, free, note trigger
        // This slot runs at 0.35 whatever the wheel does; the next passes modWheel as its scaling
        // source, so full wheel adds up to 0.3, about 0.65 in all. At 11 Hz a cycle lasts about 91
        // ms.
        b.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.35f);
        b.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.3f, modWheel);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 9: layer A's LFO 1 is the erhu's vibrato (layer B) alone
        PatchBuilder b = make(multi, "Silk Road Strings", "Strings", "Hybrid", "Organic Spaces",
                              { "Organic", "Sad", "Warm", "Lush", "Intimate" },
                              "Erhu soloist floating above a soft string section.");
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.4f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1).set(level, -8).filter(0, "smooth_lp", 2500, 0, 0, 0.5f);
        b.layer(kLayerB).sample("factory:bowed/erhu").set(ampAttack, 0.15f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.6f).set(level, -10);
        // These rows belong on layer A because the route below takes LFO 1 (A) as its source, even
        // though it bends layer B's pitch; written on layer B they would not shape this vibrato.
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5f).set(lfo1Sync, 0).set(lfo1Delay, 0.3f)
            .set(lfo1Fade, 0.5f).set(lfo1Trigger, 1);  // Sine, free, note trigger
        b.mod(lfo1A, layerTarget(kLayerB, kPitchTarget), 0.004f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 10
        PatchBuilder b = make(multi, "Glass Strings", "Strings", "Hybrid", "Hybrid Instruments",
                              { "Cold", "Airy", "Hybrid", "Eerie", "Lush" },
                              "String ensemble fused with bowed glass harmonics for icy cinematic pads.");
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.4f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1.2f).set(level, -7);
        // The glass takes 0.8 seconds to arrive against 0.4 for the strings and releases over 1.5
        // against 1.2, so it blooms after the bow and lingers behind it. At -11 against -7 it
        // colours the sound from an octave above.
        b.layer(kLayerB).sample("factory:bowed/bowed_glass").set(octave, 1).set(ampAttack, 0.8f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1.5f).set(level, -11);
        b.fx(0, "shimmer_verb", { { "Mix", 25 }, { "Decay", 7 }, { "Shimmer", 30 } });
        out.push_back(b.build());
    }
    {  // 11
        PatchBuilder b = make(multi, "Granular String Cloud", "Strings", "Hybrid", "Granular Worlds",
                              { "Granular", "Evolving", "Lush", "Dreamy", "Sad" },
                              "String ensemble frozen into long grains with gentle pitch scatter on the wheel.");
        // The 1 second attack and 2.5 second release blur the ends of the grain stream. Level 3 is
        // the one layer level above zero in this file.
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").granular(0.4f, 0.05f, 280, 0.65f, 0.2f, 0, 0.8f)
            .set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.5f).set(level, 3);
        // With the wheel down the scatter is what the granular call left; the wheel adds to it, in
        // place of the brightness it controls in the bowed patches.
        b.mod(modWheel, layerTarget(kLayerA, granPitchRand), 0.15f);
        b.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(b.build());
    }
    {  // 12: the amp swells over 2.5 s while the mod envelope opens the filter over 3 s
        PatchBuilder b = make(multi, "String Swell Crescendo", "Strings", "Ensemble", "Cinematic Horizons",
                              { "Epic", "Evolving", "Organic", "Lush", "Sad" },
                              "Every note swells from pianissimo to forte over three seconds as the filter opens.");
        // The filter starts low, at 900. The mod envelope peaks at 3 seconds, half a second after
        // the amp, so the sound still brightens once it has stopped getting louder. modSustain 1
        // keeps the filter open while the note is held; a lower value would darken it again after
        // the peak.
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 2.5f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 1).filter(0, "smooth_lp", 900, 0, 0, 0.5f)
            .set(modAttack, 3).set(modDecay, 1).set(modSustain, 1).set(modRelease, 1)
            .set(ampAttackCurve, -0.6f).set(ampDecayCurve, 0.5f).set(ampReleaseCurve, 0.5f);
        b.mod(aModEnv, layerTarget(kLayerA, f1Cutoff), 0.3f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 13
        PatchBuilder b = make(multi, "Violin Section", "Strings", "Ensemble", "Organic Spaces",
                              { "Bright", "Organic", "Lush", "Epic", "Happy" },
                              "Solo violin multiplied into a section with sample unison and gentle detune.");
        // Three unison voices make the section, so each note plays the one violin sample three
        // times at slightly different pitches.
        b.layer(kLayerA).sample("factory:bowed/violin_solo")
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 9).set(uniSpread, 0.8f).set(uniMix, 1)
            .set(ampAttack, 0.2f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8f)
            .filter(0, "smooth_lp", 4500, 0, 0, 0.5f);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 14: velocity lengthens the short stroke
        PatchBuilder b = make(multi, "Cinematic Spiccato", "Strings", "Ensemble", "Cinematic Horizons",
                              { "Rhythmic", "Epic", "Organic", "Aggressive", "Dark" },
                              "Short bouncing string strokes for driving ostinatos; velocity shapes the length.");
        // Sustain 0 ends the stroke after about 0.183 seconds, 0.003 of attack and 0.18 of decay,
        // even with the key held down.
        b.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.003f).set(ampDecay, 0.18f)
            .set(ampSustain, 0).set(ampRelease, 0.12f).set(velSens, 0.7f);
        // The velocity route below names layer A, so the length of this plucked layer does not
        // follow velocity.
        b.layer(kLayerB).sample("factory:plucked/pizzicato").set(level, -12);
        // With sustain 0 the decay is nearly the whole length of the stroke, which is why it is
        // the target; harder notes get a longer one.
        b.mod(velocity, layerTarget(kLayerA, ampDecay), 0.1f);
        b.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.2f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
