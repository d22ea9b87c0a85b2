/*
 * Appends twenty finished plucked patches to the caller's list, always in the same order. Each
 * block is self-contained: a builder is created against the shared Multi, its layers are given a
 * sound source and settings, modulation and numbered effect slots follow, and build() yields the
 * PatchData that is pushed. Because each builder goes out of scope before the next is made, no two
 * work on the Multi at once. Sampled patches leave the shape of the note to the recording and the
 * default envelope, while the wavetable ones have to create the pluck themselves with envelopes
 * that fall to zero.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Plucks patches: plucked strings and synthetic plucks. The first fourteen play one of the
// plucked-string samples on layer A (two double it on layer B); the last six are wavetable
// plucks with percussive envelopes, one of them over a nylon-guitar sample. Each ends in a
// reverb, some with a chorus or a delay before it.
void addPlucks(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // The source is looked up by name once, before the blocks, and the index is shared by the two
    // patches that route it, Glass FM Pluck and Guitar Spectrum Pluck.
    const int aModEnv = modSource("A Mod Env");

    {
        PatchBuilder b = make(multi, "Nylon Garden", "Plucks", "Guitar", "Organic Spaces",
                              { "Warm", "Organic", "Intimate", "Soft", "Clean" },
                              "Nylon-string guitar with natural body and a small wooden room.");
        // No amp envelope times are set here or on the other sampled patches, since the recording
        // already carries its own attack and decay. velSens at 0.6 ties part of the loudness to
        // how hard the key is struck.
        b.layer(kLayerA).sample("factory:plucked/nylon").set(velSens, 0.6f);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        // build() has to come last in a block: the list holds its own PatchData, so a setting made
        // on b afterwards would not reach the patch already stored.
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Steel String Shimmer", "Plucks", "Guitar", "Ambient Dreams",
                              { "Bright", "Organic", "Dreamy", "Lush", "Airy" },
                              "Steel-string guitar into chorus and a shimmering octave reverb - ambient strumming.");
        b.layer(kLayerA).sample("factory:plucked/steel").set(velSens, 0.6f);
        b.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.5f }, { "Depth", 40 } });
        // Slot 1 follows slot 0, so the shimmer reverb is fed the chorused guitar and its long
        // tail inherits the movement.
        b.fx(1, "shimmer_verb", { { "Mix", 30 }, { "Decay", 7 }, { "Shimmer", 35 } });
        b.set(patchLevel, 3.5f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Concert Harp", "Plucks", "Harp", "Organic Spaces",
                              { "Bright", "Organic", "Clean", "Dreamy", "Happy" },
                              "Concert harp with a soft attack and a warm concert hall.");
        b.layer(kLayerA).sample("factory:plucked/harp").set(velSens, 0.6f);
        b.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        // Harp notes ring on and glissandi overlap many of them, so a low voice limit would cut
        // off strings that are still sounding.
        b.set(patchVoices, 24);
        // Set on the builder and not on a layer, patchLevel trims the patch as a whole. A layer's
        // own level, as used in the doubled patches below, shifts the balance between layers
        // instead.
        b.set(patchLevel, -6.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Koto Temple", "Plucks", "World", "Organic Spaces",
                              { "Organic", "Intimate", "Bright", "Clean", "Sad" },
                              "Japanese koto with a hint of bend-in and a wooden temple plate.");
        // The negative autoBend starts each note below its pitch, and the 0.08 autoBendTime brings
        // it up quickly enough to be heard as part of the pluck and not as a glide.
        b.layer(kLayerA).sample("factory:plucked/koto").set(velSens, 0.6f).set(autoBend, -0.4f)
            .set(autoBendTime, 0.08f);
        b.fx(0, "plate_reverb", { { "Mix", 25 }, { "Decay", 2.2f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Sitar Drone Pluck", "Plucks", "World", "Organic Spaces",
                              { "Organic", "Metallic", "Bright", "Vintage", "Intimate" },
                              "Sitar with sympathetic drone fifths from Harmony and a buzzing resonance.");
        // The harmonia arguments read as pairs of interval and amount: 7 semitones (a fifth) at
        // 0.15, 12 semitones (an octave) at 0.1, and a last pair left at zero so that it adds
        // nothing. The small amounts keep the added tones behind the played string.
        b.layer(kLayerA).sample("factory:plucked/sitar").harmonia(7, 0.15f, 12, 0.1f, 0, 0).set(velSens, 0.6f);
        b.fx(0, "room_reverb", { { "Mix", 25 }, { "Decay", 1.4f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Lyre of Delphi", "Plucks", "Harp", "Organic Spaces",
                              { "Soft", "Organic", "Dreamy", "Intimate", "Vintage" },
                              "Ancient lyre harp, soft and woody, with a gentle stone-room echo.");
        b.layer(kLayerA).sample("factory:plucked/lyre_harp").set(velSens, 0.6f)
            .filter(0, "smooth_lp", 7000, 0, 0, 0.5f);
        b.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5f }, { "Pre-Delay", 25 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Nyckelharpa Folk", "Plucks", "World", "Organic Spaces",
                              { "Organic", "Vintage", "Warm", "Sad", "Intimate" },
                              "Swedish keyed fiddle with its shimmering sympathetic strings.");
        b.layer(kLayerA).sample("factory:plucked/nyckelharpa").set(velSens, 0.5f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.2f } });
        b.set(patchLevel, -6.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Porch Banjo", "Plucks", "Guitar", "Organic Spaces",
                              { "Happy", "Bright", "Organic", "Vintage", "Rhythmic" },
                              "Five-string banjo, bright and twangy, straight from the porch.");
        b.layer(kLayerA).sample("factory:plucked/banjo").set(velSens, 0.6f);
        // This is the shortest decay among the reverbs in this list, which leaves gaps between
        // fast picked notes instead of washing them together.
        b.fx(0, "room_reverb", { { "Mix", 14 }, { "Decay", 0.6f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Hammered Dulcimer Dance", "Plucks", "World", "Organic Spaces",
                              { "Bright", "Happy", "Metallic", "Organic", "Rhythmic" },
                              "Hammered dulcimer with octave double for festive dances.");
        b.layer(kLayerA).sample("factory:plucked/dulcimer").set(velSens, 0.6f);
        // The double is the same sample an octave up. At level -15 and panned slightly to one side
        // it brightens the strike without being heard as a second instrument.
        b.layer(kLayerB).sample("factory:plucked/dulcimer").set(octave, 1).set(level, -15).set(pan, -0.3f);
        b.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1.2f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Oud Nights", "Plucks", "World", "Organic Spaces",
                              { "Warm", "Organic", "Intimate", "Sad", "Vintage" },
                              "Fretless oud with slight pitch drift and a desert-night delay.");
        b.layer(kLayerA).sample("factory:plucked/oud").set(velSens, 0.6f).set(drift, 0.3f);
        // This echo is given a Time where the other delays in this list take a Sync, so its
        // repeats keep the same spacing whatever the tempo.
        b.fx(0, "tape_echo", { { "Time", 380 }, { "Intensity", 30 }, { "Mix", 18 } });
        b.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 1.2f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Muted Guitar Pulse", "Plucks", "Guitar", "Pulse & Motion",
                              { "Rhythmic", "Clean", "Modern", "Intimate", "Organic" },
                              "Palm-muted electric guitar with a dotted-eighth echo - instant U2-style pulse.");
        b.layer(kLayerA).sample("factory:plucked/muted_guitar").set(velSens, 0.6f);
        // A dotted eighth lasts three sixteenths, or 0.375 s at 120 BPM. Against straight eighths
        // at 0.25 s and 0.5 s the first repeat falls halfway between two played notes, which is
        // what fills in the pulse. High Cut keeps the repeats duller than the direct sound.
        b.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 45 }, { "Mix", 35 }, { "High Cut", 6000 } });  // 1/8D
        b.fx(1, "room_reverb", { { "Mix", 15 }, { "Decay", 0.8f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Mandolin Serenade", "Plucks", "Guitar", "Organic Spaces",
                              { "Bright", "Happy", "Organic", "Intimate", "Clean" },
                              "Paired-course mandolin, slightly detuned for that natural doubled shimmer.");
        b.layer(kLayerA).sample("factory:plucked/mandolin").set(velSens, 0.6f).set(fine, -4);
        // Both layers play the same sample, so the detuning is what separates them: fine at -4 on
        // A and 5 on B leaves a spread of 9, which beats slowly. With equal fine values the second
        // layer would mostly add loudness.
        b.layer(kLayerB).sample("factory:plucked/mandolin").set(fine, 5).set(level, -8).set(pan, 0.3f);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        b.set(patchLevel, -3.7f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Clean Electric Chorus", "Plucks", "Guitar", "Live Stage",
                              { "Clean", "Bright", "Vintage", "Lush", "Happy" },
                              "Clean electric guitar with stereo chorus and spring reverb.");
        b.layer(kLayerA).sample("factory:plucked/clean_electric").set(velSens, 0.6f);
        b.fx(0, "chorus", { { "Mix", 40 }, { "Rate", 0.7f }, { "Depth", 50 } });
        b.fx(1, "spring_reverb", { { "Mix", 20 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Zither Haze", "Plucks", "World", "Ambient Dreams",
                              { "Dreamy", "Organic", "Soft", "Airy", "Sad" },
                              "Concert zither smeared with diffused delays into a soft haze.");
        b.layer(kLayerA).sample("factory:plucked/zither").set(velSens, 0.5f).filter(0, "smooth_lp", 6000, 0, 0, 0.5f);
        b.fx(0, "diffused_delay", { { "Sync", 11 }, { "Feedback", 45 }, { "Mix", 30 } });  // 1/4
        // The reverb comes after the delay, so it blurs the repeats as well as the direct note and
        // the separate echoes melt into one tail.
        b.fx(1, "dense_verb", { { "Mix", 30 }, { "Decay", 3.5f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Trance Pluck", "Plucks", "Synth", "EDM Toolkit",
                              { "Bright", "Modern", "Rhythmic", "Digital", "Wide" },
                              "Short trance pluck wavetable with unison, sharp filter envelope and synced delay.");
        // Both envelopes sustain at zero, so a held key still dies away. The filter envelope falls
        // in 0.22 s and the amp envelope in 0.5 s, so the sound darkens towards the 800 cutoff
        // while it is still audible; a filter decay longer than the amp decay would hide that
        // movement.
        b.layer(kLayerA).synth("edm/trance_pluck", 0).set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 18)
            .set(uniSpread, 0.7f).set(uniMix, 1).filter(0, "ota_lp24", 800, 0.2f, 0, 0.5f).set(f1EnvAmount, 0.45f)
            .set(f1EnvVelocity, 0.5f).set(filtAttack, 0.001f).set(filtDecay, 0.22f).set(filtSustain, 0)
            .set(filtRelease, 0.15f).set(ampAttack, 0.001f).set(ampDecay, 0.5f).set(ampSustain, 0)
            .set(ampRelease, 0.25f);
        b.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 35 }, { "Mix", 25 } });  // 1/8D
        b.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2 } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Analog Pluck", "Plucks", "Synth", "Analog Legends",
                              { "Warm", "Analog", "Clean", "Rhythmic", "Vintage" },
                              "Classic saw pluck through a 24 dB ladder with velocity-sensitive envelope.");
        // The same scheme as Trance Pluck with a lower cutoff and a longer amp decay: the filter
        // closes in 0.25 s and the saw rings on, dull, until 0.7 s. f1EnvVelocity at 0.7 makes
        // hard strikes open the filter further, so velocity changes tone and not just loudness.
        b.layer(kLayerA).synth("analog/saw", 0).filter(0, "classic_lp24", 500, 0.15f, 0, 0.5f)
            .set(f1EnvAmount, 0.45f).set(f1EnvVelocity, 0.7f).set(filtAttack, 0.001f).set(filtDecay, 0.25f)
            .set(filtSustain, 0).set(filtRelease, 0.2f).set(ampAttack, 0.001f).set(ampDecay, 0.7f)
            .set(ampSustain, 0).set(ampRelease, 0.3f).set(drift, 0.2f);
        b.fx(0, "chorus", { { "Mix", 25 }, { "Rate", 0.5f }, { "Depth", 40 } });
        b.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9f } });
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Glass FM Pluck", "Plucks", "Synth", "FM Revival",
                              { "Bright", "Digital", "Clean", "Metallic", "Modern" },
                              "Two-operator FM pluck at a 3.5:1 ratio for glassy, inharmonic attacks.");
        // The ratio is deliberately not a whole number. For a 220 Hz note the modulator runs at
        // 770 Hz, and the first sidebands land at 990 Hz and, folded back from below zero, at 550
        // Hz, neither of them a multiple of 220. A whole-number ratio would put them on harmonics
        // and lose the glassy edge.
        b.layer(kLayerA).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.3f).set(fmRatio, 3.5f).set(fmFb, 0)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 0.6f).set(ampSustain, 0).set(ampRelease, 0.3f)
            .set(modAttack, 0.001f).set(modDecay, 0.18f).set(modSustain, 0).set(modRelease, 0.1f);
        // The envelope adds to the fmDepth of 0.3 set above. It falls to zero in 0.18 s, so the
        // strike is at its brightest at the start and settles to the base depth while the 0.6 s
        // amp decay is still running.
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.35f);
        b.fx(0, "stereo_delay", { { "Sync", 8 }, { "Feedback", 30 }, { "Mix", 20 }, { "High Cut", 6000 } });  // 1/8
        b.fx(1, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        b.set(patchLevel, -4.7f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Guitar Spectrum Pluck", "Plucks", "Synth", "Hybrid Instruments",
                              { "Hybrid", "Bright", "Clean", "Organic", "Modern" },
                              "Guitar-pluck wavetable with a mod-envelope shape strike over a nylon sample.");
        b.layer(kLayerA).synth("hybrid/guitar_pluck", 0).set(ampAttack, 0.001f).set(ampDecay, 0.9f)
            .set(ampSustain, 0).set(ampRelease, 0.3f).set(modAttack, 0.001f).set(modDecay, 0.3f)
            .set(modSustain, 0).set(modRelease, 0.1f).set(level, -9).filter(0, "smooth_lp", 5000, 0, 0, 0.5f);
        // The mod envelope pushes the wavetable position away from its starting point of 0 and
        // lets it return within 0.3 s, well inside the 0.9 s amp decay, so the change of timbre is
        // heard as the strike.
        b.mod(aModEnv, layerTarget(kLayerA, shape), 0.6f);
        // Both layers sit at level -9, so neither the wavetable nor the nylon sample is favoured
        // by its setting; move the two together to keep that balance.
        b.layer(kLayerB).sample("factory:plucked/nylon").set(level, -9);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        b.set(patchLevel, -3.7f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Comb Karplus", "Plucks", "Synth", "Strange Machines",
                              { "Metallic", "Organic", "Hybrid", "Bright", "Rhythmic" },
                              "Physical-model-style pluck: a noise burst excites a keytracked comb filter.");
        // Noise has no pitch of its own, so the comb supplies the note. Its frequency of 261.6 Hz
        // is middle C, and f1KeyTrack at 1 moves it with the keyboard, an octave up giving 523.2
        // Hz. Changing either value puts the patch out of tune. The envelope amount stays at 0
        // because a filter sweep would bend the pitch.
        b.layer(kLayerA).synth("noise/white_spectrum", 0).filter(0, "comb_pos", 261.6f, 0.85f, 0, 0.3f)
            .set(f1KeyTrack, 1).set(ampAttack, 0.001f).set(ampDecay, 0.9f).set(ampSustain, 0).set(ampRelease, 0.5f)
            .set(f1EnvAmount, 0).set(f1EnvVelocity, 0);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        b.set(patchLevel, 4.8f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Kalimba Synth Pluck", "Plucks", "Synth", "Hybrid Instruments",
                              { "Happy", "Organic", "Bright", "Clean", "Intimate" },
                              "Kalimba-tine wavetable with a percussive envelope and delay sparkle.");
        // With ampSustain at 0 the tine fades within its 0.8 s decay even if the key is held,
        // which leaves room for the dotted-eighth repeats to be heard.
        b.layer(kLayerA).synth("hybrid/kalimba_tine", 0).set(ampAttack, 0.001f).set(ampDecay, 0.8f)
            .set(ampSustain, 0).set(ampRelease, 0.4f).filter(0, "smooth_lp", 7000, 0, 0, 0.5f);
        b.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 20 }, { "High Cut", 6000 } });  // 1/8D
        b.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        b.set(patchLevel, -4.7f);
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
