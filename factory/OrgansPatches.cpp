/*
 * Appends twelve organ patches to the caller's list, each built and pushed in its own block from a
 * builder on the shared multi. A layer's amplitude envelope acts as the key contact or the wind
 * supply, and the effects rack adds amplifier, rotor and room. Modulation routes name their target
 * by layer or by effect slot, so a route and the slot that holds its effect have to be changed
 * together. Source ids are fetched once at the top and shared by the blocks.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Organs patches: drawbar, pipe, reed, combo and novelty organs. Every organ holds its notes
// (sustain 1, short release). Rotor movement comes from the Common rack's rotary speaker, whose
// "Speed" choice (0 Slow, 1 Fast, 2 Stop) the mod wheel pushes half a step; tremulant and
// vibrato come from layer A's own LFOs.
void addOrgans(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    const int modWheel = modSource("Mod Wheel");
    const int lfo1A = modSource("LFO 1 (A)");
    const int lfo2A = modSource("LFO 2 (A)");
    // fx() takes parameters by name, but commonFxTarget() takes this index. If the speaker's
    // parameters changed order, the wheel would move a different one while the "Speed" entries
    // below still worked.
    constexpr int kRotarySpeed = 0;  // the rotary speaker's first parameter

    {
        PatchBuilder b = make(multi, "Jazz Drawbars 888", "Organs", "Drawbar", "Keys Collection",
                              { "Warm", "Vintage", "Organic", "Clean", "Happy" },
                              "Classic 888 drawbar setting with percussion click and slow rotary; mod wheel switches the rotor to fast.");
        // With sustain at 1 the decay time has nothing to fall to, so the 1 s written here and on
        // the other held layers is not heard. The 3 ms attack and 60 ms release give the quick on
        // and off of a key contact.
        b.layer(kLayerA).synth("organ/jazz_888", 0).set(ampAttack, 0.003f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.06f).set(level, -6);
        // The envelope opens in 1 ms and then stays fully open, so the percussion keeps the
        // contour recorded in its sample.
        b.layer(kLayerB).sample("factory:organ/jazz_percussion").set(level, -12).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.06f);
        b.fx(0, "rotary_speaker", { { "Speed", 0 }, { "Drive", 15 } });  // Slow
        // The first argument is the effect slot and must match the slot of the rotary speaker,
        // here 0.
        b.mod(modWheel, commonFxTarget(0, kRotarySpeed), 0.5f);
        b.fx(1, "room_reverb", { { "Mix", 14 }, { "Decay", 0.7f } });
        b.set(patchLevel, -4.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Rock Organ Overdrive", "Organs", "Drawbar", "Live Stage",
                              { "Aggressive", "Gritty", "Vintage", "Warm", "Rhythmic" },
                              "Overdriven drawbars through a hot 122 preamp and fast rotary.");
        b.layer(kLayerA).sample("factory:organ/rock_drawbar").set(ampAttack, 0.002f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.05f);
        // The amplifier comes first, so the rotor turns a signal that is already distorted. This
        // moves the speaker to slot 1, and the route below names slot 1 to match.
        b.fx(0, "organ_amp", { { "Type", 0 }, { "Drive", 55 } });       // Rotary Preamp
        b.fx(1, "rotary_speaker", { { "Speed", 1 }, { "Drive", 30 } });  // Fast; the wheel slows it
        // The sign follows the starting speed. Patches that start at Slow (0) push up with +0.5;
        // this one starts at Fast (1) and pulls down.
        b.mod(modWheel, commonFxTarget(1, kRotarySpeed), -0.5f);
        b.set(patchLevel, -3.8f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Gospel Sunday", "Organs", "Drawbar", "Keys Collection",
                              { "Warm", "Happy", "Organic", "Vintage", "Epic" },
                              "Full gospel drawbar registration with rotary and room - wheel speeds the rotor up.");
        b.layer(kLayerA).synth("organ/gospel", 0).set(ampAttack, 0.003f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.08f);
        b.fx(0, "rotary_speaker", { { "Speed", 0 }, { "Drive", 20 } });  // Slow
        b.mod(modWheel, commonFxTarget(0, kRotarySpeed), 0.5f);
        b.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        b.set(patchLevel, -3.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Cathedral Pipe Organ", "Organs", "Pipe", "Organic Spaces",
                              { "Epic", "Organic", "Static", "Bright", "Vintage" },
                              "Pipe organ plenum with 16' foundation in a huge stone cathedral.");
        // The 1.2 s release lets a pipe die away into the hall, where the drawbar patches cut off
        // in 0.05 to 0.08 s.
        b.layer(kLayerA).sample("factory:organ/pipe_organ").set(ampAttack, 0.05f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.2f).set(level, -6);
        // The 16' foundation: a principal an octave down, speaking a little later.
        b.layer(kLayerB).synth("organ/pipe_principal", 0).set(octave, -1).set(level, -14).set(ampAttack, 0.08f)
            .set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5f);
        b.fx(0, "hall_reverb", { { "Mix", 38 }, { "Decay", 6.5f }, { "Pre-Delay", 40 } });
        b.set(patchLevel, -4.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Church Flutes", "Organs", "Pipe", "Organic Spaces",
                              { "Soft", "Airy", "Organic", "Intimate", "Static" },
                              "Soft church flute stops with a breathy chiff and a gentle tremulant.");
        // Tremulant: LFO 2, a note-triggered sine, on the layer's amplitude.
        b.layer(kLayerA).sample("factory:organ/church_flute").set(ampAttack, 0.04f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.8f).set(lfo2Wave, 0).set(lfo2Rate, 5.8f).set(lfo2Sync, 0).set(lfo2Delay, 0)
            .set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // No wheel is involved, so the tremulant runs whenever a note sounds. The source is layer
        // A's LFO 2 and the target is that same layer's amplitude.
        b.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.12f);
        b.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -6.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Reed Organ Parlour", "Organs", "Reed", "Organic Spaces",
                              { "Vintage", "Warm", "Intimate", "Organic", "Sad" },
                              "Pump reed organ in a parlour, with bellows-like slow swell on the mod wheel.");
        b.layer(kLayerA).sample("factory:organ/reed_organ").set(ampAttack, 0.08f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.5f);
        // The wheel acts on the amplitude directly, with no LFO between. The swell is as slow or
        // as fast as the player's hand.
        b.mod(modWheel, layerTarget(kLayerA, kAmplitudeTarget), 0.25f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.1f } });
        b.set(patchLevel, -5.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Harmonium Raga", "Organs", "Reed", "Organic Spaces",
                              { "Organic", "Warm", "Static", "Intimate", "Vintage" },
                              "Indian harmonium with a quiet drone fifth from Harmony.");
        // harmonia() takes two pairs of interval and level. Five semitones below a played C is the
        // G beneath it, added at 0.2; the second pair has level 0 and stays silent. The added note
        // follows each key.
        b.layer(kLayerA).sample("factory:organ/harmonium").harmonia(-5, 0.2f, 0, 0).set(ampAttack, 0.06f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.4f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1 } });
        b.set(patchLevel, -5.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Combo Organ Sixties", "Organs", "Combo", "Live Stage",
                              { "Vintage", "Bright", "Happy", "Gritty", "Rhythmic" },
                              "Transistor combo organ with vibrato on the wheel and splashy spring reverb.");
        // The fade of 0.3 lets the vibrato grow in after the key goes down, and the trigger
        // restarts it for each note.
        b.layer(kLayerA).sample("factory:organ/combo").set(ampAttack, 0.002f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.05f).set(lfo1Wave, 0).set(lfo1Rate, 6.5f).set(lfo1Sync, 0).set(lfo1Delay, 0)
            .set(lfo1Fade, 0.3f).set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006f, modWheel);  // vibrato as deep as the wheel
        b.fx(0, "organ_amp", { { "Type", 1 }, { "Drive", 30 } });  // Vintage Combo
        b.fx(1, "spring_reverb", { { "Mix", 22 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Steam Calliope", "Organs", "Novelty", "Organic Spaces",
                              { "Happy", "Vintage", "Bright", "Organic", "Gritty" },
                              "Fairground steam calliope with wobbly pitch and an outdoor slap.");
        // Two sources of unsteadiness add up: drift at 0.5, and a smooth random LFO that reaches
        // the pitch without the wheel. As the LFO is triggered per note, the pipes of a chord
        // wander separately.
        b.layer(kLayerA).sample("factory:organ/calliope").set(ampAttack, 0.01f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.2f).set(drift, 0.5f).set(lfo1Wave, 8).set(lfo1Rate, 3).set(lfo1Sync, 0)
            .set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 1);  // wave 8: Smooth Random
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.003f);
        // A short, weak echo is the whole effects chain here; no reverb follows it, which keeps
        // the sound out of doors.
        b.fx(0, "tape_echo", { { "Time", 120 }, { "Intensity", 20 }, { "Mix", 15 } });
        b.set(patchLevel, -4.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Theatre Tibia", "Organs", "Pipe", "Organic Spaces",
                              { "Warm", "Vintage", "Lush", "Happy", "Organic" },
                              "Cinema organ tibia stop with deep tremulant (pitch + amplitude) and big theatre room.");
        // Both LFOs have the same sine, the same rate of 6.2 and a trigger per note, so pitch and
        // loudness swing together as one tremulant. Change the rate or trigger of one and the
        // other has to follow, or the two slide apart during a held note.
        b.layer(kLayerA).synth("organ/theatre_tibia", 0).set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.5f).set(lfo1Wave, 0).set(lfo1Rate, 6.2f).set(lfo1Sync, 0).set(lfo1Delay, 0)
            .set(lfo1Fade, 0).set(lfo1Trigger, 1).set(lfo2Wave, 0).set(lfo2Rate, 6.2f).set(lfo2Sync, 0)
            .set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006f);
        b.mod(lfo2A, allLayersTarget(kAmplitudeTarget), 0.15f);
        b.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        b.set(patchLevel, -5.6f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Full Drawbar Synth Organ", "Organs", "Drawbar", "FM Revival",
                              { "Bright", "Digital", "Clean", "Modern", "Static" },
                              "Phase-modulation organ tone with all drawbars out and a key-click from noise.");
        b.layer(kLayerA).synth("fm/pm_organ", 0).set(ampAttack, 0.002f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.06f);
        // Noise is held at 0 on this layer; the click has a layer of its own below, where its
        // length and filter can be set without touching the organ tone.
        b.layer(kLayerB).synth("organ/full_drawbars", 0).set(level, -12).set(ampAttack, 0.002f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.06f).set(noise, 0).set(noiseColor, 0);
        // The key click: a 15 ms burst of high-passed noise.
        b.layer(kLayerC).synth("noise/white_spectrum", 0).set(level, -28).set(ampAttack, 0.001f).set(ampDecay, 0.015f)
            .set(ampSustain, 0).set(ampRelease, 0.01f).filter(0, "classic_hp12", 2000, 0, 0, 0.5f);
        b.fx(0, "rotary_speaker", { { "Speed", 0 }, { "Drive", 10 } });  // Slow
        b.mod(modWheel, commonFxTarget(0, kRotarySpeed), 0.5f);
        b.set(patchLevel, -5.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Mixture Plenum Drone", "Organs", "Pipe", "Cinematic Horizons",
                              { "Dark", "Epic", "Static", "Eerie", "Organic" },
                              "Cathedral mixture with sub-octave pedal and slow swell box, for horror and grandeur.");
        // The low-pass on this layer is what the wheel opens further down, so its cutoff of 2500
        // is the closed position of the swell. The 0.4 s attack removes any key contact from the
        // sound.
        b.layer(kLayerA).synth("organ/cathedral_mixture", 0).filter(0, "warm_lp", 2500, 0, 0, 0.5f).set(ampAttack, 0.4f)
            .set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2).set(level, -6);
        // Two octaves down, a key at 440 Hz speaks at 110 Hz. The pedal has no filter write and
        // the wheel's route names layer A, so the bass stays put while the swell opens.
        b.layer(kLayerB).synth("organ/pipe_principal", 0).set(octave, -2).set(level, -12).set(ampAttack, 0.6f)
            .set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2);
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.3f);  // the swell box
        b.fx(0, "hall_reverb", { { "Mix", 42 }, { "Decay", 8 }, { "Pre-Delay", 60 } });
        b.set(patchLevel, -7.3f);
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
