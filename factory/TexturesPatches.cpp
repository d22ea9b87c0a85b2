#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "params/ParamIndex.h"

namespace orrery::factory {

namespace {

constexpr const char* kTextures = "Textures";

} // namespace

// The Textures patches, in library order: granular, noise, lo-fi, metallic and digital
// textures, played on layer A with a second source on layer B in a few of them.
void addTextures(std::vector<PatchData>& out, Multi& multi)
{
    {  // 1
        PatchBuilder p = make(multi, "Singing Sand Sweep", kTextures, "Granular", "Granular Worlds",
                              { "Granular", "Organic", "Evolving", "Airy", "Soft" },
                              "Tonal sand texture with the grain head scanning "
                              "forward and a slow resonant filter tide.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/tonal_sand");
        a.granular(0, 0.3, 80, 0.6, 0.4, 0, 0.9);
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -3);  // level
        a.filter(0, "svf_bp", 1500, 0.3, 0, 0.5);
        a.set(323, 0).set(324, 0.08).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 104), 0.15);
        p.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Glass Shimmer Bed", kTextures, "Bright", "Tessella Core",
                              { "Bright", "Airy", "Metallic", "Evolving", "Clean" },
                              "Glass shimmer texture doubled an octave up "
                              "with Harmony and a sparkling shimmer reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/glass_shimmer");
        a.harmonia(12, 0.35, 0, 0);
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -6);  // level
        p.fx(0, "shimmer_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Shimmer", 50 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = make(multi, "Crystal Dust Storm", kTextures, "Granular", "Granular Worlds",
                              { "Granular", "Bright", "Digital", "Evolving", "Wide" },
                              "Crystal dust scattered as tiny grains with triad-quantised pitch randomisation.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/crystal_dust");
        a.granular(0.5, 0, 35, 0.7, 0.9, 12, 1);
        a.set(78, 3);  // granular
        a.set(123, 0.5).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -4);  // level
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, 75), 0.3);
        p.fx(0, "ping_pong_delay", { { "Sync", 8 }, { "Feedback", 35 }, { "Mix", 22 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = make(multi, "Granular Breath Loop", kTextures, "Granular", "Granular Worlds",
                              { "Granular", "Intimate", "Airy", "Organic", "Evolving" },
                              "Granular breath with reversed grains and slow position drift.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/granular_breath");
        a.granular(0.3, -0.1, 160, 0.55, 0.3, 0, 0.8);
        a.set(82, 1);  // granular
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -3);  // level
        a.set(323, 8).set(324, 0.12).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 72), 0.2);
        p.fx(0, "dense_verb", { { "Mix", 30 }, { "Decay", 3.5 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Static Bloom", kTextures, "Noise", "Digital Frontiers",
                              { "Digital", "Gritty", "Cold", "Static", "Modern" },
                              "Hiss frames wavetable through a decimator, opened by the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("noise/hiss_frames", 0.3);
        a.filter(0, "subtle_bp", 1800, 0.3, 0, 0.5);
        a.set(123, 0.5).set(125, 2).set(126, 1).set(127, 2);  // amp envelope
        a.set(99, -6);  // level
        a.set(323, 1).set(324, 0.3).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.3);
        p.mod(modSource("Mod Wheel"), allLayersTarget(104), 0.25);
        p.fx(0, "decimator", { { "Rate", 12000 }, { "Bits", 10 }, { "Mix", 60 } });
        p.fx(1, "plate_reverb", { { "Mix", 25 }, { "Decay", 2 } });
        p.set(1332, 6);  // patch level
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Harmonic Clouds", kTextures, "Tonal", "Ambient Dreams",
                              { "Airy", "Soft", "Evolving", "Dreamy", "Digital" },
                              "Harmonic noise clouds wavetable with a gentle shape scan and diffuse delays.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("noise/harmonic_clouds", 0);
        a.set(31, 1).set(32, 3).set(33, 15).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        a.set(123, 1.5).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        a.set(99, -6);  // level
        a.set(323, 0).set(324, 0.1).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.4);
        p.fx(0, "diffused_delay", { { "Sync", 11 }, { "Feedback", 50 }, { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        p.set(1332, -7);  // patch level
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = make(multi, "Spectral Dust Motes", kTextures, "Noise", "Strange Machines",
                              { "Digital", "Eerie", "Cold", "Rhythmic", "Granular" },
                              "Sparse random spectral dust with sample-and-hold pan and tempo-synced gate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("noise/spectral_dust", 0);
        a.filter(0, "classic_hp12", 600, 0, 0, 0.5);
        a.set(123, 0.2).set(125, 2).set(126, 1).set(127, 2);  // amp envelope
        a.set(99, -4);  // level
        a.set(323, 7).set(324, 0).set(325, 14).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 100), 0.4);
        p.fx(0, "trance_gate", { { "Pattern", 6 }, { "Sync", 5 }, { "Depth", 80 } });
        p.fx(1, "diffused_delay", { { "Sync", 9 }, { "Feedback", 40 }, { "Mix", 25 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = make(multi, "Vinyl Memories", kTextures, "Lo-Fi", "Organic Spaces",
                              { "Vintage", "Warm", "Intimate", "Sad", "Soft" },
                              "Vinyl crackle bed with a dusty mellow-EP grain cloud and cassette wear.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/mellow_ep");
        a.granular(0.15, 0.05, 200, 0.55, 0.15, 0, 0.6);
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -4);  // level
        a.filter(0, "warm_lp", 2500, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/vinyl");
        b.set(99, -16);  // level
        b.set(91, 0);  // keytrack
        b.set(123, 0.5).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        p.fx(0, "cassette", { { "Wow", 35 }, { "Age", 50 }, { "Mix", 80 } });
        p.fx(1, "dense_verb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = make(multi, "Rusted Machinery", kTextures, "Metallic", "Strange Machines",
                              { "Metallic", "Gritty", "Dark", "Rhythmic", "Aggressive" },
                              "Bowed metal through a folding waveshaper and "
                              "comb, with a stepped LFO grinding the timbre.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/bowed_metal");
        a.set(23, 1).set(24, 2).set(25, 0.35).set(26, 0.6);  // waveshaper
        a.filter(0, "comb_neg", 180, 0.5, 0, 0.5);
        a.set(123, 0.4).set(125, 2).set(126, 1).set(127, 2.5);  // amp envelope
        a.set(99, -6);  // level
        a.set(323, 12).set(324, 0).set(325, 5).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 104), 0.1);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 25), 0.2);
        p.fx(0, "ring_drive", { { "Frequency", 90 }, { "Mix", 30 } });
        p.fx(1, "room_reverb", { { "Mix", 25 }, { "Decay", 1.4 } });
        p.set(1332, -4.4);  // patch level
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = make(multi, "Ice Field Glitter", kTextures, "Bright", "Bells & Mallets",
                              { "Bright", "Cold", "Airy", "Metallic", "Granular" },
                              "Ice field texture sprinkled with high glockenspiel grains.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/ice_field");
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -6);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:mallet/glockenspiel");
        b.granular(0.05, 0.1, 50, 0.35, 0.4, 12, 1);
        b.set(78, 1);  // granular
        b.set(99, -12);  // level
        b.set(123, 0.5).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 9 }, { "Shimmer", 40 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = make(multi, "Bowed Glass Drift", kTextures, "Tonal", "Organic Spaces",
                              { "Cold", "Airy", "Soft", "Evolving", "Organic" },
                              "Bowed glass with frequency-shifted ghost and slow pan rotation.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/bowed_glass");
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -5);  // level
        a.set(83, 1).set(84, 1.5).set(85, 0).set(87, 0.35).set(86, 0);  // frequency shifter
        a.set(323, 0).set(324, 0.09).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 100), 0.3);
        p.fx(0, "hall_reverb", { { "Mix", 35 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        p.set(1332, -4.4);  // patch level
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = make(multi, "Pink Noise Ocean", kTextures, "Noise", "Ambient Dreams",
                              { "Soft", "Organic", "Evolving", "Airy", "Static" },
                              "Pink noise sculpted into rolling waves with a slow low-pass LFO and stereo auto-pan.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:noise/pink");
        a.set(91, 0);  // keytrack
        a.filter(0, "smooth_lp", 1200, 0.1, 0, 0.5);
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -8);  // level
        a.set(323, 0).set(324, 0.12).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 104), 0.2);
        p.fx(0, "auto_pan", { { "Rate", 0.08 }, { "Depth", 50 } });
        p.fx(1, "dense_verb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = make(multi, "Circuit Bent Lullaby", kTextures, "Lo-Fi", "Strange Machines",
                              { "Digital", "Gritty", "Vintage", "Eerie", "Rhythmic" },
                              "Toy piano through bitwise shaping and sample-rate crush; random S&H on crush rate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/toy_piano");
        a.set(23, 1).set(24, 7).set(25, 0.3).set(26, 0.5);  // waveshaper
        a.set(27, 1).set(28, 8).set(29, 9000).set(30, 0.7);  // crusher
        a.set(123, 0.002).set(125, 1.5).set(126, 0.4).set(127, 1);  // amp envelope
        a.set(99, -6);  // level
        a.set(323, 7).set(324, 0).set(325, 11).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 29), 0.25);
        p.fx(0, "stereo_delay", { { "Sync", 8 }, { "Feedback", 35 }, { "Mix", 25 }, { "High Cut", 6000 } });
        p.fx(1, "room_reverb", { { "Mix", 25 }, { "Decay", 1.2 } });
        p.set(1332, -3.3);  // patch level
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = make(multi, "Walsh Matrix", kTextures, "Digital", "Digital Frontiers",
                              { "Digital", "Cold", "Evolving", "Metallic", "Modern" },
                              "Walsh-function wavetable scanned at audio-ish speed with phaser comb filtering.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/walsh", 0);
        a.filter(0, "phaser_8", 1200, 0.4, 0, 0.5);
        a.filter(1, "svf_lp", 5000, 0, 0, 0.5);
        a.set(123, 0.6).set(125, 2).set(126, 0.9).set(127, 2.5);  // amp envelope
        a.set(99, -8);  // level
        a.set(323, 1).set(324, 0.4).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        a.set(313, 0).set(314, 0.13).set(315, 0).set(317, 0).set(318, 0).set(320, 0);  // LFO 1
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.5);
        p.mod(modSource("LFO 1 (A)"), layerTarget(kLayerA, 104), 0.15);
        p.fx(0, "plate_reverb", { { "Mix", 30 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = make(multi, "Fractal Bloom", kTextures, "Digital", "Digital Frontiers",
                              { "Digital", "Evolving", "Bright", "Wide", "Modern" },
                              "Fractal sine table with mod-envelope shape sweep, "
                              "a harmony voice a fifth up and stereo ping-pong.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/fractal_sine", 0);
        a.harmonia(7, 0.4, 0, 0);
        a.filter(0, "colorful_lp", 4000, 0.2, 0, 0.5);
        a.set(123, 0.8).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        a.set(99, -6);  // level
        a.set(251, 5).set(253, 3).set(254, 0.4).set(255, 3);  // mod envelope
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, 5), 0.7);
        p.fx(0, "ping_pong_delay", { { "Sync", 12 }, { "Feedback", 40 }, { "Mix", 22 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        p.set(1332, -7.5);  // patch level
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = make(multi, "Rain On Metal Drips", kTextures, "Metallic", "Organic Spaces",
                              { "Metallic", "Organic", "Rhythmic", "Cold", "Intimate" },
                              "Rain on metal through a closed-pipe resonator, plus pattering pink noise bursts.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/rain_on_metal");
        a.filter(0, "closed_pipe", 500, 0.35, 0, 0.5);
        a.set(123, 0.5).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -5);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:perc/percussive_snow");
        b.set(99, -14);  // level
        b.set(91, 0);  // keytrack
        b.set(123, 0.002).set(125, 0.6).set(126, 0).set(127, 0.5);  // amp envelope
        p.fx(0, "room_reverb", { { "Mix", 30 }, { "Decay", 1.6 } });
        p.set(1332, 6);  // patch level
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = make(multi, "Spectral Pairs Mist", kTextures, "Tonal", "Digital Frontiers",
                              { "Airy", "Digital", "Soft", "Evolving", "Clean" },
                              "Spectral-pairs table with slow unison detune breathing and diffuse reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/spectral_pairs", 0);
        a.set(31, 1).set(32, 5).set(33, 8).set(34, 1).set(36, 1);  // unison
        a.filter(0, "smooth_lp", 4500, 0, 0, 0.5);
        a.set(123, 2).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        a.set(99, -6);  // level
        a.set(323, 0).set(324, 0.07).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 33), 0.25);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.3);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = make(multi, "Thunderhead", kTextures, "Noise", "Cinematic Horizons",
                              { "Dark", "Epic", "Organic", "Aggressive", "Static" },
                              "Distant thunder rolling under a brown-noise "
                              "storm; the wheel brings the storm closer.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:fx/thunder");
        a.set(91, 0);  // keytrack
        a.set(123, 0.01).set(125, 2).set(126, 1).set(127, 4);  // amp envelope
        a.set(99, -4);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/brown");
        b.set(91, 0);  // keytrack
        b.set(99, -14);  // level
        b.filter(0, "smooth_lp", 600, 0, 0, 0.5);
        b.set(123, 2).set(125, 2).set(126, 1).set(127, 4);  // amp envelope
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, 104), 0.25);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(1332, -6.1);  // patch level
        out.push_back(p.build());
    }

}

} // namespace orrery::factory
