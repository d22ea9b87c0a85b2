/*
 * Appends the lead sounds of the factory bank to the caller's list, one self-contained block per
 * patch. A block gets a builder from the local lead helper, gives it layer sources, envelopes,
 * modulation routes and effects, and pushes the built result, so the order of the blocks is the
 * order in the list. Modulation source ids are looked up once and shared by the blocks, and the
 * same Multi goes into make for each patch. Mono voicing comes from monoLead, which writes to the
 * patch and to its layers. Settings have to be made before build(), because its result is what the
 * list stores.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

namespace {

// The mono lead voicing: one voice (legato or retriggered mono) and the same glide on all four
// layers, switched-off ones included, so a layer turned on later glides like the rest.
void monoLead(PatchBuilder& b, float glideSeconds, int curve, bool legato)
{
    using namespace recipe;
    // The voice mode belongs to the patch, while glide belongs to the layers, so this helper has
    // to write at both levels. Among the callers below, only Square Chip Lead passes false.
    b.set(voiceMode, legato ? 2.0f : 1.0f);  // Legato or Mono
    // The voice count goes with the mode, so blocks that call monoLead leave patchVoices alone.
    // Only Trance Supersaw Lead, which skips this helper, sets its own.
    b.set(patchVoices, 1);
    // Equal glide on the layers keeps a stacked interval in tune while it slides; with different
    // times, an octave or fifth would spread and close again on each move. The curve number goes
    // into glideMode unchanged: 0 is linear, 1 exponential and 3 the S-curve.
    for (int l = 0; l < kNumLayers; ++l)
        b.layer(l).set(glide, glideSeconds).set(glideMode, static_cast<float>(curve)).set(gliss, 0);
}

} // namespace

// The Leads patches: 23 mono or legato leads and one polyphonic supersaw.
void addLeads(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Fixes the category, so a block names only what differs between patches. The Multi is
    // captured by reference, which is fine because the lambda doesn't outlive this function.
    auto lead = [&multi](const char* name, const char* sub, const char* library,
                         std::initializer_list<const char*> tags, const char* description) {
        // The array behind the tag list lives only until the end of the statement that calls lead,
        // so the tags have to be copied out by then and the initializer_list itself must not be
        // kept.
        return make(multi, name, "Leads", sub, library, tags, description);
    };
    // These sources belong to layer A. That is why the blocks set up their LFOs and mod envelope
    // on kLayerA, even where the route then targets all layers.
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)"), modEnvA = modSource("A Mod Env");
    // Player controls appear in two places in p.mod: as the first argument they move the target
    // themselves, and as the fourth they scale how much of another source gets through.
    const int velocity = modSource("Velocity"), wheel = modSource("Mod Wheel"), aftertouch = modSource("Aftertouch");

    {  // 1
        PatchBuilder p = lead("Lucky Solo", "Analog", "Lead Theory", { "Warm", "Analog", "Vintage", "Epic", "Clean" },
                              "The prog-rock portamento lead: saw and square "
                              "through a ladder filter, glide and wheel vibrato.");
        // The filter envelope lifts the cutoff from its resting 1600 by an amount of 0.25 and
        // settles at sustain 0.4, which leaves 0.4 x 0.25 = 0.1 of lift on a held note. With
        // f1EnvVelocity at 0 the sweep is the same size however hard the key is struck.
        p.layer(kLayerA).synth("analog/saw", 0)
            .filter(0, "ladder_lp24", 1600, 0.2, 0.15, 0.5).set(f1EnvAmount, 0.25).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.005).set(filtDecay, 0.6).set(filtSustain, 0.4).set(filtRelease, 0.3)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25);
        // An octave down plus 6 cents up puts this layer 1194 cents below layer A, so the two beat
        // slowly instead of locking together. Its lower level keeps it underneath the saw.
        p.layer(kLayerB).synth("analog/square", 0).set(coarse, -12).set(fine, 6).set(level, -9)
            .filter(0, "ladder_lp24", 1600, 0, 0, 0.5).set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.25);
        // With lfo1Sync at 0 the LFO runs free and lfo1Rate sets its speed: 5.6 cycles a second,
        // or about 0.18 s each. Most blocks repeat this group with their own rate, delay and fade.
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.6).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        // The wheel scales this route, so with the wheel down the LFO still runs but the pitch
        // stays still. Targeting all layers moves the square together with the saw; bending layer
        // A alone would make the octave between them waver.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        monoLead(p, 0.12, 2, true);
        p.fx(0, "stereo_delay", { { "Sync", 12 }, { "Feedback", 25 }, { "Mix", 15 }, { "High Cut", 6000 } });
        p.fx(1, "hall_reverb", { { "Mix", 18 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        // The builder goes out of scope with the block, so no setting carries over to the next
        // patch, and each block has to state everything it relies on.
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = lead("Hard Sync Lead", "Analog", "Analog Legends",
                              { "Bright", "Aggressive", "Analog", "Vintage", "Gritty" },
                              "Hard-sync lead with the sync sweep on the filter envelope and on aftertouch.");
        // The sync value of 14 is only the resting point, and syncOn has to be on for it to be
        // heard. The two routes below move it from there.
        p.layer(kLayerA).synth("analog/sync_sweep", 0).set(syncOn, 1).set(sync, 14)
            .filter(0, "ota_lp24", 3500, 0.15, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2)
            .set(modAttack, 0.001).set(modDecay, 0.8).set(modSustain, 0.2).set(modRelease, 0.3);
        // The mod envelope, not the filter envelope, drives this sweep. It jumps to its peak of
        // 0.35 and decays to sustain 0.2, which leaves 0.2 x 0.35 = 0.07 on a held note.
        p.mod(modEnvA, layerTarget(kLayerA, sync), 0.35);
        // Pressure adds to what the envelope leaves behind: 0.07 + 0.25 = 0.32 at full pressure,
        // close to the 0.35 of the attack, so the player can bring the opening bite back on a held
        // note.
        p.mod(aftertouch, layerTarget(kLayerA, sync), 0.25);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        monoLead(p, 0.05, 1, true);
        p.fx(0, "analog_bbd_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = lead("Screaming Resonance", "Analog", "Lead Theory",
                              { "Aggressive", "Gritty", "Analog", "Bright", "Epic" },
                              "Overdriven three-voice saw stack through a screaming resonant filter.");
        // All three unison copies go through one layer and therefore share the same filter
        // settings, so the resonance set here acts on the whole stack.
        p.layer(kLayerA).synth("analog/saw", 0).set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 14).set(uniSpread, 0.7)
            .set(uniMix, 1)
            .filter(0, "sallen_lp", 2600, 0.55, 0.5, 0.5).set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.25);
        // This comes on top of a resting resonance of 0.55, so the two numbers have to be judged
        // together when either is changed. The wheel also scales the vibrato below, so both rise
        // in one movement.
        p.mod(wheel, layerTarget(kLayerA, f1Resonance), 0.25);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005, wheel);
        monoLead(p, 0.04, 1, true);
        p.fx(0, "tube_overdrive", { { "Drive", 45 }, { "Mix", 70 } });
        p.fx(1, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });
        p.set(patchLevel, 3.5);
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = lead("Duophonic Lead", "Analog", "Analog Legends",
                              { "Bright", "Analog", "Vintage", "Happy", "Gritty" },
                              "Duophonic-style lead: pulse plus saw a fifth up "
                              "with S-curve glide and bend down for squeals.");
        p.layer(kLayerA).synth("analog/pulse_pwm", 0.3).filter(0, "edge_lp", 2800, 0.3, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2).set(bendUp, 2)
            .set(bendDown, 12);
        // The filter, envelope and bend ranges repeat those of layer A so that the pair plays as
        // one sound. The bend ranges matter most: at full bend down layer A falls to -12 and this
        // one to 7 - 12 = -5, so they stay a fifth apart. A different bendDown here would pull the
        // interval out of tune.
        p.layer(kLayerB).synth("analog/saw", 0).set(coarse, 7).set(level, -10).filter(0, "edge_lp", 2800, 0.3, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2).set(bendUp, 2)
            .set(bendDown, 12);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 6).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        // This is the only block that asks for curve 3, the S-curve.
        monoLead(p, 0.08, 3, true);
        p.fx(0, "room_reverb", { { "Mix", 18 }, { "Decay", 0.8 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = lead("Gritty Mono Saw", "Analog", "Live Stage",
                              { "Gritty", "Aggressive", "Analog", "Modern", "Static" },
                              "Single saw driven into a power filter and tube stage - cuts through any mix.");
        p.layer(kLayerA).synth("analog/saw", 0).filter(0, "power_lp", 3200, 0.25, 0.6, 0.5)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15).set(drift, 0.3);
        // Velocity acts on the cutoff directly, so a hard note stays brighter for as long as it is
        // held. Sent through a filter envelope instead, the difference would fade as the envelope
        // decays.
        p.mod(velocity, allLayersTarget(f1Cutoff), 0.15);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005, wheel);
        monoLead(p, 0.02, 1, true);
        p.fx(0, "tube_saturator", { { "Drive", 35 }, { "Mix", 100 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = lead("Stacked Fifth Lead", "Analog", "Lead Theory",
                              { "Epic", "Bright", "Analog", "Wide", "Vintage" },
                              "Harmony fifth-and-octave stack for huge single-finger lead lines.");
        // The harmonia call adds voices 7 and 12 semitones up, at amounts 0.6 and 0.3, so one key
        // sounds root, fifth and octave from a single layer. The patch still plays one note at a
        // time, and glide and vibrato move the whole stack together.
        p.layer(kLayerA).synth("analog/saw_square", 0).harmonia(7, 0.6, 12, 0.3)
            .filter(0, "pole2_lp", 3000, 0.2, 0, 0.5).set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        monoLead(p, 0.06, 1, true);
        p.fx(0, "stereo_delay", { { "Sync", 11 }, { "Feedback", 30 }, { "Mix", 18 }, { "High Cut", 6000 } });
        p.fx(1, "hall_reverb", { { "Mix", 20 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = lead("Laser Lead", "Digital", "EDM Toolkit",
                              { "Bright", "Digital", "Modern", "Aggressive", "Wide" },
                              "Piercing laser lead wavetable with unison and a fast attack pitch zap.");
        // A positive autoBend starts the note above its pitch and lets it drop into place within
        // autoBendTime, here 12 in 0.05. The short time makes it read as a click of attack; a
        // longer one would be heard as a slide.
        p.layer(kLayerA).synth("edm/laser_lead", 0)
            .set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 16).set(uniSpread, 0.7).set(uniMix, 1).set(autoBend, 12)
            .set(autoBendTime, 0.05)
            .filter(0, "svf_lp", 7000, 0, 0, 0.5).set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.2)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006, wheel);
        monoLead(p, 0.03, 1, true);
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 35 }, { "Mix", 20 } });
        p.fx(1, "hall_reverb", { { "Mix", 18 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 8
        // The one polyphonic lead: six voices, no mono voicing.
        PatchBuilder p = lead("Trance Supersaw Lead", "Digital", "EDM Toolkit",
                              { "Bright", "Epic", "Wide", "Modern", "Lush" },
                              "Seven-voice supersaw lead with 1/8 dotted delay and big plate: anthem material.");
        // Seven unison copies are made for each note, so the cost of this layer grows with the
        // polyphony set further down.
        p.layer(kLayerA).synth("analog/supersaw", 0).set(uniOn, 1).set(uniVoices, 7).set(uniDetune, 26)
            .set(uniSpread, 1).set(uniMix, 1)
            .filter(0, "ota_lp24", 7000, 0.1, 0, 0.5).set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.35)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004, wheel);
        // Six notes of seven unison copies make up to 6 x 7 = 42 oscillators at once, so raising
        // either number multiplies the load. The 0.35 release also keeps voices busy for a while
        // after the keys are let go.
        p.set(patchVoices, 6);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 40 }, { "Mix", 25 }, { "High Cut", 6000 } });
        p.fx(1, "plate_reverb", { { "Mix", 25 }, { "Decay", 3.5 } });
        // This is the only negative patch level in the set. Chords add several voices together
        // here, where the other leads sound one note at a time.
        p.set(patchLevel, -5.9);
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = lead("Hyper Saw Lead", "Digital", "EDM Toolkit",
                              { "Bright", "Aggressive", "Modern", "Wide", "Digital" },
                              "Hyper-saw wavetable with portamento and a sidechain-style pump.");
        // The block adds no modulation routes, so its movement comes from the unison detune, the
        // glide and the pump effect.
        p.layer(kLayerA).synth("edm/hyper_saw", 0).set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 20)
            .set(uniSpread, 0.7).set(uniMix, 1)
            .filter(0, "edge_lp", 6000, 0.15, 0, 0.5).set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.2);
        monoLead(p, 0.05, 1, true);
        p.fx(0, "sidechain_pump", { { "Sync", 11 }, { "Depth", 35 } });
        p.fx(1, "stereo_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = lead("Phase Distortion Lead", "Digital", "FM Revival",
                              { "Bright", "Digital", "Vintage", "Clean", "Happy" },
                              "Phase-distortion lead: resonance-like peak swept by the mod wheel.");
        // With filter 1 off, no cutoff shapes the tone, and brightness depends on the shape
        // control that the wheel moves.
        p.layer(kLayerA).synth("digital/phase_distortion", 0.3)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2)
            .set(f1Type, 0);  // filter 1 off
        p.mod(wheel, layerTarget(kLayerA, shape), 0.6);
        // The vibrato waits 0.4 and then fades in over 0.6, so it is at full depth about one
        // second into a note and short notes stay straight.
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0.4).set(lfo1Fade, 0.6)
            .set(lfo1Trigger, 1);
        // There is no fourth argument here because the wheel is already busy with the shape; the
        // delay and fade bring the vibrato in instead.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005);
        monoLead(p, 0.04, 1, true);
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.6 }, { "Depth", 40 } });
        p.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9 } });
        p.set(patchLevel, 2.7);
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = lead("Phase Reso Lead", "Digital", "FM Revival",
                              { "Bright", "Digital", "Vintage", "Gritty", "Rhythmic" },
                              "Resonant phase-distortion saw with the resonance "
                              "swept down by the mod envelope on every note.");
        p.layer(kLayerA).synth("digital/cz_reso_saw", 0.8)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2)
            .set(modAttack, 0.001).set(modDecay, 0.5).set(modSustain, 0.3).set(modRelease, 0.2)
            .set(f1Type, 0);  // filter 1 off
        // A negative depth turns the envelope upside down. The fast attack pulls the shape down by
        // 0.6 almost at once, then the decay to sustain 0.3 lets it recover to 0.3 x 0.6 = 0.18
        // below its resting value.
        p.mod(modEnvA, layerTarget(kLayerA, shape), -0.6);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005, wheel);
        monoLead(p, 0.03, 1, true);
        p.fx(0, "stereo_delay", { { "Sync", 8 }, { "Feedback", 30 }, { "Mix", 18 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = lead("Square Chip Lead", "Digital", "Digital Frontiers",
                              { "Happy", "Digital", "Vintage", "Bright", "Clean" },
                              "8-bit console square with delayed vibrato and a crunchy bit reduction.");
        // Six bits leave 2^6 = 64 amplitude steps. With crushMix at 0.5 the uncrushed square stays
        // in the blend, which keeps the pitch clear under the grit.
        p.layer(kLayerA).synth("digital/chip_console", 0).set(crushOn, 1).set(crushBits, 6).set(crushRate, 20000)
            .set(crushMix, 0.5)
            .set(ampAttack, 0.001).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.08)
            .set(f1Type, 0)  // filter 1 off
            .set(lfo1Wave, 0).set(lfo1Rate, 6.5).set(lfo1Sync, 0).set(lfo1Delay, 0.3).set(lfo1Fade, 0.2)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006);
        // Unlike the other mono leads, this one retriggers on each note and jumps straight to
        // pitch. With a glide time of 0, the curve argument makes no difference.
        monoLead(p, 0, 0, false);
        p.fx(0, "stereo_delay", { { "Sync", 8 }, { "Feedback", 25 }, { "Mix", 15 }, { "High Cut", 6000 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = lead("Westcoast Fold Lead", "Digital", "Strange Machines",
                              { "Bright", "Gritty", "Modern", "Evolving", "Metallic" },
                              "West-coast wavefolder lead: envelope and aftertouch "
                              "drive the fold amount for liquid harmonics.");
        // The wavetable and the waveshaper are two separate stages with their own controls, and
        // the routes below move one each. The wsAmount of 0.25 is where the fold rests before the
        // envelope adds to it.
        p.layer(kLayerA).synth("analog/west_fold", 0.2).set(wsOn, 1).set(wsType, 6).set(wsAmount, 0.25)
            .set(wsMix, 1)  // sine fold
            .filter(0, "subtle_lp", 6000, 0, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25)
            .set(modAttack, 0.001).set(modDecay, 0.7).set(modSustain, 0.25).set(modRelease, 0.3);
        // At sustain 0.25 the envelope still adds 0.25 x 0.35, about 0.09, so a held note stays
        // slightly more folded than the resting amount.
        p.mod(modEnvA, layerTarget(kLayerA, wsAmount), 0.35);
        // Pressure moves the layer's shape rather than wsAmount, so it doesn't pile up with the
        // envelope on the same parameter.
        p.mod(aftertouch, layerTarget(kLayerA, shape), 0.4);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005, wheel);
        monoLead(p, 0.04, 1, true);
        p.fx(0, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = lead("Rave Stack Lead", "Digital", "EDM Toolkit",
                              { "Aggressive", "Vintage", "Wide", "Gritty", "Epic" },
                              "Early-90s rave lead: detuned PWM choir, upward bend into each note and wide chorus.");
        // A negative autoBend starts the note below its pitch and lets it rise, here from -3 over
        // 0.15. That is three times as long as in Laser Lead, slow enough to be heard as a bend.
        p.layer(kLayerA).synth("edm/rave_stack", 0)
            .set(uniOn, 1).set(uniVoices, 5).set(uniDetune, 24).set(uniSpread, 0.7).set(uniMix, 1).set(autoBend, -3)
            .set(autoBendTime, 0.15)
            .filter(0, "pole2_lp", 3500, 0.15, 0, 0.5).set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3);
        monoLead(p, 0.1, 1, true);
        p.fx(0, "chorus", { { "Mix", 35 }, { "Rate", 0.8 }, { "Depth", 60 } });
        p.fx(1, "hall_reverb", { { "Mix", 22 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        p.set(patchLevel, 4.2);
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = lead("FM Brass Lead", "FM", "FM Revival",
                              { "Bright", "Digital", "Vintage", "Aggressive", "Epic" },
                              "FM brass lead: index swells with the envelope like a real brass player.");
        // The FM depth rests at a low 0.15, so most of the brightness has to come from the mod
        // envelope. Its attack of 0.06 is twice the amp attack of 0.03, so the tone opens just
        // after the note speaks.
        p.layer(kLayerA).synth("fm/brass", 0).set(fmOn, 1).set(fmDepth, 0.15).set(fmRatio, 1).set(fmFb, 0.1)
            .set(fmWave, 0)
            .filter(0, "classic_lp12", 7000, 0, 0, 0.5).set(ampAttack, 0.03).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.2)
            .set(modAttack, 0.06).set(modDecay, 0.5).set(modSustain, 0.5).set(modRelease, 0.2);
        // The swell peaks at 0.25 above the resting depth and, at sustain 0.5, holds half of that:
        // 0.125.
        p.mod(modEnvA, layerTarget(kLayerA, fmDepth), 0.25);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.3).set(lfo1Sync, 0).set(lfo1Delay, 0.35).set(lfo1Fade, 0.5)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005);
        monoLead(p, 0.03, 1, true);
        p.fx(0, "plate_reverb", { { "Mix", 20 }, { "Decay", 2 } });
        p.set(patchLevel, 2.4);
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = lead("Crystal Bell Lead", "FM", "FM Revival",
                              { "Bright", "Clean", "Digital", "Happy", "Metallic" },
                              "FM bell wavetable carrying a lead line, with a sine body and glassy delay.");
        // The bell decays to 0.6 while the sine in layer B holds at full level, so the strike
        // stands out first and the sine carries more of a long note.
        p.layer(kLayerA).synth("fm/ratio_bell", 0)
            .set(ampAttack, 0.001).set(ampDecay, 1.5).set(ampSustain, 0.6).set(ampRelease, 0.4).set(level, -7);
        p.layer(kLayerB).synth("analog/sine", 0).set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3).set(level, -10);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5.5).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0.3)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005, wheel);
        monoLead(p, 0.02, 1, true);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 35 }, { "Mix", 22 }, { "High Cut", 6000 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.5 } });
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = lead("Erhu Expressive", "Organic", "Organic Spaces",
                              { "Organic", "Sad", "Intimate", "Warm", "Vintage" },
                              "Solo erhu with portamento and aftertouch vibrato - sing the melody.");
        // With both delay and fade at 0 the vibrato is ready from the start of the note, so
        // pressure is answered at once. The player's finger does the easing in that the fade does
        // elsewhere.
        p.layer(kLayerA).sample("factory:bowed/erhu").set(ampAttack, 0.08).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.3)
            .filter(0, "smooth_lp", 6000, 0, 0, 0.5)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.6).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0)
            .set(lfo1Trigger, 1);
        // One vibrato, reached both by pressure and, more gently, by the wheel.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.008, aftertouch);
        // The two routes add up: full pressure and full wheel together give 0.008 + 0.004 = 0.012,
        // three times what the wheel gives alone.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004, wheel);
        monoLead(p, 0.12, 0, true);
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = lead("Solo Violin Lead", "Organic", "Organic Spaces",
                              { "Organic", "Sad", "Epic", "Intimate", "Warm" },
                              "Solo violin with delayed vibrato, legato slides and expressive wheel brightness.");
        // The vibrato comes in on its own, 0.35 of delay plus 0.6 of fade, or just under a second
        // to full depth. That leaves the wheel free for another job.
        p.layer(kLayerA).sample("factory:bowed/violin_solo").set(ampAttack, 0.06).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.35)
            .filter(0, "smooth_lp", 3500, 0, 0, 0.5)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.4).set(lfo1Sync, 0).set(lfo1Delay, 0.35).set(lfo1Fade, 0.6)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.005);
        // The wheel only opens the filter here. The vibrato route above has no fourth argument, so
        // brightness and vibrato stay independent.
        p.mod(wheel, allLayersTarget(f1Cutoff), 0.25);
        monoLead(p, 0.07, 0, true);
        p.fx(0, "hall_reverb", { { "Mix", 28 }, { "Decay", 2.8 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 19
        PatchBuilder p = lead("Breath Flute Lead", "Organic", "Lead Theory",
                              { "Soft", "Airy", "Organic", "Intimate", "Warm" },
                              "Synth flute: sine-triangle tone with breath noise that follows aftertouch.");
        p.layer(kLayerA).synth("analog/sine_tri", 0).set(noise, 0.06).set(noiseColor, 0.3)
            .filter(0, "smooth_lp", 4500, 0, 0, 0.5)
            .set(ampAttack, 0.04).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.25);
        // Pressure adds to the resting noise of 0.06, so a keyboard without aftertouch still plays
        // a faint breath and just loses the swell.
        p.mod(aftertouch, layerTarget(kLayerA, noise), 0.15);
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5).set(lfo1Sync, 0).set(lfo1Delay, 0.4).set(lfo1Fade, 0.5)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.004);
        monoLead(p, 0.05, 0, true);
        p.fx(0, "plate_reverb", { { "Mix", 25 }, { "Decay", 2.5 } });
        out.push_back(p.build());
    }
    {  // 20
        PatchBuilder p = lead("Talkbox Lead", "Vocal", "Voices & Choirs",
                              { "Happy", "Vintage", "Gritty", "Organic", "Rhythmic" },
                              "Talkbox wavetable: the mod wheel moves the mouth from 'oo' to 'ah'.");
        p.layer(kLayerA).synth("vocal/talkbox", 0).filter(0, "vowel", 1200, 0.3, 0, 0.5)
            .set(ampAttack, 0.005).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2);
        p.mod(wheel, layerTarget(kLayerA, shape), 0.8);
        // The wheel moves the wavetable and the vowel filter together, so the source and its
        // formants change in one gesture. If one route were removed, the other would keep moving
        // against a fixed vowel.
        p.mod(wheel, layerTarget(kLayerA, f1Variant), 0.5);
        monoLead(p, 0.04, 1, true);
        p.fx(0, "room_reverb", { { "Mix", 20 }, { "Decay", 0.8 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 21
        PatchBuilder p = lead("Robot Formant Lead", "Vocal", "Strange Machines",
                              { "Digital", "Eerie", "Modern", "Gritty", "Rhythmic" },
                              "Robot voice wavetable with a stepped random formant LFO - a machine that sings.");
        // LFO 2 is a sample-and-hold synced to 1/8; its free-running Rate of 0 is never heard.
        p.layer(kLayerA).synth("vocal/robot_voice", 0).filter(0, "formant", 1000, 0.35, 0, 0.5)
            .set(ampAttack, 0.003).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.2)
            .set(lfo2Wave, 7).set(lfo2Rate, 0).set(lfo2Sync, 11).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo2A, layerTarget(kLayerA, shape), 0.35);
        // Both routes read the same LFO at the same depth, so the wavetable and the filter jump at
        // the same moment. Two separate random sources would blur each step into two.
        p.mod(lfo2A, layerTarget(kLayerA, f1Variant), 0.35);
        monoLead(p, 0.03, 1, true);
        p.fx(0, "bitcrusher", { { "Bits", 10 }, { "Mix", 40 } });
        p.fx(1, "stereo_delay", { { "Sync", 8 }, { "Feedback", 25 }, { "Mix", 15 }, { "High Cut", 6000 } });
        p.set(patchLevel, 3.3);
        out.push_back(p.build());
    }
    {  // 22
        PatchBuilder p = lead("Theremin Ghost", "Vintage", "Cinematic Horizons",
                              { "Eerie", "Vintage", "Soft", "Sad", "Airy" },
                              "Theremin: pure sine with very long glide, wide vibrato and haunted spring reverb.");
        // With the filter off, the bare sine is shaped only by its slow attack and release. The
        // vibrato reaches full depth after 0.2 + 0.5 = 0.7 without any help from the wheel.
        p.layer(kLayerA).synth("analog/sine", 0).set(ampAttack, 0.12).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.5)
            .set(f1Type, 0)  // filter 1 off
            .set(lfo1Wave, 0).set(lfo1Rate, 6).set(lfo1Sync, 0).set(lfo1Delay, 0.2).set(lfo1Fade, 0.5)
            .set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.008);
        // This is the longest glide in the set, almost three times the 0.12 of the next longest.
        monoLead(p, 0.35, 0, true);
        p.fx(0, "spring_reverb", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 25 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 23
        PatchBuilder p = lead("Glide Whistle", "Vintage", "Lead Theory",
                              { "Happy", "Clean", "Soft", "Bright", "Intimate" },
                              "Whistled sine an octave up with breath and natural scoops between notes.");
        // The octave setting moves the note up, while the bend of -1 makes each scoop start
        // slightly below the target. The noise of 0.02 is a third of what Breath Flute Lead uses,
        // so the tone stays mostly whistle.
        p.layer(kLayerA).synth("analog/sine", 0).set(octave, 1).set(noise, 0.02).set(noiseColor, 0.5)
            .set(ampAttack, 0.03).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15)
            .filter(0, "smooth_lp", 9000, 0, 0, 0.5).set(autoBend, -1).set(autoBendTime, 0.08)
            .set(lfo1Wave, 0).set(lfo1Rate, 5.8).set(lfo1Sync, 0).set(lfo1Delay, 0.25).set(lfo1Fade, 0.4)
            .set(lfo1Trigger, 1);
        // This is the shallowest vibrato in the set. On a plain high sine there is little else to
        // mask a pitch change, so a small depth is easily heard.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.003);
        monoLead(p, 0.06, 0, true);
        p.fx(0, "room_reverb", { { "Mix", 22 }, { "Decay", 1 } });
        out.push_back(p.build());
    }
    {  // 24
        PatchBuilder p = lead("Bitwise Acid Lead", "Digital", "Strange Machines",
                              { "Aggressive", "Digital", "Gritty", "Modern", "Rhythmic" },
                              "Bitwise wavetable through a resonant filter "
                              "with envelope squelch and bitwise waveshaping.");
        // With f1EnvVelocity at 0.6, harder notes open the filter further, which makes accents
        // squelch more. The sweep of 0.3 drops quickly to 0.2 x 0.3 = 0.06, and the high resonance
        // makes that fall audible. The waveshaper's mix of 0.4 keeps part of the plain wavetable.
        p.layer(kLayerA).synth("digital/bitwise", 0.3)
            .set(wsOn, 1).set(wsType, 7).set(wsAmount, 0.2).set(wsMix, 0.4)  // bitwise waveshaper
            .filter(0, "fat_lp", 1200, 0.6, 0, 0.5).set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0.6)
            .set(filtAttack, 0.001).set(filtDecay, 0.3).set(filtSustain, 0.2).set(filtRelease, 0.2)
            .set(ampAttack, 0.002).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.15);
        monoLead(p, 0.05, 0, true);
        p.fx(0, "ping_pong_delay", { { "Sync", 6 }, { "Feedback", 35 }, { "Mix", 20 } });
        p.set(patchLevel, 2.9);
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
