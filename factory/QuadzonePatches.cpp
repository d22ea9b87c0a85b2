/*
 * Appends a set of Source Morph patches to the caller's list, one block per patch, so that each
 * builder and its layer handles end with the block. Modulation sources are looked up by name once,
 * before the first block, and shared by the recipes. A block makes a builder, gives layer A its
 * zones, envelope and level, routes sources to the qzX and qzY targets and fills effect slots. The
 * build call closes each block because the recipe's values must be in the builder by then. Entries
 * already in the list stay in place, and block order is the order of the new ones.
 */
#include "factory/FactoryCategories.h"

#include "engine/part/Lfo.h"
#include "factory/VortexSlot.h"
#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

#include <cmath>

namespace orrery::factory {

namespace {

// LFO 2's start phase, which one patch sets after its LFO 2 block.
constexpr int lfo2Phase = layerparam::lfo2 + lfoparam::phase;

} // namespace

// The Source Morph showcase: eight patches whose layer A morphs four sample sources (zone 0
// from sample, zones 1 to 3 from quadzone) on an X/Y plane, the position moved by controllers,
// LFOs, velocity, key, a random value or the Vortex. They are filed under the categories of the
// instruments they morph and close the factory library.
void addQuadzone(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Each name must match an entry of the parameter model's list exactly; a miss prints to stderr
    // and yields source 0, and the patch is still built with that source. The (A) ties an LFO to
    // layer A, so its settings below are written on that layer.
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)");
    const int wheel = modSource("Mod Wheel"), aftertouch = modSource("Aftertouch"), velocity = modSource("Velocity");
    const int keytrack = modSource("Note (Keytrack)"), ccA = modSource("CC A"), random = modSource("Random");

