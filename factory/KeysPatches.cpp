/*
 * Builds the keyboard patches block by block and appends each to the caller's list, so block order
 * is patch order. A block opens a builder with its names, tags and description, gives one or two
 * layers a sample or a synth source, then adds modulation routes, effect slots and often a patch
 * level before build() yields the result. The blocks share only multi and the four modulation
 * source numbers looked up first. Touch matters throughout: velSens is set per layer, and several
 * patches also route velocity to a filter or to FM.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Keys patches: tine, reed and FM electric pianos, clavinets, harpsichord, bell keys and a
// toy piano. Most are one sampled layer into a short Common-rack chain ending in a room, plate
// or hall; the FM pianos build their tines from the layers' own FM on sine waves.
void addKeys(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Looked up once for the whole function. The two envelope sources are tied to their layer,
    // while velocity and aftertouch come from the player.
    const int velocity = modSource("Velocity");
    const int aftertouch = modSource("Aftertouch");
    const int aModEnv = modSource("A Mod Env");
    const int bModEnv = modSource("B Mod Env");

    {
        PatchBuilder b = make(multi, "Classic Tine Suitcase", "Keys", "Electric Piano", "Keys Collection",
                              { "Warm", "Vintage", "Clean", "Intimate", "Organic" },
                              "Tine electric piano with stereo suitcase tremolo; velocity brightens the bark.");
        // The filter follows the keyboard at half strength here: one octave up moves the cutoff
        // half an octave, from 5000 to about 7070. High notes keep some brightness without
        // becoming as open as full tracking would make them.
        b.layer(kLayerA).sample("factory:keys/tine_ep").set(velSens, 0.7f).filter(0, "smooth_lp", 5000, 0, 0, 0.5f)
            .set(f1KeyTrack, 0.5f);
        b.mod(velocity, allLayersTarget(f1Cutoff), 0.25f);
        // Stereo 180 puts the two channels in opposite phase, so one swells as the other dips and
        // the sound moves from side to side.
        b.fx(0, "tremolo", { { "Rate", 4.5f }, { "Depth", 35 }, { "Stereo", 180 } });
        b.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8f } });
        b.set(patchVoices, 16);
        b.set(patchLevel, -6.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Bell Tine Ballad", "Keys", "Electric Piano", "Keys Collection",
                              { "Bright", "Clean", "Vintage", "Lush", "Happy" },
                              "Bell-like modified tine EP with chorus and a long plate for ballads.");
        b.layer(kLayerA).sample("factory:keys/dyno_ep").set(velSens, 0.7f).filter(0, "classic_lp12", 9000, 0, 0, 0.5f);
        // The cutoff already starts at 9000, so this route has only the top of the range left to
        // open.
        b.mod(velocity, allLayersTarget(f1Cutoff), 0.15f);
        b.fx(0, "chorus", { { "Mix", 40 }, { "Rate", 0.5f }, { "Depth", 45 } });
        b.fx(1, "plate_reverb", { { "Mix", 26 }, { "Decay", 2.8f } });
        b.set(patchLevel, -5.8f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Mellow Tine Night", "Keys", "Electric Piano", "Keys Collection",
                              { "Warm", "Soft", "Intimate", "Vintage", "Sad" },
                              "Dark, mellow tine EP for late-night chords; aftertouch opens the filter.");
        b.layer(kLayerA).sample("factory:keys/mellow_ep").set(velSens, 0.6f).filter(0, "warm_lp", 2200, 0.1f, 0, 0.5f);
        b.mod(velocity, allLayersTarget(f1Cutoff), 0.2f);
        // Both routes end on the same cutoff and add up. Velocity sets the brightness at the
        // strike, and pressure can then open a chord that is already being held.
        b.mod(aftertouch, allLayersTarget(f1Cutoff), 0.2f);
        b.fx(0, "tape_machine", { { "Drive", 25 } });
        b.fx(1, "dense_verb", { { "Mix", 20 }, { "Decay", 2.2f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Reed Piano Soul", "Keys", "Electric Piano", "Keys Collection",
                              { "Warm", "Vintage", "Gritty", "Organic", "Intimate" },
                              "Reed electric piano with a little tube grit and a gentle vibrato-style tremolo.");
        b.layer(kLayerA).sample("factory:keys/wurly").set(velSens, 0.75f).filter(0, "classic_lp12", 7000, 0, 0, 0.5f);
        // The overdrive comes before the tremolo, so it is fed a steady level and the grit stays
        // even. Swapped, the tremolo would push the tube harder on each swell and the distortion
        // would pulse.
        b.fx(0, "tube_overdrive", { { "Drive", 18 }, { "Mix", 60 } });
        // Stereo 0 keeps both channels in phase, giving a plain pulse in volume and no movement
        // across the stereo field.
        b.fx(1, "tremolo", { { "Rate", 5.5f }, { "Depth", 25 }, { "Stereo", 0 } });
        b.fx(2, "room_reverb", { { "Mix", 20 }, { "Decay", 0.9f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Funky Clav Wah", "Keys", "Clav", "Keys Collection",
                              { "Bright", "Aggressive", "Vintage", "Rhythmic", "Gritty" },
                              "Funky clav through an envelope-following auto-wah.");
        // Decay 1 with sustain 1 leaves the amp envelope flat, so the clav's natural fade shapes
        // the note. The 0.12 s release then cuts it short when the key comes up.
        b.layer(kLayerA).sample("factory:keys/clav").set(velSens, 0.8f).filter(0, "classic_hp6", 80, 0, 0, 0.5f)
            .set(ampAttack, 0.001f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.12f);
        // This filter follows the level that reaches it, so velSens on the layer also decides how
        // far the wah opens. It sits in the rack after the voices are summed, so a chord moves one
        // shared filter and not one per note.
        b.fx(0, "envelope_filter", { { "Mode", 1 }, { "Sensitivity", 65 }, { "Resonance", 55 } });  // Bandpass
        b.fx(1, "room_reverb", { { "Mix", 14 }, { "Decay", 0.6f } });
        b.set(patchLevel, 5.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Clav Phase Shift", "Keys", "Clav", "Keys Collection",
                              { "Bright", "Vintage", "Rhythmic", "Clean", "Happy" },
                              "Clav with a slow four-stage phaser - instant seventies funk.");
        b.layer(kLayerA).sample("factory:keys/clav").set(velSens, 0.8f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f);
        // Stages takes the position in a list of choices, not a count, which is why 1 gives four
        // stages.
        b.fx(0, "phaser", { { "Rate", 0.35f }, { "Stages", 1 }, { "Feedback", 45 }, { "Mix", 50 } });  // 4 stages
        b.fx(1, "spring_reverb", { { "Mix", 15 } });
        b.set(patchLevel, 3.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Baroque Harpsichord", "Keys", "Harpsichord", "Organic Spaces",
                              { "Bright", "Vintage", "Organic", "Clean", "Static" },
                              "Two-manual harpsichord with octave coupler and a small chamber.");
        // Velocity sensitivity is low because a real harpsichord plucks at nearly the same
        // loudness however hard it is played. Both layers use 0.3; different values would make the
        // balance between the two registers change with touch.
        b.layer(kLayerA).sample("factory:keys/harpsichord").set(velSens, 0.3f);
        // The coupler: the same harpsichord an octave up, quieter.
        b.layer(kLayerB).sample("factory:keys/harpsichord").set(octave, 1).set(level, -14).set(velSens, 0.3f);
        b.fx(0, "room_reverb", { { "Mix", 24 }, { "Decay", 1.1f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Glass Celeste Dream", "Keys", "Bell Keys", "Bells & Mallets",
                              { "Bright", "Dreamy", "Happy", "Airy", "Clean" },
                              "Glass celeste with an octave shimmer and soft delay - instant lullaby.");
        b.layer(kLayerA).sample("factory:keys/celestaphone").set(velSens, 0.6f);
        // The delay feeds the reverb in the next slot, so each echo gets its own shimmer. High Cut
        // keeps the repeats darker than the struck note.
        b.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 }, { "High Cut", 6000 } });  // 1/8D
        // The octave in the description comes from this reverb, as the patch has no second layer
        // tuned up.
        b.fx(1, "shimmer_verb", { { "Mix", 26 }, { "Decay", 6 }, { "Shimmer", 35 } });
        b.set(patchLevel, -5.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Toy Piano Attic", "Keys", "Toy", "Organic Spaces",
                              { "Happy", "Vintage", "Intimate", "Metallic", "Gritty" },
                              "Slightly detuned toy piano recorded onto a worn cassette.");
        // The two copies are tuned to -6 and 8, which puts them 14 apart and makes them beat
        // slowly against each other. Giving both the same value would remove the worn character.
        b.layer(kLayerA).sample("factory:keys/toy_piano").set(fine, -6).set(velSens, 0.6f);
        b.layer(kLayerB).sample("factory:keys/toy_piano").set(fine, 8).set(level, -10).set(pan, 0.4f);
        // The cassette comes before the room, so the piano is what sounds taped and the room is
        // added afterwards around it.
        b.fx(0, "cassette", { { "Wow", 30 }, { "Flutter", 25 }, { "Age", 45 }, { "Mix", 85 } });
        b.fx(1, "room_reverb", { { "Mix", 22 }, { "Decay", 0.7f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Dulcitone Music Room", "Keys", "Bell Keys", "Keys Collection",
                              { "Soft", "Clean", "Intimate", "Vintage", "Happy" },
                              "Tuning-fork dulcitone, pure and round, in a wooden music room.");
        b.layer(kLayerA).sample("factory:keys/dulcitone").set(velSens, 0.6f).filter(0, "smooth_lp", 7000, 0, 0, 0.5f);
        b.fx(0, "room_reverb", { { "Mix", 25 }, { "Decay", 1.2f } });
        b.set(patchLevel, -6.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "FM Glass EP", "Keys", "FM", "FM Revival",
                              { "Bright", "Digital", "Clean", "Modern", "Lush" },
                              "Glassy FM electric piano sample layered with a live FM tine whose index follows velocity.");
        // The sample carries the body of the note and sits 7 above the synth tine, so the FM layer
        // adds attack and glitter more than weight.
        b.layer(kLayerA).sample("factory:keys/glass_ep").set(velSens, 0.7f).set(level, -7);
        // The tine: a 14:1 sine operator struck by its mod envelope.
        b.layer(kLayerB).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.15f).set(fmRatio, 14).set(fmFb, 0)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 1.2f).set(ampSustain, 0).set(ampRelease, 0.4f)
            .set(level, -14).set(modAttack, 0).set(modDecay, 0.25f).set(modSustain, 0).set(modRelease, 0.2f);
        // The envelope raises the FM depth at the strike and is back at 0 after 0.25 s, leaving
        // the layer's own 0.15. The amp decay of 1.2 s lasts longer, so a hard, bright onset turns
        // into a softer ring.
        b.mod(bModEnv, layerTarget(kLayerB, fmDepth), 0.4f);
        b.mod(velocity, layerTarget(kLayerB, level), 0.15f);
        b.fx(0, "chorus", { { "Mix", 35 }, { "Rate", 0.6f }, { "Depth", 40 } });
        b.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.2f } });
        b.set(patchLevel, -4.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "FM Tine Revival", "Keys", "FM", "FM Revival",
                              { "Bright", "Digital", "Clean", "Vintage", "Happy" },
                              "Pure synthesis 80s FM electric piano: decaying 1:1 body plus a 14:1 tine strike.");
        // The body: at a 1:1 ratio the sidebands fall on whole multiples of the note, so it stays
        // in tune however deep the FM goes. Amp and mod envelopes both settle above 0, so a held
        // key keeps a quiet, slightly bright tone.
        b.layer(kLayerA).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.35f).set(fmRatio, 1).set(fmFb, 0.05f)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 2.5f).set(ampSustain, 0.15f).set(ampRelease, 0.5f)
            .set(modAttack, 0).set(modDecay, 1.5f).set(modSustain, 0.1f).set(modRelease, 0.4f).set(velSens, 0.7f);
        // The tine: at 14:1 on a 220 Hz note the modulator runs at 3080 Hz, and the first
        // sidebands land at 2860 and 3300 Hz, far above the body. Its FM depth is fixed, so the
        // 0.35 s amp decay alone makes the strike. With velSens at 0.9 against the body's 0.7,
        // harder playing brings out more tine.
        b.layer(kLayerB).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.2f).set(fmRatio, 14).set(fmFb, 0)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 0.35f).set(ampSustain, 0).set(ampRelease, 0.2f)
            .set(level, -12).set(velSens, 0.9f);
        // This route and the next both add to the body's FM depth of 0.35. The envelope part fades
        // during the note, while the velocity part stays for its whole length.
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.35f);
        b.mod(velocity, layerTarget(kLayerA, fmDepth), 0.2f);
        b.fx(0, "chorus", { { "Mix", 45 }, { "Rate", 0.7f }, { "Depth", 45 } });
        b.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Reed Piano Crunch", "Keys", "Electric Piano", "Live Stage",
                              { "Gritty", "Aggressive", "Vintage", "Warm", "Rhythmic" },
                              "Reed EP driven through a crunchy guitar amp with spring reverb.");
        // The amp comes after this layer, so a high velSens also controls the distortion: soft
        // notes stay cleaner and hard ones drive it further.
        b.layer(kLayerA).sample("factory:keys/wurly").set(velSens, 0.8f);
        b.fx(0, "guitar_amp", { { "Model", 1 }, { "Gain", 45 }, { "Cab", 1 } });  // Crunch, 1x12
        b.fx(1, "spring_reverb", { { "Mix", 22 } });
        b.set(patchLevel, -3.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Tine Dreams", "Keys", "Layered", "Hybrid Instruments",
                              { "Dreamy", "Lush", "Hybrid", "Warm", "Soft" },
                              "Tine EP layered with a slow-blooming warm pad - play chords and let them glow.");
        b.layer(kLayerA).sample("factory:keys/tine_ep").set(velSens, 0.7f).set(level, -7);
        // The pad needs 1.5 s to reach full level, so a chord held for 0.5 s gets only a third of
        // the way through the attack and is almost pure electric piano. The 2.5 s release keeps
        // the glow going after the keys are let go.
        b.layer(kLayerB).synth("analog/soft_saw", 0).set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10)
            .set(uniSpread, 0.7f).set(uniMix, 1).filter(0, "ota_lp24", 1400, 0.1f, 0, 0.5f).set(ampAttack, 1.5f)
            .set(ampDecay, 2).set(ampSustain, 0.8f).set(ampRelease, 2.5f).set(level, -15);
        b.fx(0, "chorus", { { "Mix", 35 }, { "Rate", 0.4f }, { "Depth", 50 } });
        b.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        // This moves the whole patch, while level moves a single layer, so loudness can be
        // adjusted here without upsetting the balance of -7 to -15 between piano and pad.
        b.set(patchLevel, -4.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Lo-Fi Study EP", "Keys", "Electric Piano", "Organic Spaces",
                              { "Vintage", "Warm", "Intimate", "Gritty", "Soft" },
                              "Dusty mellow EP: low-pass, vinyl crackle and gentle bit reduction for lo-fi beats.");
        // The crusher belongs to the layer and runs before the rack, so the crackle added later is
        // not crushed. Twelve bits give 4096 steps, and a rate of 22000 folds back whatever lies
        // above 11000. A crushMix of 0.5 blends this with the uncrushed sound.
        b.layer(kLayerA).sample("factory:keys/mellow_ep").set(velSens, 0.6f).filter(0, "warm_lp", 3000, 0, 0, 0.5f)
            .set(crushOn, 1).set(crushBits, 12).set(crushRate, 22000).set(crushMix, 0.5f);
        // Vinyl and cassette each add wow, so the pitch drift of the two stages stacks up. Lower
        // both when the tuning wavers too much.
        b.fx(0, "vinyl_simulator", { { "Crackle", 25 }, { "Wow", 25 }, { "Mix", 80 } });
        b.fx(1, "cassette", { { "Wow", 20 }, { "Mix", 60 } });
        b.fx(2, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8f } });
        b.set(patchLevel, -4.7f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Kalimba Reed Keys", "Keys", "Layered", "Hybrid Instruments",
                              { "Organic", "Happy", "Hybrid", "Bright", "Intimate" },
                              "Reed EP fused with a kalimba-tine wavetable for a woody, chiming keyboard.");
        b.layer(kLayerA).sample("factory:keys/wurly").set(velSens, 0.7f).set(level, -8);
        // With sustain at 0 the kalimba tone is gone after about 0.9 s, even under a held key, and
        // leaves the reed piano to ring on alone. It colours the attack and not the body of the
        // note.
        b.layer(kLayerB).synth("hybrid/kalimba_tine", 0).set(ampAttack, 0.001f).set(ampDecay, 0.9f).set(ampSustain, 0)
            .set(ampRelease, 0.4f).set(level, -10).filter(0, "smooth_lp", 6000, 0, 0, 0.5f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1 } });
        b.set(patchLevel, -8.6f);
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
