/*
 * Appends thirteen finished patches to the caller's list, in the order written here, without
 * touching what the list already holds. Each block has its own builder: make starts it, the layer
 * and effect calls fill it, and the copy from build is appended before the builder goes out of
 * scope. Nothing passes from one block to the next, so blocks can be moved or removed without
 * changing the others' contents. The velocity source position is the one value looked up
 * beforehand.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Percussive patches: playable drum-kit hits, hand and world drums, timpani and a few
// synthesized percussion voices. The unpitched drum samples play at one pitch across the
// keyboard (pitch key tracking off); layered kits keep the added layers below layer A. One
// effect per patch, mostly a room.
void addPercussive(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Looked up once by name. A miss gives 0, which mod would still accept, because it checks the
    // target and not the source.
    const int velocity = modSource("Velocity");

    {
        PatchBuilder b = make(multi, "Kick & Sub Hit", "Percussive", "Drums", "EDM Toolkit",
                              { "Aggressive", "Dark", "Modern", "Rhythmic", "Static" },
                              "Kick drum reinforced by a tuned sub sine with a pitch-drop punch - playable melodically.");
        // Key tracking is turned off on this layer alone; the sub in layer B keeps its default
        // tracking, so the two need not move together across the keyboard.
        b.layer(kLayerA).sample("factory:perc/kick").set(keyTrack, 0).set(level, -6);
        // The bend of 12 is over after 0.04, a short knock at the front of a 0.6 decay. Sustain 0
        // lets the sub die away even while the key is held. Filter type 0 replaces the low-pass
        // that make put on the layer.
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(autoBend, 12).set(autoBendTime, 0.04f)
            .set(ampAttack, 0.001f).set(ampDecay, 0.6f).set(ampSustain, 0).set(ampRelease, 0.2f).set(level, -8)
            .set(f1Type, 0);  // filter 1 off
        // A patch-wide index, so it is set on the builder; the layer handle would add a layer
        // offset to it.
        b.set(patchVoices, 4);
        // The parameter names must match the registry's spelling exactly; a mistyped one is
        // reported and its default stays.
        b.fx(0, "compressor", { { "Threshold", -14 }, { "Ratio", 4 }, { "Makeup", 3 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Frame Drum Ritual", "Percussive", "World", "Organic Spaces",
                              { "Organic", "Rhythmic", "Warm", "Intimate", "Dark" },
                              "Frame drum with deep body and a cave-like room.");
        // The sample keeps the low-pass type from make, since no filter call replaces it.
        b.layer(kLayerA).sample("factory:perc/frame_drum").set(velSens, 0.7f);
        b.fx(0, "hall_reverb", { { "Mix", 22 }, { "Decay", 1.8f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Tabla Taal", "Percussive", "World", "Organic Spaces",
                              { "Organic", "Rhythmic", "Intimate", "Bright", "Warm" },
                              "Tuned tabla strikes with natural velocity response.");
        // Key tracking is not written, so the tabla keeps the default, unlike the kick.
        b.layer(kLayerA).sample("factory:perc/tabla").set(velSens, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Conga Groove", "Percussive", "World", "Organic Spaces",
                              { "Organic", "Rhythmic", "Happy", "Warm", "Clean" },
                              "Conga with a natural room - pitch it across the keyboard.");
        b.layer(kLayerA).sample("factory:perc/conga").set(velSens, 0.8f);
        // The same room as the tabla's; the settings are repeated, not shared, so a change to one
        // leaves the other alone.
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Cajon Box", "Percussive", "World", "Organic Spaces",
                              { "Organic", "Rhythmic", "Warm", "Intimate", "Static" }, "Wooden cajon: bass tone and slap.");
        b.layer(kLayerA).sample("factory:perc/cajon").set(velSens, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 15 }, { "Decay", 0.7f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Orchestral Timpani", "Percussive", "Orchestral", "Cinematic Horizons",
                              { "Epic", "Dark", "Organic", "Aggressive", "Static" },
                              "Concert timpani in a big hall for dramatic hits.");
        b.layer(kLayerA).sample("factory:perc/timpani").set(velSens, 0.8f);
        // The longest Decay in this category, with the same Pre-Delay of 25 as the frame drum's
        // hall.
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Snare & Clap Stack", "Percussive", "Drums", "EDM Toolkit",
                              { "Aggressive", "Bright", "Rhythmic", "Modern", "Gritty" },
                              "Snare and hand clap layered into one fat backbeat, with a gated room.");
        // Both layers have key tracking off, so snare and clap stay aligned in pitch on any key,
        // with the clap set 2 lower in level.
        b.layer(kLayerA).sample("factory:perc/snare").set(keyTrack, 0).set(level, -6);
        b.layer(kLayerB).sample("factory:perc/clap").set(keyTrack, 0).set(level, -8);
        // Only Mix is named; the other parameters stay at the defaults that fx writes first.
        b.fx(0, "gated_reverb", { { "Mix", 30 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Ring Mod Cowbell", "Percussive", "Synth", "Strange Machines",
                              { "Metallic", "Gritty", "Rhythmic", "Digital", "Aggressive" },
                              "Cowbell sample ring-modulated into clangy metallic percussion.");
        // A ratio that is not a whole number gives the clang: multiplying a tone at f by one at
        // 1.47f leaves 0.47f and 2.47f, which lie off the harmonic series.
        b.layer(kLayerA).sample("factory:perc/cowbell").set(ringOn, 1).set(ringDepth, 0.6f).set(ringRatio, 1.47f)
            .set(ringWave, 0).set(velSens, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Brush Kit Snare", "Percussive", "Drums", "Organic Spaces",
                              { "Soft", "Vintage", "Organic", "Intimate", "Rhythmic" }, "Jazz brush snare sweeps and taps.");
        // Layer B is not used here; make has switched it off, and only a source call or an
        // explicit write turns it on.
        b.layer(kLayerA).sample("factory:perc/brush_snare").set(keyTrack, 0).set(velSens, 0.8f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Disco Synth Tom", "Percussive", "Synth", "Analog Legends",
                              { "Vintage", "Analog", "Rhythmic", "Happy", "Bright" },
                              "Electronic tom: sine with a deep pitch sweep and a burst of filtered noise - pew!");
        // The drum's body: a bend of 14 over 0.35, far slower than the kick's, so the fall is
        // heard as a sweep. The sine needs no filtering, and type 0 takes out the one from make.
        b.layer(kLayerA).synth("analog/sine", 0).set(autoBend, 14).set(autoBendTime, 0.35f).set(ampAttack, 0.001f)
            .set(ampDecay, 0.5f).set(ampSustain, 0).set(ampRelease, 0.3f).set(f1Type, 0);  // filter 1 off
        // The noise decays in 0.08 against the sine's 0.5, so it colours the strike and leaves the
        // tail to layer A. The filter call overwrites the low-pass with a band-pass at 3000.
        b.layer(kLayerB).synth("noise/white_spectrum", 0).set(level, -16)
            .filter(0, "classic_bp12", 3000, 0.3f, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 0.08f)
            .set(ampSustain, 0).set(ampRelease, 0.05f);
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Melodic Woodblock", "Percussive", "World", "Organic Spaces",
                              { "Organic", "Happy", "Rhythmic", "Clean", "Bright" },
                              "Pitched woodblock clicks with a tight resonant body.");
        // With f1KeyTrack at 1 the resonator follows the key, so its ring moves with the
        // woodblock's pitch instead of staying at 800.
        b.layer(kLayerA).sample("factory:perc/woodblock").filter(0, "resonator", 800, 0.3f, 0, 0.5f)
            .set(f1KeyTrack, 1).set(filterBalance, 0.4f);
        b.fx(0, "room_reverb", { { "Mix", 16 }, { "Decay", 0.7f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Snow Crunch Perc", "Percussive", "Textural", "Organic Spaces",
                              { "Organic", "Soft", "Cold", "Rhythmic", "Intimate" },
                              "Footsteps-in-snow percussion with shaker and cabasa air.");
        b.layer(kLayerA).sample("factory:perc/percussive_snow").set(keyTrack, 0);
        // The start is fixed at 0 and then scattered by 0.1, so repeated shaker hits do not all
        // begin at the same point of the recording.
        b.layer(kLayerB).sample("factory:perc/shaker").set(keyTrack, 0).set(level, -12).set(smpStart, 0)
            .set(smpStartRand, 0.1f);
        b.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Hi-Hat Shimmer Kit", "Percussive", "Drums", "EDM Toolkit",
                              { "Bright", "Metallic", "Rhythmic", "Modern", "Clean" },
                              "Closed and open hats with triangle sparkle, velocity crossfading towards the open hat.");
        b.layer(kLayerA).sample("factory:perc/hat_closed").set(keyTrack, 0).set(level, -6);
        b.layer(kLayerB).sample("factory:perc/hat_open").set(keyTrack, 0).set(level, -14);
        // The triangle is the one layer here without a key-tracking write, so it keeps the default
        // while both hats are held at one pitch.
        b.layer(kLayerC).sample("factory:perc/triangle").set(level, -18);
        // Velocity acts on the open hat's level alone, from its base of -14; the closed hat's -6
        // has no route. layerTarget turns layer and offset into a list position, and if it found
        // none, mod would skip the route.
        b.mod(velocity, layerTarget(kLayerB, level), 0.25f);
        // The one delay in this category; no reverb is added to it.
        b.fx(0, "stereo_delay", { { "Sync", 6 }, { "Feedback", 20 }, { "Mix", 12 }, { "High Cut", 6000 } });  // 1/16D
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
