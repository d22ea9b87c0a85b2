/*
 * Appends a run of ready-made bass presets to a caller-supplied list, each described as a short
 * chain of calls on a fresh builder. A block starts a builder from its name, category, tags and
 * description, writes sources, filters and envelopes per layer, adds modulation routes, effects
 * and patch-wide settings, then builds the result and pushes it. The blocks share only the output
 * list, the multi handed to the builder and a few modulation source numbers looked up at the
 * start. Nothing carries over from one preset to the next, so a block can be changed alone, but
 * moving one changes the order of the output.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

namespace {

// The mono bass voicing: one legato voice, and when `glide` is positive a portamento of that
// many seconds in shape `mode` (0 Linear, 1 Exponential) on all four layers, with glissando
// off. The glide goes to layers the patch leaves off as well, so switching one on later glides
// alike.
void monoBassVoice(PatchBuilder& b, float glide, int mode)
{
    // These two writes come before the glide test, so the patch becomes a one-voice legato patch
    // whatever glide is passed.
    b.set(recipe::voiceMode, 2);  // Legato
    b.set(recipe::patchVoices, 1);
    // Zero and negative glides stop here as well, leaving the layers' glide settings as the caller
    // had them. Writing the test as glide <= 0 would let a NaN through, because comparisons with
    // NaN are false.
    if (!(glide > 0.0f))  // also for a NaN
        return;
    // The writes go through the layer index rather than a named layer, so the loop follows
    // kNumLayers. Any glide, glideMode or gliss value a patch wrote before this call is
    // overwritten, so a per-layer exception has to come after it.
    for (int layer = 0; layer < kNumLayers; ++layer)
        b.layer(layer)
            .set(recipe::glide, glide)
            .set(recipe::glideMode, static_cast<float>(mode))
            .set(recipe::gliss, 0);
}

} // namespace

// The Bass patches: analog, sub, FM, wobble, detuned, acoustic and digital basses. Mono
// patches either take the mono bass voicing or write one legato voice without glide; the
// others play four voices (six for the bowed contrabass). Many add a sine an octave down in
// layer B, and a Mono Bass unit keeps the lows centred.
void addBass(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // The sources are looked up by display name once per call and reused by the blocks below. The
    // name text has to match what modSource knows, and "(A)" and "A" mark sources belonging to
    // layer A, which is why their routes below aim at layer A targets.
    const int lfo2A = modSource("LFO 2 (A)");
    const int aModEnv = modSource("A Mod Env");
    const int velocity = modSource("Velocity");
    const int modWheel = modSource("Mod Wheel");
    const int aftertouch = modSource("Aftertouch");

    {
        // Each preset sits in its own braces so that the name b can be reused and one patch's
        // settings cannot leak into the next. A setting the block doesn't write keeps the value
        // make started with, which matters most for patchLevel, written only by some of the
        // patches.
        PatchBuilder b = make(multi, "Ladder Foundation", "Bass", "Analog", "Bass Foundry",
                              { "Warm", "Analog", "Vintage", "Clean", "Static" },
                              "Fat saw-plus-square ladder bass with a snappy filter envelope; the foundation of a thousand records.");
        // The calls on a layer chain, and a set that follows filter still addresses the layer.
        // That is why amp and filter envelope values can hang off the same chain as the filter.
        b.layer(kLayerA).synth("analog/saw", 0);
        // Filter index 0 is the one whose parameters carry the f1 prefix. The first number after
        // the type is the cutoff, here 260. With filtSustain at 0.15 the envelope falls to 15
        // percent of its peak in a held note, so the tone settles a little above the resting
        // cutoff instead of right on it.
        b.layer(kLayerA).filter(0, "ladder_lp24", 260, 0.25f, 0.25f, 0.5f).set(f1EnvAmount, 0.4f).set(f1EnvVelocity, 0.5f)
            .set(filtAttack, 0.001f).set(filtDecay, 0.35f).set(filtSustain, 0.15f).set(filtRelease, 0.15f)
            .set(ampAttack, 0.001f).set(ampDecay, 1).set(ampSustain, 0.9f).set(ampRelease, 0.08f)
            .set(f1KeyTrack, 0.3f);
        // The square is dropped an octave and turned down, and gets the same amp envelope as layer
        // A, so the two layers start and stop as one sound.
        b.layer(kLayerB).synth("analog/square", 0).set(octave, -1).set(level, -10);
        b.layer(kLayerB).filter(0, "ladder_lp24", 500, 0, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 0.9f).set(ampRelease, 0.08f);
        // Both layers have a low-pass filter here, so velocity and wheel move the cutoff on all
        // layers. Patches whose layer B is a plain sine aim at layer A instead, which leaves the
        // sub steady.
        b.mod(velocity, allLayersTarget(f1Cutoff), 0.12f);
        b.mod(modWheel, allLayersTarget(f1Cutoff), 0.2f);
        monoBassVoice(b, 0.04f, 1);
        // The patch is built after the last setting is in place. Anything set on b below this line
        // would miss the entry already added to out.
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Rubber Pluck Bass", "Bass", "Analog", "Analog Legends",
                              { "Warm", "Analog", "Rhythmic", "Happy", "Clean" },
                              "Round, bouncy square pluck bass for funk and synth-pop lines.");
        b.layer(kLayerA).synth("analog/square", 0);
        // With filtSustain at 0 the filter envelope gives only the pluck: after the 0.22 decay the
        // cutoff is back at its resting place, while the amp sustain of 0.35 keeps a quieter,
        // darker note ringing.
        b.layer(kLayerA).filter(0, "sallen_lp", 300, 0.35f, 0.1f, 0.5f).set(f1EnvAmount, 0.38f).set(f1EnvVelocity, 0.6f)
            .set(filtAttack, 0.001f).set(filtDecay, 0.22f).set(filtSustain, 0).set(filtRelease, 0.1f)
            .set(ampAttack, 0.001f).set(ampDecay, 0.6f).set(ampSustain, 0.35f).set(ampRelease, 0.08f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -10).set(ampAttack, 0.001f)
            .set(ampDecay, 0.6f).set(ampSustain, 0.5f).set(ampRelease, 0.08f);
        // This patch is polyphonic and leaves voiceMode as make set it. The cap of four lets the
        // tails of earlier notes overlap the next.
        b.set(patchVoices, 4);
        // A peak at -4 dB is 12 dB over the threshold. A ratio of 3 leaves 4 dB of that, so it
        // comes out at -12 dB, and the makeup of 2 lifts it to -10 dB.
        b.fx(0, "compressor", { { "Threshold", -16 }, { "Ratio", 3 }, { "Makeup", 2 } });
        b.set(patchLevel, -5.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Acid Line Squelch", "Bass", "Analog", "Bass Foundry",
                              { "Aggressive", "Analog", "Rhythmic", "Gritty", "Vintage" },
                              "Squelchy acid bass: resonant diode-style low-pass, slide on legato, velocity accent opens the filter.");
        b.layer(kLayerA).synth("analog/reso_saw", 0);
        // The high f1EnvVelocity makes the envelope sweep depend strongly on how hard a note is
        // played, which is the accent. The sweep is over after 0.25 because filtSustain is 0,
        // while the amp sustain of 0.9 holds the note.
        b.layer(kLayerA).filter(0, "fat_lp", 380, 0.72f, 0.3f, 0.5f).set(f1EnvAmount, 0.42f).set(f1EnvVelocity, 0.8f)
            .set(filtAttack, 0.001f).set(filtDecay, 0.25f).set(filtSustain, 0).set(filtRelease, 0.1f)
            .set(ampAttack, 0.001f).set(ampDecay, 1).set(ampSustain, 0.9f).set(ampRelease, 0.05f)
            .set(f1KeyTrack, 0.4f);
        // Velocity sharpens the resonance as well as deepening the envelope sweep, so an accented
        // note both opens further and squelches more. The mod wheel moves the cutoff independently
        // of both.
        b.mod(velocity, layerTarget(kLayerA, f1Resonance), 0.15f);
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.25f);
        monoBassVoice(b, 0.06f, 0);
        b.fx(0, "tube_overdrive", { { "Drive", 35 }, { "Mix", 70 } });
        // At 120 bpm a dotted eighth is 0.375 s. The delay's Sync numbers are not those of
        // lfo2Sync: 9 is a dotted eighth here but a quarter triplet for the LFO, so a value can't
        // be copied from one to the other.
        b.fx(1, "stereo_delay", { { "Sync", 9 }, { "Feedback", 25 }, { "Mix", 12 }, { "High Cut", 6000 } });  // 1/8D
        b.set(patchLevel, 5.3f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Synth Pop Octaves", "Bass", "Analog", "Analog Legends",
                              { "Bright", "Vintage", "Analog", "Rhythmic", "Happy" },
                              "Octave-stacked PWM bass with chorus, perfect for eighth-note eighties lines.");
        b.layer(kLayerA).synth("pwm/classic", 0.3f);
        // The 12 is in semitones, which puts the added pitch one octave above the played note. The
        // octave therefore comes from within layer A, and layer B isn't needed for it.
        b.layer(kLayerA).harmonia(12, 0.45f, 0, 0, 0, 0);
        // A zero lfo2Sync goes with a written lfo2Rate for a free-running LFO. The tempo-synced
        // patches further down do the reverse, with a rate of 0 and a non-zero lfo2Sync.
        b.layer(kLayerA).filter(0, "ota_lp24", 700, 0.2f, 0, 0.5f).set(f1EnvAmount, 0.3f).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001f).set(filtDecay, 0.3f).set(filtSustain, 0.2f).set(filtRelease, 0.1f)
            .set(ampAttack, 0.001f).set(ampDecay, 0.8f).set(ampSustain, 0.7f).set(ampRelease, 0.1f)
            .set(lfo2Wave, 1).set(lfo2Rate, 0.8f).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);  // Triangle, free-running
        // The LFO drifts the shape around its setting, which on a pulse table is the width
        // modulation that thickens the sound.
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.15f);
        b.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.6f }, { "Depth", 45 } });
        b.set(patchVoices, 4);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Electro Sync Bass", "Bass", "Analog", "Analog Legends",
                              { "Aggressive", "Bright", "Analog", "Modern", "Rhythmic" },
                              "Hard-synced square whose sync amount is swept by a fast mod envelope.");
        // The sync value of 12 is the resting amount. It needs syncOn, and it is what the sound
        // returns to once the mod envelope has died away.
        b.layer(kLayerA).synth("analog/sync_square", 0).set(syncOn, 1).set(sync, 12);
        b.layer(kLayerA).filter(0, "edge_lp", 2200, 0.2f, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 0.5f)
            .set(ampSustain, 0.6f).set(ampRelease, 0.08f).set(modAttack, 0.001f).set(modDecay, 0.25f)
            .set(modSustain, 0).set(modRelease, 0.1f);
        // The envelope has a near-instant attack and no sustain, so the sync jumps up at the note
        // start and falls back to 12 within the 0.25 decay. Giving modSustain a value would leave
        // held notes partly swept.
        b.mod(aModEnv, layerTarget(kLayerA, sync), 0.35f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -9).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 0.9f).set(ampRelease, 0.08f);
        // These two values are what monoBassVoice would write for a glide of zero, and the glide
        // settings of the layers stay untouched. Both lines belong together: legato with more than
        // one voice would no longer be the mono voicing.
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Mono Stack Brute", "Bass", "Analog", "Bass Foundry",
                              { "Aggressive", "Gritty", "Analog", "Warm", "Static" },
                              "Stacked analog mono oscillators driven into a saturating filter - big and brutal.");
        // The stack is doubled and spread across the stereo field, which widens the low end along
        // with the rest. The Mono Bass unit in effect slot 1 pulls the part below 120 Hz back to
        // the centre.
        b.layer(kLayerA).synth("analog/mono_stack", 0).set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 8)
            .set(uniSpread, 0.7f).set(uniMix, 1);
        b.layer(kLayerA).filter(0, "power_lp", 600, 0.3f, 0.5f, 0.5f).set(f1EnvAmount, 0.3f).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001f).set(filtDecay, 0.4f).set(filtSustain, 0.3f).set(filtRelease, 0.2f)
            .set(ampAttack, 0.001f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.1f);
        b.fx(0, "tube_saturator", { { "Drive", 40 }, { "Mix", 80 } });
        b.fx(1, "mono_bass", { { "Frequency", 120 } });
        monoBassVoice(b, 0.03f, 1);
        b.set(patchLevel, 6);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Sync Sweep Bass", "Bass", "Analog", "Analog Legends",
                              { "Bright", "Aggressive", "Analog", "Modern", "Evolving" },
                              "Sync-sweep wavetable scanned by aftertouch and mod wheel for growling movement.");
        b.layer(kLayerA).synth("analog/sync_sweep", 0.1f);
        b.layer(kLayerA).filter(0, "pole2_lp", 1400, 0.25f, 0, 0.5f).set(f1EnvAmount, 0.2f).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.001f).set(filtDecay, 0.4f).set(filtSustain, 0.3f).set(filtRelease, 0.2f)
            .set(ampAttack, 0.001f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.1f);
        // Wheel and aftertouch both push the shape, and their depths add: 0.6 with the wheel fully
        // up plus 0.3 at full pressure makes 0.9. Raising either one needs a look at the other so
        // that the pair doesn't run past the end of the table.
        b.mod(modWheel, layerTarget(kLayerA, shape), 0.6f);
        b.mod(aftertouch, layerTarget(kLayerA, shape), 0.3f);
        monoBassVoice(b, 0.03f, 1);
        b.set(patchLevel, 5.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Deep Sub Sine", "Bass", "Sub", "Bass Foundry",
                              { "Dark", "Clean", "Static", "Modern", "Warm" },
                              "Pure sub sine with a hint of triangle harmonics for small speakers; mono-summed lows.");
        // A sine has no harmonics for a low-pass to shape, so the filter is switched off instead
        // of being set to an open cutoff.
        b.layer(kLayerA).synth("analog/sine", 0).set(ampAttack, 0.002f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.1f).set(f1Type, 0);  // filter 1 off
        // The triangle plays at the same pitch as the sine and brings the odd harmonics. For a 50
        // Hz note they lie at 150, 250 and 350 Hz, where a small speaker still responds although
        // the fundamental is lost.
        b.layer(kLayerB).synth("analog/triangle", 0).set(level, -18).set(ampAttack, 0.002f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f);
        // The 600 Hz low-pass trims the upper harmonics of the triangle, so the layer adds
        // audibility without sounding like a second voice.
        b.layer(kLayerB).filter(0, "classic_lp12", 600, 0, 0, 0.5f);
        b.fx(0, "mono_bass", { { "Frequency", 150 } });
        monoBassVoice(b, 0.02f, 1);
        b.set(patchLevel, 3.7f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Eight-O-Eight Glide", "Bass", "Sub", "EDM Toolkit",
                              { "Dark", "Modern", "Aggressive", "Rhythmic", "Gritty" },
                              "Long boom sub with a pitch-drop punch, saturation and portamento between notes.");
        // The auto-bend is finished after 0.06, early in the 2.5 decay, so it is heard as a thump
        // at the front of the note rather than as a slide. The sustain of 0.35 lets a held note
        // sink from the boom to a quieter tail.
        b.layer(kLayerA).synth("analog/driven_sine", 0).set(autoBend, 7).set(autoBendTime, 0.06f).set(ampAttack, 0.001f)
            .set(ampDecay, 2.5f).set(ampSustain, 0.35f).set(ampRelease, 0.3f).set(f1Type, 0);  // filter 1 off
        // The kick's click at one pitch on every key.
        b.layer(kLayerB).sample("factory:perc/kick_boom").set(level, -10).set(keyTrack, 0).set(ampAttack, 0.001f)
            .set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2f);
        b.fx(0, "tube_saturator", { { "Drive", 35 }, { "Mix", 60 } });
        b.fx(1, "mono_bass", { { "Frequency", 100 } });
        monoBassVoice(b, 0.09f, 0);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Sub Pressure", "Bass", "Sub", "Bass Foundry",
                              { "Dark", "Warm", "Static", "Clean", "Modern" },
                              "Filtered square sub: rounder than a sine, with gentle velocity punch.");
        b.layer(kLayerA).synth("analog/square", 0);
        // The strong key tracking moves the cutoff along with the played pitch, so high notes
        // aren't swallowed by a cutoff as low as 220 and low ones don't turn buzzy. The short
        // envelope without sustain is the punch, and f1EnvVelocity scales it with the playing.
        b.layer(kLayerA).filter(0, "smooth_lp", 220, 0.1f, 0, 0.5f).set(f1EnvAmount, 0.15f).set(f1EnvVelocity, 0.6f)
            .set(filtAttack, 0.001f).set(filtDecay, 0.12f).set(filtSustain, 0).set(filtRelease, 0.05f)
            .set(ampAttack, 0.002f).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.08f)
            .set(f1KeyTrack, 0.8f);
        monoBassVoice(b, 0.02f, 1);
        b.set(patchLevel, 6);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Cinematic Sub Swell", "Bass", "Sub", "Cinematic Horizons",
                              { "Dark", "Epic", "Evolving", "Eerie", "Static" },
                              "Slow-swelling sub sine and rumbling dark noise for trailers and tension beds.");
        // The long attack and release make the swell, and the release lets chords blend after the
        // keys are let go. That overlap is why this sub patch takes several voices instead of the
        // mono voicing.
        b.layer(kLayerA).synth("analog/sine", 0).set(ampAttack, 1.2f).set(ampDecay, 2).set(ampSustain, 1)
            .set(ampRelease, 2.5f);
        b.layer(kLayerB).synth("noise/dark_noise", 0).set(level, -18);
        // The noise needs 2 to rise where the sine needs 1.2, so the rumble keeps growing after
        // the tone is at full level. The releases are equal, so both fade out together.
        b.layer(kLayerB).filter(0, "smooth_lp", 300, 0, 0, 0.5f).set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1)
            .set(ampRelease, 2.5f);
        b.fx(0, "hall_reverb", { { "Mix", 15 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        // The hall reverb spreads the sound, lows included. Mono Bass at 140 Hz keeps the sub
        // region out of that width.
        b.fx(1, "mono_bass", { { "Frequency", 140 } });
        b.set(patchVoices, 4);
        b.set(patchLevel, -3.2f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "FM Lately Bass", "Bass", "FM", "FM Revival",
                              { "Bright", "Digital", "Vintage", "Rhythmic", "Clean" },
                              "Iconic 80s FM slap bass: a 1:1 operator with fast decaying index and feedback edge.");
        // The carrier is a plain sine, so the brightness comes from the FM depth and feedback.
        // With the ratio at 1 the sidebands land on whole multiples of the note, which keeps the
        // tone in tune and harmonic.
        b.layer(kLayerA).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.25f).set(fmRatio, 1).set(fmFb, 0.25f)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 0.9f).set(ampSustain, 0.4f).set(ampRelease, 0.08f)
            .set(modAttack, 0.001f).set(modDecay, 0.25f).set(modSustain, 0.05f).set(modRelease, 0.1f);
        // The envelope adds to the depth set above, and its quick decay is the slap. At the
        // modSustain of 0.05 only a twentieth of this route is left, 0.45 x 0.05 = 0.0225, so held
        // notes rest close to the written fmDepth.
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.45f);
        b.mod(velocity, layerTarget(kLayerA, fmDepth), 0.15f);
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        b.set(patchLevel, 6);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Digital Slap FM", "Bass", "FM", "FM Revival",
                              { "Bright", "Digital", "Aggressive", "Rhythmic", "Modern" },
                              "FM bass wavetable with a 0.5:1 sub-modulator thump and velocity-driven index.");
        // At a ratio of 0.5 the modulator runs an octave below the note. The sidebands then fall
        // on halves of the note's frequency, for instance at 50 and 150 Hz around a 100 Hz note,
        // and that gives the sub thump.
        b.layer(kLayerA).synth("fm/bass", 0).set(fmOn, 1).set(fmDepth, 0.2f).set(fmRatio, 0.5f).set(fmFb, 0)
            .set(fmWave, 0);
        b.layer(kLayerA).filter(0, "classic_lp24", 2500, 0, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 0.6f)
            .set(ampSustain, 0.5f).set(ampRelease, 0.08f).set(modAttack, 0.001f).set(modDecay, 0.15f)
            .set(modSustain, 0).set(modRelease, 0.05f);
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.4f);
        // Velocity moves the position in the FM table, not the depth of the FM operator, which
        // belongs to the envelope route above. The two controls stay independent.
        b.mod(velocity, layerTarget(kLayerA, shape), 0.3f);
        b.fx(0, "compressor", { { "Threshold", -14 }, { "Ratio", 4 }, { "Makeup", 3 } });
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Wooden FM Bass", "Bass", "FM", "FM Revival",
                              { "Warm", "Organic", "Digital", "Soft", "Clean" },
                              "Soft 1:2 FM with a woody marimba-like attack - perfect for chill electronica.");
        // With the modulator at twice the note's frequency, the sidebands of a sine carrier fall
        // on odd harmonics: 100 Hz gives 300 and 500 Hz. That hollow spectrum is the woody colour,
        // and the short mod envelope confines most of it to the attack.
        b.layer(kLayerA).synth("analog/sine", 0).set(fmOn, 1).set(fmDepth, 0.1f).set(fmRatio, 2).set(fmFb, 0)
            .set(fmWave, 0).set(ampAttack, 0.001f).set(ampDecay, 1.2f).set(ampSustain, 0.2f).set(ampRelease, 0.15f)
            .set(modAttack, 0.001f).set(modDecay, 0.12f).set(modSustain, 0).set(modRelease, 0.05f);
        b.mod(aModEnv, layerTarget(kLayerA, fmDepth), 0.3f);
        b.set(patchVoices, 4);
        b.fx(0, "room_reverb", { { "Mix", 12 }, { "Decay", 0.6f } });
        b.set(patchLevel, -3.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Wobble Monster", "Bass", "Wobble", "EDM Toolkit",
                              { "Aggressive", "Modern", "Rhythmic", "Gritty", "Digital" },
                              "Tempo-synced 1/8 wobble on wavetable position and filter; mod wheel doubles the rate.");
        b.layer(kLayerA).synth("edm/wobble", 0).set(uniOn, 1).set(uniVoices, 2).set(uniDetune, 10).set(uniSpread, 0.7f)
            .set(uniMix, 1);
        // The layer's LFO is set up in the same chain. At 120 bpm an eighth note is 0.25 s, so the
        // wobble completes four cycles a second and follows the tempo.
        b.layer(kLayerA).filter(0, "sallen_lp", 900, 0.4f, 0.3f, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f).set(lfo2Wave, 0).set(lfo2Rate, 0).set(lfo2Sync, 11)
            .set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // Sine at 1/8
        // One LFO drives both the table position and the cutoff, so timbre and brightness move in
        // step. Using separate LFOs would let them drift apart.
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.45f);
        b.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.2f);
        b.mod(modWheel, layerTarget(kLayerA, lfo2Rate), 0.3f);
        // The sub takes no part in the LFO routes, so the bottom octave holds still while layer A
        // wobbles above it.
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -8).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f);
        // Low Drive at 0 leaves the low band undriven, so the distortion works on the growl in the
        // mid and high bands while the sine an octave down keeps its shape.
        b.fx(0, "multiband_distortion", { { "Mid Drive", 40 }, { "High Drive", 30 }, { "Low Drive", 0 } });
        monoBassVoice(b, 0.03f, 1);
        b.set(patchLevel, 4.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Dubstep Yoy", "Bass", "Wobble", "EDM Toolkit",
                              { "Aggressive", "Modern", "Rhythmic", "Digital", "Gritty" },
                              "Talking yoy bass: triplet LFO through the yoy wavetable and a vowel filter.");
        b.layer(kLayerA).synth("edm/dubstep_yoy", 0);
        // The vowel filter replaces a low-pass here. At 120 bpm a quarter triplet is a third of a
        // second, so the mouth movement makes three cycles a second.
        b.layer(kLayerA).filter(0, "vowel", 800, 0.45f, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f).set(lfo2Wave, 1).set(lfo2Rate, 0).set(lfo2Sync, 9)
            .set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // Triangle at 1/4T
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.5f);
        // Driving f1Variant moves the filter between vowels instead of shifting its cutoff.
        // Because the same LFO also scans the table, the vowel and the waveform change together.
        b.mod(lfo2A, layerTarget(kLayerA, f1Variant), 0.45f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -9).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f);
        b.fx(0, "grind_box", { { "Gain", 35 }, { "Mix", 45 } });
        b.fx(1, "mono_bass", { { "Frequency", 110 } });
        monoBassVoice(b, 0.02f, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Detuned Tunnel", "Bass", "Detuned", "Bass Foundry",
                              { "Dark", "Evolving", "Gritty", "Modern", "Wide" },
                              "Rolling drum-and-bass low end: detuned motion saws, slow phase drift, low-pass and stereo spread.");
        // The detuning of 28 is wide for a bass, and the beating between the three copies supplies
        // much of the movement. The sine in layer B has no unison, so the pitch stays firm
        // underneath.
        b.layer(kLayerA).synth("edm/detuned_motion", 0).set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 28)
            .set(uniSpread, 0.6f).set(uniMix, 1);
        b.layer(kLayerA).filter(0, "diode_lp24", 900, 0.2f, 0, 0.5f).set(ampAttack, 0.002f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.15f).set(lfo2Wave, 0).set(lfo2Rate, 0.25f).set(lfo2Sync, 0)
            .set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // free-running sine
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.3f);
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.3f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -10).set(ampAttack, 0.002f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.15f);
        b.fx(0, "mono_bass", { { "Frequency", 130 } });
        monoBassVoice(b, 0.05f, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Neuro Growl", "Bass", "Wobble", "EDM Toolkit",
                              { "Aggressive", "Gritty", "Digital", "Modern", "Rhythmic" },
                              "Neuro bass with wavefolder growl modulated by a 1/16 LFO and band-pass formant motion.");
        b.layer(kLayerA).synth("edm/neuro", 0).set(wsOn, 1).set(wsType, 2).set(wsAmount, 0.3f).set(wsMix, 0.7f);  // Wavefold
        // The band-pass gives the moving formant, and it also removes the lows of this layer. The
        // sine in layer B puts the bottom back.
        b.layer(kLayerA).filter(0, "power_bp", 900, 0.35f, 0, 0.5f);
        // Filter index 1 is the second filter, a fixed 4000 low-pass that limits the fizz from the
        // wavefolder. The LFO moves only the first filter's cutoff, so this ceiling stays where it
        // is.
        b.layer(kLayerA).filter(1, "svf_lp", 4000, 0, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.1f).set(lfo2Wave, 11).set(lfo2Rate, 0).set(lfo2Sync, 14).set(lfo2Delay, 0)
            .set(lfo2Fade, 0).set(lfo2Trigger, 1);  // Stairs 4 at 1/16
        // The stepped wave changes the fold amount and the band-pass cutoff at the same instants,
        // which makes each step a distinct growl instead of a smooth sweep.
        b.mod(lfo2A, layerTarget(kLayerA, wsAmount), 0.3f);
        b.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.2f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -8).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f);
        b.fx(0, "multiband_distortion", { { "Mid Drive", 35 }, { "Low Drive", 0 } });
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        b.set(patchLevel, 4.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Talking Bass Box", "Bass", "Wobble", "EDM Toolkit",
                              { "Modern", "Rhythmic", "Digital", "Happy", "Gritty" },
                              "Talking bass wavetable mouthing vowels with the mod wheel and a stepped LFO.");
        b.layer(kLayerA).synth("edm/talking_bass", 0);
        b.layer(kLayerA).filter(0, "formant", 900, 0.4f, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f).set(lfo2Wave, 12).set(lfo2Rate, 0).set(lfo2Sync, 5)
            .set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // Stairs 8 at 1/2
        // The LFO steps through the table while the wheel alone picks the filter's vowel, so the
        // player can shape the word over a steady rhythm. At 120 bpm the half-note cycle lasts one
        // second.
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.35f);
        b.mod(modWheel, layerTarget(kLayerA, f1Variant), 0.5f);
        monoBassVoice(b, 0.03f, 1);
        b.set(patchLevel, 5.6f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Riddim Square Weight", "Bass", "Wobble", "EDM Toolkit",
                              { "Aggressive", "Rhythmic", "Digital", "Dark", "Modern" },
                              "Heavy riddim square with gated 1/4 LFO on the filter and a sub layer.");
        b.layer(kLayerA).synth("edm/riddim_square", 0);
        b.layer(kLayerA).filter(0, "edge_lp", 700, 0.3f, 0.2f, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.08f).set(lfo2Wave, 4).set(lfo2Rate, 0).set(lfo2Sync, 11)
            .set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // Square at 1/8
        // A square wave has two levels, so the cutoff switches between two positions, each held
        // for a sixteenth when the cycle is an eighth. The sub in layer B isn't routed and sounds
        // through both halves.
        b.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.18f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -8).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.08f);
        b.fx(0, "mono_bass", { { "Frequency", 110 } });
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Tearout Chainsaw", "Bass", "Wobble", "EDM Toolkit",
                              { "Aggressive", "Gritty", "Digital", "Modern", "Dark" },
                              "Tearout bass with crushed highs, comb-filter tearing and a heavy amp.");
        // Ten bits give 1024 levels, a mild grain, while the 16000 rate folds anything above 8 kHz
        // back down. The crushMix of 0.4 keeps part of the uncrushed signal.
        b.layer(kLayerA).synth("edm/tearout", 0).set(crushOn, 1).set(crushBits, 10).set(crushRate, 16000)
            .set(crushMix, 0.4f);
        b.layer(kLayerA).filter(0, "comb_pos", 300, 0.4f, 0, 0.5f).set(filterBalance, 0.4f).set(ampAttack, 0.001f)
            .set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.08f).set(lfo2Wave, 3).set(lfo2Rate, 0)
            .set(lfo2Sync, 11).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);  // Saw Down at 1/8
        b.mod(lfo2A, layerTarget(kLayerA, shape), 0.4f);
        b.fx(0, "grind_box", { { "Gain", 45 }, { "Voicing", 2 }, { "Mix", 60 } });  // Fat
        b.fx(1, "mono_bass", { { "Frequency", 120 } });
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Rave Stack Bass", "Bass", "Synth", "EDM Toolkit",
                              { "Aggressive", "Vintage", "Wide", "Digital", "Gritty" },
                              "Rave stack bass with downward auto-bend and wide detuned unison.");
        // Four widely spread copies make the stack broad, so the patch relies on the centred sine
        // in layer B and on Mono Bass at 140 for a solid bottom. The bend applies to layer A only
        // and leaves the sub on pitch.
        b.layer(kLayerA).synth("edm/rave_stack", 0).set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 22)
            .set(uniSpread, 0.7f).set(uniMix, 1).set(autoBend, -5).set(autoBendTime, 0.12f);
        b.layer(kLayerA).filter(0, "pole2_lp", 2400, 0.15f, 0, 0.5f).set(ampAttack, 0.002f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.12f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -10).set(ampAttack, 0.002f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.12f);
        b.fx(0, "mono_bass", { { "Frequency", 140 } });
        monoBassVoice(b, 0.05f, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Finger Bass Studio", "Bass", "Acoustic", "Bass Foundry",
                              { "Warm", "Organic", "Clean", "Vintage", "Intimate" },
                              "Fingerstyle electric bass through a tube bass amp and optical compressor.");
        // The sample brings its own decay, so the amp envelope stays at full sustain and mainly
        // shapes the release. velSens sets how much the playing strength changes the level.
        b.layer(kLayerA).sample("factory:plucked/finger_bass").set(velSens, 0.6f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.1f);
        b.fx(0, "bass_amp", { { "Model", 0 }, { "Gain", 25 }, { "Cab", 1 } });  // Tube, 1x15
        b.fx(1, "opto_leveler", { { "Peak Reduction", 40 }, { "Gain", 3 } });
        b.set(patchVoices, 4);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Upright Jazz Pluck", "Bass", "Acoustic", "Organic Spaces",
                              { "Warm", "Organic", "Vintage", "Intimate", "Soft" },
                              "Plucked upright-style bass: rounded finger bass, low-passed, with woody body resonance.");
        b.layer(kLayerA).sample("factory:plucked/finger_bass").set(velSens, 0.6f);
        b.layer(kLayerA).filter(0, "warm_lp", 1600, 0, 0, 0.5f);
        // The body: a resonant peak at 180 Hz blended in by the filter balance.
        b.layer(kLayerA).filter(1, "classic_peak", 180, 0.3f, 0, 0.5f).set(filterBalance, 0.6f).set(ampAttack, 0.001f)
            .set(ampDecay, 1.5f).set(ampSustain, 0).set(ampRelease, 0.2f);
        b.fx(0, "room_reverb", { { "Mix", 16 }, { "Decay", 0.8f } });
        b.set(patchVoices, 4);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Bowed Contrabass", "Bass", "Acoustic", "Organic Spaces",
                              { "Dark", "Organic", "Sad", "Warm", "Epic" },
                              "Bowed contrabass section with slow bow attack; wheel adds intensity.");
        // The attack of 0.12 stands in for the bow taking hold, and the release of 0.5 lets notes
        // run into each other. The six-voice limit below leaves room for those overlapping tails.
        b.layer(kLayerA).sample("factory:bowed/contrabass").set(ampAttack, 0.12f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.5f);
        b.layer(kLayerA).filter(0, "smooth_lp", 2500, 0, 0, 0.5f);
        // The wheel opens the low-pass from its resting 2500, so intensity is heard as brightness
        // and not as more volume.
        b.mod(modWheel, layerTarget(kLayerA, f1Cutoff), 0.25f);
        b.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        b.set(patchVoices, 6);
        b.set(patchLevel, -3.6f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Oompah Tuba Bass", "Bass", "Acoustic", "Organic Spaces",
                              { "Happy", "Organic", "Warm", "Vintage", "Rhythmic" },
                              "Round tuba for marching and comic bass lines.");
        b.layer(kLayerA).sample("factory:brass/tuba").set(ampAttack, 0.02f).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.2f);
        b.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 1 } });
        b.set(patchVoices, 4);
        b.set(patchLevel, -3.4f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Slap Funk Envelope", "Bass", "Acoustic", "Live Stage",
                              { "Bright", "Rhythmic", "Happy", "Organic", "Aggressive" },
                              "Finger bass driven into an envelope filter for popping funk lines.");
        // The high velSens matters beyond loudness: the envelope filter follows the incoming
        // level, so harder notes also open it further. Lowering velSens flattens the funk effect
        // as well.
        b.layer(kLayerA).sample("factory:plucked/finger_bass").set(velSens, 0.8f).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.08f);
        b.fx(0, "envelope_filter", { { "Mode", 0 }, { "Sensitivity", 70 }, { "Resonance", 50 } });  // Lowpass
        // A peak at -6 dB is 12 dB above the threshold. The ratio of 4 reduces that to 3 dB,
        // giving -15 dB, and the makeup of 4 brings it to -11 dB, which evens out the jumps made
        // by the envelope filter.
        b.fx(1, "compressor", { { "Threshold", -18 }, { "Ratio", 4 }, { "Makeup", 4 } });
        b.set(patchVoices, 4);
        b.set(patchLevel, -4.1f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Chip Bass", "Bass", "Digital", "Digital Frontiers",
                              { "Digital", "Happy", "Vintage", "Rhythmic", "Bright" },
                              "Game-console pulse bass with a bit-crushed edge and octave arpeggio-like pitch blip.");
        // Six bits leave 64 levels, coarse enough to hear, and the mix of 0.6 keeps some of the
        // plain pulse. The bend of 12 spans an octave and is over after 0.02, so it registers as a
        // blip and not as a glide.
        b.layer(kLayerA).synth("digital/chip_console", 0).set(crushOn, 1).set(crushBits, 6).set(crushRate, 16000)
            .set(crushMix, 0.6f).set(ampAttack, 0.001f).set(ampDecay, 0.4f).set(ampSustain, 0.6f)
            .set(ampRelease, 0.05f).set(autoBend, 12).set(autoBendTime, 0.02f).set(f1Type, 0);  // filter 1 off
        b.set(voiceMode, 2);  // Legato, without glide
        b.set(patchVoices, 1);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Narrow Pulse Sequencer", "Bass", "Digital", "Pulse & Motion",
                              { "Rhythmic", "Bright", "Analog", "Modern", "Clean" },
                              "Tight narrow-pulse bass designed for 16th-note sequencing; short and punchy.");
        b.layer(kLayerA).synth("pwm/narrow_scan", 0.4f);
        // Both envelopes end at zero, so a held key falls silent after the 0.25 amp decay. The
        // filter closes sooner, at 0.15, and the release of 0.05 keeps the gaps between sixteenths
        // open.
        b.layer(kLayerA).filter(0, "ota_lp24", 600, 0.3f, 0, 0.5f).set(f1EnvAmount, 0.4f).set(f1EnvVelocity, 0.6f)
            .set(filtAttack, 0.001f).set(filtDecay, 0.15f).set(filtSustain, 0).set(filtRelease, 0.05f)
            .set(ampAttack, 0.001f).set(ampDecay, 0.25f).set(ampSustain, 0).set(ampRelease, 0.05f);
        b.set(patchVoices, 4);
        // At 120 bpm a dotted sixteenth is about 0.19 s, so the repeats fall between straight
        // sixteenths of 0.125 s and add a counter-rhythm.
        b.fx(0, "stereo_delay", { { "Sync", 6 }, { "Feedback", 20 }, { "Mix", 12 }, { "High Cut", 6000 } });  // 1/16D
        b.set(patchLevel, 6);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "House Organ Bass", "Bass", "Digital", "EDM Toolkit",
                              { "Happy", "Vintage", "Rhythmic", "Bright", "Digital" },
                              "Classic early-nineties house organ bass: plucky drawbars with fast decay.");
        b.layer(kLayerA).synth("organ/full_drawbars", 0);
        b.layer(kLayerA).filter(0, "classic_lp12", 2500, 0, 0, 0.5f).set(ampAttack, 0.001f).set(ampDecay, 0.35f)
            .set(ampSustain, 0.2f).set(ampRelease, 0.06f);
        // This sine has no octave shift, unlike most of the layer B sines above, so it reinforces
        // the fundamental of the drawbars. Its slightly longer decay and higher sustain leave a
        // rounder tone once the attack has passed.
        b.layer(kLayerB).synth("analog/sine", 0).set(level, -6).set(ampAttack, 0.001f).set(ampDecay, 0.4f)
            .set(ampSustain, 0.3f).set(ampRelease, 0.06f);
        b.set(patchVoices, 4);
        b.fx(0, "room_reverb", { { "Mix", 10 }, { "Decay", 0.5f } });
        b.set(patchLevel, -4.7f);
        out.push_back(b.build());
    }
    {
        PatchBuilder b = make(multi, "Phase Distortion Bass", "Bass", "Digital", "FM Revival",
                              { "Digital", "Bright", "Vintage", "Rhythmic", "Aggressive" },
                              "Resonant phase-distortion bass whose resonance sweeps with the mod envelope.");
        b.layer(kLayerA).synth("digital/cz_reso_saw", 0.6f).set(ampAttack, 0.001f).set(ampDecay, 0.8f)
            .set(ampSustain, 0.5f).set(ampRelease, 0.08f).set(modAttack, 0.001f).set(modDecay, 0.3f)
            .set(modSustain, 0.1f).set(modRelease, 0.1f).set(f1Type, 0);  // filter 1 off
        // The negative depth pulls the shape down hardest at the note start and lets it climb back
        // as the envelope decays. At the sustain of 0.1 a pull of 0.5 x 0.1 = 0.05 remains, so
        // held notes settle just under the written position.
        b.mod(aModEnv, layerTarget(kLayerA, shape), -0.5f);
        b.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).set(level, -10).set(ampAttack, 0.001f).set(ampDecay, 1)
            .set(ampSustain, 1).set(ampRelease, 0.08f);
        monoBassVoice(b, 0.02f, 1);
        b.set(patchLevel, 3.6f);
        out.push_back(b.build());
    }
}

} // namespace orrery::factory
