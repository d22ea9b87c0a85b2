/*
 * Appends fourteen finished patches to the caller's list, from short percussive hits to slow pads.
 * Each block opens a builder through a small local helper that fills in the category, stacks up to
 * three layers, adds modulation routes and effects, then pushes the result of build(). Modulation
 * is addressed by ids looked up once at the top, so the LFO settings written on a layer and the id
 * used in a route have to name the same LFO. Settings of the whole patch, such as voice count and
 * voice mode, go on the builder itself.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

// The Cinematic patches: trailer hits, ostinati, tension beds and soundtrack pads.
void addCinematic(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    // Fixes the category, so the recipes give only the rest. The library stays a parameter because
    // Dark Pulse Underscore and Starship Bridge belong to other libraries than the rest. The tags
    // need their type written out: a braced list cannot be deduced for an auto parameter.
    auto cinematic = [&multi](const char* name, const char* sub, const char* library,
                              std::initializer_list<const char*> tags, const char* description) {
        return make(multi, name, "Cinematic", sub, library, tags, description);
    };
    // The label counts LFOs across layers, two to a layer, so layer B's first LFO is called LFO 3.
    // The variable names count within the layer, like the lfo1 and lfo2 settings.
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)"), lfo1B = modSource("LFO 3 (B)");
    const int wheel = modSource("Mod Wheel");

    {  // 1
        PatchBuilder p = cinematic("Trailer Braam", "Hits", "Cinematic Horizons",
                                   { "Epic", "Dark", "Aggressive", "Gritty", "Hybrid" },
                                   "The trailer braam: low brass, distorted saws and sub, with a swelling filter.");
        // The three layers are spread over the low octaves: brass and saws one octave down, the
        // sine two octaves down. Their attacks differ slightly, 0.15, 0.2 and 0.1, so the sub
        // speaks first, while the shared release of 1.5 ends them together.
        p.layer(kLayerA).sample("factory:brass/ensemble").set(octave, -1)
            .set(ampAttack, 0.15).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5).set(level, -6);
        // The filter envelope makes the swell. Its attack of 0.6 is three times the amp attack, so
        // the saws go on brightening after they have reached full volume, then settle to a sustain
        // of 0.4. With f1EnvVelocity at 0 the swell is the same however hard the key is struck.
        p.layer(kLayerB).synth("analog/saw", 0).set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 18).set(uniSpread, 0.7)
            .set(uniMix, 1).set(octave, -1)
            .filter(0, "power_lp", 500, 0.3, 0.6, 0.5).set(f1EnvAmount, 0.3).set(f1EnvVelocity, 0)
            .set(filtAttack, 0.6).set(filtDecay, 2).set(filtSustain, 0.4).set(filtRelease, 1)
            .set(ampAttack, 0.2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5).set(level, -10);
        p.layer(kLayerC).synth("analog/sine", 0).set(octave, -2).set(level, -10)
            .set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.5);
        p.fx(0, "multiband_distortion", { { "Low Drive", 20 }, { "Mid Drive", 40 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 2
        // Short string stabs played by the arpeggiator: up-down sixteenths over 16 steps, the
        // downbeat of each beat loudest.
        PatchBuilder p = cinematic("Ostinato Engine", "Ostinato", "Cinematic Horizons",
                                   { "Rhythmic", "Epic", "Dark", "Organic", "Aggressive" },
                                   "Driving 16th-note string ostinato via the arpeggiator with accented downbeats.");
        // Sustain 0 makes each note a stab that dies within its decay, even if the step is held
        // longer. Starting at 0.08 skips the slow onset of the bow, and with no random start the
        // repeated notes begin alike.
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").set(smpStart, 0.08).set(smpStartRand, 0)
            .set(ampAttack, 0.003).set(ampDecay, 0.22).set(ampSustain, 0).set(ampRelease, 0.12).set(velSens, 0.8)
            .set(level, 0);
        p.layer(kLayerB).sample("factory:bowed/contrabass").set(smpStart, 0.08).set(smpStartRand, 0).set(octave, -1)
            .set(ampAttack, 0.003).set(ampDecay, 0.22).set(ampSustain, 0).set(ampRelease, 0.12).set(level, -6);
        // The sixth argument is the number of steps, and the loop below fills exactly that many.
        // Sixteen sixteenths make one 4/4 bar, so the accents fall in the same place in each bar.
        arpeggiator(p, 2, 10, 1, 0.8, 16, 0);  // Up-Down, 1/16
        // One beat of four sixteenths: strong, weak, medium, weak.
        constexpr float kAccents[4] = { 1.0f, 0.6f, 0.75f, 0.6f };
        // Steps are numbered from 1 while k starts at 0, hence k + 1. The remainder repeats the
        // accents on each beat: steps 1, 5, 9 and 13 get 1.0, steps 3, 7, 11 and 15 get 0.75, and
        // the rest 0.6.
        for (int k = 0; k < 16; ++k)
            arpStepValues(p, k + 1, stepNote, kAccents[k % 4], 1, 0, 0);
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = cinematic("Tension Cluster", "Tension", "Cinematic Horizons",
                                   { "Eerie", "Dark", "Evolving", "Organic", "Sad" },
                                   "Strings with a Harmony minor-second cluster "
                                   "and slow random detune - unbearable suspense.");
        // Two harmony voices, a semitone up at 0.4 and eleven semitones down at 0.25. Since -11 is
        // 1 - 12, both rub against the played note with the same pitch class: on note 60 they
        // sound 61 and 49.
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").harmonia(1, 0.4, -11, 0.25, 0, 0)
            .set(ampAttack, 1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2)
            .filter(0, "smooth_lp", 2500, 0, 0, 0.5)
            .set(lfo2Wave, 8).set(lfo2Rate, 0.3).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1);
        // The random wave goes to fine pitch, not to the main pitch target, so the strings drift
        // out of tune without leaping to other notes.
        p.mod(lfo2A, layerTarget(kLayerA, kFinePitchTarget), 0.15);
        // The wheel raises the first harmony voice, the one a semitone above, so the player
        // controls how harsh the cluster gets.
        p.mod(wheel, layerTarget(kLayerA, harmLvl1), 0.4);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = cinematic("Heroes Choir & Brass", "Ensemble", "Cinematic Horizons",
                                   { "Epic", "Lush", "Organic", "Happy", "Bright" },
                                   "Choir aah and French horns together for triumphant themes.");
        // Choir and horns have the same level, -8 dB or a gain of about 0.40 each, so together
        // they stay near 0.80. The horns' faster attack gives the start of the note and the choir
        // fills in behind it.
        p.layer(kLayerA).sample("factory:vocal/choir_aah")
            .set(ampAttack, 0.3).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 1.2).set(level, -8);
        p.layer(kLayerB).sample("factory:brass/french_horn")
            .set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.8).set(level, -8);
        // The route names the cutoff parameter, not a particular filter, so it can be added before
        // the filter on layer B is chosen. From its cutoff of 3000 the wheel brightens the horns.
        p.mod(wheel, allLayersTarget(f1Cutoff), 0.15);
        p.layer(kLayerB).filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        p.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = cinematic("Interstellar Organ", "Ambient", "Cinematic Horizons",
                                   { "Epic", "Evolving", "Organic", "Sad", "Airy" },
                                   "Pipe organ swelling slowly into an octave shimmer - space, time and gravity.");
        // The organ sample arrives first and the octave-down wavetable follows, with attacks of
        // 1.5 and 2. Equal releases of 3 let them fade as one.
        p.layer(kLayerA).sample("factory:organ/pipe_organ")
            .set(ampAttack, 1.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 3).set(level, -6);
        p.layer(kLayerB).synth("organ/pipe_principal", 0).set(octave, -1)
            .set(ampAttack, 2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 3).set(level, -14);
        p.fx(0, "shimmer_verb", { { "Mix", 35 }, { "Decay", 12 }, { "Shimmer", 35 } });
        out.push_back(p.build());
    }
    {  // 6
        // LFO 2 is a 25 % pulse synced to dotted eighths gating the saw; its free Rate of 0 is
        // never heard.
        PatchBuilder p = cinematic("Dark Pulse Underscore", "Tension", "Pulse & Motion",
                                   { "Dark", "Rhythmic", "Eerie", "Analog", "Modern" },
                                   "Low synth pulsing on a dotted rhythm under "
                                   "a dark drone - modern thriller underscore.");
        // A dotted eighth is three sixteenths, so the pulse crosses the beat: a 4/4 bar holds 16 /
        // 3, or five and a third pulses, and the pattern meets the bar line again after three
        // bars, 48 sixteenths or 16 pulses. The 25 % width leaves each pulse open for three
        // quarters of a sixteenth.
        p.layer(kLayerA).synth("analog/saw", 0).set(octave, -1).filter(0, "diode_lp24", 350, 0.3, 0, 0.5)
            .set(ampAttack, 0.01).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.5)
            .set(lfo2Wave, 5).set(lfo2Rate, 0).set(lfo2Sync, 10).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The same LFO drives volume and cutoff, so each pulse is both louder and brighter. Moving
        // only one of the routes to another source would break that link.
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.6);
        p.mod(lfo2A, layerTarget(kLayerA, f1Cutoff), 0.1);
        // The drone is on a layer that neither LFO route targets, so it sounds on through the gaps
        // between the pulses.
        p.layer(kLayerB).sample("factory:atmos/dark_matter").set(level, -12)
            .set(ampAttack, 1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2);
        p.fx(0, "grand_verb", { { "Mix", 25 }, { "Decay", 5 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = cinematic("Hope Rising", "Ambient", "Cinematic Horizons",
                                   { "Happy", "Epic", "Lush", "Airy", "Evolving" },
                                   "Strings, piano harmonics and shimmer blooming upward - the hopeful finale.");
        // The layers enter one after another: the piano harmonics set no slow attack, the strings
        // take 1.2 and the additive wave 3. That staggering is what makes the sound seem to rise.
        p.layer(kLayerA).sample("factory:bowed/string_ensemble")
            .set(ampAttack, 1.2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2).set(level, -7);
        p.layer(kLayerB).sample("factory:keys/piano_harmonics").set(octave, 1).set(level, -12);
        // The high-pass at 1000 keeps this layer out of the range of the strings, so at -18 dB it
        // adds sparkle without thickening the chord.
        p.layer(kLayerC).synth("additive/brilliance", 0).set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 8)
            .set(uniSpread, 0.7).set(uniMix, 1)
            .set(ampAttack, 3).set(ampDecay, 1).set(ampSustain, 0.8).set(ampRelease, 2.5).set(level, -18)
            .filter(0, "smooth_hp", 1000, 0, 0, 0.5);
        p.fx(0, "shimmer_verb", { { "Mix", 32 }, { "Decay", 9 }, { "Shimmer", 40 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = cinematic("Horror Drone Strings", "Tension", "Cinematic Horizons",
                                   { "Eerie", "Dark", "Gritty", "Evolving", "Aggressive" },
                                   "Detuned tremolo strings with chaotic pitch "
                                   "wandering and a ring-modulated undertone.");
        // Two LFOs of one layer do separate jobs. LFO 2 at a rate of 12 is the fast tremolo on
        // volume, LFO 1 at 0.8 is fifteen times slower and wanders the pitch.
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").set(ampAttack, 0.5).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 1.5)
            .set(lfo2Wave, 1).set(lfo2Rate, 12).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0)
            .set(lfo2Trigger, 1)  // tremolo
            .set(level, -6)
            .set(lfo1Wave, 15).set(lfo1Rate, 0.8).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0)
            .set(lfo1Trigger, 1);  // chaos
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.4);
        p.mod(lfo1A, layerTarget(kLayerA, kFinePitchTarget), 0.3);
        // A ring modulator yields the sums and differences of its two inputs. Against a 100 Hz
        // tone, a ratio of 0.71 puts the modulator at 71 Hz and the products at 171 and 29 Hz,
        // which fit no harmonic series and so sound metallic.
        p.layer(kLayerB).sample("factory:bowed/bowed_metal")
            .set(ringOn, 1).set(ringDepth, 0.6).set(ringRatio, 0.71).set(ringWave, 0)  // sine ring modulator
            .set(level, -12).set(ampAttack, 1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = cinematic("Taiko Thunder Hit", "Hits", "Cinematic Horizons",
                                   { "Epic", "Aggressive", "Organic", "Dark", "Static" },
                                   "Timpani, impact and distant thunder layered into one massive percussive hit.");
        p.layer(kLayerA).sample("factory:perc/timpani").set(level, -6);
        // With key tracking at 0 the impact and the thunder keep their recorded pitch on whatever
        // key is struck. The timpani does not have this setting, so the two effects stay the same
        // beneath it.
        p.layer(kLayerB).sample("factory:fx/cinematic_impact").set(keyTrack, 0).set(level, -10);
        p.layer(kLayerC).sample("factory:fx/thunder").set(keyTrack, 0).set(level, -14);
        p.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        // Each hit rings on well after the key is released, so the low voice count limits how many
        // of these long three-layer tails can pile up.
        p.set(patchVoices, 6);
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = cinematic("Starship Bridge", "Sci-Fi", "Strange Machines",
                                   { "Eerie", "Digital", "Cold", "Evolving", "Static" },
                                   "Deep-space hum with resonating hull tones and soft computer chirps.");
        p.layer(kLayerA).sample("factory:textures/deep_space")
            .set(ampAttack, 1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2).set(level, -6);
        // The sine is a plain source for the resonator at 400, which supplies the ringing colour.
        // As the random LFO shifts the sine's fine pitch, the resonator answers more or less
        // strongly, so the hull tone seems to move.
        p.layer(kLayerB).synth("analog/sine", 0).set(octave, -1).filter(0, "resonator", 400, 0.4, 0, 0.5)
            .set(ampAttack, 1.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2).set(level, -14)
            .set(lfo1Wave, 8).set(lfo1Rate, 0.2).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0)
            .set(lfo1Trigger, 1);
        p.mod(lfo1B, layerTarget(kLayerB, kFinePitchTarget), 0.2);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = cinematic("Ethereal Soundtrack Pad", "Ambient", "Cinematic Horizons",
                                   { "Airy", "Dreamy", "Lush", "Sad", "Evolving" },
                                   "Bowed glass and boys choir woven into a weightless soundtrack pad.");
        // Slow attacks of 1.2 and 1.5 blur the start of each note, and the long common release of
        // 3 lets chords run into one another before the reverb adds its own tail.
        p.layer(kLayerA).sample("factory:bowed/bowed_glass")
            .set(ampAttack, 1.2).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 3).set(level, -7);
        p.layer(kLayerB).sample("factory:vocal/boys_choir")
            .set(ampAttack, 1.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 3).set(level, -9);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = cinematic("Battle Drums Ensemble", "Hits", "Cinematic Horizons",
                                   { "Epic", "Aggressive", "Rhythmic", "Organic", "Dark" },
                                   "Frame drum, tom and timpani stacked for war-drum ensembles.");
        p.layer(kLayerA).sample("factory:perc/frame_drum").set(level, -6);
        p.layer(kLayerB).sample("factory:perc/tom").set(level, -8).set(octave, -1);
        p.layer(kLayerC).sample("factory:perc/timpani").set(level, -10);
        // Three drums struck at once add up to high peaks. A peak at -6 dB is 12 dB over the
        // threshold; the ratio of 3 leaves 4 dB of that, so it comes out at -14 dB, and the makeup
        // of 3 brings it to -11 dB.
        p.fx(0, "compressor", { { "Threshold", -18 }, { "Ratio", 3 }, { "Makeup", 3 } });
        p.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        p.set(patchVoices, 8);
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = cinematic("Desert Lament", "Solo", "Cinematic Horizons",
                                   { "Sad", "Organic", "Intimate", "Airy", "Eerie" },
                                   "Solo oboe-like lament with expressive glide, "
                                   "vibrato and an endless desert reverb.");
        p.layer(kLayerA).sample("factory:winds/oboe").set(ampAttack, 0.08).set(ampDecay, 1).set(ampSustain, 1)
            .set(ampRelease, 0.6)
            .filter(0, "smooth_lp", 3500, 0, 0, 0.5)
            .set(glide, 0.1).set(glideMode, 0).set(gliss, 0);  // linear glide
        p.layer(kLayerB).sample("factory:winds/breath_tone").set(level, -20)
            .set(ampAttack, 0.1).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 0.6);
        // Goes back to layer A, whose LFO 1 is the source of the route below. Delay 0.3 and fade
        // 0.6 mean that a note starts straight and has its full vibrato only after 0.9, as a wind
        // player would shape it.
        p.layer(kLayerA).set(lfo1Wave, 0).set(lfo1Rate, 5).set(lfo1Sync, 0).set(lfo1Delay, 0.3).set(lfo1Fade, 0.6)
            .set(lfo1Trigger, 1);
        // The target covers all layers, so the breath noise on layer B bends with the oboe. No
        // wheel scales this route, and the vibrato comes in without the player's help.
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006);
        // Legato and a single voice belong with the glide set on layer A: the line stays
        // monophonic, and connected notes slide into each other instead of stacking.
        p.set(voiceMode, 2);  // Legato
        p.set(patchVoices, 1);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 14
        // The string bed sits at -30 dB until the wheel raises it.
        PatchBuilder p = cinematic("Felt Motif Underscore", "Ambient", "Cinematic Horizons",
                                   { "Sad", "Intimate", "Soft", "Dreamy", "Organic" },
                                   "Felt piano with a soft string bed that enters "
                                   "on the mod wheel - instant drama underscore.");
        p.layer(kLayerA).sample("factory:keys/felt_piano").set(velSens, 0.6).set(level, -6);
        // At -30 dB the strings have about 3 % of full amplitude, close to silence beside the
        // piano at -6 dB. The attack of 1.5 and the low-pass at 2000 keep them behind the piano
        // once they are raised.
        p.layer(kLayerB).sample("factory:bowed/viola_ensemble")
            .set(ampAttack, 1.5).set(ampDecay, 1).set(ampSustain, 1).set(ampRelease, 2).set(level, -30)
            .filter(0, "smooth_lp", 2000, 0, 0, 0.5);
        // The wheel acts on layer B's level alone, so bringing in the strings leaves the piano's
        // volume and touch as they were.
        p.mod(wheel, layerTarget(kLayerB, level), 0.35);
        p.fx(0, "dense_verb", { { "Mix", 32 }, { "Decay", 4.5 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
