/*
 * Fills the caller's list with arpeggiator presets, one braced block per patch. A block makes a
 * builder through a local lambda, shapes layer A, writes the arpeggiator settings and, where
 * wanted, the steps, adds effects and pushes the built result. The blocks are handed the same
 * Multi, so each builder is finished and gone before the next is made. Modulation sources and the
 * mode and rate constants are set up once at the top and shared. Pattern length and the number of
 * steps written are separate values that have to change together.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Arps patches: layer A alone, a wave or a factory source, brought to life by the
// arpeggiator. Every patch writes the arpeggiator's settings block; eleven add a step pattern,
// one block per step from step 1 to the pattern length and none beyond.
void addArps(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Wraps make() so that the category text "Arps" is written once and the blocks pass just what
    // differs. It captures multi by reference and must not outlive this call. The braces around a
    // tag list create a temporary array that lives until the end of the statement calling the
    // lambda.
    auto arp = [&multi](const char* name, const char* sub, const char* library, std::initializer_list<const char*> tags,
                        const char* description) { return make(multi, name, "Arps", sub, library, tags, description); };
    // Sources are looked up by display name, so a misspelt name still compiles. The letter in
    // brackets ties a source to a layer: "LFO 2 (A)" is driven by the lfo2 settings written on
    // layer A.
    const int lfo2A = modSource("LFO 2 (A)"), modEnvA = modSource("A Mod Env"), wheel = modSource("Mod Wheel");
    // Arpeggiator modes and rates by their choice names.
    constexpr int up = 0, upDown = 2, upDownPlus = 4, randomOrder = 5, asPlayed = 6, chord = 7, converge = 8, thumb = 10;
    // These are positions in a choice list, not durations, so arithmetic on them means nothing:
    // sixteenth is 10 and eighth is 7, though one lasts half as long as the other. A reordered
    // list would shift the patches to other rates without any compile error.
    constexpr int quarter = 4, dottedEighth = 6, eighth = 7, eighthTriplet = 8, sixteenth = 10, sixteenthTriplet = 11;

    {  // 1
        PatchBuilder p = arp("Classic Up Sixteenths", "Classic", "Pulse & Motion",
                             { "Rhythmic", "Analog", "Bright", "Clean", "Vintage" },
                             "Saw pluck arpeggiated up over two octaves in 16ths - the timeless synth arp.");
        // Both envelopes have sustain 0, so a note is a pluck that dies away even while the step
        // holds it. The filter decay of 0.18 is shorter than the amplifier's 0.3, so the tone
        // darkens before the sound is gone.
        p.layer(kLayerA).synth("analog/saw", 0)
            .filter(0, "ota_lp24", 700, 0.25, 0, 0.5).set(f1EnvAmount, 0.4).set(f1EnvVelocity, 0.5)
            .set(filtAttack, 0.001).set(filtDecay, 0.18).set(filtSustain, 0).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 0.3).set(ampSustain, 0).set(ampRelease, 0.15);
        // The arguments after the builder are mode, rate, octaves, gate, length and swing. Here
        // that gives upward order, sixteenths, two octaves, a gate of 0.6, 16 steps and no swing.
        // Length and swing sit in the opposite order to some other listings of these settings, so
        // check positions when editing.
        arpeggiator(p, up, sixteenth, 2, 0.6, 16, 0);
        // The wheel is aimed at the first filter's cutoff on all layers, whereas the LFO routes
        // further down name layer A alone. Here the sound has just the one layer, so the wheel
        // opens its filter from 700 upwards.
        p.mod(wheel, allLayersTarget(f1Cutoff), 0.2);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 20 }, { "High Cut", 6000 } });
        // build() comes after the layer, arpeggiator, route and effect calls, so that the result
        // holds all of them. Appending straight away makes the order of the blocks the order of
        // the patches in the list.
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = arp("Trance Gate Arp", "EDM", "EDM Toolkit", { "Bright", "Rhythmic", "Modern", "Wide", "Epic" },
                             "Supersaw stab arpeggio, up-down across three octaves with ping-pong delay.");
        // Five detuned unison voices spread across the stereo field make the stab wide. The
        // sustain of 0.1 on both envelopes leaves a faint, dark body under the attack, where 0
        // would cut it to a bare pluck.
        p.layer(kLayerA).synth("analog/supersaw", 0)
            .set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 20).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 2500, 0.15, 0, 0.5).set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.15).set(filtSustain, 0.1).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 0.25).set(ampSustain, 0.1).set(ampRelease, 0.12);
        arpeggiator(p, upDown, sixteenth, 3, 0.5, 16, 0);
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 35 }, { "Mix", 25 } });
        p.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = arp("Berlin Sequence", "Sequence", "Analog Legends",
                             { "Dark", "Rhythmic", "Analog", "Evolving", "Vintage" },
                             "Berlin-school sequencer line with octave jumps and rests; slow LFO sweeps the filter.");
        // The LFO is set up on the layer but needs the p.mod() route that follows to reach the
        // cutoff. Its rate of 0.05 is far slower than the sixteenth steps, so the sweep spans many
        // passes of the pattern instead of repeating with each one.
        p.layer(kLayerA).synth("analog/saw", 0)
            .filter(0, "classic_lp24", 600, 0.35, 0, 0.5).set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0.6)
            .set(filtAttack, 0.001).set(filtDecay, 0.15).set(filtSustain, 0).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 0.25).set(ampSustain, 0).set(ampRelease, 0.1)
            .set(lfo2Wave, 0).set(lfo2Rate, 0.05).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.2);
        arpeggiator(p, up, sixteenth, 1, 0.7, 16, 0);
        // Index 0 is step 1. The rests at indices 4 and 13 therefore fall on steps 5 and 14, the
        // octave jumps up on steps 3, 7 and 12, the drop on step 10, and the fifth closes the
        // pattern on step 16.
        constexpr int types[16] = { stepNote, stepNote,   stepOctaveUp, stepNote, stepRest,       stepNote,
                                    stepOctaveUp, stepNote, stepNote,   stepOctaveDown, stepNote, stepOctaveUp,
                                    stepNote, stepRest,   stepNote,     stepFifth };
        // Steps count from 1 and the array from 0, hence k + 1. After the step number come type,
        // velocity, ratchet, slide and transpose. k % 4 == 0 puts full velocity on steps 1, 5, 9
        // and 13; step 5 is a rest, so three of those four accents land on a note.
        for (int k = 0; k < 16; ++k)
            arpStepValues(p, k + 1, types[k], k % 4 == 0 ? 1.0f : 0.7f, 1, 0, 0);
        p.fx(0, "tape_echo", { { "Time", 375 }, { "Intensity", 35 }, { "Mix", 20 } });
        p.fx(1, "hall_reverb", { { "Mix", 18 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = arp("Ratchet Runner", "Sequence", "Pulse & Motion",
                             { "Rhythmic", "Modern", "Aggressive", "Digital", "Bright" },
                             "Programmed ratchets (2x, 3x, 4x) bursting between straight 16ths.");
        p.layer(kLayerA).synth("analog/pulse_pwm", 0.3)
            .filter(0, "edge_lp", 1500, 0.25, 0, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.1).set(filtSustain, 0).set(filtRelease, 0.06)
            .set(ampAttack, 0.001).set(ampDecay, 0.15).set(ampSustain, 0).set(ampRelease, 0.08);
        arpeggiator(p, up, sixteenth, 2, 0.7, 16, 0);
        // Steps 3, 11 and 16 are doubled, step 6 tripled and step 13 quadrupled; the rest play
        // once. The entries add up to 24, so one pass of 16 steps gives 24 strikes. A plain step
        // needs the value 1.
        constexpr int ratchets[16] = { 1, 1, 2, 1, 1, 3, 1, 1, 1, 1, 2, 1, 4, 1, 1, 2 };
        // The accent falls on steps 1, 5, 9 and 13, so the fourfold ratchet on step 13 is also one
        // of the loudest steps. The type is the same throughout because the rhythm comes from the
        // ratchets alone.
        for (int k = 0; k < 16; ++k)
            arpStepValues(p, k + 1, stepNote, k % 4 == 0 ? 1.0f : 0.75f, ratchets[k], 0, 0);
        p.fx(0, "stereo_delay", { { "Sync", 8 }, { "Feedback", 20 }, { "Mix", 15 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = arp("Slide Acid Arp", "Sequence", "Bass Foundry",
                             { "Aggressive", "Rhythmic", "Analog", "Gritty", "Vintage" },
                             "Acid arpeggio with programmed slides, accents and octave drops.");
        // The amplifier sustains at 0.8 while the filter envelope falls to 0, so the filter makes
        // the pluck and the note keeps its body. That lets a slide move a tone that is still
        // sounding. The f1EnvVelocity of 0.8 makes the step accents brighter as well as louder.
        p.layer(kLayerA).synth("analog/reso_saw", 0)
            .filter(0, "fat_lp", 500, 0.7, 0.3, 0.5).set(f1EnvAmount, 0.38).set(f1EnvVelocity, 0.8)
            .set(filtAttack, 0.001).set(filtDecay, 0.2).set(filtSustain, 0).set(filtRelease, 0.08)
            .set(ampAttack, 0.001).set(ampDecay, 1).set(ampSustain, 0.8).set(ampRelease, 0.05)
            .set(glide, 0.05).set(glideMode, 0).set(gliss, 0);
        // Voice mode and voice count belong to the whole patch, so they go through p and not
        // through the layer. A single legato voice leaves one line for the slide steps to bend;
        // with more voices, neighbouring notes could overlap as separate tones.
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        arpeggiator(p, asPlayed, sixteenth, 1, 0.8, 16, 0);
        constexpr int types[16] = { stepNote, stepNote, stepNote,     stepNote, stepNote, stepOctaveDown,
                                    stepNote, stepNote, stepNote,     stepNote, stepOctaveUp, stepNote,
                                    stepNote, stepOctaveDown, stepNote, stepNote };
        // Slides are on steps 3, 7, 8, 11 and 15. Step 11 is also the octave jump up in the type
        // table, so the widest upward move is a slid one. Both tables are read with the same k and
        // need 16 entries.
        constexpr int slides[16] = { 0, 0, 1, 0, 0, 0, 1, 1, 0, 0, 1, 0, 0, 0, 1, 0 };
        // Accents come every third step across 16: steps 1, 4, 7, 10, 13 and 16. As 16 is not a
        // multiple of 3, the last accent is followed at once by the one on step 1 when the pattern
        // repeats, which keeps the line off the beat.
        for (int k = 0; k < 16; ++k)
            arpStepValues(p, k + 1, types[k], k % 3 == 0 ? 1.0f : 0.6f, 1, slides[k], 0);
        p.fx(0, "tube_overdrive", { { "Drive", 35 }, { "Mix", 70 } });
        p.fx(1, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 15 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = arp("Chord Stab Arp", "Chords", "EDM Toolkit", { "Rhythmic", "Happy", "Modern", "Bright", "Digital" },
                             "Whole-chord stabs on a syncopated house rhythm with swing.");
        p.layer(kLayerA).synth("edm/future_chord", 0)
            .filter(0, "ota_lp24", 2200, 0.2, 0, 0.5).set(f1EnvAmount, 0.25).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.2).set(filtSustain, 0).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 0.3).set(ampSustain, 0).set(ampRelease, 0.15);
        arpeggiator(p, chord, sixteenth, 1, 0.6, 16, 0.2);
        // The chords fall on steps 1, 4, 7, 10, 12 and 15, which gives gaps of 3, 3, 3, 2, 3 and 2
        // sixteenths, 16 in all. Moving a hit changes two gaps, so check that they still add up to
        // the pattern length.
        constexpr int types[16] = { stepNote, stepRest, stepRest, stepNote, stepRest, stepRest, stepNote, stepRest,
                                    stepRest, stepNote, stepRest, stepNote, stepRest, stepRest, stepNote, stepRest };
        for (int k = 0; k < 16; ++k)
            arpStepValues(p, k + 1, types[k], 0.85, 1, 0, 0);
        p.fx(0, "plate_reverb", { { "Mix", 22 }, { "Decay", 2 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = arp("Swing Pluck Garden", "Organic", "Organic Spaces",
                             { "Happy", "Organic", "Rhythmic", "Soft", "Warm" },
                             "Nylon guitar arpeggiated as played with a lazy swing and humanised timing.");
        p.layer(kLayerA).sample("factory:plucked/nylon").set(velSens, 0.6);
        // Eight eighths make four beats. No steps are written, so the feel comes from the swing of
        // 0.35 and from the humanity, life and velocity settings that follow. Velocity mode 1
        // takes the dynamics from the player's touch, to which velSens makes the layer respond.
        arpeggiator(p, asPlayed, eighth, 2, 0.9, 8, 0.35);
        p.set(arpHumanity, 0.3);
        p.set(arpLife, 0.3);
        p.set(arpVelMode, 1);  // As Played
        p.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = arp("Random Crystal Arp", "Ambient", "Ambient Dreams",
                             { "Dreamy", "Bright", "Airy", "Evolving", "Cold" },
                             "Crystal bells picked at random across two octaves, smeared into shimmer.");
        // Sustain 0 with a decay of 1.5 and a release of 1 lets a bell ring on after its step has
        // ended, so successive random notes overlap into a haze before the delay and reverb add
        // theirs.
        p.layer(kLayerA).synth("bell/crystal", 0)
            .set(ampAttack, 0.001).set(ampDecay, 1.5).set(ampSustain, 0).set(ampRelease, 1);
        arpeggiator(p, randomOrder, eighth, 2, 0.8, 16, 0);
        p.set(arpLife, 0.4);
        p.fx(0, "diffused_delay", { { "Sync", 9 }, { "Feedback", 45 }, { "Mix", 30 } });
        p.fx(1, "shimmer_verb", { { "Mix", 30 }, { "Decay", 8 }, { "Shimmer", 35 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = arp("Converging Harp", "Organic", "Organic Spaces",
                             { "Bright", "Organic", "Dreamy", "Happy", "Clean" },
                             "Harp in 16th-note triplets converging from the outside notes inward.");
        p.layer(kLayerA).sample("factory:plucked/harp").set(velSens, 0.5);
        // Sixteenth triplets run six to a quarter note, so 12 steps last two beats.
        arpeggiator(p, converge, sixteenthTriplet, 2, 0.9, 12, 0);
        p.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = arp("Thumb Bass Arp", "Bass", "Bass Foundry", { "Rhythmic", "Warm", "Analog", "Clean", "Happy" },
                             "Thumb mode: the lowest note pedals between every other note - instant bass groove.");
        // The layer is set an octave down, so chords held in the middle of the keyboard sound in
        // the bass. A little amplifier sustain, 0.2, keeps the low notes from thinning out within
        // a step.
        p.layer(kLayerA).synth("analog/square", 0)
            .filter(0, "ladder_lp24", 400, 0.2, 0, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0.5)
            .set(filtAttack, 0.001).set(filtDecay, 0.15).set(filtSustain, 0).set(filtRelease, 0.08)
            .set(ampAttack, 0.001).set(ampDecay, 0.3).set(ampSustain, 0.2).set(ampRelease, 0.08)
            .set(octave, -1);
        arpeggiator(p, thumb, sixteenth, 1, 0.7, 16, 0);
        p.fx(0, "compressor", { { "Threshold", -16 }, { "Ratio", 3 }, { "Makeup", 2 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = arp("Fifth Hopper", "Sequence", "Pulse & Motion",
                             { "Bright", "Rhythmic", "Happy", "Digital", "Modern" },
                             "Step pattern jumping between fifths and octaves for wide melodic arps.");
        p.layer(kLayerA).synth("digital/harmonic_ladder", 0.4)
            .filter(0, "svf_lp", 3000, 0.2, 0, 0.5)
            .set(ampAttack, 0.001).set(ampDecay, 0.25).set(ampSustain, 0).set(ampRelease, 0.12);
        // The octave range is 1 because the steps themselves supply the leaps. Eight steps are
        // written below to match the length of 8, and step 1 alone has full velocity, which marks
        // where the pattern starts again.
        arpeggiator(p, up, sixteenth, 1, 0.6, 8, 0);
        arpStepValues(p, 1, stepNote, 1, 1, 0, 0);
        arpStepValues(p, 2, stepFifth, 0.7, 1, 0, 0);
        arpStepValues(p, 3, stepOctaveUp, 0.7, 1, 0, 0);
        arpStepValues(p, 4, stepFifth, 0.7, 1, 0, 0);
        arpStepValues(p, 5, stepNote, 0.7, 1, 0, 0);
        arpStepValues(p, 6, stepOctaveUp, 0.7, 1, 0, 0);
        arpStepValues(p, 7, stepFifth, 0.7, 1, 0, 0);
        arpStepValues(p, 8, stepOctaveDown, 0.7, 1, 0, 0);
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 22 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = arp("Tresillo Marimba", "Organic", "Bells & Mallets",
                             { "Rhythmic", "Organic", "Happy", "Warm", "Clean" },
                             "Marimba on a 3-3-2 tresillo pattern with accents.");
        p.layer(kLayerA).sample("factory:mallet/marimba").set(velSens, 0.7);
        arpeggiator(p, upDown, sixteenth, 2, 0.9, 8, 0);
        // Notes on steps 1, 4 and 7 of 8 leave gaps of 3, 3 and 2. The rests are written out too,
        // each with its own type, since every step up to the length has to be set for the figure
        // to hold.
        arpStepValues(p, 1, stepNote, 1, 1, 0, 0);
        arpStepValues(p, 2, stepRest, 0.8, 1, 0, 0);
        arpStepValues(p, 3, stepRest, 0.8, 1, 0, 0);
        arpStepValues(p, 4, stepNote, 0.8, 1, 0, 0);
        arpStepValues(p, 5, stepRest, 0.8, 1, 0, 0);
        arpStepValues(p, 6, stepRest, 0.8, 1, 0, 0);
        arpStepValues(p, 7, stepNote, 0.8, 1, 0, 0);
        arpStepValues(p, 8, stepRest, 0.8, 1, 0, 0);
        p.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.2 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = arp("Major Seven Cascade", "Chords", "Keys Collection",
                             { "Happy", "Lush", "Bright", "Dreamy", "Clean" },
                             "Every arp step plays a major-seventh chord built on the note - lush cascades from single keys.");
        p.layer(kLayerA).sample("factory:keys/dyno_ep").set(velSens, 0.6);
        arpeggiator(p, up, eighth, 2, 0.8, 8, 0);
        // The arpeggiator still runs upwards note by note; this setting stacks a chord on each of
        // them. That differs from the chord mode used elsewhere here, which strikes the held notes
        // together. The strum of 18 then spreads the notes of each stack slightly.
        p.set(arpChord, 6);  // Major 7
        p.set(arpStrum, 18);
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.5 }, { "Depth", 40 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.2 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = arp("Glitch Arp", "Experimental", "Strange Machines",
                             { "Digital", "Gritty", "Rhythmic", "Aggressive", "Modern" },
                             "Random step types, ratchets and bit-crushed blips - controlled chaos.");
        p.layer(kLayerA).synth("digital/glitch_steps", 0)
            .set(crushOn, 1).set(crushBits, 6).set(crushRate, 8000).set(crushMix, 0.6)
            .set(ampAttack, 0.001).set(ampDecay, 0.12).set(ampSustain, 0).set(ampRelease, 0.06)
            .filter(0, "svf_lp", 6000, 0, 0, 0.5);
        arpeggiator(p, randomOrder, sixteenth, 2, 0.5, 16, 0);
        // Random steps are 2, 6, 11 and 15, and rests are 3, 8 and 12. The ratchet table holds 1
        // at each of the rests, so no repeat is spent on a silent step. Keep that in mind when
        // moving an entry in either table.
        constexpr int types[16] = { stepNote, stepRandom, stepRest,     stepNote,   stepOctaveUp,   stepRandom,
                                    stepNote, stepRest,   stepNote,     stepNote,   stepRandom,     stepRest,
                                    stepOctaveDown, stepNote, stepRandom, stepNote };
        constexpr int ratchets[16] = { 1, 2, 1, 1, 3, 1, 1, 1, 4, 1, 1, 1, 2, 1, 1, 2 };
        for (int k = 0; k < 16; ++k)
            arpStepValues(p, k + 1, types[k], 0.8, ratchets[k], 0, 0);
        p.fx(0, "stutter_glitch", { { "Chance", 25 }, { "Mix", 60 } });
        p.fx(1, "stereo_delay", { { "Sync", 6 }, { "Feedback", 30 }, { "Mix", 18 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = arp("Ambient Cascade", "Ambient", "Ambient Dreams", { "Dreamy", "Soft", "Evolving", "Airy", "Lush" },
                             "Slow dotted-eighth arpeggio of soft FM bells feeding long diffuse echoes.");
        p.layer(kLayerA).synth("analog/sine", 0)
            .set(fmOn, 1).set(fmDepth, 0.15).set(fmRatio, 3).set(fmFb, 0).set(fmWave, 0)
            .set(ampAttack, 0.005).set(ampDecay, 1.2).set(ampSustain, 0).set(ampRelease, 1)
            .set(modAttack, 0.001).set(modDecay, 0.4).set(modSustain, 0).set(modRelease, 0.3);
        // The modulation envelope adds FM depth at the strike and is back to 0 after its decay of
        // 0.4, while the amplifier decays over 1.2. Each note thus starts bright and bell-like,
        // then mellows towards the base depth of 0.15 as it rings.
        p.mod(modEnvA, layerTarget(kLayerA, fmDepth), 0.2);
        // A dotted eighth is three quarters of a beat, so 16 steps last 12 beats, or three bars of
        // 4/4.
        arpeggiator(p, upDown, dottedEighth, 2, 0.9, 16, 0);
        p.fx(0, "diffused_delay", { { "Sync", 12 }, { "Feedback", 55 }, { "Mix", 35 } });
        p.fx(1, "dense_verb", { { "Mix", 35 }, { "Decay", 5 } });
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = arp("Dotted Echo Guitar Arp", "Organic", "Live Stage",
                             { "Rhythmic", "Clean", "Bright", "Modern", "Wide" },
                             "Muted guitar 8ths with a dotted-eighth ping-pong echo for that stadium shimmer.");
        p.layer(kLayerA).sample("factory:plucked/muted_guitar").set(velSens, 0.5);
        arpeggiator(p, up, eighth, 2, 0.8, 8, 0);
        // The delay's Sync has its own numbering: the description calls this echo a dotted eighth
        // and the value is 9, while the arpeggiator's dottedEighth is 6. Don't use the rate
        // constants for it.
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 45 }, { "Mix", 35 } });
        p.fx(1, "room_reverb", { { "Mix", 15 }, { "Decay", 0.8 } });
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = arp("Octave Pulse Bass Arp", "Bass", "EDM Toolkit",
                             { "Rhythmic", "Dark", "Modern", "Analog", "Aggressive" },
                             "Disco-style octave-jumping bass arp in 8ths with a punchy filter.");
        p.layer(kLayerA).synth("analog/saw", 0).set(octave, -1)
            .filter(0, "ladder_lp24", 500, 0.25, 0, 0.5).set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.12).set(filtSustain, 0).set(filtRelease, 0.06)
            .set(ampAttack, 0.001).set(ampDecay, 0.2).set(ampSustain, 0.3).set(ampRelease, 0.06);
        // A length of 2 makes the whole pattern one note and its octave, repeating every two
        // sixteenths. The layer sits an octave down, so step 2 returns to the register that was
        // played.
        arpeggiator(p, up, sixteenth, 1, 0.6, 2, 0);
        arpStepValues(p, 1, stepNote, 1, 1, 0, 0);
        arpStepValues(p, 2, stepOctaveUp, 0.8, 1, 0, 0);
        p.fx(0, "mono_bass", { { "Frequency", 120 } });
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = arp("Strummed Harp Chords", "Chords", "Organic Spaces",
                             { "Organic", "Bright", "Happy", "Lush", "Clean" },
                             "Chord-mode harp with a 40 ms strum on every quarter note.");
        p.layer(kLayerA).sample("factory:plucked/harp").set(velSens, 0.5);
        // The gate of 1.2 is the one above 1 among these patches. It holds a chord past its
        // quarter-note step into the next, so the slow strum of 40 has time to ring and no hole
        // opens between chords.
        arpeggiator(p, chord, quarter, 1, 1.2, 4, 0);
        p.set(arpStrum, 40);
        p.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 19
        PatchBuilder p = arp("Gated Pad Sixteenths", "Chords", "Pulse & Motion",
                             { "Rhythmic", "Lush", "Modern", "Wide", "Evolving" },
                             "Warm pad chord re-struck in 16ths with an accent pattern - a gated pad via the arpeggiator.");
        // The source is a pad, but the amplifier has a fast attack, a decay of 0.15 and a release
        // of 0.08. With a slower envelope the sixteenth strikes would blur together and the gated
        // effect would be lost.
        p.layer(kLayerA).synth("hybrid/celestial_pad", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 10).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 2500, 0.15, 0, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 0.15).set(ampSustain, 0.3).set(ampRelease, 0.08)
            .set(lfo2Wave, 0).set(lfo2Rate, 0.1).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.15);
        arpeggiator(p, chord, sixteenth, 1, 0.5, 16, 0);
        for (int k = 0; k < 16; ++k) {
            const int type = k == 3 || k == 11 ? stepRest : stepNote;                        // rests on steps 4 and 12
            // The odd test comes first, so k % 4 is reached for even k alone. Four steps in a row
            // get 1.0, 0.45, 0.7 and 0.45. Both rests are odd k, so the silences replace weak
            // steps and not accents.
            const float velocity = k % 2 == 1 ? 0.45f : k % 4 == 0 ? 1.0f : 0.7f;            // accents on the beats
            arpStepValues(p, k + 1, type, velocity, 1, 0, 0);
        }
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 20
        PatchBuilder p = arp("Groove Match Clav", "Organic", "Keys Collection",
                             { "Rhythmic", "Gritty", "Vintage", "Happy", "Bright" },
                             "Clav arp with the classic 58% swing groove template for a funky feel.");
        p.layer(kLayerA).sample("factory:keys/clav").set(velSens, 0.8)
            .set(ampAttack, 0.001).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.06);
        // Swing is 0 because the groove template set next supplies the shuffle; a swing amount
        // here would be a second source of it. Velocity mode 0 makes the step velocities below
        // count, where mode 1 would follow the player's.
        arpeggiator(p, upDown, sixteenth, 1, 0.5, 16, 0);
        p.set(arpGroove, 2);  // Classic 58%
        p.set(arpVelMode, 0);  // Pattern
        for (int k = 0; k < 16; ++k) {
            const int type = k == 6 || k == 14 ? stepRest : stepNote;                        // rests on steps 7 and 15
            // The cycle is 1.0, 0.55, 0.8 and 0.55. The rests at k = 6 and k = 14 replace two of
            // the 0.8 steps, which leaves the third beat of each half without its middle stress.
            const float velocity = k % 2 == 1 ? 0.55f : k % 4 == 0 ? 1.0f : 0.8f;
            arpStepValues(p, k + 1, type, velocity, 1, 0, 0);
        }
        p.fx(0, "envelope_filter", { { "Sensitivity", 60 }, { "Resonance", 50 } });
        out.push_back(p.build());
    }
    {  // 21
        PatchBuilder p = arp("Humanized Kalimba", "Organic", "Organic Spaces",
                             { "Organic", "Happy", "Soft", "Intimate", "Rhythmic" },
                             "Kalimba arpeggio with humanised timing and velocity life.");
        p.layer(kLayerA).sample("factory:mallet/kalimba").set(velSens, 0.6);
        // Eighth triplets run three to a beat, so 12 steps fill four beats.
        arpeggiator(p, upDownPlus, eighthTriplet, 2, 0.9, 12, 0);
        p.set(arpHumanity, 0.4);
        p.set(arpLife, 0.5);
        p.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 22
        PatchBuilder p = arp("Twelve Step Phase", "Sequence", "Digital Frontiers",
                             { "Rhythmic", "Digital", "Evolving", "Bright", "Modern" },
                             "A 12-step pattern over a 16th grid phases against the bar - minimalist motion.");
        p.layer(kLayerA).synth("digital/vector_scan", 0.2)
            .filter(0, "svf_lp", 2500, 0.3, 0, 0.5)
            .set(ampAttack, 0.001).set(ampDecay, 0.2).set(ampSustain, 0).set(ampRelease, 0.1)
            .set(lfo2Wave, 1).set(lfo2Rate, 0.07).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.5);
        // A 4/4 bar holds 16 sixteenths and the pattern 12, so it starts four steps earlier
        // against the bar each time round. The two meet again after 48 steps: four passes, three
        // bars. A length of 16 would remove the phasing altogether.
        arpeggiator(p, up, sixteenth, 2, 0.6, 12, 0);
        for (int k = 0; k < 12; ++k) {
            const int type = k == 2 || k == 7 ? stepRest : stepNote;  // rests on steps 3 and 8
            // Accents fall on steps 1, 4, 7 and 10, four groups of three. The rests on 3 and 8 are
            // both unaccented steps, so the groups stay audible. The loop's bound of 12 has to
            // match the length given above.
            arpStepValues(p, k + 1, type, k % 3 == 0 ? 1.0f : 0.65f, 1, 0, 0);
        }
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 35 }, { "Mix", 22 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
