/*
 * Builds the sound-effect patches one after another and appends each to the caller's list, so the
 * order of the blocks is the order of the patches. Within a block the local helper opens a
 * builder, the layers get their sources and settings, modulation routes and effect slots are
 * added, and build() yields the finished patch. Blocks share only the helper, the modulation
 * source numbers looked up at the top and multi, so one can be edited without touching its
 * neighbours. Whatever a block does not set is left to the builder.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The FX patches: risers, impacts, sweeps, science-fiction sounds, glitches and noises. Most
// play an effect sample with Keytrack off, so every key gives the same sound.
void addFx(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Fixes the category to "FX" so a block states only what differs. The array behind the tags
    // lives only until the end of the statement that makes the call, so the braced list must not
    // be kept for later use.
    auto effect = [&multi](const char* name, const char* sub, const char* library,
                           std::initializer_list<const char*> tags, const char* description) {
        return make(multi, name, "FX", sub, library, tags, description);
    };
    // Sources are looked up by name once and reused. The layer letter matters: each of these
    // belongs to one layer, even when its route ends on another.
    const int lfo2A = modSource("LFO 2 (A)"), modEnvA = modSource("A Mod Env"), modEnvB = modSource("B Mod Env");

    {  // 1
        // An 8-second mod envelope carries the filters and the pitch up together.
        PatchBuilder p = effect("Eight Second Riser", "Risers", "EDM Toolkit",
                                { "Epic", "Evolving", "Aggressive", "Modern", "Bright" },
                                "Noise and supersaw riser: an 8-second mod "
                                "envelope sweeps filter and pitch up an octave.");
        // The amp attack of 0.5 s makes the noise audible early, while the mod envelope still has
        // most of its 8 s climb to go. With modSustain at 1 the sweep stays at the top while the
        // key is held. Letting go drops it within 1 s, inside the 1.5 s amp release, so the fall
        // can be heard in the tail.
        p.layer(kLayerA).synth("noise/white_spectrum", 0).filter(0, "svf_bp", 300, 0.4, 0, 0.5)
            .set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5).set(modAttack, 8)
            .set(modDecay, 1).set(modSustain, 1).set(modRelease, 1);
        // This layer sets no mod envelope of its own, because its sweep comes from layer A's. Its
        // slower 2 s amp attack brings the saws in behind the noise.
        p.layer(kLayerB).synth("analog/supersaw", 0).set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 25)
            .set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "ota_lp24", 400, 0.3, 0, 0.5).set(ampAttack, 2).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.5).set(level, -10);
        // Layer A's envelope is routed to both layers at once, which keeps the two filters rising
        // on the same clock. A route from each layer's own envelope would need the 8 s times
        // repeated on layer B.
        p.mod(modEnvA, allLayersTarget(f1Cutoff), 0.45);
        // The patch description promises an octave for this depth, so a change here means changing
        // that text too.
        p.mod(modEnvA, allLayersTarget(kPitchTarget), 0.5);
        // Each note can already sound five unison voices on layer B, so four notes come to 20 of
        // them.
        p.set(patchVoices, 4);
        p.fx(0, "ping_pong_delay", { { "Sync", 8 }, { "Feedback", 40 }, { "Mix", 25 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = effect("Tonal Riser Sweep", "Risers", "Cinematic Horizons",
                                { "Epic", "Evolving", "Bright", "Hybrid", "Modern" },
                                "Tonal riser sample doubled with a filtered noise riser.");
        p.layer(kLayerA).sample("factory:fx/tonal_riser").set(level, -4);
        // Only the noise turns Keytrack off here. It rises the same way on every key, while the
        // tonal sample's key tracking is left as the builder has it.
        p.layer(kLayerB).sample("factory:fx/noise_riser").set(keyTrack, 0).set(level, -10);
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = effect("Cinematic Impact Boom", "Impacts", "Cinematic Horizons",
                                { "Epic", "Dark", "Aggressive", "Static", "Hybrid" },
                                "Trailer impact with a sub drop tail and huge hall.");
        p.layer(kLayerA).sample("factory:fx/cinematic_impact").set(keyTrack, 0).set(level, -5);
        p.layer(kLayerB).sample("factory:fx/sub_drop").set(keyTrack, 0).set(level, -8);
        p.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        // Up to six booms can ring over each other.
        p.set(patchVoices, 6);
        out.push_back(p.build());
    }
    {  // 4
        // The comb follows the keyboard fully (filter Key Track 1), so the keys tune the slam.
        PatchBuilder p = effect("Metal Impact Hit", "Impacts", "Strange Machines",
                                { "Metallic", "Aggressive", "Cold", "Static", "Gritty" },
                                "Metal slam through a pitched comb resonance - tune the impact with the keyboard.");
        p.layer(kLayerA).sample("factory:fx/metal_impact")
            .filter(0, "comb_pos", 200, 0.5, 0, 0.5).set(f1KeyTrack, 1).set(filterBalance, 0.5);
        p.fx(0, "grand_verb", { { "Mix", 25 }, { "Decay", 4 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchVoices, 6);
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = effect("Downsweep Exit", "Sweeps", "EDM Toolkit",
                                { "Dark", "Modern", "Evolving", "Wide", "Digital" },
                                "Downward sweep for transitions with a phasing tail.");
        p.layer(kLayerA).sample("factory:fx/downsweep").set(keyTrack, 0).set(level, -4);
        // The flanger sits in the slot before the reverb, so the hall is fed the moving sound and
        // its tail carries the movement.
        p.fx(0, "flanger", { { "Mix", 30 }, { "Rate", 0.1 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = effect("Upsweep Whoosh", "Sweeps", "EDM Toolkit",
                                { "Bright", "Modern", "Airy", "Evolving", "Wide" },
                                "Upsweep and whoosh layered for build-up transitions.");
        p.layer(kLayerA).sample("factory:fx/upsweep").set(keyTrack, 0).set(level, -5);
        // The whoosh is set 3 lower than the upsweep, which keeps the sweep in front.
        p.layer(kLayerB).sample("factory:fx/whoosh").set(keyTrack, 0).set(level, -8);
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 7
        // Auto-Bend 36 is stored as the patch writes it; the parameter's range holds it to 24 semitones when
        // the patch plays, so the synth zap dives two octaves.
        PatchBuilder p = effect("Laser Zap Gun", "Sci-Fi", "Strange Machines",
                                { "Digital", "Aggressive", "Bright", "Modern", "Static" },
                                "Laser zap sample plus a synth zap that dives three octaves in 120 ms.");
        p.layer(kLayerA).sample("factory:fx/laser_zap").set(keyTrack, 0).set(level, -8);
        // The bend lasts 0.12 s and the amp decay 0.2 s, so the dive finishes while the sound can
        // still be heard and about 80 ms remain at the final pitch. With sustain at 0 the zap ends
        // by itself even if the key is held.
        p.layer(kLayerB).synth("analog/square", 0).set(autoBend, 36).set(autoBendTime, 0.12)
            .set(ampAttack, 0.001).set(ampDecay, 0.2).set(ampSustain, 0).set(ampRelease, 0.1)
            .filter(0, "svf_lp", 6000, 0, 0, 0.5).set(level, -10);
        p.fx(0, "stereo_delay", { { "Sync", 5 }, { "Feedback", 30 }, { "Mix", 20 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = effect("FM Zap Blips", "Sci-Fi", "FM Revival",
                                { "Digital", "Happy", "Bright", "Rhythmic", "Modern" },
                                "FM zap sample with a ratio-swept FM blip on top.");
        p.layer(kLayerA).sample("factory:fx/fm_zap").set(level, -6);
        // The envelopes are matched: modDecay 0.12 s ends just before ampDecay 0.15 s, so the
        // ratio has settled on 7 before the blip dies. Lengthening only the mod decay would cut
        // the sweep off unfinished.
        p.layer(kLayerB).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.5).set(fmRatio, 7).set(fmFb, 0)
            .set(fmWave, 0)  // FM, sine
            .set(ampAttack, 0.001).set(ampDecay, 0.15).set(ampSustain, 0).set(ampRelease, 0.1)
            .set(modAttack, 0.001).set(modDecay, 0.12).set(modSustain, 0).set(modRelease, 0.1)
            .set(level, -12);
        // Moves the ratio and not the FM depth. The envelope starts high and falls to 0, so the
        // blip begins above 7:1 and lands on it, which shifts the overtones while depth stays at
        // 0.5.
        p.mod(modEnvB, layerTarget(kLayerB, fmRatio), 0.4);
        p.fx(0, "ping_pong_delay", { { "Sync", 5 }, { "Feedback", 30 }, { "Mix", 20 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = effect("Sub Drop Bomb", "Impacts", "EDM Toolkit",
                                { "Dark", "Aggressive", "Epic", "Static", "Modern" },
                                "Sub drop with a synthetic sine dive and saturation.");
        p.layer(kLayerA).sample("factory:fx/sub_drop").set(keyTrack, 0).set(level, -4);
        // The 1.5 s bend fits inside the 2 s amp decay, so the full two-octave dive is heard
        // before the sine fades out. A shorter decay would hide the bottom of the drop.
        p.layer(kLayerB).synth("analog/sine", 0).set(autoBend, 24).set(autoBendTime, 1.5)
            .set(ampAttack, 0.001).set(ampDecay, 2).set(ampSustain, 0).set(ampRelease, 0.5)
            .set(level, -10).set(f1Type, 0);  // filter 1 off
        // Saturation adds harmonics above the low sine, which lets the drop be heard on speakers
        // that cannot reproduce its fundamental. The Mix of 60 keeps some of the unsaturated
        // sound.
        p.fx(0, "tube_saturator", { { "Drive", 30 }, { "Mix", 60 } });
        p.set(patchVoices, 4);
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = effect("Reverse Cymbal Swell", "Swells", "Cinematic Horizons",
                                { "Epic", "Evolving", "Metallic", "Bright", "Airy" },
                                "Reversed cymbal swelling into the downbeat.");
        // No setting here plays anything backwards, so the swell has to be in the sample itself.
        p.layer(kLayerA).sample("factory:fx/reverse_cymbal").set(keyTrack, 0).set(level, -4);
        p.fx(0, "hall_reverb", { { "Mix", 22 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = effect("Glitch Burst Machine", "Glitch", "Strange Machines",
                                { "Digital", "Gritty", "Rhythmic", "Aggressive", "Modern" },
                                "Glitch bursts run through stutter and bit reduction.");
        p.layer(kLayerA).sample("factory:fx/glitch_burst").set(keyTrack, 0).set(level, -4);
        // The stutter comes before the bitcrusher, so its repeats are reduced in bits as well. In
        // the opposite order the crusher would only see the original burst.
        p.fx(0, "stutter_glitch", { { "Chance", 60 }, { "Mix", 80 } });
        p.fx(1, "bitcrusher", { { "Bits", 8 }, { "Mix", 50 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = effect("Tape Stop Drop", "Glitch", "EDM Toolkit",
                                { "Vintage", "Gritty", "Modern", "Rhythmic", "Static" },
                                "Tape stop effect sample with half-speed smear.");
        // The slowing down is part of the recording. No bend or pitch route is set, so its speed
        // cannot be changed from this block.
        p.layer(kLayerA).sample("factory:fx/tape_stop").set(keyTrack, 0).set(level, -4);
        p.fx(0, "half_speed", { { "Mix", 40 } });
        p.fx(1, "room_reverb", { { "Mix", 15 }, { "Decay", 0.8 } });
        out.push_back(p.build());
    }
    {  // 13
        // A sample-and-hold LFO synced to 1/16 jumps the pitch; its free Rate of 0 is never heard.
        PatchBuilder p = effect("Sci-Fi Computer", "Sci-Fi", "Strange Machines",
                                { "Digital", "Happy", "Rhythmic", "Vintage", "Bright" },
                                "Retro computer bleeps: sample-and-hold LFO jumping the pitch of a square wave.");
        // With sustain at 1 the amp decay has nowhere to fall, so the bleeps go on for as long as
        // the key is held and stop 0.1 s after it.
        p.layer(kLayerA).synth("analog/square", 0).set(octave, 1).set(ampAttack, 0.002).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1)
            .filter(0, "svf_lp", 5000, 0, 0, 0.5)
            .set(lfo2Wave, 7).set(lfo2Rate, 0).set(lfo2Sync, 14).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // A sample-and-hold wave keeps each value until its next step, so the pitch leaps between
        // notes and does not glide. This depth sets how wide the leaps can be.
        p.mod(lfo2A, layerTarget(kLayerA, kPitchTarget), 0.5);
        p.fx(0, "stereo_delay", { { "Sync", 6 }, { "Feedback", 25 }, { "Mix", 15 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = effect("Alarm Siren", "Sci-Fi", "Strange Machines",
                                { "Aggressive", "Eerie", "Static", "Gritty", "Digital" },
                                "Triangle-LFO siren sweeping a fifth up and down, with a megaphone tone.");
        // Here lfo2Sync is 0, so the LFO runs freely and lfo2Rate does count, unlike in the
        // computer patch above.
        p.layer(kLayerA).synth("analog/saw_square", 0).set(ampAttack, 0.05).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3)
            .filter(0, "classic_bp12", 1500, 0.2, 0, 0.5)
            .set(lfo2Wave, 1).set(lfo2Rate, 0.4).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);
        // The triangle swings to both sides of the played note. Going by the riser, where 0.5 is
        // described as an octave, 0.15 is 3.6 semitones each way, or about 7 from bottom to top,
        // which is the fifth in the description.
        p.mod(lfo2A, layerTarget(kLayerA, kPitchTarget), 0.15);
        p.fx(0, "lo_fi_radio", { { "Model", 2 }, { "Distortion", 40 }, { "Mix", 80 } });
        p.fx(1, "hall_reverb", { { "Mix", 20 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = effect("Radio Tuning", "Noise", "Strange Machines",
                                { "Vintage", "Eerie", "Gritty", "Evolving", "Digital" },
                                "Shortwave radio tuning: static, frequency-shifted whistles and random pitch drift.");
        p.layer(kLayerA).synth("noise/static", 0).set(ampAttack, 0.05).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3)
            .filter(0, "svf_bp", 1500, 0.3, 0, 0.5).set(level, -6)
            .set(lfo2Wave, 8).set(lfo2Rate, 1.5).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);
        // fsMix at 1 leaves only the shifted sine; any less would let the unshifted tone sound
        // beside it as a second whistle. A frequency shift adds the same offset at every key, so
        // it is a wider interval on low notes than on high ones.
        p.layer(kLayerB).synth("analog/sine", 0).set(octave, 1)
            .set(ampAttack, 0.05).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.3)
            .set(level, -12)
            .set(fsOn, 1).set(fs1, 50).set(fs2, 0).set(fsMix, 1).set(fsRouting, 0);  // frequency shifter, in series
        // One random LFO on layer A drives both routes, so the static and the whistle drift
        // together as if a single dial were being turned.
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.25);
        // The drift is made by moving the shifter, not the oscillator pitch. Turning fsOn off
        // would leave this route with nothing to be heard through.
        p.mod(lfo2A, layerTarget(kLayerB, fs1), 0.15);
        p.fx(0, "lo_fi_radio", { { "Model", 1 }, { "Mix", 80 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