    {  // 1
        PatchBuilder p = make(multi, "Zone Mix Orchestra", "Cinematic", "Morphing", "Hybrid Instruments",
                              { "Evolving", "Organic", "Lush", "Hybrid", "Epic" },
                              "Strings, choir, brass and flute in one layer: the mod wheel sweeps X, "
                              "a slow LFO drifts Y across the quad.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/string_ensemble");
        // The sample call has filled zone 0, so these names go to zones 1, 2 and 3 in order. The
        // pair 0, 0 is the resting X/Y position that the modulation moves away from.
        a.quadzone({ "factory:vocal/choir_aah", "factory:brass/french_horn", "factory:winds/flute" }, 0, 0);
        a.set(ampAttack, 0.35).set(ampDecay, 1.5).set(ampSustain, 1).set(ampRelease, 1.8);
        a.filter(0, "smooth_lp", 9000, 0, 0, 0.5);
        a.set(level, -6);
        // Wave 0 is a sine and sync 0 leaves it free-running in Hz, so 0.07 takes about 14 seconds
        // a cycle. Trigger 1 restarts it with the note, so a short note hears only the beginning
        // of the drift.
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.07).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(wheel, layerTarget(kLayerA, qzX), 1);
        p.mod(lfo2A, layerTarget(kLayerA, qzY), 0.5);
        vortexSlot(p, 1, 0, layerTarget(kLayerA, qzX), 0.5);  // X
        vortexSlot(p, 2, 1, layerTarget(kLayerA, qzY), 0.5);  // Y
        p.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 3.8 }, { "Pre-Delay", 25 } });
        // The patches whose amp envelope sustains at 1 write a patch level; those that decay to 0
        // leave it alone.
        p.set(patchLevel, -2);
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Quad Mallet Morph", "Mallets", "Morphing", "Bells & Mallets",
                              { "Bright", "Metallic", "Organic", "Happy" },
                              "Marimba, vibraphone, kalimba and glass marimba blended per note "
                              "by velocity (X) and mod wheel (Y).");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:mallet/marimba");
        a.quadzone({ "factory:mallet/vibraphone", "factory:mallet/kalimba", "factory:mallet/glass_marimba" }, 0, 0);
        // Sustain 0 lets the note die away over the 2.5 second decay even while the key is held;
        // the release matters for a key let go before that.
        a.set(ampAttack, 0.001).set(ampDecay, 2.5).set(ampSustain, 0).set(ampRelease, 1.2);
        a.set(level, -5);
        a.set(velSens, 0.7);
        p.mod(velocity, layerTarget(kLayerA, qzX), 1);
        p.mod(wheel, layerTarget(kLayerA, qzY), 1);
        p.fx(0, "plate_reverb", { { "Mix", 22 }, { "Decay", 2 } });
        out.push_back(p.build());
    }
    {  // 3
        // X follows the delayed 5.2 Hz LFO 1 that also drives the vibrato, Y the slow LFO 2; the
        // last slot routes LFO 1 to pitch at depth 0 and still takes its slot.
        PatchBuilder p = make(multi, "Four Winds Drift", "Winds", "Morphing", "Organic Spaces",
                              { "Airy", "Organic", "Evolving", "Intimate" },
                              "Flute, shakuhachi, pan pipe and ocarina orbit each other on a slow circular "
                              "Zone Mix path.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:winds/flute");
        a.quadzone({ "factory:winds/shakuhachi", "factory:winds/pan_pipe", "factory:winds/ocarina" }, 0.5, 0.5);
        a.set(ampAttack, 0.2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1);
        a.set(level, -6);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.11).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The LFO 2 row names in recipe leave out the phase, hence the constant at the top of the
        // file.
        a.set(lfo2Phase, 0.25);
        p.mod(lfo1A, layerTarget(kLayerA, qzX), 0.45);
        p.mod(lfo2A, layerTarget(kLayerA, qzY), 0.45);
        // LFO 1 is configured here after being routed to X above: a route holds the source's
        // index, not its settings, so either order works. Changing the rate or delay for the
        // vibrato also changes the movement on X.
        a.set(lfo1Wave, 0).set(lfo1Rate, 5.2).set(lfo1Sync, 0).set(lfo1Delay, 0.6).set(lfo1Fade, 0.8).set(lfo1Trigger, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.003);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0);
        p.fx(0, "dense_verb", { { "Mix", 30 }, { "Decay", 3 } });
        p.set(patchLevel, -5);
        out.push_back(p.build());
    }
    {  // 4
        // The Vortex slots come before the modulation slot.
        PatchBuilder p = make(multi, "Vocal Quad Pad", "Pads", "Vocal", "Voices & Choirs",
                              { "Lush", "Dreamy", "Soft", "Evolving" },
                              "Choir aah/ooh/mmm and breathy solo voice morphing under the Vortex, "
                              "over a warm analog bed.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/choir_aah");
        a.quadzone({ "factory:vocal/choir_ooh", "factory:vocal/choir_mmm", "factory:vocal/breathy_female" }, 0.3, 0.2);
        a.set(ampAttack, 0.8).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.5);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/soft_saw", 0);
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 9).set(uniSpread, 0.7).set(uniMix, 1);
        b.filter(0, "warm_lp", 1200, 0.15, 0, 0.5);
        b.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 2.6);
        // Ten below layer A's -6 keeps the synth as a bed. The Zone Mix routes below address layer
        // A alone, so this layer sounds the same wherever the morph position stands.
        b.set(level, -16);
        vortexSlot(p, 1, 0, layerTarget(kLayerA, qzX), 0.5);  // X
        vortexSlot(p, 2, 1, layerTarget(kLayerA, qzY), 0.5);  // Y
        p.mod(aftertouch, layerTarget(kLayerA, qzY), 0.4);
        p.fx(0, "hall_reverb", { { "Mix", 34 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        p.set(patchLevel, -2);
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Pluck Quad Spectrum", "Plucks", "Morphing", "Hybrid Instruments",
                              { "Bright", "Organic", "Hybrid", "Happy" },
                              "Nylon, harp, koto and lyre harp zones: note position morphs X, velocity morphs Y.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:plucked/nylon");
        a.quadzone({ "factory:plucked/harp", "factory:plucked/koto", "factory:plucked/lyre_harp" }, 0, 0);
        a.set(ampAttack, 0.001).set(ampDecay, 2).set(ampSustain, 0).set(ampRelease, 0.9);
        a.set(level, -5);
        // Neither source is a controller or an LFO, so the same key struck at the same velocity
        // gives the same blend again.
        p.mod(keytrack, layerTarget(kLayerA, qzX), 0.8);
        p.mod(velocity, layerTarget(kLayerA, qzY), 1);
        p.fx(0, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });  // 1/8D
        p.fx(1, "room_reverb", { { "Mix", 20 }, { "Decay", 0.9 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Quad Texture Engine", "Textures", "Morphing", "Strange Machines",
                              { "Eerie", "Evolving", "Metallic", "Granular" },
                              "Singing sand, glass shimmer, rain on metal and singing wires random-walking "
                              "through the Zone Mix.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/tonal_sand");
        a.quadzone({ "factory:textures/glass_shimmer", "factory:textures/rain_on_metal",
                     "factory:textures/singing_wires" },
                   0.5, 0.5);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        a.filter(0, "smooth_lp", 7000, 0, 0, 0.5);
        a.set(level, -5);
        a.set(lfo1Wave, 8).set(lfo1Rate, 0.15).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 1);
        // At 0.15 and 0.11 Hz a cycle takes about 6.7 and 9.1 seconds; the unequal rates keep X
        // and Y from moving in step.
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.11).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        p.mod(lfo1A, layerTarget(kLayerA, qzX), 0.5);  // both smooth random
        p.mod(lfo2A, layerTarget(kLayerA, qzY), 0.5);
        p.fx(0, "grand_verb", { { "Mix", 36 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, -1);
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = make(multi, "Keys Quad", "Keys", "Morphing", "Keys Collection",
                              { "Warm", "Vintage", "Clean", "Intimate" },
                              "Tine EP, reed piano, felt piano and celestaphone; the mod wheel moves between "
                              "the electric and acoustic sides.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/tine_ep");
        a.quadzone({ "factory:keys/wurly", "factory:keys/felt_piano", "factory:keys/celestaphone" }, 0, 0);
        a.set(ampAttack, 0.001).set(ampDecay, 3).set(ampSustain, 0).set(ampRelease, 0.6);
        a.set(level, -5);
        a.set(velSens, 0.75);
        p.mod(wheel, layerTarget(kLayerA, qzY), 1);
        // Without CC A the position stays at X 0 and the wheel travels along that one edge; both
        // controllers are needed to reach the whole plane.
        p.mod(ccA, layerTarget(kLayerA, qzX), 1);
        p.fx(0, "tremolo", { { "Rate", 4.5 }, { "Depth", 15 }, { "Stereo", 60 } });
        p.fx(1, "room_reverb", { { "Mix", 18 }, { "Decay", 0.9 } });
        out.push_back(p.build());
    }
    {  // 8
        // Sixteen up-down steps: rests on steps 4 and 11, a triple ratchet on step 15, and
        // velocity 1 on every fourth step with 0.55, 0.65 and 0.75 cycling in between.
        PatchBuilder p = make(multi, "Percussion Quad Kit", "Percussive", "Morphing", "Pulse & Motion",
                              { "Rhythmic", "Organic", "Gritty" },
                              "Frame drum, tabla, conga and cajon in one layer, arpeggiated with velocity-driven "
                              "zone morphing.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:perc/frame_drum");
        a.quadzone({ "factory:perc/tabla", "factory:perc/conga", "factory:perc/cajon" }, 0, 0);
        a.set(ampAttack, 0.001).set(ampDecay, 0.8).set(ampSustain, 0).set(ampRelease, 0.4);
        a.set(level, -4);
        p.mod(random, layerTarget(kLayerA, qzX), 0.5);
        p.mod(velocity, layerTarget(kLayerA, qzY), 1);
        // In order: mode 2, rate 10, two octaves, gate 0.6, length 16 and swing 0.12. The length
        // has to agree with the loop below, which writes steps 1 to 16 only.
        arpeggiator(p, 2, 10, 2, 0.6, 16, 0.12);  // Up-Down, 1/16
        for (int i = 0; i < 16; ++i) {
            // Counting from 0, the remainder is 3 at i = 3 and i = 10; the next would be 17, past
            // the end.
            const int type = i % 7 == 3 ? 1 : 0;  // Rest or Note
            // For i = 5 the remainder by 3 is 2, giving 0.75; for i = 6 it is 0, giving 0.55. fma
            // rounds once, so a plain multiply and add could store a slightly different float.
            const float vel = i % 4 == 0 ? 1.0f : std::fma(static_cast<float>(i % 3), 0.1f, 0.55f);
            const int ratchet = i == 14 ? 3 : 1;
            // Steps count from 1, with step 1 at kArpBase + 18. Passing i itself would put the
            // first write at kArpBase + 13 to 17, over arpVelMode and arpGroove. Rests get a
            // velocity and a ratchet too, so all five values of each step are written.
            arpStepValues(p, i + 1, type, vel, ratchet, 0, 0);
        }
        p.fx(0, "room_reverb", { { "Mix", 16 }, { "Decay", 0.9 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
