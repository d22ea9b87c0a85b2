/*
 * Appends slow, sustained presets to the caller's list, one braced block per patch. A block makes
 * a builder, takes a handle for each layer it uses, sets source, envelope, level and filter
 * through those handles, then adds modulation routes and effects through the builder and pushes
 * the result. The blocks share one Multi, so each builder is finished before the next is made.
 * Layer levels set the balance inside a patch, while patchLevel, where present, shifts the patch
 * as a whole. LFO settings are written on a layer but take effect through a route naming the
 * matching source.
 */
#include "factory/FactoryCategories.h"

#include "factory/PatchBuilder.h"
#include "factory/RecipeNames.h"

namespace orrery::factory {

namespace {

// Shared by all the make() calls below, so the category text can't differ from one patch to the
// next.
constexpr const char* kAtmospheres = "Atmospheres";

} // namespace

// The Atmospheres patches, in library order: sustained soundscapes, most of them a factory
// pad or ambience source on layer A with a second source or wave beneath, ending in a reverb.
void addAtmospheres(std::vector<PatchData>& out, Multi& multi)
{
    using namespace recipe;
    {  // 1
        // The description is two adjacent literals that the compiler joins into one. The space
        // before the first closing quote is what separates "ice-field" from "grain"; keep it when
        // rewrapping the text.
        PatchBuilder p = make(multi, "Frozen Lake Morning", kAtmospheres, "Cold", "Ambient Dreams",
                              { "Cold", "Airy", "Evolving", "Wide", "Eerie" },
                              "Frozen-lake atmosphere with a glassy ice-field "
                              "grain layer drifting across the stereo field.");
        // The handle stays usable after other layers have been opened: the LFO settings further
        // down are written through a once b is complete. What matters is which handle a call goes
        // through, not where it stands in the block.
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/frozen_lake");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.filter(0, "smooth_lp", 9000, 0, 0, 0.5);
        a.set(level, -5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:textures/ice_field");
        // The grain settings follow directly after sample(), as they do wherever granular() is
        // used here. All seven are plain numbers told apart by position alone, so a swapped pair
        // compiles without complaint.
        b.granular(0.3, 0.2, 90, 0.5, 0.5, 0, 1);
        b.set(level, -11);
        b.set(ampAttack, 2.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        b.filter(0, "classic_hp12", 800, 0, 0, 0.5);
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.1).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The LFO belongs to layer A but moves the pan of layer B. The lake bed therefore stays
        // still in the middle while the ice grains wander around it.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerB, pan), 0.4);
        p.fx(0, "grand_verb", { { "Mix", 38 }, { "Decay", 9 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 2
        PatchBuilder p = make(multi, "Nebula Drift", kAtmospheres, "Space", "Ambient Dreams",
                              { "Dreamy", "Evolving", "Wide", "Airy", "Hybrid" },
                              "Nebula drift sample over a slowly scanned aurora wavetable; endless and floating.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/nebula_drift");
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("hybrid/aurora", 0);
        // Three detuned voices at full spread make the wavetable wide, and the level of -14
        // against -6 keeps it under the sample. Its attack of 3 against 2 brings it in later, so
        // it seems to grow out of the bed.
        b.set(uniOn, 1).set(uniVoices, 3).set(uniDetune, 18).set(uniSpread, 1).set(uniMix, 1);
        b.set(level, -14);
        b.filter(0, "smooth_lp", 2500, 0, 0, 0.5);
        b.set(ampAttack, 3).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 5);
        b.set(lfo2Wave, 0).set(lfo2Rate, 0.04).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // Source numbers run on across the layers. Layer B's lfo1 is "LFO 3 (B)" and its lfo2 is
        // "LFO 4 (B)", while layer A's lfo2 is "LFO 2 (A)". These settings are on B's lfo2, hence
        // 4; asking for "LFO 2 (A)" would scan the wavetable with the other layer's LFO.
        p.mod(modSource("LFO 4 (B)"), layerTarget(kLayerB, shape), 0.5);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 14 }, { "Shimmer", 30 } });
        // Lifts both layers together, so the gap of 8 between their levels stays as it was. Use
        // the layer levels to change the balance and this value to match the patch's loudness to
        // its neighbours.
        p.set(patchLevel, 3);
        out.push_back(p.build());
    }
    {  // 3
        PatchBuilder p = make(multi, "Cathedral Air", kAtmospheres, "Airy", "Organic Spaces",
                              { "Airy", "Epic", "Organic", "Soft", "Wide" },
                              "Breath of a vast stone room with a faint principal organ pipe beneath.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/cathedral_air");
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        a.set(level, -5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("organ/pipe_principal", 0);
        // At -18 against -5 the pipe is felt more than heard. The low-pass at 2000 takes off its
        // upper partials, which would otherwise give it away as a separate instrument over the
        // soft air.
        b.set(level, -18);
        b.filter(0, "smooth_lp", 2000, 0, 0, 0.5);
        b.set(ampAttack, 3).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        p.fx(0, "hall_reverb", { { "Mix", 40 }, { "Decay", 8 }, { "Pre-Delay", 80 } });
        out.push_back(p.build());
    }
    {  // 4
        PatchBuilder p = make(multi, "Dark Matter Rising", kAtmospheres, "Dark", "Cinematic Horizons",
                              { "Dark", "Eerie", "Evolving", "Epic", "Hybrid" },
                              "Dark matter source with a swelling resonant "
                              "band-pass that sweeps up over twelve seconds.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/dark_matter");
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        // The band-pass starts low, at 300, because the envelope route below raises it from there.
        // A higher start would leave less of the range for the rise.
        a.filter(0, "ladder_bp", 300, 0.45, 0, 0.5);
        // The attack of 12 sets the length of the sweep, and sustain 1 holds the filter at the top
        // while the key is down. The release of 4 is shorter than the amplifier's 5, so the filter
        // sinks back while the tail can still be heard.
        a.set(modAttack, 12).set(modDecay, 1).set(modSustain, 1).set(modRelease, 4);
        a.set(level, -2);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("noise/dark_noise", 0);
        b.set(level, -20);
        b.filter(0, "classic_lp12", 500, 0, 0, 0.5);
        b.set(ampAttack, 3).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        // Ties the long envelope to layer A's cutoff. Layer B has its own fixed filter at 500 and
        // stays dark throughout, so the sweep rises against a floor that does not move.
        p.mod(modSource("A Mod Env"), layerTarget(kLayerA, f1Cutoff), 0.4);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 10 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 5
        PatchBuilder p = make(multi, "Vocal Mist", kAtmospheres, "Vocal", "Voices & Choirs",
                              { "Airy", "Dreamy", "Soft", "Organic", "Intimate" },
                              "Misty vocal atmosphere with a slow formant wobble and wide diffusion.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/vocal_mist");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.filter(0, "formant", 900, 0.25, 0, 0.5);
        a.set(level, -4);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.12).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The route goes to the filter's variant and not to its cutoff, so the vowel colour
        // wobbles while the 900 setting stays where it is. The depth of 0.3 and the slow rate keep
        // it a drift, not a talking effect.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Variant), 0.3);
        p.fx(0, "diffused_delay", { { "Sync", 11 }, { "Feedback", 40 }, { "Mix", 25 } });
        p.fx(1, "dense_verb", { { "Mix", 40 }, { "Decay", 5 } });
        p.set(patchLevel, 5.1);
        out.push_back(p.build());
    }
    {  // 6
        PatchBuilder p = make(multi, "Hollow Wind Pad", kAtmospheres, "Airy", "Organic Spaces",
                              { "Airy", "Cold", "Eerie", "Organic", "Evolving" },
                              "Hollow wind pad with real wind noise filtered by a slowly moving band-pass.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/hollow_wind");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/wind");
        b.set(level, -12);
        b.filter(0, "svf_bp", 1200, 0.4, 0, 0.5);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        // This patch uses layer B's first LFO, which the route has to call "LFO 3 (B)". The depth
        // of 0.15 keeps the band-pass moving around 1200, so the wind shifts in colour without
        // whistling up and down.
        b.set(lfo1Wave, 8).set(lfo1Rate, 0.15).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 1);
        p.mod(modSource("LFO 3 (B)"), layerTarget(kLayerB, f1Cutoff), 0.15);
        p.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 6 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 7
        PatchBuilder p = make(multi, "Celestial Bells Atmosphere", kAtmospheres, "Bright", "Bells & Mallets",
                              { "Bright", "Dreamy", "Airy", "Happy", "Metallic" },
                              "Celestial bell pad with random sparkling crotales sprinkled on top.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/celestial_bells");
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:mallet/crotales");
        b.set(level, -15);
        b.set(octave, 1);
        // The random start offset lets repeated notes begin at different points in the crotales
        // sample, so they don't sound like copies of one strike. Keep it small: a large offset
        // would skip the attack that makes the sparkle.
        b.set(smpStart, 0).set(smpStartRand, 0.2);
        // Sustain 0 lets the crotales die away after the decay of 2.5, while the pad on layer A
        // holds at full sustain. A held chord thus starts with a glint and settles into the pad
        // alone.
        b.set(ampAttack, 0.002).set(ampDecay, 2.5).set(ampSustain, 0).set(ampRelease, 2.5);
        p.fx(0, "shimmer_verb", { { "Mix", 32 }, { "Decay", 10 }, { "Shimmer", 45 } });
        out.push_back(p.build());
    }
    {  // 8
        PatchBuilder p = make(multi, "Sub Ocean Floor", kAtmospheres, "Dark", "Ambient Dreams",
                              { "Dark", "Warm", "Evolving", "Organic", "Static" },
                              "Deep sub-ocean rumble with real ocean waves washing in from the distance.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/sub_ocean");
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        a.set(level, -4);
        a.filter(0, "smooth_lp", 2500, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/ocean");
        b.set(level, -14);
        // The waves are filtered at 3000 and sit 10 below the rumble, so they seem far off. Their
        // attack of 3 against 2 lets them wash in after the low layer has arrived.
        b.filter(0, "smooth_lp", 3000, 0, 0, 0.5);
        b.set(ampAttack, 3).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        p.fx(0, "dense_verb", { { "Mix", 30 }, { "Decay", 5 } });
        p.set(patchLevel, -3.5);
        out.push_back(p.build());
    }
    {  // 9
        PatchBuilder p = make(multi, "Evolving Spectra Field", kAtmospheres, "Evolving", "Digital Frontiers",
                              { "Evolving", "Digital", "Cold", "Wide", "Modern" },
                              "Spectral atmosphere through a dual frequency "
                              "shifter for shimmering inharmonic movement.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/evolving_spectra");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -4);
        // The two shifts have opposite signs, 2.5 and -4, so the partials are pushed apart in both
        // directions. A frequency shift moves every partial by the same amount instead of the same
        // ratio, which is what makes the result inharmonic. Mix at 0.5 keeps the unshifted sound
        // beside it.
        a.set(fsOn, 1).set(fs1, 2.5).set(fs2, -4).set(fsMix, 0.5).set(fsRouting, 1);
        a.set(lfo2Wave, 0).set(lfo2Rate, 0.07).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The depth of 0.01 is the smallest in these patches. The shift itself is just 2.5, so a
        // depth like the 0.4 used for the mix would swamp it and turn the shimmer into a sweep.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, fs1), 0.01);
        // The mix starts at 0.5, which leaves the wheel room to add more of the shifted sound.
        // With the wheel down, the patch stays at its set balance.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, fsMix), 0.4);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 10
        PatchBuilder p = make(multi, "Silk Road Dusk", kAtmospheres, "Warm", "Organic Spaces",
                              { "Warm", "Organic", "Dreamy", "Sad", "Intimate" },
                              "Silk pad with distant erhu grains and a warm tape echo.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/silk_pad");
        a.set(ampAttack, 1.2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:bowed/erhu");
        // The erhu is played as grains, not as a tune, and is then softened by the low-pass at
        // 4000 and kept 6 below the silk pad. Its slower attack hides the start of the bowing and
        // keeps it distant.
        b.granular(0.3, 0.05, 200, 0.5, 0.2, 0, 0.8);
        b.set(level, -12);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        b.filter(0, "smooth_lp", 4000, 0, 0, 0.5);
        p.fx(0, "tape_echo", { { "Time", 420 }, { "Intensity", 45 }, { "Mix", 25 } });
        p.fx(1, "hall_reverb", { { "Mix", 30 }, { "Decay", 4.5 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 11
        PatchBuilder p = make(multi, "Glass Choir Ritual", kAtmospheres, "Vocal", "Voices & Choirs",
                              { "Eerie", "Airy", "Cold", "Evolving", "Epic" },
                              "Glass choir atmosphere with Harmony octave-down voice and an inverted reverb bloom.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/glass_choir");
        // The first value is in semitones: -12 is one octave down, the lower voice named in the
        // description. It is derived from the layer's own sample, so the patch gets its depth
        // without a second layer.
        a.harmonia(-12, 0.5, 0, 0);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -6);
        p.fx(0, "reverse_verb", { { "Length", 1200 }, { "Mix", 30 } });
        p.fx(1, "hall_reverb", { { "Mix", 35 }, { "Decay", 6 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 12
        PatchBuilder p = make(multi, "Deep Space Station", kAtmospheres, "Space", "Strange Machines",
                              { "Eerie", "Dark", "Digital", "Cold", "Evolving" },
                              "Deep space texture through a comb filter "
                              "whose pitch drifts like a failing transmitter.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/deep_space");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        // A comb filter resonates at a series of evenly spaced peaks, so its cutoff is heard as a
        // pitch. The resonance of 0.6 makes that pitch clear enough for the drift to be followed.
        a.filter(0, "comb_pos", 220, 0.6, 0, 0.5);
        a.set(level, -5);
        a.set(lfo2Wave, 8).set(lfo2Rate, 0.25).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // The depth is just 0.06 because the target is heard as pitch. A small move sounds like an
        // unsteady transmitter; a depth of 0.4, as on a plain filter, would be a wide siren.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Cutoff), 0.06);
        p.fx(0, "lo_fi_radio", { { "Distortion", 10 }, { "Mix", 30 } });
        p.fx(1, "grand_verb", { { "Mix", 35 }, { "Decay", 8 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }
    {  // 13
        PatchBuilder p = make(multi, "Rain Over Tin Roofs", kAtmospheres, "Organic", "Organic Spaces",
                              { "Organic", "Intimate", "Soft", "Static", "Sad" },
                              "Rain noise with a pitched rain-on-metal resonance and soft triangle pad beneath.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/rain_on_metal");
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/rain");
        b.set(level, -16);
        b.filter(0, "smooth_lp", 6000, 0, 0, 0.5);
        b.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        // The one patch here with a third layer. The metal resonance leads at -6, the triangle
        // follows at -14 and the plain rain at -16. The triangle's low-pass at 1200 and its slower
        // attack keep it a pad beneath the noise.
        PatchBuilder::Layer c = p.layer(kLayerC);
        c.synth("analog/triangle", 0);
        c.set(level, -14);
        c.filter(0, "classic_lp12", 1200, 0, 0, 0.5);
        c.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 0.9).set(ampRelease, 3);
        p.fx(0, "room_reverb", { { "Mix", 28 }, { "Decay", 1.8 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 14
        PatchBuilder p = make(multi, "Campfire Stories", kAtmospheres, "Organic", "Organic Spaces",
                              { "Warm", "Organic", "Intimate", "Vintage", "Soft" },
                              "Crackling campfire under a nylon-guitar grain pad and vinyl warmth.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:plucked/nylon");
        a.granular(0.2, 0.05, 240, 0.55, 0.2, 0, 0.7);
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3.5);
        // The one layer level above 0 in these patches. The patch is raised by a further 6 at the
        // end, so any gain added here or in the effects comes on top of both.
        a.set(level, 3);
        a.filter(0, "warm_lp", 3000, 0, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/fire");
        b.set(level, -18);
        // With key tracking at 0 the crackle keeps its natural pitch on every key. Otherwise a low
        // chord would slow the fire down, and several held notes would give as many differently
        // pitched fires.
        b.set(keyTrack, 0);
        b.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        p.fx(0, "vinyl_simulator", { { "Crackle", 15 }, { "Noise", 8 }, { "Mix", 60 } });
        p.fx(1, "dense_verb", { { "Mix", 30 }, { "Decay", 3.5 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 15
        PatchBuilder p = make(multi, "Ghost Transmission", kAtmospheres, "Space", "Strange Machines",
                              { "Eerie", "Dark", "Vintage", "Gritty", "Evolving" },
                              "Throat-singer drone through a lo-fi radio, wow and flutter, and static bursts.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:vocal/throat_singer");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -5);
        a.filter(0, "classic_bp12", 900, 0.2, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("noise/static", 0);
        b.set(level, -24);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        // The static's LFO runs at 3, far faster than the drifting ones elsewhere, which run at
        // 0.25 or below. That rate is what turns a steady hiss into separate bursts.
        b.set(lfo1Wave, 7).set(lfo1Rate, 3).set(lfo1Sync, 0).set(lfo1Delay, 0).set(lfo1Fade, 0).set(lfo1Trigger, 1);
        // The target is the layer's amplitude, not its level parameter, so the set level of -24
        // remains the reference the bursts move around. The depth of 0.6 is the largest here. The
        // 3 in "LFO 3 (B)" stands for layer B's lfo1 and has nothing to do with its rate.
        p.mod(modSource("LFO 3 (B)"), layerTarget(kLayerB, kAmplitudeTarget), 0.6);
        p.fx(0, "lo_fi_radio", { { "Model", 2 }, { "Wobble", 40 }, { "Mix", 70 } });
        p.fx(1, "grand_verb", { { "Mix", 30 }, { "Decay", 6 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, 4.1);
        out.push_back(p.build());
    }
    {  // 16
        PatchBuilder p = make(multi, "Spectral Choir Cloud", kAtmospheres, "Vocal", "Granular Worlds",
                              { "Granular", "Airy", "Dreamy", "Evolving", "Wide" },
                              "Spectral choir grains with the read head slowly "
                              "scanning the source; wheel adds pitch scatter.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/spectral_choir");
        a.granular(0.1, 0.25, 300, 0.7, 0.3, 0, 1);
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -4);
        // The wheel scatters the pitch of the grains. With the wheel down the choir keeps its
        // programmed tuning, so the patch can be played as a chordal pad and blurred on demand.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerA, granPitchRand), 0.3);
        p.fx(0, "shimmer_verb", { { "Mix", 30 }, { "Decay", 10 }, { "Shimmer", 40 } });
        out.push_back(p.build());
    }
    {  // 17
        PatchBuilder p = make(multi, "Singing Wires Horizon", kAtmospheres, "Cold", "Strange Machines",
                              { "Metallic", "Eerie", "Cold", "Evolving", "Wide" },
                              "Singing telegraph wires resonating through a metal pipe filter in a cold landscape.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/singing_wires");
        a.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 4);
        a.set(level, -5);
        a.filter(0, "metal_pipe", 600, 0.4, 0, 0.5);
        a.set(lfo2Wave, 1).set(lfo2Rate, 0.05).set(lfo2Sync, 0).set(lfo2Delay, 0).set(lfo2Fade, 0).set(lfo2Trigger, 1);
        // As with the formant filter, the variant is what moves, so the pipe changes character
        // around a fixed 600. Routing to f1Cutoff instead would shift the resonance itself.
        p.mod(modSource("LFO 2 (A)"), layerTarget(kLayerA, f1Variant), 0.4);
        p.fx(0, "grand_verb", { { "Mix", 35 }, { "Decay", 9 }, { "Size", 80 }, { "Pre-Delay", 30 } });
        p.set(patchLevel, 6);
        out.push_back(p.build());
    }
    {  // 18
        PatchBuilder p = make(multi, "Metallic Drone Temple", kAtmospheres, "Dark", "Cinematic Horizons",
                              { "Metallic", "Dark", "Epic", "Eerie", "Static" },
                              "Metallic drone with singing bowl overtones and a monumental hall.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/metallic_drone");
        a.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 5);
        a.set(level, -5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:mallet/singing_bowl");
        b.set(level, -12);
        b.set(octave, -1);
        // The bowl is struck: an attack of 0.01, a long decay of 6 and a sustain of 0.3. The drone
        // needs 2 to rise, so the bowl is heard first and then fades into it.
        b.set(ampAttack, 0.01).set(ampDecay, 6).set(ampSustain, 0.3).set(ampRelease, 5);
        p.fx(0, "hall_reverb", { { "Mix", 40 }, { "Decay", 9 }, { "Pre-Delay", 50 } });
        out.push_back(p.build());
    }
    {  // 19
        PatchBuilder p = make(multi, "Analog Strings Haze", kAtmospheres, "Warm", "Analog Legends",
                              { "Warm", "Vintage", "Analog", "Lush", "Soft" },
                              "Analog strings atmosphere with tape wobble and slow phaser.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:atmos/analog_strings");
        a.set(ampAttack, 1).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -5);
        // This patch fills three effect slots, the most of any here; the others stop at one or
        // two. Slot numbers start at 0 and leave no gaps. All the movement comes from the cassette
        // and the phaser, since the single layer has no LFO route.
        p.fx(0, "cassette", { { "Wow", 30 }, { "Hiss", 8 }, { "Mix", 80 } });
        p.fx(1, "phaser", { { "Mix", 30 }, { "Rate", 0.1 } });
        p.fx(2, "hall_reverb", { { "Mix", 28 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 20
        PatchBuilder p = make(multi, "Bubble Garden", kAtmospheres, "Organic", "Strange Machines",
                              { "Happy", "Organic", "Rhythmic", "Bright", "Evolving" },
                              "Underwater bubbles with a resonant, gently tracking band-pass and dotted echoes.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/bubbles");
        a.set(ampAttack, 0.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -4);
        a.filter(0, "resonator", 800, 0.4, 0, 0.5);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.synth("analog/sine", 0);
        // The sine is set an octave up and far down at -18, so it adds a faint steady pitch above
        // the bubbles, which have little pitch of their own beyond the filter's resonance at 800.
        b.set(level, -18);
        b.set(octave, 1);
        b.set(ampAttack, 2).set(ampDecay, 2).set(ampSustain, 0.8).set(ampRelease, 3);
        p.fx(0, "stereo_delay", { { "Sync", 9 }, { "Feedback", 45 }, { "Mix", 28 }, { "High Cut", 6000 } });
        p.fx(1, "dense_verb", { { "Mix", 30 }, { "Decay", 4 } });
        // The lowest patchLevel here. It brings down the layers and whatever the resonant filter
        // adds to them, without touching the balance between bubbles and sine.
        p.set(patchLevel, -6.8);
        out.push_back(p.build());
    }
    {  // 21
        PatchBuilder p = make(multi, "Wind Chime Valley", kAtmospheres, "Bright", "Organic Spaces",
                              { "Bright", "Organic", "Airy", "Happy", "Soft" },
                              "Wind chimes over a wind bed, the mod wheel brings the breeze in.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.sample("factory:textures/wind_chimes");
        a.set(ampAttack, 0.2).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:noise/wind");
        b.set(level, -24);
        b.set(ampAttack, 1.5).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 3);
        b.filter(0, "smooth_bp", 900, 0.2, 0, 0.5);
        // The wind starts at -24, barely there, and the wheel raises that same level parameter.
        // Raising the starting level would take away the contrast on which the wheel's effect
        // depends.
        p.mod(modSource("Mod Wheel"), layerTarget(kLayerB, level), 0.2);
        p.fx(0, "hall_reverb", { { "Mix", 30 }, { "Decay", 4 }, { "Pre-Delay", 25 } });
        out.push_back(p.build());
    }
    {  // 22
        PatchBuilder p = make(multi, "Event Horizon", kAtmospheres, "Space", "Cinematic Horizons",
                              { "Dark", "Epic", "Evolving", "Eerie", "Wide" },
                              "Downward-spiralling barber-pole phaser on a "
                              "dark pad, swallowed by a gargantuan reverb.");
        PatchBuilder::Layer a = p.layer(kLayerA);
        a.synth("hybrid/dark_matter", 0);
        a.set(uniOn, 1).set(uniVoices, 4).set(uniDetune, 20).set(uniSpread, 1).set(uniMix, 1);
        a.filter(0, "pole2_lp", 1200, 0.25, 0, 0.5);
        // Both layers share an attack of 3 and a release of 6, so pad and texture swell and sink
        // as one sound. If you change one envelope, change the other to match, or one layer will
        // be left sounding alone.
        a.set(ampAttack, 3).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 6);
        a.set(level, -6);
        PatchBuilder::Layer b = p.layer(kLayerB);
        b.sample("factory:textures/deep_space");
        b.set(level, -10);
        b.set(ampAttack, 3).set(ampDecay, 2).set(ampSustain, 1).set(ampRelease, 6);
        p.fx(0, "barberpole_phaser", { { "Rate", 0.05 }, { "Direction", 1 }, { "Mix", 70 } });
        // Size 95 exceeds the 80 that the other grand_verb patches use, and the decay of 14 is far
        // longer than the layers' release of 6. After the keys are let go, the reverb outlasts the
        // pad.
        p.fx(1, "grand_verb", { { "Mix", 40 }, { "Decay", 14 }, { "Size", 95 }, { "Pre-Delay", 30 } });
        out.push_back(p.build());
    }

}

} // namespace orrery::factory
