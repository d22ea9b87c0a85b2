/*
 * Appends twelve finished wind patches to the caller's list. Each block takes a fresh builder from
 * make, gives layer A a source and sometimes layer B another, adds envelopes, modulation routes
 * and one or two effects, and pushes the result of build() onto out as its last step. The blocks
 * share only multi, out and the three modulation source ids looked up at the top. Their order in
 * the code is the order of the patches in the list.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Winds patches: flutes, reeds and world flutes from the factory wind sources, a breath
// pad and a woodwind-morph wavetable. Most have a delayed vibrato: layer A's LFO 1 (sine, free,
// retriggered per note) on the pitch of all layers, through the wheel where a player shapes it.
void addWinds(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    const int modWheel = modSource("Mod Wheel");
    const int aftertouch = modSource("Aftertouch");
    // This is the LFO of layer A, so a block that routes it has to write the lfo1 fields on layer
    // A, even when the target is the pitch of all layers. Written on layer B, they would leave
    // this source unshaped.
    const int lfo1A = modSource("LFO 1 (A)");

    {  // 1
        PatchBuilder b = make(multi, "Concert Flute", "Winds", "Flute", "Organic Spaces",
                              { "Soft", "Organic", "Airy", "Clean", "Happy" },
                              "Orchestral flute with breath and delayed vibrato.");
        // The vibrato waits 0.35 and then fades in over 0.5, so it reaches full depth about 0.85
        // after the note starts. Short notes end before that and stay straight, as a player would
        // leave them.
        b.layer(kLayerA).sample("factory:winds/flute").set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3f)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.2f).set(lfo1Sync, 0).set(lfo1Delay, 0.35f).set(lfo1Fade, 0.5f)
            .set(lfo1Trigger, 1);
        // Aimed at every layer rather than at layer A, so a second layer added here would sway
        // with the flute instead of beating against it.
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004f);
        b.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 2
        PatchBuilder b = make(multi, "Andes Pan Pipes", "Winds", "Flute", "Organic Spaces",
                              { "Airy", "Organic", "Sad", "Soft", "Vintage" },
                              "Breathy pan pipes with chiff and a mountain echo.");
        // No LFO is set and no route added in this block, so the pipes hold a steady pitch and the
        // movement is left to the echo.
        b.layer(kLayerA).sample("factory:winds/pan_pipe").set(ampAttack, 0.02f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3f);
        b.fx(0, "tape_echo", { { "Time", 450 }, { "Intensity", 30 }, { "Mix", 18 } });
        b.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 3
        PatchBuilder b = make(multi, "Ocarina Valley", "Winds", "Flute", "Organic Spaces",
                              { "Soft", "Happy", "Organic", "Intimate", "Dreamy" },
                              "Clay ocarina, pure and hollow, with gentle vibrato.");
        // A little quicker than the concert flute, 5.5 against 5.2, and sooner: 0.3 of delay and
        // 0.4 of fade bring full depth at about 0.7.
        b.layer(kLayerA).sample("factory:winds/ocarina").set(ampAttack, 0.02f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.25f)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.5f).set(lfo1Sync, 0).set(lfo1Delay, 0.3f).set(lfo1Fade, 0.4f)
            .set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004f);
        b.fx(0, "room_reverb", { { "Mix", 25 }, { "Decay", 1.5f } });
        out.push_back(b.build());
    }
    {  // 4: the source as it is, into a dotted-eighth delay
        PatchBuilder b = make(multi, "Tongue Slap Flute", "Winds", "Flute", "Pulse & Motion",
                              { "Rhythmic", "Organic", "Intimate", "Bright", "Modern" },
                              "Percussive tongue-slap flute, great for rhythmic hooks with a dotted delay.");
        // No envelope is written, so the layer keeps the builder's starting one and the slap's own
        // attack and decay shape the note.
        b.layer(kLayerA).sample("factory:winds/tongue_slap_flute");
        // The delay follows the tempo: at 120 beats a minute a dotted eighth is 375 ms. High Cut
        // makes the repeats duller than the slap itself.
        b.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 22 }, { "High Cut", 6000 } });  // 1/8 dotted
        b.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        out.push_back(b.build());
    }
    {  // 5: the category's one mono patch, by its own writes; bends into each note
        PatchBuilder b = make(multi, "Shakuhachi Zen", "Winds", "Flute", "Organic Spaces",
                              { "Organic", "Intimate", "Sad", "Airy", "Eerie" },
                              "Bamboo shakuhachi with breathy pitch bends and a temple reverb.");
        // Two separate pitch movements: autoBend acts at the start of a note over autoBendTime,
        // while glide covers the way from one note to the next.
        b.layer(kLayerA).sample("factory:winds/shakuhachi").set(ampAttack, 0.04f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.5f).set(autoBend, -0.6f).set(autoBendTime, 0.25f)
            .set(glide, 0.06f).set(glideMode, 0).set(gliss, 0);  // Linear
        // Mode and voice count are separate fields written on the patch, and a mono patch needs
        // both to agree; change them together.
        b.set(voiceMode, 2);  // Legato
        b.set(patchVoices, 1);
        // The wheel, not a delay, decides when the vibrato comes in, so lfo1Delay is 0 and only a
        // short fade remains.
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 4.5f).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3f)
            .set(lfo1Trigger, 1);
        // The fourth argument sends the route through the wheel. Since the player controls how
        // much is heard, the depth can be larger than the 0.003 and 0.004 of the patches with
        // automatic vibrato.
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006f, modWheel);
        b.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 6
        PatchBuilder b = make(multi, "Clarinet Chalumeau", "Winds", "Reed", "Organic Spaces",
                              { "Warm", "Organic", "Intimate", "Soft", "Vintage" },
                              "Woody clarinet in its dark chalumeau register.");
        // The slowest vibrato onset in the list: 0.4 of delay and 0.6 of fade, full after about
        // 1.0. Together with the shallow 0.003 below it keeps the low register calm.
        b.layer(kLayerA).sample("factory:winds/clarinet").set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3f)
            .set(lfo1Wave, 0).set(lfo1Rate, 5).set(lfo1Sync, 0).set(lfo1Delay, 0.4f).set(lfo1Fade, 0.6f)
            .set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.003f);
        b.fx(0, "room_reverb", { { "Mix", 24 }, { "Decay", 1.4f } });
        out.push_back(b.build());
    }
    {  // 7
        PatchBuilder b = make(multi, "Oboe Pastorale", "Winds", "Reed", "Organic Spaces",
                              { "Organic", "Sad", "Bright", "Intimate", "Vintage" },
                              "Plaintive oboe for pastoral melodies.");
        // Envelope, delay and fade equal those of the concert flute; apart from the sample, only
        // the slightly faster 5.4 sets this layer apart.
        b.layer(kLayerA).sample("factory:winds/oboe").set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3f)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.4f).set(lfo1Sync, 0).set(lfo1Delay, 0.35f).set(lfo1Fade, 0.5f)
            .set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004f);
        b.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 8: one sample twice, the tenor an octave down, quieter and to the left
        PatchBuilder b = make(multi, "Recorder Consort", "Winds", "Flute", "Organic Spaces",
                              { "Happy", "Vintage", "Organic", "Clean", "Soft" },
                              "Renaissance recorders: alto with a quiet tenor an octave below.");
        b.layer(kLayerA).sample("factory:winds/recorder").set(ampAttack, 0.02f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.2f).set(level, -6);
        // The tenor sits 8 below the alto's -6 and has the slower attack, 0.03 against 0.02, so
        // the alto leads each note and the copy reads as a second player.
        b.layer(kLayerB).sample("factory:winds/recorder").set(octave, -1).set(level, -14).set(pan, -0.3f)
            .set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2f);
        b.fx(0, "room_reverb", { { "Mix", 24 }, { "Decay", 1.2f } });
        out.push_back(b.build());
    }
    {  // 9: rain behind the flute, at one pitch whatever the key
        PatchBuilder b = make(multi, "Bansuri Monsoon", "Winds", "Flute", "Ambient Dreams",
                              { "Organic", "Airy", "Dreamy", "Sad", "Intimate" },
                              "Indian bansuri with rain behind it and a long, warm echo.");
        b.layer(kLayerA).sample("factory:winds/bansuri").set(ampAttack, 0.04f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.5f).set(glide, 0.05f).set(glideMode, 0).set(gliss, 0);  // Linear
        // The rain takes 1 to rise and 2 to fade, against 0.04 and 0.5 for the flute, so it
        // lingers between phrases instead of starting and stopping with each note.
        b.layer(kLayerB).sample("factory:noise/rain").set(keyTrack, 0).set(level, -26)
            .set(ampAttack, 1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2);
        // Goes back to layer A to add the LFO. The delay is 0 for the same reason as in Shakuhachi
        // Zen: the wheel brings the vibrato in.
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3f)
            .set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006f, modWheel);
        b.fx(0, "tape_echo", { { "Time", 520 }, { "Intensity", 40 }, { "Mix", 20 } });
        b.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {  // 10
        PatchBuilder b = make(multi, "Breath Tone Pad", "Winds", "Breath", "Ambient Dreams",
                              { "Airy", "Soft", "Intimate", "Organic", "Static" },
                              "Pure breath tones layered into a soft airy pad.");
        b.layer(kLayerA).sample("factory:winds/breath_tone").set(ampAttack, 0.6f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.5f);
        // A plain sine gives the breath a clear pitch to rest on. It enters later, 0.8 against
        // 0.6, and shares the release of 1.5, so neither layer is left sounding alone at the end.
        b.layer(kLayerB).synth("analog/sine", 0).set(level, -18)
            .set(ampAttack, 0.8f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5f);
        b.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(b.build());
    }
    {  // 11: the wheel morphs flute to reed, aftertouch adds breath noise
        PatchBuilder b = make(multi, "Woodwind Morph", "Winds", "Synth", "Hybrid Instruments",
                              { "Hybrid", "Evolving", "Organic", "Soft", "Modern" },
                              "Woodwind-morph wavetable: flute to reed via mod wheel, breath noise on aftertouch.");
        // The table starts at 0, the flute end, which leaves the wheel's positive route below room
        // to travel towards the reed. The noise of 0.02 is a floor that is present without any
        // pressure.
        b.layer(kLayerA).synth("hybrid/woodwind_morph", 0).filter(0, "smooth_lp", 5000, 0, 0, 0.5f)
            .set(ampAttack, 0.04f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3f)
            .set(noise, 0.02f).set(noiseColor, 0.4f);
        b.mod(modWheel, layerTarget(kLayerA, shape), 0.9f);
        // Adds to the noise written above and does not replace it, so releasing the pressure
        // returns to that faint breath, not to silence.
        b.mod(aftertouch, layerTarget(kLayerA, noise), 0.1f);
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.2f).set(lfo1Sync, 0).set(lfo1Delay, 0.35f)
            .set(lfo1Fade, 0.5f).set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004f);
        b.fx(0, "room_reverb", { { "Mix", 24 }, { "Decay", 1.4f } });
        out.push_back(b.build());
    }
    {  // 12: flute an octave above the clarinet
        PatchBuilder b = make(multi, "Flute & Clarinet Duo", "Winds", "Ensemble", "Organic Spaces",
                              { "Organic", "Warm", "Happy", "Soft", "Clean" },
                              "Flute an octave above clarinet - a classic orchestral woodwind blend.");
        // The octave shift is on the flute, so the clarinet sounds at the played pitch. The flute
        // is also set 1 lower, -8 against -7, because the higher line stands out more easily.
        b.layer(kLayerA).sample("factory:winds/flute").set(octave, 1).set(ampAttack, 0.03f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.3f).set(level, -8);
        b.layer(kLayerB).sample("factory:winds/clarinet").set(ampAttack, 0.03f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3f).set(level, -7);
        // One LFO serves both instruments: it is set on layer A, and the all-layers route carries
        // it to the clarinet as well, so the two stay in tune with each other while they sway.
        b.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.2f).set(lfo1Sync, 0).set(lfo1Delay, 0.35f)
            .set(lfo1Fade, 0.5f).set(lfo1Trigger, 1);
        b.mod(lfo1A, allLayersTarget(kPitchTarget), 0.003f);
        b.fx(0, "hall_reverb", { { "Mix", 26 }, { "Decay", 2.6f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
