#include "ui/pages/help/HelpTopics.h"

namespace orrery::ui {

// Plain ASCII throughout, so every text is safe to turn into a juce::String.
const HelpTopic kTopics[kNumHelpTopics] = {
    { "Overview", "Welcome to Tessella",
      "Tessella is a hybrid synthesizer and sampler. A patch has four layers, A to D; each layer plays either a "
      "wavetable oscillator or a sample source, through two filters, envelopes, LFOs and effects. Eight parts, each "
      "playing one patch, form a multi.\n\n"
      "The header's part buttons 1 to 8 choose the part you edit; MULTI opens the mixer of all eight parts and SYSTEM "
      "the global settings. The side panel holds a mini browser, the six Global Controls and Patch Variations. The "
      "on-screen keyboard and its wheels play the selected part.\n\n"
      "Right-click any knob for its menu: Reset to Default, Enter Value, MIDI Learn, Assign Host Automation and "
      "Modulate with (a modulation source for that knob)." },
    { "Overview", "Pages",
      "VORTEX: the circular performance controller.\n"
      "MAIN: the four layers at a glance, Zone Mix, glide and patch settings.\n"
      "LAYER A-D: everything of one layer: source, filters, envelopes, LFOs and voice stages.\n"
      "FX: the effect racks of the patch and of the multi.\n"
      "ARP: the arpeggiator and its step pattern.\n"
      "MOD: the modulation matrix.\n"
      "MIXER (MULTI): the eight parts with level, pan, routing and key ranges.\n"
      "MULTI FX: the four Aux racks and the Master rack of the multi.\n"
      "LIVE (FOCUS): one row per part for playing live; FOCUS MODE.\n"
      "STACK (SPLIT): key, velocity and mod-wheel ranges of the parts; SPLIT MODE.\n"
      "BROWSER: the patch library.\n"
      "SYSTEM: tuning, MPE, velocity, MIDI learn, hardware profiles, host automation, zoom and folders.\n"
      "HELP: this guide." },
    { "Sources", "Synth oscillator",
      "In SYNTH mode a layer plays a band-limited, morphing wavetable. 644 wavetables are offered: 161 waves in their "
      "families, each also as Hollow, Octaves and Twelfths variants. The position control morphs through the table's "
      "frames.\n\n"
      "SHAPE bends the wave, SYMMETRY skews it, HARD SYNC resets it from a hidden oscillator, DRIFT adds slow analogue "
      "pitch wander, PHASE RND starts each note at a random phase, and NOISE mixes noise into the layer." },
    { "Sources", "Sample sources & audio import",
      "In SAMPLE mode a layer plays a multisampled source. 156 factory sources are built in, sorted by category (keys, "
      "plucked, mallets and bells, bowed, vocal, winds, brass, organ, percussion, textures, noise, atmospheres, hits "
      "and effects); they are rendered by the instrument itself the first time a patch asks for them.\n\n"
      "Your own audio comes in by dropping files on a layer's source view, or a whole folder of note-named samples, "
      "which becomes one multisample; the source menu offers the same. Loop points stored in the files are honoured. "
      "The SAMPLE zoom holds the start, loop and playback controls." },
    { "Sources", "Zone Mix",
      "Zone Mix crossfades the four layers on the MAIN page. Each layer has a trapezoid zone: it fades in, stays at "
      "full level and fades out again along the chosen axis: the Zone Mix Fader, the played note, or the velocity.\n\n"
      "The Zone Mix Fader is a modulation target and can be assigned to host automation, so a controller or the DAW "
      "can sweep through the layers." },
    { "Sources", "Source Morph",
      "A layer can hold up to four sources and morph between them on an X/Y pad: each corner of the pad is one zone. "
      "Switch the morph on in the layer's MORPH zoom and move the point to blend the sources.\n\n"
      "Zone X and Zone Y are modulation targets, so an LFO, an envelope or the Vortex can move through the sources "
      "while a note plays." },
    { "Sources", "Granular",
      "In sample mode a layer can play its source as a cloud of grains instead of straight through. The grain "
      "controls set the position in the sample and how far it scatters, the grain size, density and window, the "
      "playback speed, pitch scatter, reverse grains and the stereo spread of the cloud.\n\n"
      "Every granular control can be modulated, for evolving textures from a single sample." },
    { "Synthesis", "FM, Ring Mod, Shaper, Crush",
      "FM modulates the layer's pitch from a modulator oscillator with its own shape, ratio, fine tuning and "
      "feedback. Ring modulation multiplies the layer with a second oscillator for bell-like and metallic tones.\n\n"
      "The shaper bends the waveform through one of eight curves, from soft saturation to folding. Crush reduces the "
      "bit depth and the sample rate for lo-fi grit." },
    { "Synthesis", "Unison & Harmony",
      "Unison stacks 2 to 8 voices per note, spread by detune and across the stereo field, with controls for how much "
      "each voice differs.\n\n"
      "Harmony adds up to three more voices at fixed intervals above or below the played note, so one key plays a "
      "chord." },
    { "Synthesis", "Frequency shifter",
      "Each layer has two frequency shifters, run in series or in parallel. A shifter moves every partial of the "
      "sound by the same number of hertz, from -1 kHz to +1 kHz, which detunes harmonics against each other; small "
      "amounts give beating and phasing, large ones clangorous, inharmonic tones. MIX blends the shifted sound with "
      "the dry one." },
    { "Filters", "Dual filters",
      "Each layer has two filters with 68 types in families: low-pass, high-pass, band-pass, notch, peak, comb, "
      "formant, resonator, vowel and more. DRIVE pushes the filter input harder, VARIANT changes the character within "
      "a family.\n\n"
      "The filters run in series or in parallel; BALANCE sets how much of each you hear. Key tracking opens the "
      "cutoff for higher notes, and the envelope amounts let the filter envelope sweep each cutoff." },
    { "Modulation", "Envelopes",
      "Every layer has an Amp, a Filter and a Mod envelope. In ADSR mode each has attack, decay, sustain and "
      "release.\n\n"
      "BREAKPOINT mode draws the envelope with up to 16 points and an optional loop: double-click adds a point, drag "
      "moves one, right-click deletes a point or sets the loop." },
    { "Modulation", "LFOs",
      "Two LFOs per layer, each with 18 shapes, a rate (free or in time with the host), a delay and a fade-in before "
      "it starts, and a start phase.\n\n"
      "Trigger modes decide whether the LFO restarts with every note or runs freely; SMOOTH rounds off hard edges; "
      "UNIPOLAR makes it move only upward from zero." },
    { "Modulation", "Mod matrix",
      "The MOD page holds 48 modulation slots per part. Each slot takes a source, a target and a depth, with smooth "
      "and invert, and can Morph To a second depth under a Via source.\n\n"
      "Sources include envelopes, LFOs, velocity, key, wheels, pressure, the Vortex and controllers; targets are most "
      "sound parameters of the layers and the patch. Right-click a knob and choose Modulate with to add a slot "
      "directly; a modulated knob shows an amber ring for its depth." },
    { "Performance", "Global Controls",
      "The six knobs in the side panel, TONE, AMBIENCE, FILTER, ENVELOPE, VIBRATO and UNISON, shape the whole patch "
      "at once: brightness, space, filter, envelope times, vibrato and width.\n\n"
      "They are saved with the patch and can be modulated like any other parameter." },
    { "Performance", "Patch Variations",
      "VARY makes a new variation of the current patch; the SUBTLE-EXTREME slider sets how far it may wander. Every "
      "variation is kept in an automatic \"Variations\" library, and the history lets you step back to earlier "
      "ones.\n\n"
      "Patch Lock protects aspects you want to keep (such as sources, filters, envelopes or effects) when variations "
      "are made or other patches are loaded." },
    { "Performance", "Glide, Bend, MPE",
      "Glide slides between notes with a choice of shapes, or steps through the semitones as a glissando. Auto-bend "
      "starts each note away from its pitch and bends it in. Bend ranges set how far the pitch wheel moves the pitch "
      "up and down, and the voice modes choose poly, mono or legato playing.\n\n"
      "MPE is switched on in SYSTEM: each note on channels 2 to 16 then has its own pitch bend, pressure and slide." },
    { "Performance", "Arpeggiator",
      "Each part has its own arpeggiator with a pattern of up to 32 steps. Steps can be notes, ties or rests, with "
      "ratchets that repeat a step and chords that play several notes at once. Groove shifts the timing, and Groove "
      "Match takes the feel from a MIDI file.\n\n"
      "MIDI CAPTURE renders the pattern as a MIDI file you can drag into the host." },
    { "Performance", "The Vortex",
      "The Vortex is a circular performance controller: moving the point gives four values at once, X, Y, Radius and "
      "Angle, each a modulation source. 16 slots assign them to sound parameters.\n\n"
      "DICE throws new random assignments, INERTIA makes the point follow your movements with weight, and RECORD and "
      "PLAY capture a motion and play it back in a loop." },
    { "Effects", "FX racks",
      "92 effect units of every kind are available: reverbs (including convolution and shimmer), delays, "
      "modulation, dynamics, EQs, filters, distortion, colour, amps, creative effects and utilities.\n\n"
      "Each patch has a rack per layer, an Aux rack and a Common rack; the multi adds four Aux racks and a Master "
      "rack. The same effects run in the separate \"Tessella FX Rack\" effect plug-in, on any track of your host." },
    { "Multi", "Parts, outputs, Split & Focus",
      "The MIXER page shows the eight parts as strips: volume, pan, mute and solo, MIDI channel, OUTPUT (the main "
      "output or one of outputs 2 to 8), transpose and four aux sends.\n\n"
      "SPLIT MODE lets every part play from any MIDI channel; each part's key, velocity and mod-wheel crossfade "
      "ranges (on the STACK page) then decide which parts sound, so the keyboard can be split or layered. FOCUS MODE "
      "(on the LIVE page) sends all MIDI to the focused part only, while the others ring out." },
    { "Browser", "Browsing, Patch Lock, Find Similar",
      "The BROWSER page lists the library as a tree of libraries and categories, with attribute chips, a search "
      "field and sorting. Rate patches, mark favourites, and Hide the ones you never want to see.\n\n"
      "PATCH LOCK keeps chosen aspects of the current sound while you load others. FIND SIMILAR lists the patches "
      "closest to the current one. The side panel and the header's step arrows move through the results." },
    { "Workflow", "Capture",
      "The instrument keeps what it played in the background. CAPTURE saves the last minute of the master output as "
      "a WAV file and the MIDI played in the same time as a MIDI file, both in the captures folder (shown in SYSTEM), "
      "so an idea played before you pressed record is not lost." },
    { "Workflow", "MIDI learn & hardware",
      "Right-click a control and choose MIDI Learn, then move a knob or fader on your controller: it is mapped. The "
      "SYSTEM page lists every mapping with its controller number, channel and a min/max range, so a knob can cover "
      "just the useful part of a parameter (a range with min above max inverts it).\n\n"
      "Hardware profiles map the knobs of common controllers to the Global Controls and key layer parameters of the "
      "selected part in one step. A mapped controller no longer reaches the parts: SYSTEM warns when that stops the "
      "sustain pedal, the mod wheel or another function." },
    { "Workflow", "Host automation",
      "The volume and pan of every part can always be automated from your host. Any other control can be exposed: "
      "right-click it and choose Assign Host Automation, and it takes one of 64 \"Auto\" slots, which the host then "
      "shows under the control's name.\n\n"
      "The SYSTEM page lists the slots; remove one with its cross, or all of them with CLEAR ALL." },
    { "Workflow", "Saving & sharing",
      "SAVE in the header stores the current patch in your user patch folder, with its name, category and tags. The "
      "menu button in the header imports and exports single patches as \".orrpatch\" files and saves and loads whole "
      "multis as \".orrmulti\" files, to share sounds or move them between computers." },
};

} // namespace orrery::ui
