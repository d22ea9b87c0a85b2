#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"

namespace orrery::factory {

// The Cinematic patches: trailer hits, ostinati, tension beds and soundtrack pads. Offsets in
// the layer writes are the layer parameter rows (123.. amp envelope, 187.. filter envelope,
// 313.. LFO 1, 323.. LFO 2: wave, rate, sync, -, delay, fade in, -, trigger); 2003.. is the
// arpeggiator and 2021 + 5k its step k.
void addCinematic(std::vector<PatchData>& out, Multi& multi)
{
    auto cinematic = [&multi](const char* name, const char* sub, const char* library,
                              std::initializer_list<const char*> tags, const char* description) {
        return make(multi, name, "Cinematic", sub, library, tags, description);
    };
    const int lfo1A = modSource("LFO 1 (A)"), lfo2A = modSource("LFO 2 (A)"), lfo1B = modSource("LFO 3 (B)");
    const int wheel = modSource("Mod Wheel");

    {  // 1
        PatchBuilder p = cinematic("Trailer Braam", "Hits", "Cinematic Horizons",
                                   { "Epic", "Dark", "Aggressive", "Gritty", "Hybrid" },
                                   "The trailer braam: low brass, distorted saws and sub, with a swelling filter.");
        p.layer(kLayerA).sample("factory:brass/ensemble").set(88, -1)
            .set(123, 0.15).set(125, 1).set(126, 1).set(127, 1.5).set(99, -6);
        p.layer(kLayerB).synth("analog/saw", 0).set(31, 1).set(32, 4).set(33, 18).set(34, 0.7).set(36, 1).set(88, -1)
            .filter(0, "power_lp", 500, 0.3, 0.6, 0.5).set(109, 0.3).set(110, 0)
            .set(187, 0.6).set(189, 2).set(190, 0.4).set(191, 1)
            .set(123, 0.2).set(125, 1).set(126, 1).set(127, 1.5).set(99, -10);
        p.layer(kLayerC).synth("analog/sine", 0).set(88, -2).set(99, -10)
            .set(123, 0.1).set(125, 1).set(126, 1).set(127, 1.5);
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
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").set(47, 0.08).set(48, 0)
            .set(123, 0.003).set(125, 0.22).set(126, 0).set(127, 0.12).set(101, 0.8).set(99, 0);
        p.layer(kLayerB).sample("factory:bowed/contrabass").set(47, 0.08).set(48, 0).set(88, -1)
            .set(123, 0.003).set(125, 0.22).set(126, 0).set(127, 0.12).set(99, -6);
        p.set(2003, 1);   // on
        p.set(2004, 2);   // Up-Down
        p.set(2005, 10);  // 1/16
        p.set(2006, 1);
        p.set(2007, 0.8);
        p.set(2010, 16);
        p.set(2008, 0);
        constexpr float kAccents[4] = { 1.0f, 0.6f, 0.75f, 0.6f };
        for (int k = 0; k < 16; ++k) {
            const int step = 2021 + 5 * k;
            p.set(step, 0);                 // Note
            p.set(step + 1, kAccents[k % 4]);  // Velocity
            p.set(step + 2, 1);             // Ratchet
            p.set(step + 3, 0);             // Slide
            p.set(step + 4, 0);             // Transpose
        }
        p.fx(0, "hall_reverb", { { "Mix", 25 }, { "Decay", 2.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = cinematic("Tension Cluster", "Tension", "Cinematic Horizons",
                                   { "Eerie", "Dark", "Evolving", "Organic", "Sad" },
                                   "Strings with a Harmony minor-second cluster "
                                   "and slow random detune - unbearable suspense.");
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").harmonia(1, 0.4, -11, 0.25, 0, 0)
            .set(123, 1).set(125, 1).set(126, 1).set(127, 2).filter(0, "smooth_lp", 2500, 0, 0, 0.5)
            .set(323, 8).set(324, 0.3).set(325, 0).set(327, 0).set(328, 0).set(330, 1);
        p.mod(lfo2A, layerTarget(kLayerA, kFinePitchTarget), 0.15);
        p.mod(wheel, layerTarget(kLayerA, 42), 0.4);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = cinematic("Heroes Choir & Brass", "Ensemble", "Cinematic Horizons",
                                   { "Epic", "Lush", "Organic", "Happy", "Bright" },
                                   "Choir aah and French horns together for triumphant themes.");
        p.layer(kLayerA).sample("factory:vocal/choir_aah")
            .set(123, 0.3).set(125, 1).set(126, 1).set(127, 1.2).set(99, -8);
        p.layer(kLayerB).sample("factory:brass/french_horn")
            .set(123, 0.1).set(125, 1).set(126, 1).set(127, 0.8).set(99, -8);
        p.mod(wheel, allLayersTarget(104), 0.15);
        p.layer(kLayerB).filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        p.fx(0, "hall_reverb", { { "Mix", 32 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = cinematic("Interstellar Organ", "Ambient", "Cinematic Horizons",
                                   { "Epic", "Evolving", "Organic", "Sad", "Airy" },
                                   "Pipe organ swelling slowly into an octave shimmer - space, time and gravity.");
        p.layer(kLayerA).sample("factory:organ/pipe_organ")
            .set(123, 1.5).set(125, 1).set(126, 1).set(127, 3).set(99, -6);
        p.layer(kLayerB).synth("organ/pipe_principal", 0).set(88, -1)
            .set(123, 2).set(125, 1).set(126, 1).set(127, 3).set(99, -14);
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
        p.layer(kLayerA).synth("analog/saw", 0).set(88, -1).filter(0, "diode_lp24", 350, 0.3, 0, 0.5)
            .set(123, 0.01).set(125, 1).set(126, 1).set(127, 0.5)
            .set(323, 5).set(324, 0).set(325, 10).set(327, 0).set(328, 0).set(330, 1);
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.6);
        p.mod(lfo2A, layerTarget(kLayerA, 104), 0.1);
        p.layer(kLayerB).sample("factory:atmos/dark_matter").set(99, -12)
            .set(123, 1).set(125, 1).set(126, 1).set(127, 2);
        p.fx(0, "grand_verb", { { "Mix", 25 }, { "Decay", 5 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = cinematic("Hope Rising", "Ambient", "Cinematic Horizons",
                                   { "Happy", "Epic", "Lush", "Airy", "Evolving" },
                                   "Strings, piano harmonics and shimmer blooming upward - the hopeful finale.");
        p.layer(kLayerA).sample("factory:bowed/string_ensemble")
            .set(123, 1.2).set(125, 1).set(126, 1).set(127, 2).set(99, -7);
        p.layer(kLayerB).sample("factory:keys/piano_harmonics").set(88, 1).set(99, -12);
        p.layer(kLayerC).synth("additive/brilliance", 0).set(31, 1).set(32, 3).set(33, 8).set(34, 0.7).set(36, 1)
            .set(123, 3).set(125, 1).set(126, 0.8).set(127, 2.5).set(99, -18).filter(0, "smooth_hp", 1000, 0, 0, 0.5);
        p.fx(0, "shimmer_verb", { { "Mix", 32 }, { "Decay", 9 }, { "Shimmer", 40 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = cinematic("Horror Drone Strings", "Tension", "Cinematic Horizons",
                                   { "Eerie", "Dark", "Gritty", "Evolving", "Aggressive" },
                                   "Detuned tremolo strings with chaotic pitch "
                                   "wandering and a ring-modulated undertone.");
        p.layer(kLayerA).sample("factory:bowed/string_ensemble").set(123, 0.5).set(125, 1).set(126, 1).set(127, 1.5)
            .set(323, 1).set(324, 12).set(325, 0).set(327, 0).set(328, 0).set(330, 1)  // tremolo
            .set(99, -6)
            .set(313, 15).set(314, 0.8).set(315, 0).set(317, 0).set(318, 0).set(320, 1);  // chaos
        p.mod(lfo2A, layerTarget(kLayerA, kAmplitudeTarget), 0.4);
        p.mod(lfo1A, layerTarget(kLayerA, kFinePitchTarget), 0.3);
        p.layer(kLayerB).sample("factory:bowed/bowed_metal")
            .set(19, 1).set(20, 0.6).set(21, 0.71).set(22, 0)  // sine ring modulator
            .set(99, -12).set(123, 1).set(125, 1).set(126, 1).set(127, 2);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = cinematic("Taiko Thunder Hit", "Hits", "Cinematic Horizons",
                                   { "Epic", "Aggressive", "Organic", "Dark", "Static" },
                                   "Timpani, impact and distant thunder layered into one massive percussive hit.");
        p.layer(kLayerA).sample("factory:perc/timpani").set(99, -6);
        p.layer(kLayerB).sample("factory:fx/cinematic_impact").set(91, 0).set(99, -10);
        p.layer(kLayerC).sample("factory:fx/thunder").set(91, 0).set(99, -14);
        p.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        p.set(1334, 6);
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = cinematic("Starship Bridge", "Sci-Fi", "Strange Machines",
                                   { "Eerie", "Digital", "Cold", "Evolving", "Static" },
                                   "Deep-space hum with resonating hull tones and soft computer chirps.");
        p.layer(kLayerA).sample("factory:textures/deep_space")
            .set(123, 1).set(125, 1).set(126, 1).set(127, 2).set(99, -6);
        p.layer(kLayerB).synth("analog/sine", 0).set(88, -1).filter(0, "resonator", 400, 0.4, 0, 0.5)
            .set(123, 1.5).set(125, 1).set(126, 1).set(127, 2).set(99, -14)
            .set(313, 8).set(314, 0.2).set(315, 0).set(317, 0).set(318, 0).set(320, 1);
        p.mod(lfo1B, layerTarget(kLayerB, kFinePitchTarget), 0.2);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = cinematic("Ethereal Soundtrack Pad", "Ambient", "Cinematic Horizons",
                                   { "Airy", "Dreamy", "Lush", "Sad", "Evolving" },
                                   "Bowed glass and boys choir woven into a weightless soundtrack pad.");
        p.layer(kLayerA).sample("factory:bowed/bowed_glass")
            .set(123, 1.2).set(125, 1).set(126, 1).set(127, 3).set(99, -7);
        p.layer(kLayerB).sample("factory:vocal/boys_choir")
            .set(123, 1.5).set(125, 1).set(126, 1).set(127, 3).set(99, -9);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = cinematic("Battle Drums Ensemble", "Hits", "Cinematic Horizons",
                                   { "Epic", "Aggressive", "Rhythmic", "Organic", "Dark" },
                                   "Frame drum, tom and timpani stacked for war-drum ensembles.");
        p.layer(kLayerA).sample("factory:perc/frame_drum").set(99, -6);
        p.layer(kLayerB).sample("factory:perc/tom").set(99, -8).set(88, -1);
        p.layer(kLayerC).sample("factory:perc/timpani").set(99, -10);
        p.fx(0, "compressor", { { "Threshold", -18 }, { "Ratio", 3 }, { "Makeup", 3 } });
        p.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        p.set(1334, 8);
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = cinematic("Desert Lament", "Solo", "Cinematic Horizons",
                                   { "Sad", "Organic", "Intimate", "Airy", "Eerie" },
                                   "Solo oboe-like lament with expressive glide, "
                                   "vibrato and an endless desert reverb.");
        p.layer(kLayerA).sample("factory:winds/oboe").set(123, 0.08).set(125, 1).set(126, 1).set(127, 0.6)
            .filter(0, "smooth_lp", 3500, 0, 0, 0.5)
            .set(94, 0.1).set(95, 0).set(96, 0);  // linear glide
        p.layer(kLayerB).sample("factory:winds/breath_tone").set(99, -20)
            .set(123, 0.1).set(125, 1).set(126, 1).set(127, 0.6);
        p.layer(kLayerA).set(313, 0).set(314, 5).set(315, 0).set(317, 0.3).set(318, 0.6).set(320, 1);
        p.mod(lfo1A, allLayersTarget(kPitchTarget), 0.006);
        p.set(1335, 2);  // Legato
        p.set(1334, 1);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 14
        // The string bed sits at -30 dB until the wheel raises it.
        PatchBuilder p = cinematic("Felt Motif Underscore", "Ambient", "Cinematic Horizons",
                                   { "Sad", "Intimate", "Soft", "Dreamy", "Organic" },
                                   "Felt piano with a soft string bed that enters "
                                   "on the mod wheel - instant drama underscore.");
        p.layer(kLayerA).sample("factory:keys/felt_piano").set(101, 0.6).set(99, -6);
        p.layer(kLayerB).sample("factory:bowed/viola_ensemble")
            .set(123, 1.5).set(125, 1).set(126, 1).set(127, 2).set(99, -30).filter(0, "smooth_lp", 2000, 0, 0, 0.5);
        p.mod(wheel, layerTarget(kLayerB, 99), 0.35);
        p.fx(0, "dense_verb", { { "Mix", 32 }, { "Decay", 4.5 } });
        out.push_back(p.build());
    }
}

} // namespace orrery::factory
