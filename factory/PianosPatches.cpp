/*
 * Appends twelve finished patches to the caller's list in the order written here. Each block runs
 * the same path: make starts a fresh builder, layer handles write sources, filters and envelopes
 * into it, effects and patch-wide values follow, and the copy from build is appended. Every write
 * goes to an index, so the order of calls matters only where two of them hit the same one, as when
 * a filter call replaces the type set by make. The mod wheel position is found once at the top and
 * used by a single patch.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Pianos patches: felt pianos, piano-harmonics and piano-spectrum hybrids, layered and
// experimental pianos. Ten of the twelve stand on the felt piano in layer A; layer B, where
// there is one, adds an octave, a pad, a string swell, a grain cloud or a wavetable strike.
void addPianos(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Gives 0 if the name is not in the list; mod does not test the source, so the spelling
    // matters.
    const int modWheel = modSource("Mod Wheel");

    {
        PatchBuilder b = make(multi, "Felt Upright", "Pianos", "Felt", "Keys Collection",
                              { "Soft", "Intimate", "Warm", "Organic", "Sad" },
                              "Upright piano with felt dampers, close-miked in a small room.");
        // No envelope is written, so the amp envelope stays at its defaults.
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.7f);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 0.9f } });
        // Raises nothing by itself if 24 is the default: build would then drop the value.
        b.set(patchVoices, 24);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Felt Lullaby", "Pianos", "Felt", "Ambient Dreams",
                              { "Soft", "Dreamy", "Intimate", "Sad", "Warm" },
                              "Even softer felt piano, warm low-pass and a long velvet reverb for slow film cues.");
        // The lowest velSens in this category. With sustain at 1 the decay stage has nothing to
        // fall to, so a held note fades as the recording does, and the 0.8 release carries it on
        // after the key is let go.
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.5f).filter(0, "smooth_lp", 3000, 0, 0, 0.5f)
            .set(ampAttack, 0.003f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8f);
        b.fx(0, "dense_verb", { { "Mix", 38 }, { "Decay", 5 } });
        b.set(patchVoices, 24);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Harmonic Grand Ghost", "Pianos", "Experimental", "Cinematic Horizons",
                              { "Eerie", "Airy", "Sad", "Evolving", "Metallic" },
                              "Piano harmonics with Harmony octave and a vast hall - a ghost of a grand.");
        // One audible harmony voice: 12 semitones, an octave, at level 0.3. The second is given
        // level 0, and the third gets interval 0 and level 0 from the default arguments.
        b.layer(kLayerA).sample("factory:keys/piano_harmonics").harmonia(12, 0.3f, 0, 0).set(velSens, 0.6f);
        b.fx(0, "hall_reverb", { { "Mix", 40 }, { "Decay", 6 }, { "Pre-Delay", 40 } });
        // A patch-wide level, set on the builder; it leaves the balance between layers as it is.
        b.set(patchLevel, -7.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Spectral Grand", "Pianos", "Hybrid", "Hybrid Instruments",
                              { "Bright", "Hybrid", "Clean", "Modern", "Lush" },
                              "Felt piano reinforced by a piano-spectrum wavetable with velocity-sensitive filter strike.");
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6f).set(level, -6);
        // The strike comes from the filter envelope, which falls in 1.2 to a sustain of 0.1,
        // replacing the 0.3 from make. The amp sustain of 0 ends the wavetable after its decay of
        // 3, so a longer note is left to the felt piano.
        b.layer(kLayerB).synth("hybrid/piano_spectrum", 0).filter(0, "classic_lp12", 1200, 0, 0, 0.5f)
            .set(f1EnvAmount, 0.4f).set(f1EnvVelocity, 0.7f).set(filtAttack, 0.001f).set(filtDecay, 1.2f)
            .set(filtSustain, 0.1f).set(filtRelease, 0.5f).set(ampAttack, 0.002f).set(ampDecay, 3)
            .set(ampSustain, 0).set(ampRelease, 0.6f).set(level, -12);
        b.fx(0, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.5f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Prepared Felt", "Pianos", "Experimental", "Strange Machines",
                              { "Metallic", "Eerie", "Organic", "Intimate", "Gritty" },
                              "Felt piano with bolts between the strings: ring modulation and a metal-pipe resonance.");
        // Ratio 3.51 is not a whole number, so the ring modulation adds tones that do not fit the
        // note's harmonics, as loose metal on a string would. The filter call swaps the low-pass
        // from make for the pipe.
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(ringOn, 1).set(ringDepth, 0.3f).set(ringRatio, 3.51f)
            .set(ringWave, 0).filter(0, "metal_pipe", 900, 0.3f, 0, 0.5f).set(filterBalance, 0.5f)
            .set(velSens, 0.6f);
        // A quiet knock 16 down. Its velSens is above the felt piano's 0.6, so it answers more
        // strongly to how hard the key is struck.
        b.layer(kLayerB).sample("factory:perc/woodblock").set(level, -16).set(velSens, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 25 }, { "Decay", 1 } });
        b.set(patchLevel, 3);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Reverse Piano Swell", "Pianos", "Experimental", "Cinematic Horizons",
                              { "Dreamy", "Evolving", "Sad", "Soft", "Hybrid" },
                              "Reversed felt piano swelling up into its own attack over a soft sine bed - backwards-tape magic.");
        // Played backwards, the recording grows towards its attack. A start scatter of 0 keeps the
        // distance to that attack fixed, so repeated notes swell alike, and sustain 1 stops the
        // envelope from pulling the level down on the way.
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(smpReverse, 1).set(smpStart, 0.72f).set(smpStartRand, 0)
            .set(ampAttack, 0.05f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.6f).set(level, 0);
        // Two detuned unison voices make up the bed. Its attack of 1.2 lets it rise under the
        // swell rather than announce the note.
        b.layer(kLayerB).synth("analog/sine_tri", 0).set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 6)
            .set(uniSpread, 0.7f).set(uniMix, 1).filter(0, "smooth_lp", 1800, 0, 0, 0.5f).set(ampAttack, 1.2f)
            .set(ampDecay, 2).set(ampSustain, 0.8f).set(ampRelease, 2).set(level, -16);
        b.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        // The highest patch level in this category.
        b.set(patchLevel, 6);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Lo-Fi Upright", "Pianos", "Felt", "Organic Spaces",
                              { "Vintage", "Warm", "Gritty", "Intimate", "Sad" },
                              "Felt upright bounced to an old cassette with wow, hiss and dropouts.");
        // The filter call replaces the type and cutoff of filter 1, so 4500 applies to the warm
        // low-pass and nothing of make's choice remains.
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6f).filter(0, "warm_lp", 4500, 0, 0, 0.5f);
        b.fx(0, "cassette", { { "Wow", 35 }, { "Flutter", 20 }, { "Hiss", 25 }, { "Dropouts", 15 }, { "Mix", 90 } });
        // Uses slot 1 because a second call on slot 0 would overwrite the cassette's type and
        // parameters.
        b.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 0.8f } });
        b.set(patchLevel, 4.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Nursery Grand", "Pianos", "Layered", "Keys Collection",
                              { "Happy", "Bright", "Intimate", "Organic", "Clean" },
                              "Felt piano with a toy piano octave above - sweet and slightly naive.");
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6f).set(level, -6);
        // One octave up and 9 below the felt piano's level, so it tints the note without taking it
        // over.
        b.layer(kLayerB).sample("factory:keys/toy_piano").set(octave, 1).set(level, -15).set(velSens, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.1f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Harmonics Shimmer Piano", "Pianos", "Hybrid", "Ambient Dreams",
                              { "Bright", "Airy", "Dreamy", "Lush", "Evolving" },
                              "Felt piano blended with piano harmonics into an octave shimmer reverb.");
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6f).set(level, -6);
        // Here the harmonics recording is the added layer, raised an octave; in Harmonic Grand
        // Ghost it is the main source.
        b.layer(kLayerB).sample("factory:keys/piano_harmonics").set(level, -12).set(octave, 1);
        b.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 8 }, { "Shimmer", 40 } });
        b.set(patchLevel, -5.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Felt & Strings", "Pianos", "Layered", "Cinematic Horizons",
                              { "Sad", "Lush", "Organic", "Epic", "Warm" },
                              "Felt piano over a slow string ensemble swell - a complete film-score layer.");
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6f).set(level, -6);
        // The attack of 1.2 lets the piano speak first, and sustain 1 holds the strings at full
        // level for as long as the key is down.
        b.layer(kLayerB).sample("factory:bowed/string_ensemble").set(ampAttack, 1.2f).set(ampDecay, 2).set(ampSustain, 1)
            .set(ampRelease, 2).set(level, -12).filter(0, "smooth_lp", 4000, 0, 0, 0.5f);
        // The category's only modulation route: the wheel moves the strings' level from its base
        // of -12 and leaves the piano alone.
        b.mod(modWheel, layerTarget(kLayerB, level), 0.15f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        b.set(patchVoices, 24);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Eighties Synth Piano", "Pianos", "Synth", "Analog Legends",
                              { "Vintage", "Bright", "Analog", "Happy", "Clean" },
                              "Piano-spectrum wavetable with a percussive filter and chorus, like a classic poly-synth piano preset.");
        // The one patch here with no sample. The filter envelope falls in 0.9 to 0.15 while the
        // amp takes 2.5 to reach 0.2, so the tone darkens well before the note gets quiet.
        b.layer(kLayerA).synth("hybrid/piano_spectrum", 0).filter(0, "ota_lp24", 900, 0.1f, 0, 0.5f)
            .set(f1EnvAmount, 0.45f).set(f1EnvVelocity, 0.5f).set(filtAttack, 0.001f).set(filtDecay, 0.9f)
            .set(filtSustain, 0.15f).set(filtRelease, 0.4f).set(ampAttack, 0.001f).set(ampDecay, 2.5f)
            .set(ampSustain, 0.2f).set(ampRelease, 0.5f).set(velSens, 0.7f);
        b.fx(0, "chorus", { { "Mix", 45 }, { "Rate", 0.7f }, { "Depth", 50 } });
        b.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Granular Felt Memory", "Pianos", "Experimental", "Granular Worlds",
                              { "Granular", "Dreamy", "Sad", "Evolving", "Soft" },
                              "Felt piano attack followed by a frozen grain cloud of its own decay.");
        b.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6f).set(level, -7);
        // Both layers load the same recording. Starting at 0.25 and moving at 0.03, the cloud
        // barely advances; a position scatter of 0.15 keeps it from repeating one spot, and a
        // pitch scatter of 0 keeps the grains in tune. The attack of 1.5 brings it in after layer
        // A's strike.
        b.layer(kLayerB).sample("factory:keys/felt_piano").granular(0.25f, 0.03f, 200, 0.6f, 0.15f, 0, 0.8f)
            .set(ampAttack, 1.5f).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3).set(level, 0);
        b.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4.5f } });
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
