/*
 * Appends fourteen rhythmic patches to the caller's list, each built from start to finish in its
 * own block on the shared Multi. The pulse comes from one of three places: breakpoint envelopes
 * whose loop lengths are written in seconds to fit 120 BPM, LFO 2 of layer A routed to loudness,
 * cutoff or wavetable position, or an effect in slot 0 that chops or moves the sound. When an LFO
 * or effect makes the rhythm, the amp envelope mostly sustains at full level so that it does not
 * compete. Delays and reverbs come after the chopping effects and fill the gaps.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Pulsing patches: sounds that pulse in time by themselves while a key is held, chopped by
// a looping breakpoint envelope, a tempo-synced LFO or a rhythmic effect. Each patch writes
// layer A, its modulation, then layers B and C where it has them, the voicing and last the
// effects. Every breakpoint table starts at (0, 0, 0), loops from point 0 to the point before
// the last, and ends on a silent point after the loop, reached only once the key is released.
void addPulsing(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Fixes the category so that no block can file its patch elsewhere. The type of tags is
    // spelled out because auto cannot be deduced from a braced list. The array behind that list
    // lives only until the end of the calling statement, so the list itself must not be kept for
    // later. Capturing multi by reference is fine because the lambda is used only inside this
    // function.
    auto pulsing = [&multi](const char* name, const char* sub, const char* library,
                            std::initializer_list<const char*> tags, const char* description) {
        return make(multi, name, "Pulsing", sub, library, tags, description);
    };
    // Sources are resolved by name once and reused. Two of them belong to layer A, and every route
    // below also targets layer A, so layers B and C are never moved by modulation.
    const int lfo2A = modSource("LFO 2 (A)"), modEnvA = modSource("A Mod Env"), wheel = modSource("Mod Wheel");
    // These select which of a layer's envelopes a breakpoints call writes.
    constexpr int ampEnv = 0, filterEnv = 1, modEnv = 2;

    {  // 1
        PatchBuilder p = pulsing("Pulse Pad Sixteenths", "Gated", "Pulse & Motion",
                                 { "Rhythmic", "Lush", "Wide", "Modern", "Evolving" },
                                 "Looping breakpoint amp envelope chops a lush pad into 16ths (designed at 120 BPM).");
        // Point times are the length of each step, not positions: 0.004 + 0.09 + 0.031 gives 0.125
        // s, a sixteenth at 120 BPM. The last looped point is at level 0, the same as point 0, so
        // the wrap makes no jump. A change to one time has to be made up in another or the pulse
        // drifts from the beat. The final two arguments are the loop's first and last point, so
        // adding a point means moving the end index too.
        p.layer(kLayerA).synth("hybrid/celestial_pad", 0)
            .set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 12).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 3000, 0.15, 0, 0.5)
            .breakpoints(ampEnv, { { 0, 0, 0 }, { 0.004, 1, 0 }, { 0.09, 0.25, 0.4 }, { 0.031, 0, 0 }, { 0.4, 0, 0 } }, 0, 3)
            .set(lfo2Wave, 0).set(lfo2Rate, 0.1).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The slow LFO moves the wavetable position and not the level, so the pad changes colour
        // over many chops while their rhythm stays even.
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.3);
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = pulsing("Heartbeat Drone", "LFO", "Cinematic Horizons",
                                 { "Dark", "Eerie", "Rhythmic", "Organic", "Static" },
                                 "Low drone pulsing with a heartbeat-shaped LFO on amplitude and filter.");
        // With lfo2Sync at 0 the rate runs free of the tempo; 1.1 cycles a second is about 66
        // beats a minute. The sustain of 1 leaves the pulsing to the LFO.
        p.layer(kLayerA).synth("analog/tri_saw", 0)
            .filter(0, "classic_lp24", 500, 0.2, 0, 0.5)
            .set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2)
            .set(lfo2Wave, 17).set(lfo2Rate, 1.1).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 0);
        // One LFO drives both loudness and cutoff, so each beat swells and brightens together.
        // Separate LFOs could slip apart.
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.5);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.15);
        // The LFO is not routed here, so this sine an octave down holds steady under the beating
        // layer. Its envelope times match those of layer A so that both fade in and out together.
        p.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -8)
            .set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2);
        p.fx(0, "grand_verb", { { "Mix", 25 }, { "Decay", 5 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = pulsing("Trance Gate Choir", "Gated", "Voices & Choirs",
                                 { "Rhythmic", "Epic", "Airy", "Modern", "Lush" },
                                 "Aah choir sliced by the trance gate's classic pattern.");
        p.layer(kLayerA).sample("factory:vocal/choir_aah")
            .set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1);
        // The gate has to come before the delay and the reverb: their echoes and tail then ring
        // through the closed steps. Placed after them, it would chop the tails as well.
        p.fx(0, "trance_gate", { { "Pattern", 3 }, { "Sync", 5 }, { "Release", 40 }, { "Depth", 100 } });
        p.fx(1, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });
        p.fx(2, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = pulsing("Rhythmic Filter Pulse", "LFO", "Analog Legends",
                                 { "Rhythmic", "Analog", "Warm", "Modern", "Gritty" },
                                 "Saw chords with a tempo-synced square LFO hammering the resonant filter in 8ths.");
        // lfo2Rate is 0 because the speed comes from lfo2Sync. The amp envelope holds at full
        // level, so the rhythm is heard as a jump in tone and not as gaps.
        p.layer(kLayerA).synth("analog/saw", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 12).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "pole2_lp", 700, 0.45, 0, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.4)
            .set(lfo2Wave, 4).set(lfo2Rate, 0).set(lfo2Sync, 11).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.18);
        p.mod(wheel, layerTarget(kLayerA, lfo2Rate), 0.25);
        // Sync 9 is a dotted eighth, 0.375 s at 120 BPM, so repeats fall between the straight
        // eighths of the filter instead of on top of them.
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 25 }, { "Mix", 15 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = pulsing("Gallop Strings", "Gated", "Cinematic Horizons",
                                 { "Rhythmic", "Epic", "Organic", "Aggressive", "Dark" },
                                 "String ensemble chopped into a galloping action-cue rhythm.");
        // The attack is ten times shorter than the choir's in Trance Gate Choir, so the first hit
        // of the gallop is not softened by a slow fade-in.
        p.layer(kLayerA).sample("factory:bowed/string_ensemble")
            .set(ampAttack, 0.01).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.4);
        p.fx(0, "trance_gate", { { "Pattern", 5 }, { "Sync", 5 }, { "Release", 25 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = pulsing("Breakpoint Bounce", "Envelope", "Pulse & Motion",
                                 { "Rhythmic", "Happy", "Bright", "Digital", "Modern" },
                                 "Uneven, bouncing breakpoint rhythm (dotted feel at 120 BPM) on a bright wavetable.");
        p.layer(kLayerA).synth("digital/odd_even", 0.4)
            .filter(0, "svf_lp", 4000, 0.2, 0, 0.5)
            .breakpoints(ampEnv,
                         { { 0, 0, 0 }, { 0.003, 1, 0 }, { 0.17, 0.1, 0.5 }, { 0.005, 0.8, 0 }, { 0.115, 0.05, 0.5 },
                           { 0.005, 0.6, 0 }, { 0.2, 0, 0.4 }, { 0.3, 0, 0 } },
                         0, 6)
            .breakpoints(modEnv, { { 0, 0, 0 }, { 0.5, 1, 0 }, { 0.5, 0, 0 }, { 0.3, 0, 0 } }, 0, 2);
        p.mod(modEnvA, layerTarget(kLayerA, shape), 0.4);
        p.fx(0, "ping_pong_delay", { { "Sync", 6 }, { "Feedback", 30 }, { "Mix", 18 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = pulsing("Pulse Pan Pad", "FX", "Pulse & Motion",
                                 { "Rhythmic", "Wide", "Evolving", "Dreamy", "Modern" },
                                 "Pad bounced around the stereo field by the Pulse Splitter effect.");
        p.layer(kLayerA).synth("hybrid/aurora", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 12).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "smooth_lp", 4000, 0, 0, 0.5)
            .set(ampAttack, 0.4).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        // The splitter moves the dry pad and the reverb follows it, so the tail of one side still
        // sounds when the pad has jumped to the other.
        p.fx(0, "pulse_splitter", { { "Sync", 5 }, { "Pattern", 2 }, { "Width", 60 } });
        p.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = pulsing("Sidechain Pump Pad", "FX", "EDM Toolkit",
                                 { "Rhythmic", "Modern", "Lush", "Wide", "Happy" },
                                 "Supersaw pad ducking on every quarter like it is sidechained to a kick.");
        p.layer(kLayerA).synth("analog/supersaw", 0)
            .set(uniOn, 1).set(uniVoices, 6).set(uniDetune, 20).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 4000, 0.1, 0, 0.5)
            .set(ampAttack, 0.2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1);
        // Sync 11 is a quarter note, 0.5 s at 120 BPM. The dip is made by the effect on its own
        // clock, with no kick or other trigger routed to it. The reverb sits after it and softens
        // the bottom of each dip.
        p.fx(0, "sidechain_pump", { { "Sync", 11 }, { "Depth", 85 } });
        p.fx(1, "hall_reverb", { { "Mix", 22 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = pulsing("Synced Tremolo Keys", "LFO", "Keys Collection",
                                 { "Rhythmic", "Vintage", "Warm", "Clean", "Intimate" },
                                 "Electric piano with an eighth-note synced square tremolo.");
        p.layer(kLayerA).sample("factory:keys/tine_ep").set(velSens, 0.6);
        // As an effect, the tremolo works on the sum of all notes, so the keys of a chord pulse
        // together even when they are struck at different moments.
        p.fx(0, "tremolo", { { "Sync", 8 }, { "Depth", 80 }, { "Shape", 2 }, { "Stereo", 90 } });
        p.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = pulsing("Morse Code", "LFO", "Strange Machines", { "Rhythmic", "Digital", "Eerie", "Cold", "Static" },
                                 "Sample-and-hold gating at 1/16 - random dits and dahs from a sine carrier.");
        p.layer(kLayerA).synth("analog/sine", 0).set(octave, 1)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.1)
            .set(lfo2Wave, 7).set(lfo2Rate, 0).set(lfo2Sync, 14).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1)
            .set(lfo2Unipolar, 1);
        // The LFO is unipolar, so a depth of -1 can only take level away: a held value near 0
        // leaves the tone sounding and one near 1 silences it. A bipolar LFO would also push the
        // level up on its negative half.
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), -1);
        // The gating reaches layer A alone, so this faint noise carries on through the gaps like
        // an open radio channel.
        p.layer(kLayerB).synth("noise/static", 0).set(level, -30)
            .set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.5);
        p.fx(0, "lo_fi_radio", { { "Model", 3 }, { "Mix", 60 } });
        p.fx(1, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 15 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = pulsing("Wavetable Stepper", "LFO", "Digital Frontiers",
                                 { "Rhythmic", "Digital", "Evolving", "Bright", "Modern" },
                                 "Eight-step staircase LFO walks the wavetable position in 16ths.");
        p.layer(kLayerA).synth("digital/spectral_comb", 0)
            .set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 8).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "svf_lp", 5000, 0.2, 0, 0.5)
            .set(ampAttack, 0.01).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.5)
            .set(lfo2Wave, 12).set(lfo2Rate, 0).set(lfo2Sync, 5).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The staircase is sent to the wavetable position while the amp envelope holds at full
        // level, so each step is a change of timbre within one continuous note.
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.45);
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = pulsing("Granular Pulse Field", "Envelope", "Granular Worlds",
                                 { "Granular", "Rhythmic", "Evolving", "Airy", "Modern" },
                                 "Grain cloud from a glass texture, rhythmically gated by a looping breakpoint envelope.");
        // The loop lasts 0.005 + 0.2 + 0.045 = 0.25 s, an eighth at 120 BPM. It shapes the
        // loudness of the whole cloud, so the grains may start at any moment and the pulse still
        // stays regular.
        p.layer(kLayerA).sample("factory:textures/glass_shimmer")
            .granular(0.3, 0.2, 70, 0.7, 0.4, 0, 1)
            .breakpoints(ampEnv, { { 0, 0, 0 }, { 0.005, 1, 0 }, { 0.2, 0.2, 0.5 }, { 0.045, 0, 0 }, { 0.5, 0, 0 } }, 0, 3)
            .set(level, 2);
        p.fx(0, "diffused_delay", { { "Sync", 9 }, { "Feedback", 40 }, { "Mix", 25 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = pulsing("Pulsing Bass Drone", "Envelope", "Bass Foundry",
                                 { "Dark", "Rhythmic", "Analog", "Aggressive", "Static" },
                                 "Driving eighth-note bass pulse from a looping envelope on a saw drone (120 BPM).");
        // Both loops last 0.25 s: 0.003 + 0.18 + 0.067 for the amp and 0.002 + 0.1 + 0.148 for the
        // filter. They must stay equal, or the filter stroke would wander away from the note it
        // accents. The filter loop is heard through f1EnvAmount, and f1EnvVelocity at 0 gives soft
        // and hard notes the same stroke.
        p.layer(kLayerA).synth("analog/saw", 0).set(octave, -1)
            .filter(0, "ladder_lp24", 400, 0.3, 0, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0)
            .breakpoints(ampEnv, { { 0, 0, 0 }, { 0.003, 1, 0 }, { 0.18, 0.3, 0.5 }, { 0.067, 0, 0 }, { 0.2, 0, 0 } }, 0, 3)
            .breakpoints(filterEnv, { { 0, 0, 0 }, { 0.002, 1, 0 }, { 0.1, 0, 0.5 }, { 0.148, 0, 0 }, { 0.2, 0, 0 } }, 0, 3);
        p.set(voiceMode, 2);  // Legato
        // One voice keeps overlapping keys from stacking two bass pulses with different starting
        // times.
        p.set(patchVoices, 1);
        p.fx(0, "mono_bass", { { "Frequency", 120 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = pulsing("Clockwork Polyrhythm", "Envelope", "Strange Machines",
                                 { "Rhythmic", "Metallic", "Evolving", "Digital", "Eerie" },
                                 "Three layers looping at 3, 4 and 5 pulses per beat - interlocking clockwork (120 BPM).");
        // The three layers divide a 0.5 s beat by their loop lengths: 0.167 s here for three
        // pulses, 0.125 s on B for four and 0.1 s on C for five. They start together on a key
        // press and meet again about once a beat, since 3 x 0.167 is 0.501 s. Each table falls to
        // 0 before its loop ends, leaving a short rest that keeps the ticks distinct.
        p.layer(kLayerA).synth("bell/music_box", 0)
            .breakpoints(ampEnv, { { 0, 0, 0 }, { 0.002, 1, 0 }, { 0.12, 0, 0.5 }, { 0.045, 0, 0 }, { 0.3, 0, 0 } }, 0, 3)
            .set(level, -8);
        p.layer(kLayerB).synth("fm/ratio_1_3", 0).set(octave, -1)
            .breakpoints(ampEnv, { { 0, 0, 0 }, { 0.002, 1, 0 }, { 0.09, 0, 0.5 }, { 0.033, 0, 0 }, { 0.3, 0, 0 } }, 0, 3)
            .set(level, -10).set(pan, -0.4);
        // Pitch, level and pan all differ from the other two layers, which lets the ear follow
        // each pulse train separately.
        p.layer(kLayerC).synth("analog/triangle", 0).set(octave, 1)
            .breakpoints(ampEnv, { { 0, 0, 0 }, { 0.002, 1, 0 }, { 0.07, 0, 0.5 }, { 0.028, 0, 0 }, { 0.3, 0, 0 } }, 0, 3)
            .set(level, -12).set(pan, 0.4);
        p.fx(0, "room_reverb", { { "Mix", 25 }, { "Decay", 1.2 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
