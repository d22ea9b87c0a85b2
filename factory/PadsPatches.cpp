#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "params/ParamIndex.h"

namespace orrery::factory {

namespace {

constexpr const char* kPads = "Pads";

} // namespace

// The Pads patches, in library order: warm, evolving, bright, dark and vocal pads. The first,
// "Velvet Horizon", is the library's first entry and so the sound part 1 plays at start-up.
// Each patch is written as its recipe reads: layer calls and layer writes by offset, then its
// modulations, effects and patch-level values, in that recipe's order.
void addPads(std::vector<PatchData>& out, Multi& multi)
{
    {  // 1
        PatchBuilder p = make(multi, "Velvet Horizon", kPads, "Warm", "Tessella Core",
                              { "Warm", "Lush", "Soft", "Analog", "Wide" },
                              "Detuned soft saws over an analog string bed, slow filter swell and ensemble shimmer.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/soft_saw", 0);
        a.set(31, 1).set(32, 4).set(33, 12).set(34, 0.8).set(36, 1);  // unison
        a.filter(0, "ota_lp24", 1400, 0.15, 0, 0.5);
        a.set(109, 0.25).set(110, 0);  // filter 1 key track and envelope
        a.set(187, 1.8).set(189, 3).set(190, 0.4).set(191, 2.5);  // filter envelope
        a.set(123, 1.2).set(125, 2).set(126, 0.9).set(127, 2.8);  // amp envelope
        a.set(323, 1).set(324, 0.12).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/analog_strings", 0);
        b.set(99, -10);  // level
        b.filter(0, "warm_lp", 2600, 0, 0, 0.5);
        b.set(123, 1.6).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        b.set(100, 0.1);  // pan
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 104), 0.06);
        p.mod(modSource("Mod Wheel"), allLayersTarget(104), 0.2);
        p.fx(0, "ensemble", { { "Mix", 45 } });
        p.fx(1, "hall_reverb", { { "Mix", 32 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        p.set(1334, 16);  // voices
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Analog Blanket", kPads, "Warm", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Soft", "Static" },
                              "Classic PWM pad with slow pulse-width motion, 2-pole filter and tape warmth.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("pwm/classic", 0.4);
        a.set(31, 1).set(32, 3).set(33, 9).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "pole2_lp", 1800, 0.2, 0, 0.5);
        a.set(109, 0.15).set(110, 0);  // filter 1 key track and envelope
        a.set(187, 0.8).set(189, 2).set(190, 0.5).set(191, 2);  // filter envelope
        a.set(123, 0.7).set(125, 1.5).set(126, 0.9).set(127, 2.2);  // amp envelope
        a.set(323, 1).set(324, 0.35).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        a.set(9, 0.35);  // drift
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 6), 0.35);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.2);
        a.set(313, 0).set(314, 5.5).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.004, modSource("Mod Wheel"));
        p.fx(0, "chorus", { { "Mix", 45 }, { "Rate", 0.4 }, { "Depth", 60 } });
        p.fx(1, "tape_machine", { { "Drive", 25 } });
        p.fx(2, "plate_reverb", { { "Mix", 25 }, { "Decay", 3 } });
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = make(multi, "Honey Haze", kPads, "Warm", "Hybrid Instruments",
                              { "Warm", "Lush", "Hybrid", "Dreamy", "Soft" },
                              "Warm analog pad sample blended with a tri-saw "
                              "synth layer and a gently breathing low-pass.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/warm_analog");
        a.filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        a.set(123, 0.9).set(125, 2).set(126, 1).set(127, 2.5);  // amp envelope
        a.set(99, -7);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/tri_saw", 0);
        b.set(31, 1).set(32, 3).set(33, 14).set(34, 0.7).set(36, 1);  // unison
        b.filter(0, "warm_lp", 1200, 0.1, 0, 0.5);
        b.set(123, 1.4).set(125, 2).set(126, 0.85).set(127, 2.5);  // amp envelope
        b.set(99, -11);  // level
        b.set(313, 0).set(314, 0.18).set(315, 0).set(317, 0).set(318, 0).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 3 (B)"), layerTarget(kLayerB, 104), 0.08);
        p.mod(modSource("Mod Wheel"), allLayersTarget(104), 0.15);
        p.fx(0, "ensemble", { { "Mix", 35 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = make(multi, "Chorus Dawn", kPads, "Warm", "Analog Legends",
                              { "Warm", "Analog", "Vintage", "Wide", "Happy" },
                              "Soft PWM with the classic stereo chorus, a touch of sub-octave and a gentle attack.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("pwm/soft_pwm", 0.3);
        a.filter(0, "ota_lp24", 2200, 0.1, 0, 0.5);
        a.set(108, 0.4);  // filter 1 key track and envelope
        a.set(123, 0.35).set(125, 1.5).set(126, 0.85).set(127, 1.6);  // amp envelope
        a.set(323, 1).set(324, 0.6).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        a.set(9, 0.25);  // drift
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/square", 0);
        b.set(88, -1);  // pitch
        b.set(99, -16);  // level
        b.filter(0, "classic_lp12", 900, 0, 0, 0.5);
        b.set(123, 0.35).set(125, 1.5).set(126, 0.85).set(127, 1.6);  // amp envelope
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.25);
        p.fx(0, "chorus", { { "Rate", 0.5 }, { "Depth", 70 }, { "Voices", 1 }, { "Mix", 55 } });
        p.fx(1, "plate_reverb", { { "Mix", 22 }, { "Decay", 2.2 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Felt Cloud", kPads, "Warm", "Granular Worlds",
                              { "Warm", "Granular", "Intimate", "Soft", "Organic" },
                              "Felt piano smeared into a slow grain cloud with a sine pad underneath.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:keys/felt_piano");
        a.granular(0.15, 0.05, 180, 0.7, 0.2, 0, 0.7);
        a.filter(0, "smooth_lp", 4000, 0, 0, 0.5);
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -5);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine_tri", 0);
        b.set(99, -14);  // level
        b.filter(0, "classic_lp12", 1500, 0, 0, 0.5);
        b.set(123, 1.5).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, 74), -0.2);
        p.fx(0, "dense_verb", { { "Mix", 35 }, { "Decay", 4 } });
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Amber Waves", kPads, "Warm", "Ambient Dreams",
                              { "Warm", "Evolving", "Lush", "Dreamy", "Analog" },
                              "Drifting saws through a parallel low-pass/band-pass pair, crossfaded by a slow LFO.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/drift_saw", 0);
        a.set(31, 1).set(32, 4).set(33, 16).set(34, 0.7).set(36, 1);  // unison
        a.set(9, 0.5);  // drift
        a.filter(0, "diode_lp24", 1500, 0.2, 0, 0.5);
        a.filter(1, "fat_bp", 900, 0.35, 0, 0.5);
        a.set(119, 1).set(120, 0.3);  // filter routing
        a.set(123, 1.5).set(125, 2.5).set(126, 0.9).set(127, 3.5);  // amp envelope
        a.set(323, 8).set(324, 0.15).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 120), 0.35);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 112), 0.12);
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 5.5 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = make(multi, "Glass Cathedral", kPads, "Evolving", "Tessella Core",
                              { "Bright", "Evolving", "Lush", "Airy", "Hybrid" },
                              "Vowel wavetable scanned by a slow LFO, glass "
                              "marimba sparkle and a cathedral-sized shimmer.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("vocal/glass_vowels", 0.2);
        a.set(31, 1).set(32, 4).set(33, 14).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "ota_lp24", 2600, 0.2, 0, 0.5);
        a.set(123, 1.4).set(125, 1).set(126, 0.85).set(127, 3.2);  // amp envelope
        a.set(323, 1).set(324, 0.07).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:mallet/glass_marimba");
        b.set(99, -12);  // level
        b.set(88, 1);  // pitch
        b.filter(0, "classic_hp12", 400, 0, 0, 0.5);
        b.set(123, 0.002).set(125, 1.5).set(126, 0).set(127, 1.5);  // amp envelope
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.35);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, 104), 0.2);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 9 }, { "Shimmer", 35 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = make(multi, "Spectral Tides", kPads, "Evolving", "Digital Frontiers",
                              { "Evolving", "Digital", "Cold", "Wide", "Modern" },
                              "Stepped wavetable sweep with Harmony fifths and a tidal LFO on shape and pan.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("digital/ppg_scan", 0.1);
        a.harmonia(7, 0.45, 12, 0.25);
        a.filter(0, "svf_lp", 3200, 0.25, 0, 0.5);
        a.set(123, 1).set(125, 2).set(126, 0.9).set(127, 2.5);  // amp envelope
        a.set(323, 0).set(324, 0.05).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        a.set(313, 1).set(314, 0.21).set(315, 0).set(317, 0).set(318, 0).set(320, 0);  // LFO 1
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.45);
        p.mod(modSource("LFO 1 (A)"), layerTarget(kLayerA, 100), 0.25);
        p.fx(0, "stereo_delay", { { "Sync", 12 }, { "Feedback", 35 }, { "Mix", 22 }, { "High Cut", 6000 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        p.set(1332, -6.5);  // patch level
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = make(multi, "Morphing Silk", kPads, "Evolving", "Hybrid Instruments",
                              { "Evolving", "Soft", "Lush", "Hybrid", "Dreamy" },
                              "Liquid morph wavetable driven by a long mod envelope over a silk pad sample.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/liquid_morph", 0);
        a.set(31, 1).set(32, 3).set(33, 10).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "smooth_lp", 2400, 0.1, 0, 0.5);
        a.set(123, 1).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        a.set(251, 6).set(253, 4).set(254, 0.6).set(255, 3);  // mod envelope
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:atmos/silk_pad");
        b.set(99, -9);  // level
        b.filter(0, "smooth_hp", 300, 0, 0, 0.5);
        b.set(123, 2).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, 5), 0.8);
        a.set(313, 0).set(314, 5.5).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.004, modSource("Mod Wheel"));
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.3 }, { "Depth", 50 } });
        p.fx(1, "dense_verb", { { "Mix", 35 }, { "Decay", 4.5 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = make(multi, "Aurora Veil", kPads, "Evolving", "Granular Worlds",
                              { "Evolving", "Granular", "Airy", "Dreamy", "Wide" },
                              "Aurora wavetable layered with a granular scan through evolving spectra.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/aurora", 0.3);
        a.set(31, 1).set(32, 3).set(33, 12).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "ota_lp24", 3000, 0.15, 0, 0.5);
        a.set(123, 1.5).set(125, 2).set(126, 0.9).set(127, 3.5);  // amp envelope
        a.set(323, 8).set(324, 0.1).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:atmos/evolving_spectra");
        b.granular(0.2, 0.15, 220, 0.6, 0.3, 0, 0.9);
        b.set(99, -7);  // level
        b.set(123, 2).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        b.filter(0, "classic_hp12", 250, 0, 0, 0.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.3);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, 77), 0.15);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = make(multi, "Tidal Bloom", kPads, "Evolving", "Ambient Dreams",
                              { "Evolving", "Bright", "Lush", "Airy", "Digital" },
                              "Additive spectral bloom that opens over eight "
                              "seconds; aftertouch adds harmonic brilliance.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("additive/spectral_bloom", 0);
        a.set(31, 1).set(32, 4).set(33, 9).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "subtle_lp", 5000, 0, 0, 0.5);
        a.set(123, 2.5).set(125, 3).set(126, 0.9).set(127, 4);  // amp envelope
        a.set(251, 8).set(253, 2).set(254, 1).set(255, 4);  // mod envelope
        a.set(323, 0).set(324, 0.09).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, 5), 0.75);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 33), 0.15);
        p.mod(modSource("Aftertouch"), layerTarget(kLayerA, 5), 0.2);
        p.fx(0, "shimmer_verb", { { "Mix", 28 }, { "Decay", 12 }, { "Shimmer", 45 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = make(multi, "Orbital Bloom", kPads, "Evolving", "Tessella Core",
                              { "Evolving", "Wide", "Lush", "Modern", "Hybrid" },
                              "Two contrasting wavetables crossfaded with the Vortex: "
                              "X morphs timbre, Y opens filters, radius adds detune.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/celestial_pad", 0);
        a.set(31, 1).set(32, 3).set(33, 10).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "ota_lp24", 2200, 0.2, 0, 0.5);
        a.set(123, 1.2).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/ember_glow", 0);
        b.set(31, 1).set(32, 3).set(33, 14).set(34, 0.7).set(36, 1);  // unison
        b.filter(0, "pole2_lp", 1500, 0.2, 0, 0.5);
        b.set(123, 1.2).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        b.set(99, -9);  // level
        p.set(kVortexBase + 0, 1);  // Vortex on
        p.set(kVortexBase + 7, 0);  // slot 1 axis
        p.set(kVortexBase + 8, layerTarget(kLayerA, 5));  // slot 1 target
        p.set(kVortexBase + 9, 0.5);  // slot 1 depth
        p.set(kVortexBase + 0, 1);  // Vortex on
        p.set(kVortexBase + 10, 0);  // slot 2 axis
        p.set(kVortexBase + 11, layerTarget(kLayerB, 99));  // slot 2 target
        p.set(kVortexBase + 12, -0.25);  // slot 2 depth
        p.set(kVortexBase + 0, 1);  // Vortex on
        p.set(kVortexBase + 13, 1);  // slot 3 axis
        p.set(kVortexBase + 14, allLayersTarget(104));  // slot 3 target
        p.set(kVortexBase + 15, 0.25);  // slot 3 depth
        p.set(kVortexBase + 0, 1);  // Vortex on
        p.set(kVortexBase + 16, 2);  // slot 4 axis
        p.set(kVortexBase + 17, allLayersTarget(33));  // slot 4 target
        p.set(kVortexBase + 18, 0.3);  // slot 4 depth
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 32 }, { "Decay", 5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = make(multi, "Particle Accretion", kPads, "Evolving", "Strange Machines",
                              { "Evolving", "Digital", "Eerie", "Granular", "Cold" },
                              "Particle-fold wavetable with crushed grains of spectral dust swirling around it.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/particle_fold", 0.2);
        a.filter(0, "colorful_lp", 2500, 0.3, 0, 0.5);
        a.set(123, 1).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        a.set(323, 1).set(324, 0.13).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:textures/crystal_dust");
        b.granular(0.5, 0.3, 60, 0.45, 0.6, 7, 1);
        b.set(99, -10);  // level
        b.set(78, 2);  // granular
        b.set(123, 1.5).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.4);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 105), 0.15);
        p.fx(0, "diffused_delay", { { "Sync", 9 }, { "Feedback", 45 }, { "Mix", 25 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(1332, -6.6);  // patch level
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = make(multi, "Crystal Canopy", kPads, "Bright", "Tessella Core",
                              { "Bright", "Airy", "Cold", "Wide", "Clean" },
                              "Ice-crystal wavetable with high-passed air, "
                              "wide unison and a shimmering octave tail.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/ice_crystals", 0.4);
        a.set(31, 1).set(32, 5).set(33, 11).set(34, 0.9).set(36, 1);  // unison
        a.filter(0, "smooth_hp", 180, 0, 0, 0.5);
        a.set(123, 0.8).set(125, 2).set(126, 0.9).set(127, 2.8);  // amp envelope
        a.set(11, 0.04).set(12, 0.6);  // noise
        a.set(323, 0).set(324, 0.11).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.2);
        a.set(313, 0).set(314, 5.5).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.006, modSource("Mod Wheel"));
        p.fx(0, "shimmer_verb", { { "Mix", 32 }, { "Decay", 8 }, { "Shimmer", 50 } });
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = make(multi, "Supernova Pad", kPads, "Bright", "EDM Toolkit",
                              { "Bright", "Wide", "Epic", "Modern", "Lush" },
                              "Seven-voice supersaw wall with sidechain-style pumping and a ping-pong halo.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/supersaw", 0);
        a.set(31, 1).set(32, 7).set(33, 24).set(34, 1).set(36, 1);  // unison
        a.filter(0, "ota_lp24", 6000, 0.1, 0, 0.5);
        a.set(123, 0.3).set(125, 1).set(126, 0.9).set(127, 1.5);  // amp envelope
        p.fx(0, "sidechain_pump", { { "Sync", 11 }, { "Depth", 45 } });
        p.fx(1, "ping_pong_delay", { { "Sync", 9 }, { "Feedback", 30 }, { "Mix", 18 } });
        p.fx(2, "hall_reverb", { { "Mix", 25 }, { "Decay", 3 }, { "Pre-Delay", 25 } });
        p.mod(modSource("Mod Wheel"), allLayersTarget(104), -0.25);
        p.set(1332, -3.4);  // patch level
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = make(multi, "Halo Rise", kPads, "Bright", "Ambient Dreams",
                              { "Bright", "Airy", "Dreamy", "Lush", "Hybrid" },
                              "Shimmer-halo source plus additive brilliance that rises slowly under the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/shimmer_halo");
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.filter(0, "smooth_lp", 9000, 0, 0, 0.5);
        a.set(99, -6);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("additive/brilliance", 0.3);
        b.set(31, 1).set(32, 3).set(33, 8).set(34, 0.7).set(36, 1);  // unison
        b.filter(0, "smooth_hp", 600, 0, 0, 0.5);
        b.set(123, 2.5).set(125, 2).set(126, 0.8).set(127, 3);  // amp envelope
        b.set(99, -14);  // level
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, 99), 0.15);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, 5), 0.5);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 10 }, { "Shimmer", 40 } });
        p.set(1332, -3.3);  // patch level
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = make(multi, "Silver Lining", kPads, "Bright", "FM Revival",
                              { "Bright", "Clean", "Digital", "Happy", "Static" },
                              "Gentle two-operator FM pad, with velocity "
                              "adding modulator depth for a brighter edge.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/sine", 0);
        a.set(13, 1).set(14, 0.25).set(15, 2).set(18, 0.05).set(17, 0);  // FM
        a.set(31, 1).set(32, 3).set(33, 7).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "classic_lp12", 9000, 0, 0, 0.5);
        a.set(123, 0.4).set(125, 2).set(126, 0.85).set(127, 2);  // amp envelope
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("fm/ratio_1_2", 0);
        b.set(99, -12);  // level
        b.set(88, 1);  // pitch
        b.set(123, 0.6).set(125, 2).set(126, 0.7).set(127, 2);  // amp envelope
        b.filter(0, "classic_lp12", 6000, 0, 0, 0.5);
        p.mod(modSource("Velocity"), layerTarget(kLayerA, 14), 0.25);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, 14), 0.2);
        p.fx(0, "chorus", { { "Mix", 30 }, { "Rate", 0.4 }, { "Depth", 40 } });
        p.fx(1, "plate_reverb", { { "Mix", 26 }, { "Decay", 3 } });
        p.set(1332, -4.9);  // patch level
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = make(multi, "Bright Fifths", kPads, "Bright", "Analog Legends",
                              { "Bright", "Epic", "Wide", "Analog", "Static" },
                              "Harmony-stacked fifths and octaves for instant open-chord grandeur.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/saw", 0);
        a.harmonia(7, 0.55, 12, 0.35);
        a.set(31, 1).set(32, 2).set(33, 10).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "ota_lp24", 3500, 0.15, 0, 0.5);
        a.set(109, 0.15).set(110, 0);  // filter 1 key track and envelope
        a.set(187, 0.5).set(189, 2).set(190, 0.4).set(191, 1.5);  // filter envelope
        a.set(123, 0.5).set(125, 2).set(126, 0.9).set(127, 2);  // amp envelope
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 28 }, { "Decay", 3.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 19
        PatchBuilder p = make(multi, "Morning Light", kPads, "Bright", "Organic Spaces",
                              { "Bright", "Happy", "Organic", "Airy", "Soft" },
                              "Breathy flute and harp spectrum pad with bird-like vibrato on the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/harp_spectrum", 0.5);
        a.set(31, 1).set(32, 3).set(33, 9).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "smooth_lp", 5000, 0, 0, 0.5);
        a.set(123, 0.8).set(125, 2).set(126, 0.9).set(127, 2.5);  // amp envelope
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:winds/flute");
        b.set(99, -11);  // level
        b.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        b.set(123, 1).set(125, 2).set(126, 1).set(127, 2);  // amp envelope
        a.set(313, 0).set(314, 5.8).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.006, modSource("Mod Wheel"));
        p.fx(0, "dense_verb", { { "Mix", 30 }, { "Decay", 3 } });
        p.set(1332, -4.7);  // patch level
        out.push_back(p.build());
    }
    {  // 20
        PatchBuilder p = make(multi, "Obsidian Field", kPads, "Dark", "Cinematic Horizons",
                              { "Dark", "Eerie", "Evolving", "Wide", "Hybrid" },
                              "Dark-matter wavetable over a sub-ocean drone; slow random filter wandering.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/dark_matter", 0.2);
        a.set(31, 1).set(32, 3).set(33, 12).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "diode_lp24", 900, 0.25, 0, 0.5);
        a.set(123, 1.8).set(125, 2).set(126, 0.9).set(127, 3.5);  // amp envelope
        a.set(323, 8).set(324, 0.08).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:atmos/sub_ocean");
        b.set(99, -8);  // level
        b.set(123, 2).set(125, 2).set(126, 1).set(127, 4);  // amp envelope
        b.filter(0, "classic_lp24", 1200, 0, 0, 0.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 104), 0.12);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.3);
        p.fx(0, "grand_verb", { { "Mix", 30 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(1332, -3.2);  // patch level
        out.push_back(p.build());
    }
    {  // 21
        PatchBuilder p = make(multi, "Low Cathedral", kPads, "Dark", "Organic Spaces",
                              { "Dark", "Epic", "Sad", "Organic", "Static" },
                              "Cathedral mixture organ tone, filtered low and placed in a vast stone hall.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("organ/cathedral_mixture", 0.4);
        a.filter(0, "warm_lp", 1100, 0.1, 0, 0.5);
        a.set(123, 1.2).set(125, 2).set(126, 1).set(127, 4);  // amp envelope
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("organ/flute8", 0);
        b.set(88, -1);  // pitch
        b.set(99, -10);  // level
        b.set(123, 1.5).set(125, 2).set(126, 1).set(127, 4);  // amp envelope
        p.fx(0, "hall_reverb", { { "Mix", 40 }, { "Decay", 7 }, { "Pre-Delay", 60 } });
        p.set(1332, -4.6);  // patch level
        out.push_back(p.build());
    }
    {  // 22
        PatchBuilder p = make(multi, "Midnight Oil", kPads, "Dark", "Analog Legends",
                              { "Dark", "Warm", "Analog", "Intimate", "Vintage" },
                              "Drifting saws behind a closed diode ladder filter; aftertouch lets light in.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/drift_saw", 0);
        a.set(31, 1).set(32, 3).set(33, 8).set(34, 0.7).set(36, 1);  // unison
        a.set(9, 0.45);  // drift
        a.filter(0, "diode_lp24", 650, 0.3, 0, 0.5);
        a.set(109, 0.12).set(110, 0);  // filter 1 key track and envelope
        a.set(187, 1.5).set(189, 3).set(190, 0.2).set(191, 2);  // filter envelope
        a.set(123, 1).set(125, 2).set(126, 0.9).set(127, 2.5);  // amp envelope
        p.mod(modSource("Aftertouch"), allLayersTarget(104), 0.25);
        a.set(313, 0).set(314, 5.5).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.004, modSource("Mod Wheel"));
        p.fx(0, "tape_machine", { { "Drive", 35 } });
        p.fx(1, "room_reverb", { { "Mix", 25 }, { "Decay", 1.5 } });
        out.push_back(p.build());
    }
    {  // 23
        PatchBuilder p = make(multi, "Shadow Engine", kPads, "Dark", "Strange Machines",
                              { "Dark", "Eerie", "Metallic", "Evolving", "Gritty" },
                              "Ring-modulated hollow squares with a frequency-shifted undertow.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("edm/hollow_square", 0);
        a.set(19, 1).set(20, 0.5).set(21, 1.41).set(22, 0);  // ring modulator
        a.filter(0, "pole2_lp", 1400, 0.3, 0, 0.5);
        a.set(123, 1.2).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        a.set(83, 1).set(84, -3.5).set(85, 0).set(87, 0.4).set(86, 0);  // frequency shifter
        a.set(323, 1).set(324, 0.17).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 20), 0.3);
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, 87), 0.4);
        p.fx(0, "phaser", { { "Mix", 35 }, { "Rate", 0.08 } });
        p.fx(1, "grand_verb", { { "Mix", 32 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 24
        PatchBuilder p = make(multi, "Black Velvet", kPads, "Dark", "Tessella Core",
                              { "Dark", "Soft", "Lush", "Sad", "Warm" },
                              "Muted cello sul tasto layered with a dark noise wash, low-passed and intimate.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/cello_sul_tasto");
        a.filter(0, "smooth_lp", 1800, 0, 0, 0.5);
        a.set(123, 1).set(125, 2).set(126, 1).set(127, 2.8);  // amp envelope
        a.set(99, -6);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("noise/dark_noise", 0);
        b.set(99, -18);  // level
        b.filter(0, "subtle_bp", 600, 0.3, 0, 0.5);
        b.set(123, 2).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        PatchBuilder::Layer c = p.layer(kLayerC);
        c.synth("analog/triangle", 0);
        c.set(88, -1);  // pitch
        c.set(99, -14);  // level
        c.set(123, 1.5).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        a.set(313, 0).set(314, 5).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.003, modSource("Mod Wheel"));
        p.fx(0, "dense_verb", { { "Mix", 32 }, { "Decay", 3.5 } });
        p.set(1332, -7.5);  // patch level
        out.push_back(p.build());
    }
    {  // 25
        PatchBuilder p = make(multi, "Ethereal Voices Pad", kPads, "Vocal", "Voices & Choirs",
                              { "Airy", "Lush", "Dreamy", "Organic", "Soft" },
                              "Choir ooh sample doubled by an aah-ooh vowel "
                              "wavetable that morphs with the mod wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/choir_ooh");
        a.set(123, 0.9).set(125, 2).set(126, 1).set(127, 2.8);  // amp envelope
        a.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        a.set(99, -6);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("vocal/choir_aah_ooh", 0);
        b.set(31, 1).set(32, 3).set(33, 10).set(34, 0.7).set(36, 1);  // unison
        b.set(99, -11);  // level
        b.filter(0, "formant", 1200, 0.3, 0, 0.5);
        b.set(123, 1.2).set(125, 2).set(126, 0.9).set(127, 2.8);  // amp envelope
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, 5), 0.8);
        p.fx(0, "hall_reverb", { { "Mix", 35 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 26
        PatchBuilder p = make(multi, "Breath of Angels", kPads, "Vocal", "Granular Worlds",
                              { "Airy", "Granular", "Dreamy", "Soft", "Intimate" },
                              "Breathy female vocal frozen into long overlapping "
                              "grains, octave-quantised sparkle on the wheel.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/breathy_female");
        a.granular(0.35, 0.02, 260, 0.7, 0.15, 0, 0.8);
        a.set(123, 1.5).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        a.filter(0, "smooth_lp", 7000, 0, 0, 0.5);
        a.set(99, -4);  // level
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, 77), 0.4);
        a.set(78, 1);  // granular
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 10 }, { "Shimmer", 30 } });
        out.push_back(p.build());
    }
    {  // 27
        PatchBuilder p = make(multi, "Vowel Motion Pad", kPads, "Vocal", "Voices & Choirs",
                              { "Evolving", "Warm", "Organic", "Lush", "Analog" },
                              "Tenor AEIOU wavetable cycling through vowels "
                              "with a formant filter tracking the motion.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("vocal/tenor_aeiou", 0);
        a.set(31, 1).set(32, 4).set(33, 12).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "vowel", 1000, 0.4, 0, 0.5);
        a.set(123, 0.8).set(125, 2).set(126, 0.9).set(127, 2.5);  // amp envelope
        a.set(323, 1).set(324, 0.15).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.5);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 107), 0.4);
        p.fx(0, "ensemble", { { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        p.set(1332, 5.6);  // patch level
        out.push_back(p.build());
    }
    {  // 28
        PatchBuilder p = make(multi, "Whisper Choir Pad", kPads, "Vocal", "Voices & Choirs",
                              { "Eerie", "Airy", "Dark", "Intimate", "Organic" },
                              "Whispered vocal texture behind a soft mmm choir; haunting and close.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/choir_mmm");
        a.set(123, 1.2).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.filter(0, "smooth_lp", 4000, 0, 0, 0.5);
        a.set(99, -6);  // level
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:vocal/whisper");
        b.set(99, -10);  // level
        b.filter(0, "smooth_hp", 1500, 0, 0, 0.5);
        b.set(123, 1.5).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        p.fx(0, "dense_verb", { { "Mix", 38 }, { "Decay", 5 } });
        p.set(1332, -3.5);  // patch level
        out.push_back(p.build());
    }
    {  // 29
        PatchBuilder p = make(multi, "Slow Motion Sky", kPads, "Evolving", "Ambient Dreams",
                              { "Dreamy", "Evolving", "Airy", "Soft", "Wide" },
                              "Celestial pad with 4-second attack, slow pan drift and a ten-second shimmer tail.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/celestial_pad", 0.5);
        a.set(31, 1).set(32, 4).set(33, 14).set(34, 1).set(36, 1);  // unison
        a.filter(0, "smooth_lp", 3500, 0, 0, 0.5);
        a.set(123, 4).set(125, 3).set(126, 0.9).set(127, 5);  // amp envelope
        a.set(323, 0).set(324, 0.06).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 5), 0.3);
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 100), 0.2);
        p.fx(0, "shimmer_verb", { { "Mix", 38 }, { "Decay", 12 }, { "Shimmer", 35 } });
        out.push_back(p.build());
    }
    {  // 30
        PatchBuilder p = make(multi, "Weightless", kPads, "Warm", "Ambient Dreams",
                              { "Soft", "Dreamy", "Warm", "Intimate", "Static" },
                              "Sine-triangle pad with a breath of noise, almost "
                              "no attack transient, floating in velvet reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("analog/sine_tri", 0);
        a.set(31, 1).set(32, 3).set(33, 6).set(34, 0.7).set(36, 1);  // unison
        a.filter(0, "classic_lp12", 2500, 0, 0, 0.5);
        a.set(123, 1.8).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        a.set(11, 0.03).set(12, -0.5);  // noise
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine", 0);
        b.set(88, 1);  // pitch
        b.set(99, -16);  // level
        b.set(123, 2.5).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        a.set(313, 0).set(314, 5.5).set(315, 0).set(317, 0).set(318, 0.3).set(320, 1);  // LFO 1
        p.mod(modSource("LFO 1 (A)"), allLayersTarget(kPitchTarget), 0.003, modSource("Mod Wheel"));
        p.fx(0, "dense_verb", { { "Mix", 45 }, { "Decay", 6 } });
        p.set(1332, -3.4);  // patch level
        out.push_back(p.build());
    }
    {  // 31
        PatchBuilder p = make(multi, "Granite Halo", kPads, "Evolving", "Granular Worlds",
                              { "Granular", "Metallic", "Cold", "Evolving", "Eerie" },
                              "Bowed glass reduced to drifting grains with fifth-quantised pitch scatter.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:bowed/bowed_glass");
        a.granular(0.4, 0.1, 150, 0.65, 0.35, 7, 0.9);
        a.set(78, 2);  // granular
        a.set(123, 1.5).set(125, 2).set(126, 1).set(127, 3.5);  // amp envelope
        a.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        a.set(99, -4);  // level
        a.set(323, 8).set(324, 0.2).set(325, 0).set(327, 0).set(328, 0).set(330, 1);  // LFO 2
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, 72), 0.15);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 7 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(1332, -5.6);  // patch level
        out.push_back(p.build());
    }
    {  // 32
        PatchBuilder p = make(multi, "Paper Lanterns", kPads, "Bright", "Granular Worlds",
                              { "Granular", "Dreamy", "Happy", "Soft", "Bright" },
                              "Music-box grains stretched into a glowing pad, with a soft sine body for warmth.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:mallet/music_box");
        a.granular(0.1, 0.08, 110, 0.6, 0.25, 0, 0.8);
        a.set(123, 0.8).set(125, 2).set(126, 1).set(127, 3);  // amp envelope
        a.set(99, -5);  // level
        a.filter(0, "smooth_lp", 8000, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine", 0);
        b.set(99, -14);  // level
        b.set(123, 1).set(125, 2).set(126, 0.9).set(127, 3);  // amp envelope
        p.fx(0, "stereo_delay", { { "Sync", 12 }, { "Feedback", 40 }, { "Mix", 22 }, { "High Cut", 6000 } });
        p.fx(1, "dense_verb", { { "Mix", 35 }, { "Decay", 4.5 } });
        out.push_back(p.build());
    }

}

} // namespace orrery::factory
