/*
 * Appends the stage-ready sounds of the factory bank to the caller's list, in the order of the
 * blocks. Each block gets a builder from the local stage helper, sets up one to three layers, adds
 * routes and effects, and pushes the result of build(). Several blocks park an effect or layer
 * setting low and let a mod wheel route raise it, so the resting value and the route depth have to
 * be changed together. Blocks that don't set patchVoices keep whatever the builder starts with.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Live Stage set: gig-ready keys, organs, strings, brass, layered stacks and leads, most of
// them answering the mod wheel.
void addLive(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // "Live Stage" is passed twice because it serves as both the category and the library of these
    // patches; only the subcategory, tags and texts vary.
    auto stage = [&multi](const char* name, const char* sub, std::initializer_list<const char*> tags,
                          const char* description) {
        return make(multi, name, "Live Stage", sub, "Live Stage", tags, description);
    };
    // Both LFOs belong to layer A, so a block that uses one has to set it up on kLayerA, whichever
    // layers the route targets.
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)");
    const int velocity = modSource("Velocity"), wheel = modSource("Mod Wheel"), aftertouch = modSource("Aftertouch");

    {  // 1
        // The tremolo's Depth is parked at 0: the wheel alone brings it in.
        PatchBuilder p = stage("Stage Tine EP", "Electric Piano", { "Warm", "Vintage", "Clean", "Organic", "Intimate" },
                               "Gig-ready tine EP: velocity bark, wheel adds stereo tremolo depth, small room.");
        p.layer(kLayerA).sample("factory:keys/tine_ep").set(velSens, 0.75).filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        // This is a direct velocity route to the cutoff, separate from velSens, so a hard strike
        // gets brighter as well as louder.
        p.mod(velocity, allLayersTarget(f1Cutoff), 0.2);
        p.fx(0, "tremolo", { { "Rate", 4.8 }, { "Depth", 0 }, { "Stereo", 160 } });
        // The first number is the effect slot and the second is the parameter's index within that
        // effect, not its place in the list above. Here they are slot 0 and index 2, the Depth.
        // Moving the tremolo to another slot means changing this line too.
        p.mod(wheel, commonFxTarget(0, 2), 0.6);
        p.fx(1, "room_reverb", { { "Mix", 14 }, { "Decay", 0.7 } });
        p.set(patchVoices, 16);
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = stage("Stage Reed Piano", "Electric Piano",
                               { "Warm", "Vintage", "Gritty", "Organic", "Rhythmic" },
                               "Reed EP with a gentle amp bite - plays great with a band.");
        // A velSens of 0.8 gives a wide range from soft to hard, and the saturator then receives a
        // stronger signal on hard notes, so the bite follows the playing.
        p.layer(kLayerA).sample("factory:keys/wurly").set(velSens, 0.8);
        p.fx(0, "tube_saturator", { { "Drive", 18 }, { "Mix", 70 } });
        p.fx(1, "room_reverb", { { "Mix", 12 }, { "Decay", 0.6 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = stage("Stage Felt Piano", "Piano", { "Soft", "Warm", "Intimate", "Organic", "Clean" },
                               "Felt piano with a slightly brighter voicing "
                               "for the stage and compression to sit in a mix.");
        p.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.7);
        p.fx(0, "channel_strip_eq", { { "Low Cut", 60 }, { "Low", 1.5 }, { "High", 3 }, { "High Cut", 22000 } });
        // At a ratio of 2.5, a signal 10 dB over the -20 threshold comes out 4 dB over it. The
        // makeup of 2 then lifts everything, so quiet notes end up nearer to the loud ones.
        p.fx(1, "compressor", { { "Threshold", -20 }, { "Ratio", 2.5 }, { "Makeup", 2 } });
        p.fx(2, "room_reverb", { { "Mix", 14 }, { "Decay", 0.8 } });
        p.set(patchVoices, 24);
        out.push_back(p.build());
    }
    {  // 4
        // The rotary's Speed rests on Slow; the wheel pushes it to Fast.
        PatchBuilder p = stage("Stage Drawbar Organ", "Organ", { "Warm", "Vintage", "Organic", "Gritty", "Happy" },
                               "Drawbar organ with a mild preamp drive and rotary on the wheel (up = fast).");
        p.layer(kLayerA).sample("factory:organ/drawbar").set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.05);
        p.fx(0, "organ_amp", { { "Drive", 25 } });
        p.fx(1, "rotary_speaker", { { "Speed", 0 }, { "Drive", 10 } });
        // The rotary sits in slot 1 behind the amp in slot 0, so the target is (1, 0). In Organ &
        // Strings Stack the rotary is in slot 0, and the same control is reached as (0, 0).
        p.mod(wheel, commonFxTarget(1, 0), 0.5);
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = stage("Stage Strings", "Strings", { "Lush", "Organic", "Warm", "Clean", "Epic" },
                               "Fast-speaking string ensemble for comping; wheel brightens and swells.");
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.06).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.5)
            .filter(0, "smooth_lp", 3500, 0, 0, 0.5);
        p.mod(wheel, layerTarget(kLayerA, f1Cutoff), 0.2);
        // The wheel raises cutoff and amplitude together, so the strings grow louder as they get
        // brighter. The modest depth of 0.15 keeps the wheel from changing the balance with the
        // band too much.
        p.mod(wheel, layerTarget(kLayerA, kAmplitudeTarget), 0.15);
        p.fx(0, "hall_reverb", { { "Mix", 18 }, { "Decay", 2 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = stage("Stage Brass Section", "Brass", { "Bright", "Epic", "Organic", "Happy", "Aggressive" },
                               "Brass ensemble tightened with a synth brass layer for punchy live hits.");
        p.layer(kLayerA).sample("factory:brass/ensemble")
            .set(ampAttack, 0.01).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25).set(level, -6);
        // The amp envelope copies that of the sampled brass, so both layers start and stop as one
        // hit. The filter sweep of 0.35 settles at 0.4 x 0.35 = 0.14, which gives the synth a
        // short bright front and a duller body.
        p.layer(kLayerB).synth("analog/saw", 0).set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 8).set(uniSpread, 0.7)
            .set(uniMix, 1)
            .filter(0, "pole2_lp", 900, 0.15, 0, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.02).set(filtDecay, 0.3).set(filtSustain, 0.4).set(filtRelease, 0.2)
            .set(ampAttack, 0.01).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25).set(level, -14);
        // Because f1EnvVelocity is 0, the sweep itself keeps its size; velocity shifts the point
        // it starts from.
        p.mod(velocity, allLayersTarget(f1Cutoff), 0.15);
        p.fx(0, "room_reverb", { { "Mix", 15 }, { "Decay", 0.9 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = stage("EP & Strings Stack", "Layers", { "Lush", "Warm", "Vintage", "Soft", "Hybrid" },
                               "Tine EP stacked with soft strings that fade in with the wheel - ballad essential.");
        p.layer(kLayerA).sample("factory:keys/tine_ep").set(velSens, 0.7).set(level, -6);
        p.layer(kLayerB).sample("factory:bowed/string_ensemble")
            .set(ampAttack, 0.3).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8).set(level, -28)
            .filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        // The strings rest at a level of -28, far under the piano, and the wheel raises that level
        // directly. Raising the resting value would make them audible with the wheel down.
        p.mod(wheel, layerTarget(kLayerB, level), 0.3);
        p.fx(0, "chorus", { { "Mix", 20 }, { "Rate", 0.5 }, { "Depth", 35 } });
        p.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = stage("Piano & Pad Stack", "Layers", { "Lush", "Soft", "Warm", "Dreamy", "Hybrid" },
                               "Felt piano over a warm synth pad - the worship and pop ballad staple.");
        p.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.7).set(level, -6);
        // The pad's attack of 0.4 lets the piano strike come through first, and its release of 1
        // carries the sound over chord changes. Released notes hold their voices for that long,
        // which uses up part of the 24 voices set below.
        p.layer(kLayerB).synth("analog/soft_saw", 0).set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10)
            .set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 1500, 0.1, 0, 0.5).set(ampAttack, 0.4).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1).set(level, -16);
        p.mod(wheel, layerTarget(kLayerB, f1Cutoff), 0.2);
        p.fx(0, "hall_reverb", { { "Mix", 22 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        p.set(patchVoices, 24);
        out.push_back(p.build());
    }
    {  // 9
        // The envelope filter's Mix is parked at 0: the wheel blends the wah in.
        PatchBuilder p = stage("Stage Clav", "Clav", { "Bright", "Rhythmic", "Vintage", "Gritty", "Happy" },
                               "Tight funky clav with a touch of auto-wah on the wheel.");
        p.layer(kLayerA).sample("factory:keys/clav").set(velSens, 0.85)
            .set(ampAttack, 0.001).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.06);
        p.fx(0, "envelope_filter", { { "Sensitivity", 55 }, { "Mix", 0 } });
        // Index 7 is the filter's Mix, although only two parameters are named above. The index
        // counts the effect's own parameters, so adding or removing entries in that list doesn't
        // change it.
        p.mod(wheel, commonFxTarget(0, 7), 0.8);
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = stage("Stage Synth Lead", "Lead", { "Bright", "Analog", "Aggressive", "Clean", "Vintage" },
                               "Two detuned saws, mono with fingered glide, wheel vibrato and aftertouch brightness.");
        p.layer(kLayerA).synth("analog/saw", 0).filter(0, "ladder_lp24", 2600, 0.2, 0, 0.5)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15)
            .set(glide, 0.04).set(glideMode, 1).set(gliss, 0);  // exponential glide
        // The second saw is 9 cents sharp, which at 440 Hz beats a little over twice a second. The
        // glide settings have to match those of layer A, or the detune would widen during each
        // slide.
        p.layer(kLayerB).synth("analog/saw", 0).set(fine, 9).set(level, -8).filter(0, "ladder_lp24", 2600, 0.2, 0, 0.5)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15).set(glide, 0.04)
            .set(glideMode, 1).set(gliss, 0);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        // Pressure opens the filter on both layers while the wheel is kept for vibrato, so the two
        // can be played independently.
        p.mod(aftertouch, allLayersTarget(f1Cutoff), 0.2);
        p.set(voiceMode, 2);  // Legato
        // The single voice goes with the legato mode above. These settings are written out here
        // because the helper that bundles them for the Leads set is local to that file.
        p.set(patchVoices, 1);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 22 }, { "Mix", 12 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = stage("Stage Poly Synth", "Synth", { "Warm", "Analog", "Lush", "Vintage", "Wide" },
                               "All-purpose poly synth: quick attack, mellow filter, chorus. Wheel opens it up.");
        // The filter envelope adds 0.2 and settles at 0.4 x 0.2 = 0.08, the same for each
        // velocity. The wheel route below moves the cutoff underneath this sweep, so the attack
        // keeps its shape at any wheel position.
        p.layer(kLayerA).synth("analog/saw", 0).set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 10).set(uniSpread, 0.7)
            .set(uniMix, 1)
            .filter(0, "ota_lp24", 1600, 0.15, 0, 0.5).set(f1EnvAmount, 0.2).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.005).set(filtDecay, 0.8).set(filtSustain, 0.4).set(filtRelease, 0.4)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.4);
        p.mod(wheel, allLayersTarget(f1Cutoff), 0.25);
        p.fx(0, "chorus", { { "Mix", 35 }, { "Rate", 0.5 }, { "Depth", 45 } });
        p.fx(1, "room_reverb", { { "Mix", 16 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = stage("Stage Choir Pad", "Choir", { "Airy", "Lush", "Organic", "Soft", "Epic" },
                               "Aah choir with faster attack for live comping, layered with a soft synth vox.");
        p.layer(kLayerA).sample("factory:vocal/choir_aah")
            .set(ampAttack, 0.12).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8).set(level, -6);
        // The synth layer's attack is slightly slower than the sample's, 0.15 against 0.12, and
        // its level is lower, so the recorded voices lead and the synth fills in behind them.
        p.layer(kLayerB).synth("vocal/choir_aah_ooh", 0)
            .set(ampAttack, 0.15).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8).set(level, -14)
            .filter(0, "smooth_lp", 4000, 0, 0, 0.5);
        p.fx(0, "hall_reverb", { { "Mix", 22 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = stage("Left Hand Synth Bass", "Bass", { "Warm", "Analog", "Rhythmic", "Clean", "Static" },
                               "Punchy, mono-summed synth bass voiced for left-hand bass lines on stage.");
        // The cutoff rests low at 350 and the envelope makes the punch: 0.35 at the peak, then 0.1
        // x 0.35 = 0.035 once it has decayed. Half of the velocity sensitivity goes to that sweep,
        // so accents are brighter.
        p.layer(kLayerA).synth("analog/saw", 0)
            .filter(0, "ladder_lp24", 350, 0.2, 0.2, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0.5)
            .set(filtAttack, 0.001).set(filtDecay, 0.25).set(filtSustain, 0.1).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 1).set(ampSustain, 0.9).set(ampRelease, 0.08);
        // The sine carries the octave below and gets no filter here, so the bottom stays steady
        // while layer A's filter opens and closes. Equal amp envelopes make both layers end
        // together.
        p.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -8)
            .set(ampAttack, 0.001).set(ampDecay, 1).set(ampSustain, 0.9).set(ampRelease, 0.08);
        p.set(voiceMode, 1);  // Mono
        p.set(patchVoices, 1);
        p.fx(0, "mono_bass", { { "Frequency", 140 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = stage("Organ & Strings Stack", "Layers", { "Warm", "Lush", "Organic", "Vintage", "Epic" },
                               "Drawbar organ with strings underneath - the soul/gospel ballad stack.");
        p.layer(kLayerA).synth("organ/jazz_888", 0).set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.08).set(level, -7);
        // The strings rise over 0.2 and ring on for 0.8, while the organ speaks and stops almost
        // at once. The organ therefore marks the chord changes and the strings bridge the gaps
        // between them.
        p.layer(kLayerB).sample("factory:bowed/string_ensemble")
            .set(ampAttack, 0.2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8).set(level, -10)
            .filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        p.fx(0, "rotary_speaker", { { "Speed", 0 }, { "Drive", 10 } });
        p.mod(wheel, commonFxTarget(0, 0), 0.5);
        p.fx(1, "room_reverb", { { "Mix", 16 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = stage("Stage Vibes", "Mallets", { "Warm", "Soft", "Vintage", "Clean", "Intimate" },
                               "Vibraphone with motor tremolo on the wheel.");
        p.layer(kLayerA).sample("factory:mallet/vibraphone").set(velSens, 0.7)
            .set(lfo2Wave, 0).set(lfo2Rate, 5).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The wheel scales the LFO, so with the wheel down the level is steady. Unlike Stage Tine
        // EP, which uses a tremolo effect, this moves the layer's own amplitude, at 5 cycles a
        // second.
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.35, wheel);
        p.fx(0, "room_reverb", { { "Mix", 16 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 16
        // One reed sample three times: in tune, 14 cents sharp to the left, 12 cents flat to the right.
        PatchBuilder p = stage("Musette Accordion", "Organ", { "Happy", "Vintage", "Organic", "Bright", "Intimate" },
                               "French musette: three detuned reed voices beating against each other.");
        p.layer(kLayerA).sample("factory:organ/reed_organ")
            .set(ampAttack, 0.02).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15).set(level, -7);
        // At 440 Hz, 14 cents sharp is about 443.6 Hz and beats some 3.6 times a second against
        // the centre reed. The reed 12 cents flat is near 437 Hz and beats about 3 times, so the
        // two beats drift against each other instead of pulsing together.
        p.layer(kLayerB).sample("factory:organ/reed_organ").set(fine, 14)
            .set(ampAttack, 0.02).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15).set(level, -9)
            .set(pan, -0.3);
        // The offsets of 14 and -12 are deliberately unequal in size; matching them would give
        // both sides the same beat rate. Both outer reeds sit 2 below the centre one in level, so
        // the in-tune voice still defines the pitch.
        p.layer(kLayerC).sample("factory:organ/reed_organ").set(fine, -12)
            .set(ampAttack, 0.02).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15).set(level, -9)
            .set(pan, 0.3);
        p.fx(0, "room_reverb", { { "Mix", 15 }, { "Decay", 0.8 } });
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = stage("Stage Square Lead", "Lead", { "Bright", "Clean", "Happy", "Analog", "Vintage" },
                               "Hollow square-wave lead with delayed vibrato - cuts through without harshness.");
        p.layer(kLayerA).synth("analog/square", 0).filter(0, "ota_lp24", 3500, 0.1, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15)
            .set(glide, 0.02).set(glideMode, 0).set(gliss, 0)  // linear glide
            .set(lfo1Wave, 0).set(lfo1Rate, 5.6).set(lfo1Sync, 0).set(lfo1Delay, 0.3).set(lfo1Fade, 0.4)
            .set(lfo1Trigger, 1);
        // No wheel is involved: the delay of 0.3 and fade of 0.4 bring the vibrato to full depth
        // after about 0.7, so quick notes stay plain.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005);
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 20 }, { "Mix", 12 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
