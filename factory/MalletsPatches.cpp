/*
 * Appends twelve mallet patches to the caller's list, one braced block per patch. A block asks
 * make() for a builder on the shared multi, writes layer sources and parameters, then modulation
 * routes and effects, and ends by pushing what build() returns. The braces end one builder before
 * the next make() call, so no two builders here hold the same multi at once. The order of the
 * blocks is the order in which the patches join the list.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Mallets patches: tuned percussion. Ten stand on a mallet sample on layer A (two add a
// second layer), two are synthesized: a band-passed analog marimba and an FM wood mallet. Each
// ends in a reverb, two with a dotted-eighth delay before it.
void addMallets(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Sources are looked up by name once and their ids reused below. The letter in a name is the
    // layer that owns the source, so an id belongs with LFO or envelope fields written on that
    // same layer.
    const int lfo2A = modSource("LFO 2 (A)");
    const int modWheel = modSource("Mod Wheel");
    const int aModEnv = modSource("A Mod Env");

    {
        PatchBuilder b = make(multi, "Concert Marimba", "Mallets", "Wood", "Bells & Mallets",
                              { "Warm", "Organic", "Clean", "Happy", "Rhythmic" },
                              "Rosewood concert marimba with soft yarn mallets in a hall.");
        b.layer(kLayerA).sample("factory:mallet/marimba").set(velSens, 0.6f);
        b.fx(0, "hall_reverb", { { "Mix", 22 }, { "Decay", 2.5f }, { "Pre-Delay", 25 } });
        // The one patch in this function that sets a voice count; the others keep what make()
        // gives them.
        b.set(patchVoices, 24);
        b.set(patchLevel, -3.8f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Vibraphone Motor", "Mallets", "Metal", "Bells & Mallets",
                              { "Warm", "Vintage", "Soft", "Lush", "Intimate" },
                              "Jazz vibraphone with the motor on: amplitude tremolo; mod wheel speeds the fan.");
        // All six lfo2 fields are written, so the tremolo does not lean on the builder's starting
        // values. With a trigger per note the sine restarts on each strike, and notes struck at
        // different times pulse out of step with each other.
        b.layer(kLayerA).sample("factory:mallet/vibraphone").set(velSens, 0.6f).set(lfo2Wave, 0).set(lfo2Rate, 4.5f)
            .set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // sine, free, per note
        b.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.25f);
        // The wheel moves the LFO's rate and not its depth: with the wheel down the tremolo is
        // already there at 0.25, and raising it makes the pulse faster, not deeper.
        b.mod(modWheel, layerTarget(kLayerA, lfo2Rate), 0.15f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.4f } });
        b.set(patchLevel, -7.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Glass Marimba Shimmer", "Mallets", "Glass", "Bells & Mallets",
                              { "Bright", "Cold", "Airy", "Clean", "Dreamy" }, "Glass marimba with a soft octave shimmer.");
        b.layer(kLayerA).sample("factory:mallet/glass_marimba").set(velSens, 0.6f);
        b.fx(0, "shimmer_verb", { { "Mix", 25 }, { "Decay", 6 }, { "Shimmer", 30 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Celesta Nutcracker", "Mallets", "Metal", "Bells & Mallets",
                              { "Bright", "Happy", "Dreamy", "Clean", "Vintage" },
                              "Orchestral celesta in a theatre - sugar plum and snowflakes.");
        b.layer(kLayerA).sample("factory:mallet/celesta").set(velSens, 0.6f);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 2.8f }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -4.9f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Gamelan Gender", "Mallets", "World", "Organic Spaces",
                              { "Metallic", "Organic", "Bright", "Rhythmic", "Happy" },
                              "Balinese gender metallophone with detuned pair shimmer.");
        // The same sample sits on both layers, tuned to -5 and +6. That gap of 11 makes the pair
        // beat; equal tunings would just double the sound. Layer B is also lower in level and off
        // centre, and has no velSens write of its own.
        b.layer(kLayerA).sample("factory:mallet/gamelan").set(velSens, 0.6f).set(fine, -5);
        b.layer(kLayerB).sample("factory:mallet/gamelan").set(fine, 6).set(level, -8).set(pan, 0.3f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.4f } });
        b.set(patchLevel, -9.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Sparkle Metallophone", "Mallets", "Metal", "Bells & Mallets",
                              { "Dreamy", "Bright", "Metallic", "Airy", "Happy" },
                              "Magic-wand metallophone with diffused echoes - fairy-tale sparkle.");
        b.layer(kLayerA).sample("factory:mallet/magic_wand").set(velSens, 0.6f);
        // Slot 0 feeds slot 1, so the echoes themselves pass through the hall and blur into its
        // tail.
        b.fx(0, "diffused_delay", { { "Sync", 9 }, { "Feedback", 40 }, { "Mix", 25 } });  // 1/8D
        b.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -4.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Kalimba Thumb", "Mallets", "World", "Organic Spaces",
                              { "Organic", "Happy", "Intimate", "Warm", "Clean" }, "Thumb piano with wooden box resonance.");
        // A peak filter lifts the region around its cutoff of 400 and lets the rest through, which
        // gives the body resonance without dulling the tines as a low-pass would.
        b.layer(kLayerA).sample("factory:mallet/kalimba").set(velSens, 0.6f).filter(0, "classic_peak", 400, 0.2f, 0, 0.5f);
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9f } });
        b.set(patchLevel, -9.9f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Bright Xylophone", "Mallets", "Wood", "Bells & Mallets",
                              { "Bright", "Happy", "Organic", "Rhythmic", "Clean" },
                              "Hard-mallet xylophone, crisp and percussive.");
        b.layer(kLayerA).sample("factory:mallet/xylophone").set(velSens, 0.6f);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1.2f } });
        b.set(patchLevel, -4.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Glockenspiel Sparkle", "Mallets", "Metal", "Bells & Mallets",
                              { "Bright", "Happy", "Metallic", "Clean", "Airy" }, "Orchestral glockenspiel with an airy plate.");
        b.layer(kLayerA).sample("factory:mallet/glockenspiel").set(velSens, 0.6f);
        b.fx(0, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.2f } });
        b.set(patchLevel, -4.6f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Island Steel Pan", "Mallets", "World", "Organic Spaces",
                              { "Happy", "Bright", "Organic", "Metallic", "Rhythmic" },
                              "Caribbean steel pan with its characteristic sustain and sea-breeze room.");
        b.layer(kLayerA).sample("factory:mallet/steel_pan").set(velSens, 0.6f);
        // The synth layer just colours the strike. Its sustain is 0, so it fades out over the 1.5
        // s decay even while the key is held, and the sample carries on alone.
        b.layer(kLayerB).synth("bell/steel_pan", 0).set(level, -16).set(ampAttack, 0.001f).set(ampDecay, 1.5f)
            .set(ampSustain, 0).set(ampRelease, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.2f } });
        b.set(patchLevel, -6.9f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Synth Marimba", "Mallets", "Synth", "Analog Legends",
                              { "Analog", "Warm", "Rhythmic", "Clean", "Vintage" },
                              "Analog-synth marimba: triangle through a resonant band-pass with a fast envelope.");
        // Key tracking of 1 moves the band-pass with the played note. Without it the band would
        // stay near 800 and notes far from there would come out thin. The filter envelope falls
        // back within 0.1 s, well before the 0.45 s amplitude decay ends, so the knock is short
        // and the tone rings on.
        b.layer(kLayerA).synth("analog/sine_tri", 0).filter(0, "svf_bp", 800, 0.45f, 0, 0.5f).set(f1KeyTrack, 1)
            .set(f1EnvAmount, 0.3f).set(f1EnvVelocity, 0).set(filtAttack, 0.001f).set(filtDecay, 0.1f)
            .set(filtSustain, 0).set(filtRelease, 0.1f).set(ampAttack, 0.001f).set(ampDecay, 0.45f)
            .set(ampSustain, 0).set(ampRelease, 0.3f);
        // An unfiltered sine under the band-passed layer keeps the fundamental present. Its 0.6 s
        // decay outlasts layer A's 0.45 s, so the end of a note is nearly pure.
        b.layer(kLayerB).synth("analog/sine", 0).set(ampAttack, 0.001f).set(ampDecay, 0.6f).set(ampSustain, 0)
            .set(ampRelease, 0.3f).set(level, -6);
        b.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 25 }, { "Mix", 18 }, { "High Cut", 6000 } });  // 1/8D
        b.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 1 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Wooden FM Mallet", "Mallets", "Synth", "FM Revival",
                              { "Digital", "Organic", "Clean", "Rhythmic", "Warm" },
                              "FM wood block marimba: 1:4 ratio with a lightning-fast modulation decay.");
        b.layer(kLayerA).synth("fm/ratio_1_4", 0).set(fmOn, 1).set(fmDepth, 0.2f).set(fmRatio, 4).set(fmFb, 0)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 0.6f).set(ampSustain, 0).set(ampRelease, 0.3f)
            .set(modAttack, 0.001f).set(modDecay, 0.05f).set(modSustain, 0).set(modRelease, 0.05f);
        // The strike is made here. fmDepth rests at 0.2; the mod envelope pushes it up by an
        // amount of 0.4 within 1 ms and is back at zero after a further 50 ms. The note therefore
        // starts bright and woody and rings on with the mild FM of the resting depth.
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.4f);
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 1 } });
        b.set(patchLevel, -3.8f);
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
