/*
 * Adds sixteen dance-music patches to the end of the caller's list, one per block. A local helper
 * fills in the group and a default library and returns a builder. Chained layer calls then set the
 * sound, patch-level calls add modulation, voicing, effects and, for one bass, an arpeggiator
 * pattern, and build() gives the value that is pushed. Rhythm comes from several places: LFOs on
 * layer A, effects such as the pump and the gate, and the arpeggiator. Whatever a chain does not
 * write keeps the value that make() prepared.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The EDM patches: chords, leads, stabs, plucks, a gated pad, an arpeggiated bass, keys and a
// vocal chop. Layer A carries every patch; four add layer B. Patch values, modulation,
// effects and the arpeggiator follow the layers.
void addEdm(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // The helper puts the library last, unlike make(), so that it can have a default; Pitched
    // Vocal Chop is the one patch that overrides it. The array behind the tags lives only as long
    // as the calling expression, so make() has to take what it needs during the call.
    auto edm = [&multi](const char* name, const char* sub, std::initializer_list<const char*> tags,
                        const char* description, const char* library = "EDM Toolkit") {
        return make(multi, name, "EDM", sub, library, tags, description);
    };
    // Both LFOs are those of layer A, so the patches below set lfo1 and lfo2 values on that layer
    // before routing them.
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)"), wheel = modSource("Mod Wheel");

    {  // 1
        PatchBuilder p = edm("Future Bass Chords", "Chords", { "Happy", "Bright", "Modern", "Wide", "Lush" },
                             "Future-bass supersaw chords with pitch scoop, vibrato wobble and quarter-note pumping.");
        // The layer handle is a temporary that nobody keeps. The chain works because each call
        // passes the handle on and writes into p, which must outlive the whole statement.
        p.layer(kLayerA).synth("edm/future_chord", 0)
            .set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 22).set(uniSpread, 1).set(uniMix, 1)
            .set(autoBend, -2).set(autoBendTime, 0.12)
            .filter(0, "ota_lp24", 5000, 0.15, 0, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.4)
            .set(lfo2Wave, 0).set(lfo2Rate, 0).set(lfo2Sync, 12).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The fine-pitch target takes a much larger depth than the coarse one: 0.15 here against
        // 0.006 on kPitchTarget in Melodic Dubstep Lead. The wheel controls how much of the wobble
        // is heard.
        p.mod(lfo2A, layerTarget(kLayerA, kFinePitchTarget), 0.15, wheel);
        p.fx(0, "sidechain_pump", { { "Sync", 11 }, { "Depth", 60 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.5 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = edm("Big Room Lead", "Leads", { "Aggressive", "Bright", "Modern", "Epic", "Gritty" },
                             "Festival lead: hyper-saw plus electro-fold layer, octave stack and big room reverb.");
        p.layer(kLayerA).synth("edm/hyper_saw", 0)
            .set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 24).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "edge_lp", 8000, 0.1, 0, 0.5)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25);
        // The second layer doubles the lead an octave down, so a 440 Hz key also sounds at 220 Hz.
        // It repeats layer A's amp times so that both start and stop together.
        p.layer(kLayerB).synth("edm/electro_fold", 0).set(octave, -1).set(level, -9)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25)
            .filter(0, "svf_lp", 4000, 0, 0, 0.5);
        // One key already sounds five unison saws plus the fold layer, six oscillators in all, and
        // here the patch sets its own voice limit instead of keeping the preset one.
        p.set(patchVoices, 8);
        p.fx(0, "multiband_distortion", { { "Mid Drive", 25 }, { "High Drive", 20 }, { "Low Drive", 10 } });
        p.fx(1, "hall_reverb", { { "Mix", 22 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = edm("Screech Lead", "Leads", { "Aggressive", "Gritty", "Digital", "Modern", "Bright" },
                             "Dubstep screech: shape LFO in 1/16, mono glide and comb filtering.");
        p.layer(kLayerA).synth("edm/screech", 0)
            .filter(0, "comb_neg", 800, 0.4, 0, 0.5).set(filterBalance, 0.4)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15)
            .set(lfo2Wave, 1).set(lfo2Rate, 0).set(lfo2Sync, 14).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1)
            .set(glide, 0.05).set(glideMode, 0).set(gliss, 0);
        // Legato and the voice limit belong to the patch, while the glide above belongs to the
        // layer. The three work together: the slide needs one voice that carries over from note to
        // note.
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.3);
        p.fx(0, "grind_box", { { "Gain", 30 }, { "Mix", 40 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = edm("Electro Fold Stab", "Stabs", { "Aggressive", "Rhythmic", "Digital", "Modern", "Gritty" },
                             "Short folded electro stab with a filter snap - for off-beat hits.");
        p.layer(kLayerA).synth("edm/electro_fold", 0)
            .set(wsOn, 1).set(wsType, 2).set(wsAmount, 0.25).set(wsMix, 0.6)  // Wavefold
            .filter(0, "sallen_lp", 1200, 0.3, 0, 0.5).set(f1EnvAmount, 0.4).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.15).set(filtSustain, 0).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 0.3).set(ampSustain, 0).set(ampRelease, 0.15);
        p.fx(0, "plate_reverb", { { "Mix", 18 }, { "Decay", 1.5 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = edm("Fresh Growl Chords", "Chords", { "Aggressive", "Modern", "Rhythmic", "Gritty", "Digital" },
                             "Growl wavetable chords with a synced 1/8 wobble on the shape.");
        p.layer(kLayerA).synth("edm/fresh_growl", 0)
            .filter(0, "power_lp", 2500, 0.25, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2)
            .set(lfo2Wave, 0).set(lfo2Rate, 0).set(lfo2Sync, 11).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // One LFO feeds both slots, so the shape and the cutoff move together. Using a second LFO
        // for either would break the single wobble into two.
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.35);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.12);
        p.fx(0, "room_reverb", { { "Mix", 15 }, { "Decay", 0.8 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = edm("Supersaw Anthem Chords", "Chords", { "Epic", "Bright", "Wide", "Lush", "Happy" },
                             "Massive seven-voice supersaw chords with sidechain pump and long reverb.");
        p.layer(kLayerA).synth("analog/supersaw", 0)
            .set(uniOn, 1).set(uniVoices, 7).set(uniDetune, 28).set(uniSpread, 1).set(uniMix, 1)
            .filter(0, "ota_lp24", 6500, 0.1, 0, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.5);
        // This layer puts an octave-down saw under the chords. Its cutoff of 1200, against 6500
        // above, keeps it out of the range where the seven detuned saws spread.
        p.layer(kLayerB).synth("analog/saw", 0).set(octave, -1).set(level, -12)
            .filter(0, "classic_lp24", 1200, 0, 0, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.5);
        // The depth is negative, so raising the wheel closes the filters. The target covers all
        // layers, because darkening layer A alone would leave the low saw standing out.
        p.mod(wheel, allLayersTarget(f1Cutoff), -0.3);
        p.fx(0, "sidechain_pump", { { "Sync", 11 }, { "Depth", 55 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = edm("Tropical Pluck", "Plucks", { "Happy", "Bright", "Organic", "Rhythmic", "Modern" },
                             "Marimba-like tropical house pluck with synced echoes.");
        p.layer(kLayerA).synth("analog/sine_tri", 0)
            .filter(0, "svf_bp", 1200, 0.3, 0, 0.5).set(f1KeyTrack, 1)
            .set(ampAttack, 0.001).set(ampDecay, 0.3).set(ampSustain, 0).set(ampRelease, 0.2);
        // The sample keeps the preset filter and envelopes, so its own strike and decay shape this
        // part of the pluck.
        p.layer(kLayerB).sample("factory:mallet/marimba").set(level, -10);
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 35 }, { "Mix", 25 } });
        p.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = edm("Deep House Chord Stab", "Stabs", { "Warm", "Rhythmic", "Vintage", "Soft", "Analog" },
                             "Detroit/deep-house minor-seventh style chord stab: soft saws, short filter and dub delay.");
        p.layer(kLayerA).synth("analog/soft_saw", 0)
            .set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 8).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "classic_lp24", 900, 0.25, 0, 0.5).set(f1EnvAmount, 0.25).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.25).set(filtSustain, 0).set(filtRelease, 0.15)
            .set(ampAttack, 0.001).set(ampDecay, 0.35).set(ampSustain, 0).set(ampRelease, 0.2);
        // The echo is given as a Time, while the delays in the other plucks and leads use Sync, so
        // this one does not follow a tempo change.
        p.fx(0, "tape_echo", { { "Time", 375 }, { "Intensity", 50 }, { "Mix", 30 } });
        p.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = edm("Melodic Dubstep Lead", "Leads", { "Bright", "Epic", "Modern", "Sad", "Wide" },
                             "Emotional melodic dubstep lead with formant motion, portamento and huge delay.");
        p.layer(kLayerA).synth("edm/laser_lead", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 18).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "formant", 1500, 0.3, 0, 0.5).set(filterBalance, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3)
            .set(lfo2Wave, 0).set(lfo2Rate, 0.3).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3).set(lfo1Trigger, 1)
            .set(glide, 0.06).set(glideMode, 1).set(gliss, 0);  // Exponential
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        p.mod(lfo2A, layerTarget(kLayerA, f1Variant), 0.3);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        p.fx(0, "ping_pong_delay", { { "Sync", 12 }, { "Feedback", 40 }, { "Mix", 25 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = edm("Hollow Square Pluck", "Plucks", { "Clean", "Modern", "Rhythmic", "Digital", "Bright" },
                             "Hollow square pluck for melodic house hooks.");
        p.layer(kLayerA).synth("edm/hollow_square", 0)
            .filter(0, "svf_lp", 1500, 0.2, 0, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.2).set(filtSustain, 0).set(filtRelease, 0.1)
            .set(ampAttack, 0.001).set(ampDecay, 0.4).set(ampSustain, 0).set(ampRelease, 0.2);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 22 }, { "High Cut", 6000 } });
        p.fx(1, "plate_reverb", { { "Mix", 18 }, { "Decay", 1.8 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = edm("Pitched Vocal Chop", "Vocal", { "Happy", "Modern", "Rhythmic", "Airy", "Organic" },
                             "Short chopped vocal 'ahh' with formant-shifted timbre - play melodic vocal chop hooks.",
                             "Voices & Choirs");
        p.layer(kLayerA).sample("factory:vocal/solo_ahh").set(smpTimbre, 3)
            .set(ampAttack, 0.002).set(ampDecay, 0.2).set(ampSustain, 0.3).set(ampRelease, 0.08)
            .set(smpStart, 0.15).set(smpStartRand, 0);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 25 }, { "Mix", 18 }, { "High Cut", 6000 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = edm("Wub Chords", "Chords", { "Aggressive", "Rhythmic", "Modern", "Gritty", "Wide" },
                             "Wobble wavetable chords with a triplet filter wub and stereo spread.");
        p.layer(kLayerA).synth("edm/wobble", 0)
            .set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 15).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "sallen_lp", 1500, 0.35, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2)
            .set(lfo2Wave, 0).set(lfo2Rate, 0).set(lfo2Sync, 12).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The depths lean more on the filter than in Fresh Growl Chords: 0.2 and 0.3 here, against
        // 0.12 and 0.35 there for cutoff and shape.
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.2);
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.3);
        p.fx(0, "room_reverb", { { "Mix", 15 }, { "Decay", 0.8 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = edm("Trance Pad Gate", "Pads", { "Rhythmic", "Epic", "Lush", "Modern", "Bright" },
                             "Lush trance pad through a syncopated trance gate pattern.");
        p.layer(kLayerA).synth("analog/supersaw", 0)
            .set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 20).set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 5000, 0.1, 0, 0.5)
            .set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8);
        // The rhythm is made by this effect and not by the arpeggiator, so held chords are chopped
        // without being split into single notes.
        p.fx(0, "trance_gate", { { "Pattern", 4 }, { "Sync", 5 }, { "Release", 50 } });
        p.fx(1, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 20 } });
        p.fx(2, "hall_reverb", { { "Mix", 22 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = edm("Psy Rolling Bass", "Bass", { "Rhythmic", "Dark", "Aggressive", "Digital", "Modern" },
                             "Psytrance rolling bass: off-beat 16ths (rest-note-note-note) from the arpeggiator.");
        p.layer(kLayerA).synth("analog/saw", 0).set(octave, -1)
            .filter(0, "ladder_lp24", 450, 0.2, 0, 0.5).set(f1EnvAmount, 0.35).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.08).set(filtSustain, 0).set(filtRelease, 0.05)
            .set(ampAttack, 0.001).set(ampDecay, 0.1).set(ampSustain, 0).set(ampRelease, 0.04);
        p.set(patchVoices, 2);
        p.fx(0, "mono_bass", { { "Frequency", 120 } });
        // The 4 goes with the four steps below. Four sixteenths make one beat, so the pattern
        // repeats on each beat.
        arpeggiator(p, 0, 10, 1, 0.7, 4, 0);  // Up, 1/16
        // The rest falls on the first sixteenth of the beat and leaves that place free, in the
        // usual style for a kick drum; the three notes fill the remaining sixteenths.
        arpStepValues(p, 1, stepRest, 0.8, 1, 0, 0);
        arpStepValues(p, 2, stepNote, 1, 1, 0, 0);
        arpStepValues(p, 3, stepNote, 0.8, 1, 0, 0);
        arpStepValues(p, 4, stepNote, 0.85, 1, 0, 0);
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = edm("Future Garage Organ", "Keys", { "Warm", "Vintage", "Sad", "Rhythmic", "Gritty" },
                             "Dusty organ chords with formant colour, vinyl and a deep echo for garage beats.");
        p.layer(kLayerA).synth("organ/combo", 0)
            .filter(0, "formant", 1200, 0.25, 0, 0.5).set(filterBalance, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 0.8).set(ampSustain, 0.6).set(ampRelease, 0.3);
        p.fx(0, "vinyl_simulator", { { "Crackle", 20 }, { "Mix", 70 } });
        p.fx(1, "tape_echo", { { "Time", 400 }, { "Intensity", 40 }, { "Mix", 22 } });
        p.fx(2, "dense_verb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = edm("House Piano Stabs", "Keys", { "Happy", "Bright", "Vintage", "Rhythmic", "Clean" },
                             "Bright, compressed piano-spectrum stabs for 90s house.");
        p.layer(kLayerA).synth("hybrid/piano_spectrum", 0)
            .filter(0, "classic_lp12", 4000, 0, 0, 0.5).set(f1EnvAmount, 0.2).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001).set(filtDecay, 0.4).set(filtSustain, 0.2).set(filtRelease, 0.3)
            .set(ampAttack, 0.001).set(ampDecay, 1.2).set(ampSustain, 0.2).set(ampRelease, 0.3);
        // The real piano sample sits at -10 under the synthetic layer and keeps its preset
        // envelope, so its tail need not end with layer A's.
        p.layer(kLayerB).sample("factory:keys/felt_piano").set(level, -10);
        // At ratio 4, a peak of -6 dB is 12 dB over the threshold of -18 and comes out 3 dB over
        // it, at -15; the makeup of 4 then brings it to -11. Quieter notes below -18 simply rise
        // by 4, which evens out the stabs.
        p.fx(0, "compressor", { { "Threshold", -18 }, { "Ratio", 4 }, { "Makeup", 4 } });
        p.fx(1, "chorus", { { "Mix", 25 }, { "Rate", 0.5 }, { "Depth", 35 } });
        p.fx(2, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
